// Tolerant comparisons, angle folding, rotation and points on tilted, flattened ellipses.
// Every expression keeps the operand order of its definition: the results are compared to the
// last bit, so nothing here is regrouped or simplified.
#include "geom/angles.hpp"

#include <cmath>

#include "geom/tolerances.hpp"
#include "geom/trig.hpp"

namespace tomarigi {

namespace {

// Used only by the routines that work in degrees; the radian routines wrap by kFullTurn instead.
constexpr double kDegreesPerTurn = 360.0;

}  // namespace

bool SameReal(double a, double b) { return std::fabs(a - b) <= kEps; }

// The angles are not folded first, so 0 matches 360 but not 720.
bool SameAngleDeg(double a, double b) {
  return SameReal(a, b) || SameReal(std::fabs(a - b), kDegreesPerTurn);
}

// Each axis is tested on its own, so the tolerance region is a square, and a NaN coordinate
// matches nothing.
bool SamePoint(double x1, double y1, double x2, double y2) {
  return std::fabs(x2 - x1) <= kEps && std::fabs(y2 - y1) <= kEps;
}

bool SamePointTol(int level, double x1, double y1, double x2, double y2) {
  const double tol = TolOfLevel(level);
  return std::fabs(x2 - x1) <= tol && std::fabs(y2 - y1) <= tol;
}

double NormalizeDeg(double angle) {
  if (!std::isfinite(angle)) return 0.0;
  // fmod is exact, and so is every step of the 360 loop below 2^56: folding first gives the
  // loop's own result while bounding it to one step each way.
  angle = std::fmod(angle, kDegreesPerTurn);
  while (angle < 0.0) angle = angle + kDegreesPerTurn;
  while (angle >= kDegreesPerTurn) angle = angle - kDegreesPerTurn;
  // Values just under a full turn snap to 0 as well, so 359.99999999999 and 0 fold to the same
  // number instead of opposite ends of the range.
  if (angle <= kEps || std::fabs(angle - kDegreesPerTurn) <= kEps) return 0.0;
  return angle;
}

double VectorAngle(double dx, double dy) {
  if (std::fabs(dx) < kTinyVector && std::fabs(dy) < kTinyVector) return 0.0;
  const double a = Atan2(dy, dx);
  // Snapping before the wrap matters for directions just below the positive x axis: a tiny
  // negative angle becomes 0 rather than nearly a full turn.
  if (SameReal(a, 0.0)) return 0.0;
  if (a < 0.0) return a + kFullTurn;
  return a;
}

double VectorAngleDeg(double dx, double dy) { return VectorAngle(dx, dy) / kDegFactor; }

double RotateX(double x, double y, double cx, double cy, double angle) {
  return cx + Cos(angle) * (x - cx) - Sin(angle) * (y - cy);
}

double RotateY(double x, double y, double cx, double cy, double angle) {
  return cy + Sin(angle) * (x - cx) + Cos(angle) * (y - cy);
}

// The inputs are taken by value, so rx and ry may be the caller's own x and y: writing rx does not
// disturb the computation of ry.
void RotatePoint(double x, double y, double cx, double cy, double angle, double& rx, double& ry) {
  rx = RotateX(x, y, cx, cy, angle);
  ry = RotateY(x, y, cx, cy, angle);
}

void RotatePointDeg(double x, double y, double cx, double cy, double angle, double& rx,
                    double& ry) {
  RotatePoint(x, y, cx, cy, angle * kDegFactor, rx, ry);
}

double PointDistance(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  return std::sqrt(dx * dx + dy * dy);
}

// Radians. A negative sweep is rewritten as a positive one from its other end: start 1, sweep -2
// becomes start about 5.28, sweep 2, and angle 0 then lies 1 past the start, inside. At most one
// turn is added, so angle and start should already be within one turn.
bool AngleInSweep(double angle, double start, double sweep) {
  if (sweep < 0.0) {
    start = start + sweep;
    sweep = -sweep;
    if (std::fabs(start) <= kSweepEps) {
      start = 0.0;
    } else if (start < 0.0) {
      start = start + kFullTurn;
    }
  }
  double d = angle - start;
  // Without this an angle a rounding error before the start would wrap to almost a full turn and
  // be rejected.
  if (std::fabs(d) <= kSweepEps) {
    d = 0.0;
  } else if (d < 0.0) {
    d = d + kFullTurn;
  }
  return d <= sweep + kSweepEps;
}

// Degrees, running upwards from sa to ea across 0 if need be. For sa 350 and ea 10 the extent e is
// 20; angle 5 gives d = 15 and is inside, angle 340 gives d = 350 and is not.
bool AngleInArc(double angle, double sa, double ea) {
  // Coinciding ends mean the whole curve; otherwise e would be 0 and only the start itself would
  // match.
  if (SameReal(sa, ea) || SameReal(std::fabs(ea - sa), kDegreesPerTurn)) {
    sa = 0.0;
    ea = kDegreesPerTurn;
  }
  double d = angle - sa;
  if (d < 0.0) d = d + kDegreesPerTurn;
  double e = ea - sa;
  if (e < 0.0) e = e + kDegreesPerTurn;
  if (std::fabs(d) <= kEps || std::fabs(d - kDegreesPerTurn) <= kEps) return true;
  // Still negative after one added turn: the angle is more than a turn below sa, and is refused
  // rather than folded.
  if (d < 0.0) return false;
  return d <= e + kEps;
}

// The parameter t is applied before flattening and tilting, so it is generally not the direction
// seen from the centre.
void EllipsePoint(double cx, double cy, double r, double he, double tilt, double t, double& x,
                  double& y) {
  const double u = Cos(t) * r;
  const double v = Sin(t) * (r * he);
  double rx = 0.0;
  double ry = 0.0;
  RotatePoint(u, v, 0.0, 0.0, tilt, rx, ry);
  x = rx + cx;
  y = ry + cy;
}

void EllipsePointDeg(double cx, double cy, double r, double he, double tilt, double t, double& x,
                     double& y) {
  // Dividing by 180 before multiplying by kPi can round differently from multiplying by
  // kDegFactor, so the two forms are not interchangeable here.
  EllipsePoint(cx, cy, r, he, tilt / 180.0 * kPi, t / 180.0 * kPi, x, y);
}

// Undoes EllipsePoint for a positive radius: turns the tilt back, then divides out the flatness.
// With no tilt, centre 0 and he 0.5, the point (5, 2.5) becomes (5, 5), an angle of pi/4. The
// radius only scales that vector, so it is not needed.
double EllipseParamAngle(double px, double py, double cx, double cy, double /*r*/, double he,
                         double tilt) {
  if (he == 0.0) he = 1.0;
  double u = 0.0;
  double v = 0.0;
  RotatePoint(px, py, cx, cy, -tilt, u, v);
  u = u - cx;
  v = (v - cy) / he;
  return VectorAngle(u, v);
}

double EllipseParamAngleDeg(double px, double py, double cx, double cy, double /*r*/, double he,
                            double tilt) {
  if (he == 0.0) he = 1.0;
  double u = 0.0;
  double v = 0.0;
  RotatePointDeg(px, py, cx, cy, -tilt, u, v);
  u = u - cx;
  v = (v - cy) / he;
  return VectorAngleDeg(u, v);
}

// With r 10, he 0.5, no tilt and centre 0, the point (10, 5) stretches to (10, 10), so t is pi/4,
// the foot about (7.07, 3.54) and the distance about 3.27. A point at the centre gets t = 0.
double NearestOnEllipse(double px, double py, double cx, double cy, double r, double he,
                        double tilt, double& fx, double& fy, double& t) {
  // Unlike in EllipseParamAngle, a flatness near 0 stays thin instead of becoming a circle, and a
  // tiny negative one turns positive.
  if (he > -kEps && he < kEps) he = kEps;
  double u = 0.0;
  double v = 0.0;
  RotatePoint(px, py, cx, cy, -tilt, u, v);
  u = u - cx;
  v = (v - cy) / he;
  t = VectorAngle(u, v);
  double rx = 0.0;
  double ry = 0.0;
  RotatePoint(r * Cos(t), r * he * Sin(t), 0.0, 0.0, tilt, rx, ry);
  fx = rx + cx;
  fy = ry + cy;
  return PointDistance(fx, fy, px, py);
}

double NearestOnEllipseDeg(double px, double py, double cx, double cy, double r, double he,
                           double tilt, double& fx, double& fy, double& t) {
  double tRad = 0.0;
  const double dist = NearestOnEllipse(px, py, cx, cy, r, he, tilt / 180.0 * kPi, fx, fy, tRad);
  t = tRad * 180.0 / kPi;
  return dist;
}

}  // namespace tomarigi
