// Ellipse with line (mapped onto a circle) and ellipse with ellipse (numeric search along the
// ellipse with the larger radius: a 5 degree scan, then windows ten times finer per level
// around every strict local minimum of the distance function).
#include "geom/ellipse_cross.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "geom/angles.hpp"
#include "geom/intersect.hpp"
#include "geom/tolerances.hpp"
#include "geom/trig.hpp"

namespace tomarigi {

namespace {

constexpr double kCoarseStep = 0.08726646259971647;     // 5 degrees
constexpr double kFirstFineStep = 0.17453292519943295;  // 10 degrees, divided per level
constexpr double kFineStepFactor = 0.1;
constexpr int kCoarseFirst = -1;  // sample index of -5 degrees
constexpr int kCoarseLast = 72;   // sample index of 360 degrees
constexpr int kWindowSamples = 13;
constexpr int kWindowHalf = 6;
constexpr int32_t kDeepestLevel = 14;
constexpr size_t kLastRefinedIndex = 5000;
constexpr int kMaxPoints = 4;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kThreePi = 3.0 * kPi;
constexpr double kFourPi = 4.0 * kPi;

// cx + cos * (x - cx) - sin * (y - cy) and its companion, with the sine and cosine of the turn
// computed once: the same expressions, and so the same bits, as RotateX and RotateY.
struct Turn {
  double c;
  double s;
  explicit Turn(double angle) : c(Cos(angle)), s(Sin(angle)) {}
  void Apply(double x, double y, double cx, double cy, double& rx, double& ry) const {
    rx = cx + c * (x - cx) - s * (y - cy);
    ry = cy + s * (x - cx) + c * (y - cy);
  }
};

// Parameter angle of (u, v) in an ellipse's own frame. A flat ellipse (flatness exactly 0) is
// taken as the limit of thin ones instead of dividing by zero.
double OwnParamAngle(double u, double v, double he) {
  if (he == 0.0) return v == 0.0 ? VectorAngle(u, 0.0) : VectorAngle(0.0, v);
  return VectorAngle(u, v / he);
}

// The distance function of the search for one pair of ellipses, with the turns of both tilts
// prepared once per pair rather than once per evaluation.
class PairDistance {
 public:
  PairDistance(double cxA, double cyA, double rA, double heA, double tiltA, double cxB, double cyB,
               double rB, double heB, double tiltB)
      : cxA_(cxA),
        cyA_(cyA),
        rA_(rA),
        minorA_(rA * heA),
        turnA_(std::fabs(tiltA) > kGrid),
        tiltA_(tiltA),
        cxB_(cxB),
        cyB_(cyB),
        rB_(rB),
        heB_(heB),
        minorB_(rB * heB),
        turnB_(std::fabs(tiltB) > kGrid),
        backB_(-tiltB) {}

  // A's point at t; a tilt of 1e-8 or less is not applied at all.
  void PointOfA(double t, double& px, double& py) const {
    double x = Cos(t) * rA_;
    double y = Sin(t) * minorA_;
    if (turnA_) tiltA_.Apply(x, y, 0.0, 0.0, x, y);
    px = x + cxA_;
    py = y + cyA_;
  }

  double operator()(double t) const {
    double px = 0.0;
    double py = 0.0;
    PointOfA(t, px, py);
    double u = 0.0;
    double v = 0.0;
    if (turnB_) {
      backB_.Apply(px, py, cxB_, cyB_, u, v);
      u = u - cxB_;
      v = v - cyB_;
    } else {
      u = px - cxB_;
      v = py - cyB_;
    }
    const double tB = OwnParamAngle(u, v, heB_);
    return PointDistance(u, v, rB_ * Cos(tB), minorB_ * Sin(tB));
  }

 private:
  double cxA_, cyA_, rA_, minorA_;
  bool turnA_;
  Turn tiltA_;
  double cxB_, cyB_, rB_, heB_, minorB_;
  bool turnB_;
  Turn backB_;
};

// The step of the refinement window around an entry of level lv: ten times finer each level.
double WindowStep(int32_t lv) {
  double step = kFirstFineStep;
  for (int32_t k = 0; k <= lv; ++k) step = step * kFineStepFactor;
  return step;
}

// Strict local minimum of three neighbouring samples.
bool IsDip(double d0, double d1, double d2) { return d0 > d1 && d1 < d2; }

// True when the pair can have no crossing, without any search. Tested in this order.
// A mirrored ellipse (negative flatness) is the same curve as its unmirrored twin, so the
// semi-axes and the flatness tests take the flatness by its size.
bool NoCrossingPossible(double cxA, double cyA, double rA, double heA, double tiltA, double cxB,
                        double cyB, double rB, double heB, double tiltB) {
  const double flatA = std::fabs(heA);
  const double flatB = std::fabs(heB);
  const double majA = std::max(rA, rA * flatA);
  const double minA = std::min(rA, rA * flatA);
  const double majB = std::max(rB, rB * flatB);
  const double minB = std::min(rB, rB * flatB);
  const double d = PointDistance(cxA, cyA, cxB, cyB);
  if (majA + majB + kGrid < d) return true;  // too far apart
  const bool concentric = d <= kGrid;
  if (concentric && std::fabs(flatA - 1.0) <= kGrid && std::fabs(flatB - 1.0) <= kGrid) {
    return true;
  }
  if (concentric && std::fabs(flatA - flatB) <= kGrid) {
    // Equal flatness and the same orientation: tilts a multiple of pi apart (a half turn maps
    // an ellipse onto itself), so the curves are similar and nested, or identical.
    const double tiltGap = std::fabs(tiltA - tiltB);
    if (tiltGap <= kGrid || std::fabs(tiltGap - kPi) <= kGrid ||
        std::fabs(tiltGap - kTwoPi) <= kGrid || std::fabs(tiltGap - kThreePi) <= kGrid ||
        std::fabs(tiltGap - kFourPi) <= kGrid) {
      return true;
    }
  }
  if (majA < minB && minB - majA - kGrid > d) return true;  // A inside B
  if (minA > majB && minA - majB - kGrid > d) return true;  // B inside A
  return false;
}

// Ellipse A seen from ellipse B: in B's frame with B's minor axis stretched to its major, B is the
// circle of radius |rB| and A's image is P(t) = c + M (cos t, sin t). The stretch grows no
// distance by more than 1 / min(1, |heB|), so two points of the curves lie at least min(1, |heB|)
// times | |P(t)| - |rB| | apart. The tilts are those the search applies.
class StretchedImage {
 public:
  StretchedImage(double cxA, double cyA, double rA, double heA, double tiltA, double cxB,
                 double cyB, double rB, double heB, double tiltB)
      : circle(std::fabs(rB)), shrink(std::min(1.0, std::fabs(heB))) {
    const Turn a(std::fabs(tiltA) > kGrid ? tiltA : 0.0);
    const Turn b(std::fabs(tiltB) > kGrid ? tiltB : 0.0);
    // A's centre and axes turned back by B's tilt, the second coordinate stretched.
    const double dx = cxA - cxB, dy = cyA - cyB;
    ux_ = b.c * dx + b.s * dy;
    uy_ = (b.c * dy - b.s * dx) / heB;
    const double c = b.c * a.c + b.s * a.s, s = b.c * a.s - b.s * a.c;  // the turn from B to A
    m11_ = rA * c;
    m21_ = rA * s / heB;
    m12_ = -rA * heA * s;
    m22_ = rA * heA * c / heB;
    // The singular values of M.
    const double p = m11_ * m11_ + m21_ * m21_, q = m12_ * m12_ + m22_ * m22_;
    const double k = m11_ * m12_ + m21_ * m22_;
    norm = std::sqrt(0.5 * (p + q) + std::sqrt(0.25 * (p - q) * (p - q) + k * k));
    least = std::fabs(m11_ * m22_ - m12_ * m21_) / norm;
    centre = std::sqrt(ux_ * ux_ + uy_ * uy_);
  }

  // |P(t)|.
  double Rho(double t) const {
    const double x = ux_ + m11_ * std::cos(t) + m12_ * std::sin(t);
    const double y = uy_ + m21_ * std::cos(t) + m22_ * std::sin(t);
    return std::sqrt(x * x + y * y);
  }

  double circle, shrink;
  double norm = 0.0, least = 0.0;  // |M| and the smaller singular value
  double centre = 0.0;             // |c|

 private:
  double ux_ = 0.0, uy_ = 0.0, m11_ = 0.0, m12_ = 0.0, m21_ = 0.0, m22_ = 0.0;
};

// Whether every point of ellipse A lies farther than margin from every point of ellipse B: A's
// image lies between |c| less or plus |M| and the smaller singular value less |c| from the
// centre, and P moves by at most |M| |t - s| between t and s. A ring from the first, else pieces
// of the turn halved until each lies wholly inside or outside the circle, must clear it by the
// margin, stretched too. False when neither shows it within a budget of points (curves that cross
// never do) and when a value is not finite.
bool ApartInFrameOf(const StretchedImage& image, double margin) {
  const double circle = image.circle, norm = image.norm, centre = image.centre;
  const double gap = margin / image.shrink;
  if (!std::isfinite(centre + norm + image.least + circle + gap)) return false;
  if (centre + norm < circle - gap ||
      std::max(centre - norm, image.least - centre) > circle + gap) {
    return true;
  }
  // Pieces of the turn by their middle and half width; the width's rounding is far below the
  // slack.
  struct Piece {
    double t, half;
  };
  constexpr int kFirstPieces = 8;
  constexpr int kMostPoints = 128;
  std::array<Piece, kFirstPieces + kMostPoints> pieces;
  int count = 0;
  for (int i = 0; i < kFirstPieces; ++i) {
    pieces[static_cast<std::size_t>(count++)] = {(2 * i + 1) * kPi / kFirstPieces,
                                                 kPi / kFirstPieces};
  }
  // A point inside the circle and one outside: the curves cross, and nothing more is tried.
  bool inside = false, outside = false;
  for (int points = 0; count > 0;) {
    const Piece piece = pieces[static_cast<std::size_t>(--count)];
    const double rho = image.Rho(piece.t);
    inside = inside || rho < circle - gap;
    outside = outside || rho > circle + gap;
    if (inside && outside) return false;
    const double reach = norm * (piece.half + 1e-12);
    if (rho - reach > circle + gap || rho + reach < circle - gap) continue;
    if (++points >= kMostPoints) return false;
    const double half = 0.5 * piece.half;
    pieces[static_cast<std::size_t>(count++)] = {piece.t - half, half};
    pieces[static_cast<std::size_t>(count++)] = {piece.t + half, half};
  }
  return true;
}

// How far from an entry's angle the entries its refinement adds can lie: within five of its
// window steps, their windows reach six, and so on at a tenth each level; the repeated additions
// round by some hundreds of units in the last place of an angle below 8.
double RefinementReach(int32_t lv) { return 7.0 * WindowStep(lv) + 1e-12; }

// Whether the walked ellipse stays farther than the grid from the other over the whole reach of
// the entry's refinement: neither the entry nor any entry its refinement adds can be taken.
bool StaysApart(const StretchedImage& image, const TAngleBetween& entry, double slack) {
  const double apart = image.shrink * (std::fabs(image.Rho(entry.an) - image.circle) -
                                       image.norm * RefinementReach(entry.Lv));
  return apart - slack > kGrid;
}

// The size of the pair's coordinates and axes, of which every value of the search and of the
// tests on it rounds by some units in the last place.
double PairScale(double cxA, double cyA, double rA, double heA, double cxB, double cyB, double rB,
                 double heB) {
  return std::fabs(cxA) + std::fabs(cyA) + std::fabs(cxB) + std::fabs(cyB) +
         2.0 * (std::fabs(rA) * std::max(1.0, std::fabs(heA)) +
                std::fabs(rB) * std::max(1.0, std::fabs(heB))) +
         1.0;
}

// The search's collection of points, in list order, made while the refinement still runs. An
// entry is collected once it is final (refined, or never to be); with an image of the walked
// ellipse it is passed over before that when neither it nor any entry that its refinement could
// add can be taken: their angles lie within reach of its own, over which the distance stays above
// the grid, or over which their points stay within the duplicate tolerance of a point taken
// before it. Once the whole list is passed, or four points are taken, the rest of the refinement
// changes nothing taken.
class Collector {
 public:
  Collector(const PairDistance& f, const StretchedImage* image, double walkedReach, double slack)
      : f_(f), image_(image), walkedReach_(walkedReach), slack_(slack) {}

  // Collects what it can while the entries below finalBelow are final; true once nothing later
  // can be taken. apart tells of each entry whether it stays apart (StaysApart of it or of an
  // entry it descends from). Without an image it waits for Finish.
  bool Advance(const std::vector<TAngleBetween>& list, const std::vector<char>& apart,
               std::size_t finalBelow) {
    if (image_ == nullptr) return false;
    while (cursor_ < list.size()) {
      const TAngleBetween& entry = list[cursor_];
      if (cursor_ < finalBelow || entry.Lv >= kDeepestLevel || cursor_ > kLastRefinedIndex) {
        Collect(entry);
        if (taken == kMaxPoints) return true;
      } else if (cursor_ == waiting_ || (apart[cursor_] == 0 && !NearTaken(entry))) {
        waiting_ = cursor_;
        return false;
      }
      ++cursor_;
    }
    return true;
  }

  // Collects the rest, once every entry is final.
  void Finish(const std::vector<TAngleBetween>& list) {
    for (; cursor_ < list.size(); ++cursor_) Collect(list[cursor_]);
  }

  int taken = 0;
  double points[kMaxPoints][2] = {};

 private:
  // Duplicates within 1e-7 dropped, at most four points.
  void Collect(const TAngleBetween& entry) {
    if (!entry.fl || !(std::fabs(entry.de) < kGrid)) return;
    double px = 0.0;
    double py = 0.0;
    f_.PointOfA(entry.an, px, py);
    bool seen = false;
    for (int k = 0; k < taken && !seen; ++k) {
      seen = SamePointTol(kDuplicateLevel, points[k][0], points[k][1], px, py);
    }
    if (seen || taken == kMaxPoints) return;
    points[taken][0] = px;
    points[taken][1] = py;
    ++taken;
  }

  // Whether the entry and those its refinement adds stay within the duplicate tolerance of a
  // point taken.
  bool NearTaken(const TAngleBetween& entry) const {
    if (taken == 0) return false;
    const double reach = RefinementReach(entry.Lv);
    // An ellipse's point moves by at most its larger semi-axis times the angle.
    double px = 0.0;
    double py = 0.0;
    f_.PointOfA(entry.an, px, py);
    const double near = TolOfLevel(kDuplicateLevel) - walkedReach_ * reach - slack_;
    for (int k = 0; k < taken; ++k) {
      if (std::fabs(px - points[k][0]) <= near && std::fabs(py - points[k][1]) <= near) {
        return true;
      }
    }
    return false;
  }

  const PairDistance& f_;
  const StretchedImage* image_;
  double walkedReach_, slack_;
  std::size_t cursor_ = 0;
  std::size_t waiting_ = ~std::size_t{0};
};

// The most dips a window holds: strict minima among its inner samples are never neighbours.
constexpr int kMostDips = (kWindowSamples - 1) / 2;

// The entries of one refinement: the strict local minima of the entry's window, a level deeper,
// in order; returns how many.
int RefineWindow(const PairDistance& f, const TAngleBetween& entry,
                 TAngleBetween (&dips)[kMostDips]) {
  const double step = WindowStep(entry.Lv);
  double t = entry.an - kWindowHalf * step;
  double d1 = 0.0;
  double d2 = 0.0;
  int n = 0;
  for (int j = 0; j < kWindowSamples; ++j) {
    const double d0 = d1;
    d1 = d2;
    d2 = f(t);
    if (j >= 2 && IsDip(d0, d1, d2)) dips[n++] = {true, entry.Lv + 1, t - step, d1};
    t = t + step;
  }
  return n;
}

// What one search works in, kept from call to call of a thread: the candidate list, and for the
// search with shortcuts whether each entry stays apart (its own test or an ancestor's), and the
// windows of the level in hand: the entries to refine and what each gives.
struct SearchRoom {
  std::vector<TAngleBetween> list;
  std::vector<char> apart;
  struct Refined {
    TAngleBetween dips[kMostDips];
    char apart[kMostDips];
    int n;
  };
  std::vector<std::size_t> windows;
  std::vector<Refined> refined;
  std::vector<std::size_t> aheadEntries;  // refined ahead of the walk, with what each gives
  std::vector<Refined> ahead;
  std::vector<std::size_t> scanWindows;  // those of one step ahead
  std::vector<Refined> scanRefined;
  Refined single;  // an entry refined on its own
};

SearchRoom& RoomOfThread() {
  thread_local SearchRoom room;
  room.list.clear();
  room.apart.clear();
  return room;
}

// Windows worth handing out, and the windows of one piece of the work: a hand-out costs about as
// much as some tens of windows. The most entries of a run refined at once, and those looked at
// in one step ahead.
constexpr std::size_t kSpreadFrom = 64;
constexpr std::size_t kWindowsPerPiece = 8;
constexpr std::size_t kRunMost = 1024;
constexpr std::size_t kScanStep = 64;

// The refinement in list order, entries appended during the walk visited too, up to index 5000.
void RefineInTurn(const PairDistance& f, std::vector<TAngleBetween>& list) {
  for (size_t idx = 0; idx < list.size() && idx <= kLastRefinedIndex; ++idx) {
    const TAngleBetween entry = list[idx];  // copied: appending may move the list
    if (!entry.fl || entry.Lv >= kDeepestLevel) continue;
    TAngleBetween dips[kMostDips];
    const int n = RefineWindow(f, entry, dips);
    if (n > 0) list[idx].fl = false;
    list.insert(list.end(), dips, dips + n);
  }
}

// The same list, live flags and collection, with two savings.
// - An entry that stays apart from the other ellipse can never be taken, nor can any entry it
//   adds; what it adds matters only by how many, which moves the entries after them. So it is not
//   refined when no entry after those it would add is ever refined and does not stay apart: when
//   those it adds are of the deepest level or lie beyond index 5000, and when nothing refinable
//   that does not stay apart follows them. To tell, the entries of its level that do not stay
//   apart and come after it are refined ahead, as far as needed. No entry that is refined moves,
//   and none that is not refined starts to be.
// - The entries that stay apart are refined a run at a time, and with spread set a run's
//   windows are worked out at once on several threads.
// Each block's dips are appended in the order of their entries, and the collection goes along
// block by block: an entry that does not stay apart is a block of its own.
void RefineWithShortcuts(const PairDistance& f, const StretchedImage& image, double slack,
                         const SpreadWork& spread, Collector& collector, SearchRoom& room) {
  std::vector<TAngleBetween>& list = room.list;
  std::vector<char>& apart = room.apart;
  // An entry whose distance is below how far the walked ellipse moves over its reach cannot stay
  // apart (the distance bounds the gap from above): the test is left out. Marking an entry as
  // not staying apart only ever refines more.
  const auto staysApart = [&](const TAngleBetween& entry) {
    return entry.de > image.shrink * image.norm * RefinementReach(entry.Lv) &&
           StaysApart(image, entry, slack);
  };
  for (const TAngleBetween& entry : list) apart.push_back(staysApart(entry));
  const auto refinable = [&](std::size_t i) { return list[i].fl && list[i].Lv < kDeepestLevel; };
  const auto refineInto = [&](std::size_t i, SearchRoom::Refined& r) {
    r.n = RefineWindow(f, list[i], r.dips);
    for (int k = 0; k < r.n; ++k) r.apart[k] = apart[i] != 0 || staysApart(r.dips[k]);
  };
  // Refines the entries windows[w] into out[w].
  const auto refineAll = [&](const std::vector<std::size_t>& windows,
                             std::vector<SearchRoom::Refined>& out) {
    const std::size_t count = windows.size();
    if (out.size() < count) out.resize(count);
    const auto refine = [&](std::size_t w) { refineInto(windows[w], out[w]); };
    if (spread && count >= kSpreadFrom) {
      spread((count + kWindowsPerPiece - 1) / kWindowsPerPiece, [&](std::size_t piece) {
        const std::size_t last = std::min(count, (piece + 1) * kWindowsPerPiece);
        for (std::size_t w = piece * kWindowsPerPiece; w < last; ++w) refine(w);
      });
    } else {
      for (std::size_t w = 0; w < count; ++w) refine(w);
    }
  };
  const auto append = [&](std::size_t i, const SearchRoom::Refined& out) {
    if (out.n > 0) list[i].fl = false;
    for (int k = 0; k < out.n; ++k) {
      list.push_back(out.dips[k]);
      apart.push_back(out.apart[k]);
    }
  };
  constexpr std::size_t kNone = ~std::size_t{0};
  std::size_t idx = 0;
  while (idx < list.size() && idx <= kLastRefinedIndex) {
    const std::size_t levelEnd = std::min(list.size(), kLastRefinedIndex + 1);
    const int32_t level = list[idx].Lv;
    // Entries of the level below `scanned` that do not stay apart have been refined, by the walk
    // or ahead of it into ahead[aheadNext ..); lastParent is the last of them with a dip that
    // does not stay apart.
    room.aheadEntries.clear();
    std::size_t aheadNext = 0, scanned = idx, lastParent = kNone;
    const auto scanTo = [&](std::size_t limit) {
      const std::size_t from = room.aheadEntries.size();
      for (; scanned < limit; ++scanned) {
        if (refinable(scanned) && apart[scanned] == 0) room.aheadEntries.push_back(scanned);
      }
      room.scanWindows.assign(room.aheadEntries.begin() + static_cast<std::ptrdiff_t>(from),
                              room.aheadEntries.end());
      refineAll(room.scanWindows, room.scanRefined);
      room.ahead.resize(room.aheadEntries.size());
      for (std::size_t w = 0; w < room.scanWindows.size(); ++w) {
        const SearchRoom::Refined& out = room.ahead[from + w] = room.scanRefined[w];
        for (int k = 0; k < out.n; ++k) {
          if (out.apart[k] == 0) lastParent = room.scanWindows[w];
        }
      }
    };
    // Whether something refinable that does not stay apart comes after the dips of entry i:
    // a level deeper, from an entry past i, or deeper still from any entry of the level.
    const auto followed = [&](std::size_t i) {
      while ((lastParent == kNone || lastParent < i) && scanned < levelEnd) {
        scanTo(std::min(levelEnd, scanned + kScanStep));
      }
      if (lastParent != kNone && lastParent > i) return true;
      return lastParent != kNone && level + 2 < kDeepestLevel;
    };
    const auto near = [&](std::size_t i) { return refinable(i) && apart[i] == 0; };
    for (std::size_t end = idx; idx < levelEnd; idx = end) {
      if (collector.Advance(list, apart, idx)) return;
      // A block: an entry that does not stay apart, or a run of others. Nothing the collection
      // sees changes within a run, so it is looked at once before it.
      end = idx + 1;
      if (near(idx)) {
        if (idx < scanned) {
          append(idx, room.ahead[aheadNext++]);  // refined ahead
          continue;
        }
        // The usual block, on its own: refined and appended at once.
        SearchRoom::Refined& out = room.single;
        refineInto(idx, out);
        for (int k = 0; k < out.n; ++k) {
          if (out.apart[k] == 0) lastParent = idx;
        }
        append(idx, out);
        scanned = end;
        continue;
      }
      // A run of entries that stay apart or are not refined, shorter near index 5000, past which
      // what a run adds is not refined: it may pass it.
      const std::size_t left = kLastRefinedIndex + 1 - std::min(list.size(), kLastRefinedIndex + 1);
      const std::size_t most = std::clamp(left / 4, kSpreadFrom, kRunMost);
      while (end < levelEnd && end - idx < most && !near(end)) ++end;
      // They are refined only when what they add is refined in turn.
      const bool decide = level + 1 < kDeepestLevel && list.size() <= kLastRefinedIndex;
      room.windows.clear();
      for (std::size_t i = idx; i < end && decide; ++i) {
        if (refinable(i) && followed(i)) room.windows.push_back(i);
      }
      refineAll(room.windows, room.refined);
      for (std::size_t w = 0; w < room.windows.size(); ++w) {
        append(room.windows[w], room.refined[w]);
      }
      scanned = std::max(scanned, end);  // the walk has looked at these
    }
  }
}

}  // namespace

double detail::EllipseApartMargin(double cxA, double cyA, double rA, double heA, double cxB,
                                  double cyB, double rB, double heB) {
  // A million times the rounding of the search and of the test.
  return kGrid + 1e-9 * PairScale(cxA, cyA, rA, heA, cxB, cyB, rB, heB);
}

bool detail::EllipsesApart(double cxA, double cyA, double rA, double heA, double tiltA, double cxB,
                           double cyB, double rB, double heB, double tiltB, double margin) {
  return ApartInFrameOf(StretchedImage(cxA, cyA, rA, heA, tiltA, cxB, cyB, rB, heB, tiltB),
                        margin) ||
         ApartInFrameOf(StretchedImage(cxB, cyB, rB, heB, tiltB, cxA, cyA, rA, heA, tiltA), margin);
}

int LineEllipseCross(double xa, double ya, double xb, double yb, double cx, double cy, double r,
                     double he, double tilt, double& x1, double& y1, double& x2, double& y2) {
  // A flat ellipse (flatness 0) has no area to map onto a circle, and a flatness that is not a
  // number no shape: both are treated like a zero radius.
  if (std::fabs(r) < kEps || he == 0.0 || std::isnan(he)) {
    x1 = xa;
    y1 = ya;
    x2 = xb;
    y2 = yb;
    return 0;
  }
  const double uA = RotateX(xa - cx, ya - cy, 0.0, 0.0, -tilt);
  const double vA = RotateY(xa - cx, ya - cy, 0.0, 0.0, -tilt) / he;
  const double uB = RotateX(xb - cx, yb - cy, 0.0, 0.0, -tilt);
  const double vB = RotateY(xb - cx, yb - cy, 0.0, 0.0, -tilt) / he;
  double sx1 = uA;
  double sy1 = vA;
  double sx2 = uB;
  double sy2 = vB;
  const int n = LineCircleCross(uA, vA, uB, vB, 0.0, 0.0, r, sx1, sy1, sx2, sy2);
  x1 = RotateX(sx1, sy1 * he, 0.0, 0.0, tilt) + cx;
  y1 = RotateY(sx1, sy1 * he, 0.0, 0.0, tilt) + cy;
  x2 = RotateX(sx2, sy2 * he, 0.0, 0.0, tilt) + cx;
  y2 = RotateY(sx2, sy2 * he, 0.0, 0.0, tilt) + cy;
  return n;
}

double EllipsePointDistance(double t, double cxA, double cyA, double rA, double heA, double tiltA,
                            double cxB, double cyB, double rB, double heB, double tiltB) {
  return PairDistance(cxA, cyA, rA, heA, tiltA, cxB, cyB, rB, heB, tiltB)(t);
}

int EllipseEllipseCross(double cxA, double cyA, double rA, double heA, double tiltA, double cxB,
                        double cyB, double rB, double heB, double tiltB, double& x1, double& y1,
                        double& x2, double& y2, double& x3, double& y3, double& x4, double& y4,
                        const EllipseCrossOptions& options) {
  double* outs[kMaxPoints][2] = {{&x1, &y1}, {&x2, &y2}, {&x3, &y3}, {&x4, &y4}};
  for (auto& out : outs) {
    *out[0] = 0.0;
    *out[1] = 0.0;
  }
  // A flat curve (flatness exactly 0) or a flatness that is not a number crosses nothing. A
  // negative flatness mirrors the ellipse: the same points, traced the other way round.
  if (heA == 0.0 || heB == 0.0 || std::isnan(heA) || std::isnan(heB)) return 0;
  if (NoCrossingPossible(cxA, cyA, rA, heA, tiltA, cxB, cyB, rB, heB, tiltB)) return 0;
  // Curves that stay apart give no point with a distance below the grid: the search's own
  // answer, without the search, whose refinement can multiply wherever the distance is flat.
  if (options.shortcuts &&
      detail::EllipsesApart(cxA, cyA, rA, heA, tiltA, cxB, cyB, rB, heB, tiltB,
                            detail::EllipseApartMargin(cxA, cyA, rA, heA, cxB, cyB, rB, heB))) {
    return 0;
  }
  // Walk along the ellipse with the larger radius; on a tie the first stays in front.
  if (rA < rB) {
    std::swap(cxA, cxB);
    std::swap(cyA, cyB);
    std::swap(rA, rB);
    std::swap(heA, heB);
    std::swap(tiltA, tiltB);
  }
  const PairDistance f(cxA, cyA, rA, heA, tiltA, cxB, cyB, rB, heB, tiltB);
  SearchRoom& room = RoomOfThread();
  std::vector<TAngleBetween>& list = room.list;
  const StretchedImage image(cxA, cyA, rA, heA, tiltA, cxB, cyB, rB, heB, tiltB);
  // Far more than the rounding of the distance and the points, far below the duplicate
  // tolerance for coordinates up to about 1e6.
  const double slack = 0x1p-44 * PairScale(cxA, cyA, rA, heA, cxB, cyB, rB, heB);
  Collector collector(f, options.shortcuts ? &image : nullptr,
                      std::max(std::fabs(rA), std::fabs(rA * heA)), slack);

  // Coarse scan from -5 to 360 degrees by repeated addition, so that minima wrap around 0.
  double t = -kCoarseStep;
  double d1 = 0.0;
  double d2 = 0.0;
  for (int i = kCoarseFirst; i <= kCoarseLast; ++i) {
    const double d0 = d1;
    d1 = d2;
    d2 = f(t);
    if (i >= 1 && IsDip(d0, d1, d2)) list.push_back({true, 0, t - kCoarseStep, d1});
    t = t + kCoarseStep;
  }

  if (options.shortcuts) {
    RefineWithShortcuts(f, image, slack, options.spread, collector, room);
  } else {
    RefineInTurn(f, list);
  }
  collector.Finish(list);
  for (int k = 0; k < collector.taken; ++k) {
    *outs[k][0] = collector.points[k][0];
    *outs[k][1] = collector.points[k][1];
  }
  list.clear();
  return collector.taken;
}

}  // namespace tomarigi
