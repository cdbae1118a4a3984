// The nodes of the picked curve: where it meets the other lines, circles and arcs, in order
// along it, and the stretch between two neighbouring nodes that holds the foot.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/pipeline.hpp"

#include "engine/engine_detail.hpp"
#include "engine/engine_index.hpp"
#include "geom/angles.hpp"
#include "geom/ellipse_cross.hpp"
#include "geom/intersect.hpp"
#include "geom/node_set.hpp"
#include "geom/tolerances.hpp"
#include "platform/platform.hpp"

namespace tomarigi {
namespace {

constexpr double kRadiansPerHalfTurn = kPi;
// The node list grows by this many entries at a time.
constexpr int32_t kNodeBlock = 100;
// Work counted towards the next look at Escape: an ellipse search costs about as much as this
// many entities looked at, and comparing with this many nodes about as much as one.
constexpr int64_t kEllipseSearchWork = 256;
constexpr int64_t kNodesPerWork = 64;
// Below this many nodes the plain drop and sorts are the quicker.
constexpr int32_t kFastNodesFrom = 32;

double ToRadians(double degrees) { return degrees / 180.0 * kRadiansPerHalfTurn; }

// ea - sa in degrees, plus 360 when negative.
double SweepDeg(double sa, double ea) {
  double sweep = ea - sa;
  if (sweep < 0.0) sweep += 360.0;
  return sweep;
}

// Start angle for the circle routines, which measure directions from the x axis: a circular
// arc's angles count from its tilt.
double CircleStartRadians(double sa, double ka) { return ToRadians(NormalizeDeg(sa + ka)); }

// An angle counted from the start: a value within tolerance of 0 is 0, a negative one turns once.
double FromStart(double angle, double start) {
  double d = angle - start;
  if (SameReal(d, 0.0)) {
    d = 0.0;
  } else if (d < 0.0) {
    d += 360.0;
  }
  return d;
}

struct LineShape {
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
};

// The entity at entry as a line or a curve; false for kinds other than 1, 2 and 3, and for an
// entity the writer drops as too small to draw: it leaves the drawing with the answer, so it
// makes no node, just as it is never picked.
bool LoadShape(const TJGdata& jg, const TJwwEntNo& entry, bool& isLine, LineShape& line,
               TCurve& curve) {
  const auto no = static_cast<std::size_t>(entry.no);
  switch (entry.yn) {
    case kKindLine: {
      const TJwwEntLine& l = jg.EntLine[no];
      if (!detail::LineIsSent(l.x1, l.y1, l.x2, l.y2)) return false;
      isLine = true;
      line = {l.x1, l.y1, l.x2, l.y2};
      return true;
    }
    case kKindCircle:
      if (!detail::CircleIsSent(jg.EntCirc[no].cr)) return false;
      isLine = false;
      curve = detail::CurveOfCircle(jg.EntCirc[no]);
      return true;
    case kKindArc:
      if (!detail::ArcIsSent(jg.EntArc[no].cr, jg.EntArc[no].he)) return false;
      isLine = false;
      curve = detail::CurveOfArc(jg.EntArc[no]);
      return true;
    default: return false;
  }
}

// Whether two curves meet through the ellipse search, not the circles' closed form.
bool EllipticPair(const TCurve& a, const TCurve& b) {
  return !SameReal(a.he, 1.0) || !SameReal(b.he, 1.0);
}

// One helper per processor this process may run on but the pass's own, at least one: a process
// held to two of the machine's cores (taskset, a job) gets one, not one per core of the machine.
std::size_t HelpersForProcess() {
  const std::size_t machine = AheadPool::HelpersForMachine();
  const unsigned usable = platform::UsableProcessors();
  if (usable == 0) return machine;
  return std::min<std::size_t>(machine, usable > 2 ? usable - 1 : 1);
}

// A curve's crossings with another.
struct CurveCrossing {
  int32_t n = 0;
  double x[4] = {}, y[4] = {};
};

// The elliptic searches of a curve's pass over its candidates, which cost as much as some
// hundreds of entities looked at each. With several of them helper threads (one per core but the
// pass's own) work them out in the pass's order, ahead of it; the pass takes each result when it
// comes to it, and while one is not done it works out the next that nobody has started. The pass
// looks at Escape where it always did, and every result is that of the same call made in the
// pass, whatever the number of helpers or their pace.
class SearchesAhead {
 public:
  using Search = std::function<int32_t(const TCurve& other, CurveCrossing& out,
                                       const EllipseCrossOptions& options)>;

  // The pass's candidates; the picked curve at pos is passed over.
  SearchesAhead(const TJGdata& jg, const TCurve& picked, int32_t pos,
                const detail::CrossCandidates& candidates, const NodeOptions& options,
                detail::SearchCrew& crew, Search search)
      : search_(std::move(search)), pause_(options.searchPause) {
    for (int32_t k = 0; k < candidates.size; ++k) {
      const int32_t i = candidates.At(k);
      // Most candidates are lines: their records are not read here.
      const int32_t kind = jg.EntNo[static_cast<std::size_t>(i)].yn;
      if (i == pos || (kind != kKindCircle && kind != kKindArc)) continue;
      bool isLine = false;
      LineShape line;
      TCurve other;
      if (!LoadShape(jg, jg.EntNo[static_cast<std::size_t>(i)], isLine, line, other) || isLine ||
          !EllipticPair(picked, other)) {
        continue;
      }
      at_.push_back(k);
      others_.push_back(other);
    }
    results_.resize(at_.size());
    // Below the threshold no helper: the pass works them out as it goes.
    const std::size_t helpers =
        static_cast<int64_t>(at_.size()) < options.searchesAheadFrom ? 0 : crew.Helpers([&] {
          return options.searchHelpers >= 0 ? static_cast<std::size_t>(options.searchHelpers)
                                            : HelpersForProcess();
        });
    const auto work = [this](std::size_t j) {
      if (pause_ != nullptr) pause_();
      results_[j].n = search_(others_[j], results_[j], searchOptions_);
    };
    if (helpers == 0) {
      own_.emplace(at_.size(), 0, work);
      pool_ = &*own_;
      return;
    }
    pool_ = &crew.Pool();
    // A long search hands its windows to the helpers that have no search left to start, so that
    // the pass does not wait for it on one thread.
    if (pool_->Helpers() > 0) {
      searchOptions_.spread = [this](std::size_t count,
                                     const std::function<void(std::size_t)>& part) {
        pool_->Share(count, [&](std::size_t item) {
          if (pause_ != nullptr) pause_();
          part(item);
        });
      };
    }
    pool_->Begin(at_.size(), work);
  }
  SearchesAhead(const SearchesAhead&) = delete;
  SearchesAhead& operator=(const SearchesAhead&) = delete;
  // The searches in hand are finished; the crew's helpers wait for the next pass.
  ~SearchesAhead() { pool_->End(); }

  // The crossings of the k-th candidate when it is an elliptic search, else nullptr; k never
  // goes down from call to call.
  const CurveCrossing* Find(int32_t k) {
    while (next_ < at_.size() && at_[next_] < k) ++next_;
    if (next_ == at_.size() || at_[next_] != k) return nullptr;
    pool_->AwaitWorking(next_);
    return &results_[next_];
  }

 private:
  Search search_;
  void (*pause_)();
  std::vector<int32_t> at_;  // the pass's positions of the searches, ascending
  std::vector<TCurve> others_;
  std::vector<CurveCrossing> results_;
  EllipseCrossOptions searchOptions_;  // set before any search starts, then only read
  std::size_t next_ = 0;               // the search the pass comes to next
  std::optional<AheadPool> own_;       // last: stops before the rest goes
  AheadPool* pool_ = nullptr;          // own_ or the crew's
};

}  // namespace

namespace detail {

TCurve CurveOfCircle(const TJwwEntCircle& circle) {
  return TCurve{circle.cx, circle.cy, circle.cr, 1.0, 0.0, 360.0, 0.0};
}

TCurve CurveOfArc(const TJwwEntArc& arc) {
  TCurve c{arc.cx,
           arc.cy,
           arc.cr,
           arc.he,
           NormalizeDeg(arc.sa),
           NormalizeDeg(arc.ea),
           NormalizeDeg(arc.ka)};
  if (SameAngleDeg(c.ea, c.sa)) {
    c.sa = 0.0;
    c.ea = 360.0;
  }
  return c;
}

}  // namespace detail

int32_t CrossLineWithCurve(double& ox1, double& oy1, double lx1, double ly1, double lx2, double ly2,
                           double cx, double cy, double r, double he, double sa, double ea,
                           double ka, double& ox2, double& oy2) {
  const double start = ToRadians(sa);
  const double sweep = ToRadians(SweepDeg(sa, ea));
  const double tilt = ToRadians(ka);
  if (SameReal(he, 1.0)) {
    return SegmentArcCross(lx1, ly1, lx2, ly2, cx, cy, r, CircleStartRadians(sa, ka), sweep, ox1,
                           oy1, ox2, oy2);
  }
  double px[2] = {0.0, 0.0}, py[2] = {0.0, 0.0};
  const int n =
      LineEllipseCross(lx1, ly1, lx2, ly2, cx, cy, r, he, tilt, px[0], py[0], px[1], py[1]);
  int32_t count = 0;
  for (int k = 0; k < n && k < 2; ++k) {
    if (PointOnSegment(lx1, ly1, lx2, ly2, px[k], py[k]) > 0 &&
        AngleInSweep(EllipseParamAngle(px[k], py[k], cx, cy, r, he, tilt), start, sweep)) {
      if (count == 0) {
        ox1 = px[k];
        oy1 = py[k];
      } else {
        ox2 = px[k];
        oy2 = py[k];
      }
      ++count;
    }
  }
  return count;
}

int32_t CrossCurves(double& ox1, double& oy1, const TCurve& A, const TCurve& B, double& ox2,
                    double& oy2, double& ox3, double& oy3, double& ox4, double& oy4,
                    const EllipseCrossOptions& options) {
  const double startA = ToRadians(A.sa), sweepA = ToRadians(SweepDeg(A.sa, A.ea));
  const double tiltA = ToRadians(A.ka);
  const double startB = ToRadians(B.sa), sweepB = ToRadians(SweepDeg(B.sa, B.ea));
  const double tiltB = ToRadians(B.ka);
  ox1 = oy1 = ox2 = oy2 = ox3 = oy3 = ox4 = oy4 = 0.0;
  if (!EllipticPair(A, B)) {
    return ArcArcCross(A.cx, A.cy, A.r, CircleStartRadians(A.sa, A.ka), sweepA, B.cx, B.cy, B.r,
                       CircleStartRadians(B.sa, B.ka), sweepB, ox1, oy1, ox2, oy2);
  }
  double px[4] = {}, py[4] = {};
  const int n =
      EllipseEllipseCross(A.cx, A.cy, A.r, A.he, tiltA, B.cx, B.cy, B.r, B.he, tiltB, px[0], py[0],
                          px[1], py[1], px[2], py[2], px[3], py[3], options);
  double* outX[4] = {&ox1, &ox2, &ox3, &ox4};
  double* outY[4] = {&oy1, &oy2, &oy3, &oy4};
  int32_t count = 0;
  for (int k = 0; k < n && k < 4; ++k) {
    if (AngleInSweep(EllipseParamAngle(px[k], py[k], A.cx, A.cy, A.r, A.he, tiltA), startA,
                     sweepA) &&
        AngleInSweep(EllipseParamAngle(px[k], py[k], B.cx, B.cy, B.r, B.he, tiltB), startB,
                     sweepB)) {
      *outX[count] = px[k];
      *outY[count] = py[k];
      ++count;
    }
  }
  return count;
}

namespace {

// Appends (x, y) as node count + 1 of found.
void KeepNode(std::vector<T1pField>& found, int32_t& count, double x, double y) {
  ++count;
  if (count % kNodeBlock == 1) found.resize(static_cast<std::size_t>(count + kNodeBlock - 1));
  T1pField& node = found[static_cast<std::size_t>(count - 1)];
  node.x = x;
  node.y = y;
}

// AddNode for a whole pass: the same nodes kept, found through cells once there are many.
class NodeKeeper {
 public:
  explicit NodeKeeper(bool plain) : plain_(plain) {}

  void Add(std::vector<T1pField>& found, int32_t& count, double x, double y) {
    if (plain_ || count < kFastNodesFrom) {
      AddNode(found, count, x, y);
      return;
    }
    if (!filled_) {
      for (int32_t i = 0; i < count; ++i) {
        const T1pField& node = found[static_cast<std::size_t>(i)];
        cells_.Add(node.x, node.y);
      }
      filled_ = true;
    }
    if (cells_.HoldsSame(x, y)) return;
    cells_.Add(x, y);
    KeepNode(found, count, x, y);
  }

 private:
  bool plain_;
  bool filled_ = false;
  NodeCells cells_;
};

// The choice of each step of a selection sort over positions begin .. end - 1 of ordered, by
// key: the plain scan, or a tree over the keys once there are many.
template <class Key>
class SortSteps {
 public:
  SortSteps(const std::vector<T1paField>& ordered, int32_t end, bool plain, Key key)
      : ordered_(ordered), end_(end), key_(key) {
    if (plain || end < kFastNodesFrom) return;
    std::vector<double> keys(static_cast<std::size_t>(end));
    for (std::size_t j = 0; j < keys.size(); ++j) keys[j] = key(ordered[j]);
    tree_.emplace(std::move(keys));
  }

  // Step i's choice; steps go 0, 1, 2 ... in turn, each followed by the sort's exchange.
  int32_t Smallest(int32_t i) {
    if (tree_) return static_cast<int32_t>(tree_->Step(static_cast<std::size_t>(i)));
    int32_t smallest = i;
    for (int32_t j = i + 1; j < end_; ++j) {
      if (key_(ordered_[static_cast<std::size_t>(j)]) <
          key_(ordered_[static_cast<std::size_t>(smallest)])) {
        smallest = j;
      }
    }
    return smallest;
  }

 private:
  const std::vector<T1paField>& ordered_;
  int32_t end_;
  Key key_;
  std::optional<SelectionScan> tree_;
};

}  // namespace

void AddNode(std::vector<T1pField>& found, int32_t& count, double x, double y) {
  for (int32_t i = 0; i < count; ++i) {
    const T1pField& node = found[static_cast<std::size_t>(i)];
    if (SamePoint(node.x, node.y, x, y)) return;
  }
  KeepNode(found, count, x, y);
}

namespace {

// The stretch that holds the foot, with the nodes in nodes; -2 when none is chosen.
template <class Source>
int32_t CollectFrom(const TJGdata& jg, Source& source, const PickedEntity& picked,
                    const NodeOptions& options, EscapeWatch& escape, CurveNodes& nodes,
                    detail::SearchCrew* runCrew) {
  const int32_t pos = picked.pos, kind = picked.kind, index = picked.index;
  const double fx = picked.fx, fy = picked.fy;
  int32_t& cn = nodes.count;
  std::vector<T1pField>& cp = nodes.found;
  std::vector<T1paField>& ch = nodes.ordered;
  int32_t result = -2;
  if (index < 0) return result;
  bool pickedIsLine = false;
  LineShape pl;
  TCurve pc;
  if (!LoadShape(jg, TJwwEntNo{kind, index}, pickedIsLine, pl, pc)) return result;

  cn = 0;
  // Escape stops the collection; no stretch is chosen then.
  auto stop = [&](int64_t work) { return escape.Stop(work); };
  detail::CrossCandidates candidates;
  source.FindCrossCandidates(pos, candidates, escape);
  if (escape.Stopped()) return result;
  const int32_t passLength = candidates.size;
  detail::SearchCrew ownCrew;  // helpers for this pass alone, without the run's
  std::unique_ptr<SearchesAhead> ahead;
  if (!pickedIsLine) {
    ahead = std::make_unique<SearchesAhead>(
        jg, pc, pos, candidates, options, runCrew != nullptr ? *runCrew : ownCrew,
        [&](const TCurve& other, CurveCrossing& out, const EllipseCrossOptions& searchOptions) {
          return CrossCurves(out.x[0], out.y[0], pc, other, out.x[1], out.y[1], out.x[2], out.y[2],
                             out.x[3], out.y[3], searchOptions);
        });
  }
  NodeKeeper keeper(options.plainNodes);
  int64_t work = 0;  // done for the entity before
  for (int32_t k = 0; k < passLength; ++k) {
    if (stop(work + 1)) return result;
    work = 0;
    const int32_t i = candidates.At(k);
    if (i == pos) continue;
    bool otherIsLine = false;
    LineShape ol;
    TCurve oc;
    if (!LoadShape(jg, jg.EntNo[static_cast<std::size_t>(i)], otherIsLine, ol, oc)) continue;
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0, x3 = 0.0, y3 = 0.0, x4 = 0.0, y4 = 0.0;
    int32_t n = 0;
    if (pickedIsLine && otherIsLine) {
      if (SegmentCross(ol.x1, ol.y1, ol.x2, ol.y2, pl.x1, pl.y1, pl.x2, pl.y2, x1, y1) == 1) {
        n = 1;
        keeper.Add(cp, cn, x1, y1);
      }
    } else if (pickedIsLine || otherIsLine) {
      const LineShape& seg = pickedIsLine ? pl : ol;
      const TCurve& c = pickedIsLine ? oc : pc;
      n = CrossLineWithCurve(x1, y1, seg.x1, seg.y1, seg.x2, seg.y2, c.cx, c.cy, c.r, c.he, c.sa,
                             c.ea, c.ka, x2, y2);
      if (n >= 1) keeper.Add(cp, cn, x1, y1);
      if (n == 2) keeper.Add(cp, cn, x2, y2);
    } else {
      if (const CurveCrossing* found = ahead->Find(k)) {
        n = found->n;
        x1 = found->x[0];
        y1 = found->y[0];
        x2 = found->x[1];
        y2 = found->y[1];
        x3 = found->x[2];
        y3 = found->y[2];
        x4 = found->x[3];
        y4 = found->y[3];
      } else {
        n = CrossCurves(x1, y1, pc, oc, x2, y2, x3, y3, x4, y4);
      }
      if (n >= 1) keeper.Add(cp, cn, x1, y1);
      if (n >= 2) keeper.Add(cp, cn, x2, y2);
      if (n >= 3) keeper.Add(cp, cn, x3, y3);
      if (n == 4) keeper.Add(cp, cn, x4, y4);
      if (EllipticPair(pc, oc)) work += kEllipseSearchWork;
    }
    work += n * (cn / kNodesPerWork);
  }

  ch.resize(static_cast<std::size_t>(cn + 2));
  if (pickedIsLine) {
    const double dir = VectorAngle(pl.x2 - pl.x1, pl.y2 - pl.y1);
    for (int32_t i = 0; i < cn; ++i) {
      const T1pField& node = cp[static_cast<std::size_t>(i)];
      T1paField& o = ch[static_cast<std::size_t>(i)];
      RotatePoint(node.x, node.y, pl.x1, pl.y1, -dir, o.x, o.y);
    }
    // Selection sort by the distance along the line, swapping as it goes: nodes at an equal
    // distance do not keep their order. The answers depend on exactly this order, which the fast
    // steps keep.
    SortSteps steps(ch, cn, options.plainNodes, [](const T1paField& o) { return o.x; });
    for (int32_t i = 0; i + 1 < cn; ++i) {
      if (stop(1 + (cn - i) / kNodesPerWork)) return result;
      const int32_t smallest = steps.Smallest(i);
      if (smallest != i) {
        T1paField& a = ch[static_cast<std::size_t>(i)];
        T1paField& b = ch[static_cast<std::size_t>(smallest)];
        std::swap(a.x, b.x);
        std::swap(a.y, b.y);
      }
    }
    double u = 0.0, v = 0.0;
    RotatePoint(fx, fy, pl.x1, pl.y1, -dir, u, v);
    // A foot exactly on a node lies in the stretch after it.
    for (int32_t i = 0; i < cn; ++i) {
      if (u < ch[static_cast<std::size_t>(i)].x) return i - 1;
    }
    return cn - 1;
  }

  T1paField& first = ch[0];
  EllipsePointDeg(pc.cx, pc.cy, pc.r, pc.he, pc.ka, pc.sa, first.x, first.y);
  first.a = 0.0;
  for (int32_t i = 0; i < cn; ++i) {
    const T1pField& node = cp[static_cast<std::size_t>(i)];
    T1paField& o = ch[static_cast<std::size_t>(i + 1)];
    o.x = node.x;
    o.y = node.y;
    o.a = FromStart(EllipseParamAngleDeg(node.x, node.y, pc.cx, pc.cy, pc.r, pc.he, pc.ka), pc.sa);
  }
  T1paField& last = ch[static_cast<std::size_t>(cn + 1)];
  EllipsePointDeg(pc.cx, pc.cy, pc.r, pc.he, pc.ka, pc.ea, last.x, last.y);
  last.a = FromStart(pc.ea, pc.sa);
  // Selection sort by the angle from the start, swapping as it goes: a node on the start sorts
  // after the start, but nodes at an equal angle do not keep their order. The answers depend on
  // exactly this order, which the fast steps keep.
  SortSteps steps(ch, cn + 2, options.plainNodes, [](const T1paField& o) { return o.a; });
  for (int32_t i = 0; i <= cn; ++i) {
    if (stop(1 + (cn - i) / kNodesPerWork)) return result;
    const int32_t smallest = steps.Smallest(i);
    if (smallest != i) {
      T1paField& a = ch[static_cast<std::size_t>(i)];
      T1paField& b = ch[static_cast<std::size_t>(smallest)];
      std::swap(a.x, b.x);
      std::swap(a.y, b.y);
      std::swap(a.a, b.a);
    }
  }
  const double t = FromStart(EllipseParamAngleDeg(fx, fy, pc.cx, pc.cy, pc.r, pc.he, pc.ka), pc.sa);
  for (int32_t i = 1; i <= cn + 1; ++i) {
    if (ch[static_cast<std::size_t>(i)].a - kEps > t) return i - 1;
  }
  return cn;
}

}  // namespace

namespace detail {

void CollectNodes(const TJGdata& jg, EveryEntity& source, const PickedEntity& picked,
                  const NodeOptions& options, EscapeWatch& escape, CurveNodes& nodes,
                  SearchCrew* crew) {
  nodes.stretch = CollectFrom(jg, source, picked, options, escape, nodes, crew);
}

void CollectNodes(const TJGdata& jg, EngineIndex& source, const PickedEntity& picked,
                  const NodeOptions& options, EscapeWatch& escape, CurveNodes& nodes,
                  SearchCrew* crew) {
  nodes.stretch = CollectFrom(jg, source, picked, options, escape, nodes, crew);
}

}  // namespace detail

void CollectNodes(const TJGdata& jg, const PickedEntity& picked, const NodeOptions& options,
                  EscapeWatch& escape, CurveNodes& nodes) {
  detail::EveryEntity every(jg);
  detail::CollectNodes(jg, every, picked, options, escape, nodes);
}

}  // namespace tomarigi
