// Closed-form intersections of segments, lines, circles and circular arcs. The decisions between
// no point, a touching point and two points go through quantisations to fixed grids; they are
// truncations of doubles (never integer casts, which overflow for large drawings).
#include "geom/intersect.hpp"

#include <algorithm>
#include <cmath>

#include "geom/angles.hpp"
#include "geom/tolerances.hpp"
#include "geom/trig.hpp"

namespace tomarigi {

namespace {

// Quantisation to the 1e-8 grid; zero exactly for -1.5e-8 < v < 0.5e-8.
double Quantise(double v) { return std::trunc(v / kGrid + 0.5); }

// Position of u along a segment that starts at x1 and has length len, in its own frame.
int PositionAlong(double u, double x1, double len) {
  // The ends are tested before the interior, and the start before the end, so a segment so short
  // that u matches both ends reports 1.
  if (SameReal(u, x1)) return 1;
  if (SameReal(x1 + len, u)) return 2;
  if (x1 < u && u < x1 + len) return 3;
  return 0;
}

// The bounds a and b may come in either order; the range is widened by kGrid on both sides.
bool WithinMargin(double v, double a, double b) {
  return v >= std::min(a, b) - kGrid && v <= std::max(a, b) + kGrid;
}

}  // namespace

// Turns the point about the segment's start by -a, which lays the segment along +x at height y1.
// There the foot is (u, y1) and the distance is the height difference; the foot is then turned
// back. The foot lies on the infinite line and is written even when the returned position is 0.
int FootOnSegment(double x1, double y1, double x2, double y2, double px, double py, double& fx,
                  double& fy, double& dist) {
  const double a = VectorAngle(x2 - x1, y2 - y1);
  const double len = PointDistance(x1, y1, x2, y2);
  double u = 0.0;
  double v = 0.0;
  RotatePoint(px, py, x1, y1, -a, u, v);
  dist = std::fabs(v - y1);
  RotatePoint(u, y1, x1, y1, a, fx, fy);
  return PositionAlong(u, x1, len);
}

int PointOnSegment(double x1, double y1, double x2, double y2, double px, double py) {
  const double len = PointDistance(x1, y1, x2, y2);
  const double a = VectorAngle(x2 - x1, y2 - y1);
  return PointOnSegmentAt(x1, y1, len, a, px, py);
}

// For callers that already hold the segment's length and angle. The point is turned into the
// segment's frame, where being off the line shows as a height different from y1.
int PointOnSegmentAt(double x1, double y1, double len, double angle, double px, double py) {
  double u = 0.0;
  double v = 0.0;
  RotatePoint(px, py, x1, y1, -angle, u, v);
  if (!SameReal(v, y1)) return 0;
  return PositionAlong(u, x1, len);
}

int SegmentCross(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2,
                 double by2, double& x, double& y) {
  // First point minus second: the quantisation band is not symmetric about 0.
  const bool aVertical = Quantise(ax1 - ax2) == 0.0;
  const bool bVertical = Quantise(bx1 - bx2) == 0.0;
  // Two vertical lines return here even when they coincide, so below at most one slope is
  // undefined.
  if (aVertical && bVertical) return 0;
  double px = 0.0;
  double py = 0.0;
  if (aVertical) {
    // bx2 - bx1 cannot be 0 here, since B would have counted as vertical too.
    const double mB = (by2 - by1) / (bx2 - bx1);
    px = ax1;
    py = (ax1 - bx1) * mB + by1;
  } else if (bVertical) {
    const double mA = (ay2 - ay1) / (ax2 - ax1);
    px = bx1;
    py = (bx1 - ax1) * mA + ay1;
  } else {
    const double mA = (ay2 - ay1) / (ax2 - ax1);
    const double mB = (by2 - by1) / (bx2 - bx1);
    const double cA = ay1 - mA * ax1;
    const double cB = by1 - mB * bx1;
    // Slopes are compared, not offsets, so collinear overlapping segments also give 0. The test
    // also keeps the division below from dividing by 0.
    if (Quantise(mA - mB) == 0.0) return 0;
    // Solves mA * x + cA = mB * x + cB. For (0,0)-(4,4) and (0,4)-(4,0) the slopes are 1 and -1,
    // cA = 0 and cB = 4, giving x = 4 / 2 = 2 and y = 2.
    px = (cB - cA) / (mA - mB);
    py = mA * px + cA;
  }
  x = px;
  y = py;
  // Both coordinates are checked against both segments, because a vertical or horizontal one
  // restricts only one of them usefully.
  const bool inside = WithinMargin(px, ax1, ax2) && WithinMargin(py, ay1, ay2) &&
                      WithinMargin(px, bx1, bx2) && WithinMargin(py, by1, by2);
  return inside ? 1 : 2;
}

int LineCircleCross(double xa, double ya, double xb, double yb, double cx, double cy, double r,
                    double& x1, double& y1, double& x2, double& y2) {
  const double a = VectorAngle(xb - xa, yb - ya);
  // Signed offset of the line from the centre, read as a height once the line is turned parallel
  // to the x axis.
  const double m = RotateY(xa, ya, cx, cy, -a) - cy;
  // Squared half chord: r = 5 and m = 3 give 16, so the points lie 4 to either side of the foot.
  const double e = r * r - m * m;
  const double k = std::trunc(e / kDiscriminantGrid + 0.5);
  if (k < 0.0) return 0;
  double s = 0.0;
  int count = 1;
  // For a touching line e may be slightly negative, so s stays 0 instead of taking its root, and
  // both points coincide.
  if (k != 0.0) {
    s = std::sqrt(e);
    count = 2;
  }
  const double c = Cos(a);
  const double sn = Sin(a);
  // The first point is the one farther along the direction from a to b; callers that keep only
  // some points preserve this order.
  x1 = cx + c * s - sn * m;
  y1 = cy + sn * s + c * m;
  x2 = cx - c * s - sn * m;
  y2 = cy - sn * s + c * m;
  return count;
}

int SegmentCircleCross(double xa, double ya, double xb, double yb, double cx, double cy, double r,
                       double& x1, double& y1, double& x2, double& y2) {
  x1 = 0.0;
  y1 = 0.0;
  x2 = 0.0;
  y2 = 0.0;
  double p1x = 0.0;
  double p1y = 0.0;
  double p2x = 0.0;
  double p2y = 0.0;
  const int n = LineCircleCross(xa, ya, xb, yb, cx, cy, r, p1x, p1y, p2x, p2y);
  const double a = VectorAngle(xb - xa, yb - ya);
  // The segment's far end in the frame turned about its start, where the segment runs from xa to
  // farEnd.
  const double farEnd = RotateX(xb, yb, xa, ya, -a);
  // Only the position along the segment is tested; the point is on the line already.
  const auto onSegment = [&](double px, double py) {
    const double u = RotateX(px, py, xa, ya, -a);
    return u >= xa - kGrid && u <= farEnd + kGrid;
  };
  int count = 0;
  if (n >= 1 && onSegment(p1x, p1y)) {
    x1 = p1x;
    y1 = p1y;
    count = 1;
  }
  if (n == 2 && onSegment(p2x, p2y)) {
    // A lone surviving point always goes into the first output pair, even if it was the second
    // candidate.
    if (count == 0) {
      x1 = p2x;
      y1 = p2y;
    } else {
      x2 = p2x;
      y2 = p2y;
    }
    ++count;
  }
  return count;
}

int SegmentArcCross(double xa, double ya, double xb, double yb, double cx, double cy, double r,
                    double start, double sweep, double& x1, double& y1, double& x2, double& y2) {
  x1 = 0.0;
  y1 = 0.0;
  x2 = 0.0;
  y2 = 0.0;
  double q[2][2] = {{0.0, 0.0}, {0.0, 0.0}};
  const int n = SegmentCircleCross(xa, ya, xb, yb, cx, cy, r, q[0][0], q[0][1], q[1][0], q[1][1]);
  double* outs[2][2] = {{&x1, &y1}, {&x2, &y2}};
  int count = 0;
  for (int i = 0; i < n; ++i) {
    // The segment has been dealt with already; what remains is whether the point's direction from
    // the centre falls within the sweep. Survivors are packed to the front in their original
    // order.
    if (AngleInSweep(VectorAngle(q[i][0] - cx, q[i][1] - cy), start, sweep)) {
      *outs[count][0] = q[i][0];
      *outs[count][1] = q[i][1];
      ++count;
    }
  }
  return count;
}

int CircleCircleCross(double ax, double ay, double ar, double bx, double by, double br, double& x1,
                      double& y1, double& x2, double& y2) {
  const double dx = ax - bx;
  const double dy = ay - by;
  // Concentric circles give no point even when their radii are equal, and d, a divisor below,
  // stays away from 0.
  if (std::fabs(dx) < kGrid && std::fabs(dy) < kGrid) return 0;
  const double a = VectorAngle(dx, dy);
  // A turned about B onto B's +x ray.
  const double axT = bx + Cos(-a) * dx - Sin(-a) * dy;
  const double ayT = by + Sin(-a) * dx + Cos(-a) * dy;
  const double d = std::fabs(axT - bx);
  // p is 0 when the circles touch from outside and negative when they are too far apart; n is 0
  // when one touches the other from inside and positive when it lies wholly within. Radii 4 and 3
  // at distance 5 give p > 0 and n < 0, hence two points.
  const double p = Quantise(ar + br - d);
  const double n = Quantise(std::fabs(ar - br) - d);
  if (p < 0.0) return 0;
  if (n > 0.0) return 0;
  const int count = (p == 0.0 || n == 0.0) ? 1 : 2;
  // Heron: squared area of the triangle of the centres and a crossing point, on the grid.
  const double s = (ar + br + d) / 2.0;
  double g = std::trunc(s * (s - ar) * (s - br) * (s - d) / kGrid + 0.5) * kGrid;
  // Rounding near a touching position can make the product negative, which would turn the root
  // into NaN.
  if (g < 0.0) g = 0.0;
  // Height of the triangle over the line of centres, from area = d * h / 2. With radii 4 and 3 and
  // d = 5, g is 36 and h is 2.4.
  const double h = 2.0 * std::sqrt(g) / d;
  const double w = std::sqrt(std::fabs(std::trunc((ar * ar - h * h) / kGrid + 0.5) * kGrid));
  // The foot of that height lies w from A, towards B or beyond A. The side is chosen by which foot
  // better satisfies B's circle equation: with A at (5,0) and B at the origin, w = 3.2 offers 1.8
  // and 8.2, and 1.8 fits since 1.8² + 2.4² = 3².
  const double xNear = axT - w;
  const double xFar = axT + w;
  const double errNear = std::fabs((xNear - bx) * (xNear - bx) + h * h - br * br);
  const double errFar = std::fabs((xFar - bx) * (xFar - bx) + h * h - br * br);
  const double foot = errNear <= errFar ? xNear : xFar;
  const double u = foot - bx;
  const double yu = ayT + h - by;
  const double yd = ayT - h - by;
  const double c = Cos(a);
  const double sn = Sin(a);
  // Turns both points back about B by a, undoing the rotation that put A on the +x ray.
  x1 = bx + c * u - sn * yu;
  y1 = by + sn * u + c * yu;
  x2 = bx + c * u - sn * yd;
  y2 = by + sn * u + c * yd;
  return count;
}

int ArcArcCross(double ax, double ay, double ar, double asa, double asw, double bx, double by,
                double br, double bsa, double bsw, double& x1, double& y1, double& x2, double& y2) {
  x1 = 0.0;
  y1 = 0.0;
  x2 = 0.0;
  y2 = 0.0;
  double p[2][2] = {{0.0, 0.0}, {0.0, 0.0}};
  const int n = CircleCircleCross(ax, ay, ar, bx, by, br, p[0][0], p[0][1], p[1][0], p[1][1]);
  double* outs[2][2] = {{&x1, &y1}, {&x2, &y2}};
  int count = 0;
  for (int i = 0; i < n; ++i) {
    // Each arc's sweep is measured about its own centre, so the same point needs two separate
    // angles. Arcs of one common circle yield nothing, as their centres coincide.
    const bool onA = AngleInSweep(VectorAngle(p[i][0] - ax, p[i][1] - ay), asa, asw);
    const bool onB = AngleInSweep(VectorAngle(p[i][0] - bx, p[i][1] - by), bsa, bsw);
    if (onA && onB) {
      *outs[count][0] = p[i][0];
      *outs[count][1] = p[i][1];
      ++count;
    }
  }
  return count;
}

}  // namespace tomarigi
