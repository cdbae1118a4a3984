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

// Whether every point of ellipse A lies farther than margin from every point of ellipse B. In B's
// frame with B's minor axis stretched to its major, B is the circle of radius |rB| and A's image
// is P(t) = c + M (cos t, sin t): its distance from the centre lies between |c| less or plus the
// larger singular value of M and the smaller one less |c|, and P moves by at most |M| |t - s|
// between t and s. A ring from the first, else pieces of the turn halved until each lies wholly
// inside or outside the circle, must clear it by the margin, stretched too (the stretch grows no
// distance by more than 1 / min(1, |heB|)). False when neither shows it within a budget of points
// (curves that cross never do) and when a value is not finite. The tilts are those the search
// applies.
bool ApartInFrameOf(double cxA, double cyA, double rA, double heA, double tiltA, double cxB,
                    double cyB, double rB, double heB, double tiltB, double margin) {
  const Turn a(std::fabs(tiltA) > kGrid ? tiltA : 0.0);
  const Turn b(std::fabs(tiltB) > kGrid ? tiltB : 0.0);
  // A's centre and axes turned back by B's tilt, the second coordinate stretched.
  const double dx = cxA - cxB, dy = cyA - cyB;
  const double ux = b.c * dx + b.s * dy, uy = (b.c * dy - b.s * dx) / heB;
  const double c = b.c * a.c + b.s * a.s, s = b.c * a.s - b.s * a.c;  // the turn from B to A
  const double m11 = rA * c, m21 = rA * s / heB;
  const double m12 = -rA * heA * s, m22 = rA * heA * c / heB;
  // The singular values of M, |M| the larger.
  const double p = m11 * m11 + m21 * m21, q = m12 * m12 + m22 * m22, k = m11 * m12 + m21 * m22;
  const double norm = std::sqrt(0.5 * (p + q) + std::sqrt(0.25 * (p - q) * (p - q) + k * k));
  const double least = std::fabs(m11 * m22 - m12 * m21) / norm;
  const double centre = std::sqrt(ux * ux + uy * uy);
  const double circle = std::fabs(rB);
  const double gap = margin / std::min(1.0, std::fabs(heB));
  if (!std::isfinite(centre + norm + least + circle + gap)) return false;
  if (centre + norm < circle - gap || std::max(centre - norm, least - centre) > circle + gap) {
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
  for (int points = 0; count > 0;) {
    const Piece piece = pieces[static_cast<std::size_t>(--count)];
    const double x = ux + m11 * std::cos(piece.t) + m12 * std::sin(piece.t);
    const double y = uy + m21 * std::cos(piece.t) + m22 * std::sin(piece.t);
    const double rho = std::sqrt(x * x + y * y);
    const double reach = norm * (piece.half + 1e-12);
    if (rho - reach > circle + gap || rho + reach < circle - gap) continue;
    if (++points >= kMostPoints) return false;
    const double half = 0.5 * piece.half;
    pieces[static_cast<std::size_t>(count++)] = {piece.t - half, half};
    pieces[static_cast<std::size_t>(count++)] = {piece.t + half, half};
  }
  return true;
}

// The candidate list keeps its storage from call to call of one thread.
std::vector<TAngleBetween>& CandidateList() {
  thread_local std::vector<TAngleBetween> list;
  list.clear();
  return list;
}

}  // namespace

bool detail::ellipseApartTest = true;

double detail::EllipseApartMargin(double cxA, double cyA, double rA, double heA, double cxB,
                                  double cyB, double rB, double heB) {
  // The search's points and distances, and the test's, round by some units in the last place of
  // the coordinates and the axes; this is a million times that.
  const double scale = std::fabs(cxA) + std::fabs(cyA) + std::fabs(cxB) + std::fabs(cyB) +
                       2.0 * (std::fabs(rA) * std::max(1.0, std::fabs(heA)) +
                              std::fabs(rB) * std::max(1.0, std::fabs(heB))) +
                       1.0;
  return kGrid + 1e-9 * scale;
}

bool detail::EllipsesApart(double cxA, double cyA, double rA, double heA, double tiltA, double cxB,
                           double cyB, double rB, double heB, double tiltB, double margin) {
  return ApartInFrameOf(cxA, cyA, rA, heA, tiltA, cxB, cyB, rB, heB, tiltB, margin) ||
         ApartInFrameOf(cxB, cyB, rB, heB, tiltB, cxA, cyA, rA, heA, tiltA, margin);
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
                        double& x2, double& y2, double& x3, double& y3, double& x4, double& y4) {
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
  if (detail::ellipseApartTest &&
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
  std::vector<TAngleBetween>& list = CandidateList();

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

  // Refinement: entries appended during the walk are visited too, up to index 5000.
  for (size_t idx = 0; idx < list.size() && idx <= kLastRefinedIndex; ++idx) {
    const TAngleBetween entry = list[idx];  // copied: appending may move the list
    if (!entry.fl || entry.Lv >= kDeepestLevel) continue;
    double step = kFirstFineStep;
    for (int32_t k = 0; k <= entry.Lv; ++k) step = step * kFineStepFactor;
    t = entry.an - kWindowHalf * step;
    d1 = 0.0;
    d2 = 0.0;
    for (int j = 0; j < kWindowSamples; ++j) {
      const double d0 = d1;
      d1 = d2;
      d2 = f(t);
      if (j >= 2 && IsDip(d0, d1, d2)) {
        list.push_back({true, entry.Lv + 1, t - step, d1});
        list[idx].fl = false;
      }
      t = t + step;
    }
  }

  // Collection in list order, duplicates within 1e-7 dropped, at most four points.
  double points[kMaxPoints][2] = {};
  int taken = 0;
  for (const TAngleBetween& entry : list) {
    if (!entry.fl || !(std::fabs(entry.de) < kGrid)) continue;
    double px = 0.0;
    double py = 0.0;
    f.PointOfA(entry.an, px, py);
    bool seen = false;
    for (int k = 0; k < taken && !seen; ++k) {
      seen = SamePointTol(kDuplicateLevel, points[k][0], points[k][1], px, py);
    }
    if (seen || taken == kMaxPoints) continue;
    points[taken][0] = px;
    points[taken][1] = py;
    *outs[taken][0] = px;
    *outs[taken][1] = py;
    ++taken;
  }
  list.clear();
  return taken;
}

}  // namespace tomarigi
