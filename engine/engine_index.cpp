// The run's spatial index: a hierarchy of grids over the lines, circles and arcs of the store.
#include "engine/engine_index.hpp"

#include "base/pipeline.hpp"
#include "platform/platform.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace tomarigi::detail {

namespace {

// Margins of an entity's box. The widest tolerance of the intersection routines is the
// touching test of a line and a circle: a point found there lies within sqrt(r^2 + 1.5e-10),
// that is r + 1.3e-5, of the centre, scaled by the flatness for an ellipse. kBoxMargin stays
// well above it and above the 1e-8 grids; kBoxRelMargin covers rounding, including the
// cancellation in the chord half-length of a nearly touching line.
constexpr double kBoxMargin = 1e-3;
constexpr double kBoxRelMargin = 1e-6;
// Flatness beyond these bounds divides coordinates too strongly to trust a box.
constexpr double kMinBoxedFlatness = 1e-2;
constexpr double kMaxBoxedFlatness = 1e2;
// Grid shape: about one level-0 cell per 32 entities (few points are looked for, so a coarse
// grid that is cheap to build wins: counting into finer cells scatters over more memory than
// the caches hold), at most this many cells along a side.
constexpr double kCellsPerEntity = 1.0 / 32.0;
constexpr int32_t kMaxCellsPerSide = 4096;
// An entity reaches at most half a cell beyond the cell of its centre; this much more covers the
// rounding of cell positions.
constexpr double kLooseReach = 0.5 * (1.0 + 1e-6);

bool IsCurveKind(int32_t kind) {
  return kind == kKindLine || kind == kKindCircle || kind == kKindArc;
}

// Without a branch for each: v - v is 0 for a finite v and NaN for an infinite or NaN one, and
// a NaN stays in the sum.
template <class... V>
bool AllFinite(V... values) {
  return ((values - values) + ...) == 0.0;
}

Box Around(double minX, double minY, double maxX, double maxY, double margin) {
  return Box{minX - margin, minY - margin, maxX + margin, maxY + margin};
}

// The margin of a line's box, which grows with the largest coordinate of its ends.
double LineMargin(const TJwwEntLine& l) {
  const double scale =
      std::max({std::fabs(l.x1), std::fabs(l.y1), std::fabs(l.x2), std::fabs(l.y2)});
  return kBoxMargin + kBoxRelMargin * scale;
}

// The box of the entity at entry, false when it cannot be trusted.
[[gnu::always_inline]] inline bool EntityBox(const TJGdata& jg, const TJwwEntNo& entry, Box& box) {
  const auto no = static_cast<std::size_t>(entry.no);
  switch (entry.yn) {
    case kKindLine: {
      const TJwwEntLine& l = jg.EntLine[no];
      if (!AllFinite(l.x1, l.y1, l.x2, l.y2)) return false;
      box = Around(std::min(l.x1, l.x2), std::min(l.y1, l.y2), std::max(l.x1, l.x2),
                   std::max(l.y1, l.y2), LineMargin(l));
      return AllFinite(box.minX, box.maxX, box.minY, box.maxY);
    }
    case kKindCircle:
    case kKindArc: {
      double cx = 0.0, cy = 0.0, r = 0.0, he = 1.0;
      if (entry.yn == kKindCircle) {
        const TJwwEntCircle& c = jg.EntCirc[no];
        cx = c.cx;
        cy = c.cy;
        r = c.cr;
      } else {
        const TJwwEntArc& a = jg.EntArc[no];
        if (!AllFinite(a.sa, a.ea, a.ka)) return false;
        cx = a.cx;
        cy = a.cy;
        r = a.cr;
        he = a.he;
      }
      if (!AllFinite(cx, cy, r, he)) return false;
      // A flatness of exactly 0 crosses nothing, and the pick takes it as the thinnest
      // ellipse, which lies within the radius like every flatness up to 1.
      const double flat = std::fabs(he);
      if (he != 0.0 && (flat < kMinBoxedFlatness || flat > kMaxBoxedFlatness)) return false;
      const double stretch = std::max(1.0, flat);
      const double reach = std::fabs(r) * stretch;
      const double scale = std::max(std::fabs(cx), std::fabs(cy)) + reach;
      const double margin = kBoxMargin * stretch + kBoxRelMargin * scale;
      box = Around(cx - reach, cy - reach, cx + reach, cy + reach, margin);
      return AllFinite(box.minX, box.maxX, box.minY, box.maxY);
    }
    default: return false;
  }
}

// The distance from (x, y) to b: not above the distance to any box inside b, since every step
// rounds monotonically.
template <class B>
double BoxDistance(double x, double y, const B& b) {
  const double dx = x < b.minX ? b.minX - x : (x > b.maxX ? x - b.maxX : 0.0);
  const double dy = y < b.minY ? b.minY - y : (y > b.maxY ? y - b.maxY : 0.0);
  return std::sqrt(dx * dx + dy * dy);
}

// Cells of side cell over a span: at least one, at most kMaxCellsPerSide, the quotient clamped
// before it becomes an integer.
int32_t CellsAlong(double span, double cell) {
  const double cells = span / cell;
  if (!(cells < kMaxCellsPerSide - 1)) return kMaxCellsPerSide;
  return cells >= 0.0 ? static_cast<int32_t>(cells) + 1 : 1;
}

template <class B>
bool Overlap(const B& a, const Box& b) {
  return !(a.maxX < b.minX || b.maxX < a.minX || a.maxY < b.minY || b.maxY < a.minY);
}

// The band around a picked line within which anything that meets it lies: the line's own box
// margin on either side. A long slanting line's box holds far more than its band.
struct LineBand {
  double x1 = 0.0, y1 = 0.0, dx = 0.0, dy = 0.0;
  double reach = 0.0;  // the margin times the line's length, in the units of Side
  bool active = false;

  // The sign of this times the distance of (x, y) from the line, times the length.
  double Side(double x, double y) const { return dx * (y - y1) - dy * (x - x1); }

  // Whether b lies wholly on one side of the band. Rounding in Side is some units in the last
  // place of the length times the coordinates, far below the relative part of the margin.
  template <class B>
  bool Clears(const B& b) const {
    if (!active) return false;
    const double s1 = Side(b.minX, b.minY), s2 = Side(b.maxX, b.minY);
    const double s3 = Side(b.minX, b.maxY), s4 = Side(b.maxX, b.maxY);
    return std::min({s1, s2, s3, s4}) > reach || std::max({s1, s2, s3, s4}) < -reach;
  }
};

LineBand BandOfLine(const TJwwEntLine& l) {
  LineBand band;
  band.x1 = l.x1;
  band.y1 = l.y1;
  band.dx = l.x2 - l.x1;
  band.dy = l.y2 - l.y1;
  band.reach = LineMargin(l) * std::hypot(band.dx, band.dy);
  band.active = std::isfinite(band.reach);
  return band;
}

}  // namespace

std::size_t LevelOfSize(double size) {
  if (!(size > 1.0)) return 0;
  const auto bits = std::bit_cast<uint64_t>(size);
  constexpr uint64_t kFraction = (uint64_t{1} << 52) - 1;
  return static_cast<std::size_t>((bits >> 52) - 1023) + ((bits & kFraction) != 0 ? 1 : 0);
}

namespace {

// The largest float not above v; minus infinity below every float.
float Down(double v) {
  constexpr float kMax = std::numeric_limits<float>::max();
  if (v >= kMax) return kMax;
  const auto f = static_cast<float>(v);
  // When f is above v, the float next below it: one unit less in magnitude above 0, more below
  // 0 (below -0, the negative float nearest 0; below the lowest float, minus infinity). Without
  // a branch, since f lies above v for about half the values.
  const auto bits = std::bit_cast<uint32_t>(f);
  const uint32_t above = static_cast<double>(f) > v ? 1u : 0u;
  const uint32_t step = (bits >> 31) != 0 ? 1u : ~uint32_t{0};
  return std::bit_cast<float>(bits + above * step);
}

// The smallest float not below v.
float Up(double v) { return -Down(-v); }

// OutwardFloatBox, inline in the pass that makes most of them.
[[gnu::always_inline]] inline FloatBox Outward(const Box& box) {
  return FloatBox{Down(box.minX), Down(box.minY), Up(box.maxX), Up(box.maxY)};
}

}  // namespace

// The build's passes over the store in parts of consecutive positions, at once on helper threads
// when the store is big; each part writes only its own results, and they are joined in the
// order of the parts, which gives exactly those of one pass.
class BuildParts {
 public:
  BuildParts(int32_t n, const IndexOptions& options)
      : n_(n),
        count_(n >= options.partsFrom ? PartsFor(n, options.parts) : 1),
        pool_(static_cast<std::size_t>(count_ - 1)) {}

  int32_t Count() const { return count_; }

  // work(begin, end, part) for each part.
  template <class Work>
  void Run(Work&& work) {
    if (count_ == 1) {
      work(0, n_, 0);
      return;
    }
    pool_.Begin(static_cast<std::size_t>(count_), [&](std::size_t part) {
      const auto p = static_cast<int32_t>(part);
      work(Start(p), Start(p + 1), p);
    });
    pool_.AwaitAll();
    pool_.End();
  }

 private:
  // One part per processor the process may run on, at most kMostParts, and at least two.
  static int32_t PartsFor(int32_t n, int32_t asked) {
    int32_t parts = asked;
    if (parts <= 0) {
      const unsigned usable = platform::UsableProcessors();
      parts = static_cast<int32_t>(std::min<unsigned>(kMostParts, usable == 0 ? 2 : usable));
    }
    return std::clamp(parts, 1, std::max(1, n));
  }

  int32_t Start(int32_t part) const { return static_cast<int32_t>(int64_t{n_} * part / count_); }

  static constexpr unsigned kMostParts = 8;
  int32_t n_;
  int32_t count_;
  AheadPool pool_;
};

namespace {

// The smallest box that holds those added; empty (and inverted) before the first.
struct Span {
  double x0 = std::numeric_limits<double>::infinity();
  double y0 = std::numeric_limits<double>::infinity();
  double x1 = -std::numeric_limits<double>::infinity();
  double y1 = -std::numeric_limits<double>::infinity();

  void Add(double minX, double minY, double maxX, double maxY) {
    x0 = std::min(x0, minX);
    y0 = std::min(y0, minY);
    x1 = std::max(x1, maxX);
    y1 = std::max(y1, maxY);
  }
  void Add(const Span& other) { Add(other.x0, other.y0, other.x1, other.y1); }
};

// What the pass for the exact extent finds in one part: the extent of the trusted boxes and how
// many there are.
struct PartExtent {
  Span boxes;
  int64_t boxed = 0;
};

}  // namespace

FloatBox OutwardFloatBox(const Box& box) { return Outward(box); }

EngineIndex::EngineIndex(const TJGdata& jg, const IndexOptions& options) : jg_(jg) {
  const int32_t n = jg.EntN;
  synced_ = n;
  BuildParts parts(n, options);
  const int32_t stride = std::max(1, n / std::max(1, options.extentSamples));
  if (stride > 1 &&
      Build(SampledExtent(stride), static_cast<std::size_t>(options.outsideLimit), parts)) {
    return;
  }
  Build(ExactExtent(parts), static_cast<std::size_t>(n), parts);
}

EngineIndex::GridExtent EngineIndex::ExactExtent(BuildParts& parts) const {
  std::vector<PartExtent> found(static_cast<std::size_t>(parts.Count()));
  parts.Run([&](int32_t begin, int32_t end, int32_t part) {
    // Gathered here and stored at the end: kept in registers over the loop.
    PartExtent e;
    for (int32_t pos = begin; pos < end; ++pos) {
      Box b;
      const TJwwEntNo& entry = jg_.EntNo[static_cast<std::size_t>(pos)];
      if (!IsCurveKind(entry.yn) || !EntityBox(jg_, entry, b)) continue;
      ++e.boxed;
      e.boxes.Add(b.minX, b.minY, b.maxX, b.maxY);
    }
    found[static_cast<std::size_t>(part)] = e;
  });
  Span all;
  int64_t boxed = 0;
  for (const PartExtent& e : found) {
    all.Add(e.boxes);
    boxed += e.boxed;
  }
  return GridExtent{all.x0, all.y0, all.x1, all.y1, boxed};
}

EngineIndex::GridExtent EngineIndex::SampledExtent(int32_t stride) const {
  Span span;
  int64_t sampled = 0;
  for (int64_t pos = 0; pos < jg_.EntN; pos += stride) {
    Box b;
    const TJwwEntNo& entry = jg_.EntNo[static_cast<std::size_t>(pos)];
    if (!IsCurveKind(entry.yn) || !EntityBox(jg_, entry, b)) continue;
    ++sampled;
    span.Add(b.minX, b.minY, b.maxX, b.maxY);
  }
  // Sixteenths, not the sides: a side beyond the largest double would overflow.
  const double growX = span.x1 / 16.0 - span.x0 / 16.0, growY = span.y1 / 16.0 - span.y0 / 16.0;
  return GridExtent{span.x0 - growX, span.y0 - growY, span.x1 + growX, span.y1 + growY,
                    sampled * stride};
}

bool EngineIndex::Build(const GridExtent& extent, std::size_t outsideLimit, BuildParts& parts) {
  const TJGdata& jg = jg_;
  const int32_t n = jg.EntN;
  levels_.clear();
  aside_.clear();
  x0_ = extent.x0;
  y0_ = extent.y0;
  x1_ = extent.x1;
  y1_ = extent.y1;
  const double width = x1_ - x0_, height = y1_ - y0_;
  // The cell side from the root of the area per cell, taken as a product of roots: the area
  // itself overflows for sides beyond about 1e154.
  const double longSide = std::max(width, height);
  const double shortSide = std::max(std::min(width, height), longSide / kMaxCellsPerSide);
  const double targetCells = std::max(1.0, kCellsPerEntity * static_cast<double>(extent.boxed));
  cell_ = std::max(std::sqrt(longSide) * std::sqrt(shortSide / targetCells),
                   longSide / kMaxCellsPerSide);
  // An extent that cannot be gridded (none, or wider than the largest double) leaves every
  // entity aside: the plain passes, in index order.
  if (extent.boxed == 0 || !std::isfinite(width) || !std::isfinite(height) || !(cell_ > 0.0) ||
      !std::isfinite(cell_)) {
    x0_ = y0_ = x1_ = y1_ = 0.0;
    cell_ = perCell_ = 1.0;
    nx_ = ny_ = 0;
    for (int32_t pos = 0; pos < n; ++pos) {
      if (IsCurveKind(jg.EntNo[static_cast<std::size_t>(pos)].yn)) aside_.push_back(pos);
    }
    return aside_.size() <= outsideLimit;
  }
  perCell_ = 1.0 / cell_;
  nx_ = CellsAlong(width, cell_);
  ny_ = CellsAlong(height, cell_);
  // Levels up to the one of a single cell, where every entity fits.
  for (int32_t shift = 0;; ++shift) {
    Level& level = levels_.emplace_back();
    level.shift = shift;
    level.nx = ((nx_ - 1) >> shift) + 1;
    level.ny = ((ny_ - 1) >> shift) + 1;
    level.start.assign(static_cast<std::size_t>(level.nx) * level.ny + 1, 0);
    if (level.nx == 1 && level.ny == 1) break;
  }

  // A pass over the store finds the cell of each entity, counts the entries of each cell and keeps
  // the boxes of the levels above 0, while it reads the store in order; the next fills the cells
  // from what it found, without going back to the store. Both go by the same parts of the
  // positions: a cell lists the first part's entities, then the second's and so on, and each part
  // fills its own slots backwards from their end, so that every cell lists its positions in
  // ascending order.
  constexpr uint32_t kNoPlace = ~uint32_t{0};
  constexpr uint32_t kAside = kNoPlace - 1;
  constexpr int kCellBits = 26;  // level-0 cells are at most kMaxCellsPerSide squared
  static_assert((int64_t{kMaxCellsPerSide} * kMaxCellsPerSide) <= (int64_t{1} << kCellBits));
  auto placeOf = [&](int32_t pos, Box& b) {
    const TJwwEntNo& entry = jg.EntNo[static_cast<std::size_t>(pos)];
    if (!IsCurveKind(entry.yn)) return kNoPlace;
    // The passes count on every entity of the grid lying within it; one that a sampled extent
    // missed goes aside with those whose boxes cannot be trusted.
    if (!EntityBox(jg, entry, b) ||
        !(b.minX >= x0_ && b.maxX <= x1_ && b.minY >= y0_ && b.maxY <= y1_)) {
      return kAside;
    }
    const double size = std::max(b.maxX - b.minX, b.maxY - b.minY) * perCell_;
    // Halves summed, not sides: the sum of two far coordinates overflows.
    const int32_t cx = CellX(0.5 * b.minX + 0.5 * b.maxX), cy = CellY(0.5 * b.minY + 0.5 * b.maxY);
    const std::size_t l = std::min(LevelOfSize(size), levels_.size() - 1);
    const Level& level = levels_[l];
    const auto cell = static_cast<uint32_t>((cy >> level.shift) * level.nx + (cx >> level.shift));
    return static_cast<uint32_t>(l) << kCellBits | cell;
  };
  const auto partCount = static_cast<std::size_t>(parts.Count());
  std::vector<uint32_t, DefaultInitAllocator<uint32_t>> places(static_cast<std::size_t>(n));
  // Each part counts into cells of its own: counts[part][level][cell + 1].
  std::vector<std::vector<std::vector<int32_t>>> counts(partCount);
  for (auto& levelCounts : counts) {
    levelCounts.resize(levels_.size());
    for (std::size_t l = 0; l < levels_.size(); ++l) {
      levelCounts[l].assign(levels_[l].start.size(), 0);
    }
  }
  // The boxes of the entities above level 0, in the order of their positions, each part its own:
  // room for every entity of the part is reserved, and only what is kept is touched.
  std::vector<std::vector<FloatBox, DefaultInitAllocator<FloatBox>>> upperBoxes(partCount);
  std::vector<std::vector<int32_t>> asides(partCount);
  parts.Run([&](int32_t begin, int32_t end, int32_t part) {
    auto& boxes = upperBoxes[static_cast<std::size_t>(part)];
    std::vector<std::vector<int32_t>>& levelCounts = counts[static_cast<std::size_t>(part)];
    boxes.reserve(static_cast<std::size_t>(end - begin));
    for (int32_t pos = begin; pos < end; ++pos) {
      Box b;
      uint32_t place = placeOf(pos, b);
      if (place == kAside) {
        asides[static_cast<std::size_t>(part)].push_back(pos);
        place = kNoPlace;
      }
      places[static_cast<std::size_t>(pos)] = place;
      if (place == kNoPlace) continue;
      const std::size_t l = place >> kCellBits;
      if (l > 0) boxes.push_back(Outward(b));
      const uint32_t cell = place & ((1u << kCellBits) - 1);
      ++levelCounts[l][cell + 1];
    }
  });
  for (const std::vector<int32_t>& aside : asides) {
    aside_.insert(aside_.end(), aside.begin(), aside.end());
  }
  if (aside_.size() > outsideLimit) {
    levels_.clear();
    return false;
  }
  // The end of each part's slots in every cell: the last part's are the cells' ends, and each
  // part's come before the next one's.
  std::vector<std::vector<std::vector<int32_t>>> ends(partCount);
  for (std::size_t l = 0; l < levels_.size(); ++l) {
    Level& level = levels_[l];
    for (const auto& levelCounts : counts) {
      for (std::size_t c = 0; c < level.start.size(); ++c) level.start[c] += levelCounts[l][c];
    }
    for (std::size_t c = 0; c + 1 < level.start.size(); ++c) level.start[c + 1] += level.start[c];
    level.items.resize(static_cast<std::size_t>(level.start.back()));
    if (l > 0) level.boxes.resize(level.items.size());
    ends[partCount - 1].emplace_back(level.start.begin() + 1, level.start.end());
    for (std::size_t part = partCount - 1; part-- > 0;) {
      std::vector<int32_t>& partEnds = ends[part].emplace_back(ends[part + 1][l]);
      const std::vector<int32_t>& next = counts[part + 1][l];
      for (std::size_t c = 0; c < partEnds.size(); ++c) partEnds[c] -= next[c + 1];
    }
  }
  parts.Run([&](int32_t begin, int32_t end, int32_t part) {
    const auto& boxes = upperBoxes[static_cast<std::size_t>(part)];
    std::vector<std::vector<int32_t>>& cellEnds = ends[static_cast<std::size_t>(part)];
    std::size_t kept = boxes.size();  // the next box, from the end
    for (int32_t pos = end - 1; pos >= begin; --pos) {
      const uint32_t place = places[static_cast<std::size_t>(pos)];
      if (place == kNoPlace) continue;
      const std::size_t l = place >> kCellBits;
      Level& level = levels_[l];
      const auto at = static_cast<std::size_t>(--cellEnds[l][place & ((1u << kCellBits) - 1)]);
      level.items[at] = pos;
      if (l > 0) level.boxes[at] = boxes[--kept];
    }
  });
  return true;
}

// Entities added since the last query (the pieces of earlier points) are kept aside.
void EngineIndex::Sync() {
  const int32_t n = jg_.EntN;
  for (int32_t pos = synced_; pos < n; ++pos) {
    if (IsCurveKind(jg_.EntNo[static_cast<std::size_t>(pos)].yn)) aside_.push_back(pos);
  }
  synced_ = std::max(synced_, n);
}

namespace {

// The cell of a grid coordinate q, clamped to 0..last. Truncating is flooring here: q is not
// negative once it passes the first test (a NaN fails it).
int32_t ClampedCell(double q, int32_t last) {
  if (!(q >= 0.0)) return 0;
  return q >= last ? last : static_cast<int32_t>(q);
}

}  // namespace

int32_t EngineIndex::CellX(double x) const { return ClampedCell((x - x0_) * perCell_, nx_ - 1); }

int32_t EngineIndex::CellY(double y) const { return ClampedCell((y - y0_) * perCell_, ny_ - 1); }

void EngineIndex::OfferPicks(Nearest& nearest) {
  Sync();
  const double x = nearest.X(), y = nearest.Y();
  // An entity listed in several cells is offered again; that changes nothing (the tie rule).
  auto consider = [&](int32_t pos) {
    if (nearest.Stop()) return;
    const TJwwEntNo& entry = jg_.EntNo[static_cast<std::size_t>(pos)];
    if (!IsCurveKind(entry.yn)) return;
    Box b;
    if (EntityBox(jg_, entry, b) && nearest.Beyond(BoxDistance(x, y, b))) return;
    nearest.Offer(pos);
  };

  if (!std::isfinite(x) || !std::isfinite(y)) {
    for (int32_t pos = 0; pos < jg_.EntN && !nearest.Stopped(); ++pos) consider(pos);
    return;
  }
  // At each level, rings of cells around the point's cell (the point clamped into the grid: no
  // entity of the grid lies outside it, so distances to the clamped point are lower bounds as
  // well), until every entity of the level not yet seen lies beyond the best.
  const double px = std::clamp(x, x0_, x1_), py = std::clamp(y, y0_, y1_);
  for (const Level& level : levels_) {
    if (level.items.empty()) continue;
    const int32_t cx = CellX(px) >> level.shift, cy = CellY(py) >> level.shift;
    auto visitCell = [&](int32_t i, int32_t j) {
      const std::size_t c = static_cast<std::size_t>(j) * level.nx + i;
      for (auto k = static_cast<std::size_t>(level.start[c]);
           k < static_cast<std::size_t>(level.start[c + 1]); ++k) {
        if (!level.boxes.empty() && nearest.Beyond(BoxDistance(x, y, level.boxes[k]))) {
          if (nearest.Stop()) return;
          continue;
        }
        consider(level.items[k]);
      }
    };
    for (int32_t k = 0;; ++k) {
      const int32_t left = cx - k, right = cx + k, bottom = cy - k, top = cy + k;
      for (int32_t i = std::max(left, 0); i <= std::min(right, level.nx - 1); ++i) {
        if (bottom >= 0) visitCell(i, bottom);
        if (top < level.ny && top != bottom) visitCell(i, top);
      }
      for (int32_t j = std::max(bottom + 1, 0); j <= std::min(top - 1, level.ny - 1); ++j) {
        if (left >= 0) visitCell(left, j);
        if (right < level.nx && right != left) visitCell(right, j);
      }
      if (nearest.Stopped()) return;
      const double bound = OutsideBound(level, px, py, left, right, bottom, top);
      if (bound == std::numeric_limits<double>::infinity() ||
          nearest.Beyond(std::max(bound, 0.0))) {
        break;
      }
    }
  }
  // The entities aside last: most of them (the pieces of earlier points) are ruled out by their
  // boxes once the grid has given a near best.
  for (std::size_t k = 0; k < aside_.size() && !nearest.Stopped(); ++k) consider(aside_[k]);
}

double EngineIndex::OutsideBound(const Level& level, double px, double py, int32_t left,
                                 int32_t right, int32_t bottom, int32_t top) const {
  // Edges of level cells in level-0 cell units; every cell before the last is a whole one. An
  // entity of a cell outside the block reaches at most half a cell towards it.
  const int32_t s = level.shift;
  const double reach = kLooseReach * static_cast<double>(int64_t{1} << s) * cell_;
  double bound = std::numeric_limits<double>::infinity();
  if (left > 0) bound = std::min(bound, px - (x0_ + static_cast<double>(left << s) * cell_));
  if (right < level.nx - 1) {
    bound = std::min(bound, x0_ + static_cast<double>((right + 1) << s) * cell_ - px);
  }
  if (bottom > 0) bound = std::min(bound, py - (y0_ + static_cast<double>(bottom << s) * cell_));
  if (top < level.ny - 1) {
    bound = std::min(bound, y0_ + static_cast<double>((top + 1) << s) * cell_ - py);
  }
  return bound - reach;
}

void EngineIndex::FindCrossCandidates(int32_t pos, CrossCandidates& out, EscapeWatch& escape) {
  NodeCandidates(pos, out.list, escape);
  out.every = false;
  out.size = static_cast<int32_t>(out.list.size());
}

void EngineIndex::NodeCandidates(int32_t pos, std::vector<int32_t>& out, EscapeWatch& escape) {
  Sync();
  out.clear();
  Box picked;
  if (!EntityBox(jg_, jg_.EntNo[static_cast<std::size_t>(pos)], picked)) {
    for (int32_t i = 0; i < jg_.EntN && !escape.Stop(); ++i) {
      if (i != pos && IsCurveKind(jg_.EntNo[static_cast<std::size_t>(i)].yn)) out.push_back(i);
    }
    if (escape.Stopped()) out.clear();
    return;
  }
  const TJwwEntNo& pickedEntry = jg_.EntNo[static_cast<std::size_t>(pos)];
  const LineBand band = pickedEntry.yn == kKindLine
                            ? BandOfLine(jg_.EntLine[static_cast<std::size_t>(pickedEntry.no)])
                            : LineBand{};
  auto consider = [&](int32_t i) {
    if (escape.Stop()) return;
    const TJwwEntNo& entry = jg_.EntNo[static_cast<std::size_t>(i)];
    if (i == pos || !IsCurveKind(entry.yn)) return;
    Box b;
    if (!EntityBox(jg_, entry, b) || (Overlap(b, picked) && !band.Clears(b))) out.push_back(i);
  };
  for (std::size_t k = 0; k < aside_.size() && !escape.Stopped(); ++k) consider(aside_[k]);
  if (!levels_.empty()) {
    const int32_t ax = CellX(picked.minX), bx = CellX(picked.maxX);
    const int32_t ay = CellY(picked.minY), by = CellY(picked.maxY);
    for (const Level& level : levels_) {
      // Entities reach half a cell beyond their own: one more cell on every side.
      const int32_t s = level.shift;
      const int32_t i0 = std::max((ax >> s) - 1, 0), i1 = std::min((bx >> s) + 1, level.nx - 1);
      const int32_t j0 = std::max((ay >> s) - 1, 0), j1 = std::min((by >> s) + 1, level.ny - 1);
      for (int32_t j = j0; j <= j1 && !escape.Stopped(); ++j) {
        for (int32_t i = i0; i <= i1 && !escape.Stopped(); ++i) {
          const std::size_t c = static_cast<std::size_t>(j) * level.nx + i;
          for (auto k = static_cast<std::size_t>(level.start[c]);
               k < static_cast<std::size_t>(level.start[c + 1]) && !escape.Stopped(); ++k) {
            if (!level.boxes.empty() &&
                (!Overlap(level.boxes[k], picked) || band.Clears(level.boxes[k]))) {
              escape.Stop();
              continue;
            }
            consider(level.items[k]);
          }
        }
      }
    }
  }
  if (escape.Stopped()) {
    out.clear();
    return;
  }
  SortPositions(out, jg_.EntN);
}

void SortPositions(std::vector<int32_t>& positions, int32_t n) {
  // A bitmap costs a word per 64 positions of the store, a sort some comparisons per position.
  constexpr std::size_t kBitmapFrom = 1024;
  if (n <= 0 || positions.size() * kBitmapFrom < static_cast<std::size_t>(n)) {
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return;
  }
  std::vector<uint64_t> seen((static_cast<std::size_t>(n) + 63) / 64, 0);
  for (const int32_t p : positions) {
    seen[static_cast<std::size_t>(p) / 64] |= uint64_t{1} << (static_cast<std::size_t>(p) % 64);
  }
  positions.clear();
  for (std::size_t w = 0; w < seen.size(); ++w) {
    for (uint64_t bits = seen[w]; bits != 0; bits &= bits - 1) {
      positions.push_back(
          static_cast<int32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
    }
  }
}

}  // namespace tomarigi::detail
