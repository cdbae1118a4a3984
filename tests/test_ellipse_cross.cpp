// Ellipse with line and ellipse with ellipse: the stated cases, the early exits, and crossings
// of random pairs checked against roots found independently by bisection.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "base/pipeline.hpp"

#include "geom/angles.hpp"
#include "geom/ellipse_cross.hpp"
#include "geom/tolerances.hpp"

namespace tomarigi {
namespace {

constexpr double kUntouched = 777.0;

struct Ellipse {
  double cx;
  double cy;
  double r;
  double he;
  double tilt;
};

struct Point {
  double x;
  double y;
};

// Independent evaluation of the model: (cx, cy) + R(tilt) (r cos t, r he sin t).
Point At(const Ellipse& e, double t) {
  const double u = e.r * std::cos(t);
  const double v = e.r * e.he * std::sin(t);
  return {e.cx + std::cos(e.tilt) * u - std::sin(e.tilt) * v,
          e.cy + std::sin(e.tilt) * u + std::cos(e.tilt) * v};
}

// Normalised radius of a point: 1 on the curve.
double Rho(const Ellipse& e, Point p) {
  const double dx = p.x - e.cx;
  const double dy = p.y - e.cy;
  const double u = std::cos(e.tilt) * dx + std::sin(e.tilt) * dy;
  const double v = -std::sin(e.tilt) * dx + std::cos(e.tilt) * dy;
  return std::hypot(u / e.r, v / (e.r * e.he));
}

// Distance to the curve along the ray from the centre: an upper bound of the true distance.
double Gap(const Ellipse& e, Point p) {
  return std::fabs(Rho(e, p) - 1.0) * std::max(e.r, e.r * std::fabs(e.he));
}

struct Crossing {
  int count = 0;
  std::array<Point, 4> points{};
};

Crossing Cross(const Ellipse& a, const Ellipse& b, const EllipseCrossOptions& options = {}) {
  Crossing c;
  std::array<double, 8> out;
  out.fill(kUntouched);
  c.count =
      EllipseEllipseCross(a.cx, a.cy, a.r, a.he, a.tilt, b.cx, b.cy, b.r, b.he, b.tilt, out[0],
                          out[1], out[2], out[3], out[4], out[5], out[6], out[7], options);
  for (int i = 0; i < 4; ++i) {
    c.points[i] = {out[2 * i], out[2 * i + 1]};
    if (i >= c.count) {
      EXPECT_EQ(out[2 * i], 0.0) << "unused output " << i + 1 << " not zeroed";
      EXPECT_EQ(out[2 * i + 1], 0.0) << "unused output " << i + 1 << " not zeroed";
    }
  }
  return c;
}

// ---------------------------------------------------------------------------------------------
// Line and ellipse.

struct LineEllipseCase {
  const char* name;
  double xa, ya, xb, yb;
  Ellipse e;
  int count;
  double x1, y1, x2, y2;
  double tol;
};

TEST(LineEllipseCross, Table) {
  // clang-format off
  const std::vector<LineEllipseCase> cases = {
      {"axisLine", -5, 0, 5, 0, {0, 0, 2, 0.5, 0}, 2, 2.0, 0.0, -2.0, 0.0, 0.0},
      {"tiltedQuarterTurn", -5, 0, 5, 0, {0, 0, 2, 0.5, kPi / 2.0}, 2, 1.0, 0.0, -1.0, 0.0, 1e-12},
      {"missesKeepsLinePoints", -5, 5, 5, 5, {0, 0, 2, 0.5, 0}, 0, -5.0, 5.0, 5.0, 5.0, 0.0},
      {"zeroRadiusKeepsLinePoints", -5, 0, 5, 0, {0, 0, 0, 0.5, 0}, 0, -5.0, 0.0, 5.0, 0.0, 0.0},
      {"tinyRadiusKeepsLinePoints", -5, 0, 5, 0, {0, 0, 0.5e-10, 1, 0}, 0, -5.0, 0.0, 5.0, 0.0,
       0.0},
      {"touchingTop", -5, 1, 5, 1, {0, 0, 2, 0.5, 0}, 1, 0.0, 1.0, 0.0, 1.0, 1e-15},
      {"shiftedCentre", 1, -4, 1, 4, {1, 1, 2, 0.5, 0}, 2, 1.0, 2.0, 1.0, 0.0, 1e-14},
      // A flat ellipse has no area to map onto a circle: no point, like a zero radius.
      {"flatKeepsLinePoints", -5, 0, 5, 0, {0, 0, 2, 0.0, 0}, 0, -5.0, 0.0, 5.0, 0.0, 0.0},
  };
  // clang-format on
  for (const LineEllipseCase& c : cases) {
    SCOPED_TRACE(c.name);
    double x1 = kUntouched, y1 = kUntouched, x2 = kUntouched, y2 = kUntouched;
    EXPECT_EQ(LineEllipseCross(c.xa, c.ya, c.xb, c.yb, c.e.cx, c.e.cy, c.e.r, c.e.he, c.e.tilt, x1,
                               y1, x2, y2),
              c.count);
    EXPECT_NEAR(x1, c.x1, c.tol);
    EXPECT_NEAR(y1, c.y1, c.tol);
    EXPECT_NEAR(x2, c.x2, c.tol);
    EXPECT_NEAR(y2, c.y2, c.tol);
  }
}

TEST(LineEllipseCross, RandomLinesLieOnBothAndReverse) {
  std::mt19937_64 rng(1618);
  std::uniform_real_distribution<double> coord(-6.0, 6.0);
  std::uniform_real_distribution<double> radius(0.5, 5.0);
  std::uniform_real_distribution<double> flatness(0.2, 2.0);
  std::uniform_real_distribution<double> tilt(-7.0, 7.0);
  int crossings = 0;
  for (int i = 0; i < 3000; ++i) {
    const double xa = coord(rng), ya = coord(rng), xb = coord(rng), yb = coord(rng);
    const Ellipse e{coord(rng), coord(rng), radius(rng), flatness(rng), tilt(rng)};
    double f[4];
    double b[4];
    const int n =
        LineEllipseCross(xa, ya, xb, yb, e.cx, e.cy, e.r, e.he, e.tilt, f[0], f[1], f[2], f[3]);
    const int m =
        LineEllipseCross(xb, yb, xa, ya, e.cx, e.cy, e.r, e.he, e.tilt, b[0], b[1], b[2], b[3]);
    EXPECT_EQ(n, m);
    if (n != 2 || m != 2) continue;
    ++crossings;
    const double len = PointDistance(xa, ya, xb, yb);
    for (int k = 0; k < 2; ++k) {
      const Point p{f[2 * k], f[2 * k + 1]};
      EXPECT_LT(Gap(e, p), 1e-9);
      EXPECT_NEAR(((xb - xa) * (p.y - ya) - (yb - ya) * (p.x - xa)) / len, 0.0, 1e-9);
    }
    // Point 1 lies further along the line's direction; reversed, the order turns round.
    EXPECT_GT((f[0] - xa) * (xb - xa) + (f[1] - ya) * (yb - ya),
              (f[2] - xa) * (xb - xa) + (f[3] - ya) * (yb - ya));
    EXPECT_NEAR(b[0], f[2], 1e-9);
    EXPECT_NEAR(b[1], f[3], 1e-9);
    EXPECT_NEAR(b[2], f[0], 1e-9);
    EXPECT_NEAR(b[3], f[1], 1e-9);
  }
  EXPECT_GT(crossings, 300);
}

TEST(LineEllipseCross, NegativeFlatnessIsTheSameCurve) {
  double p[4];
  double q[4];
  ASSERT_EQ(LineEllipseCross(-3, -1, 4, 2, 0.5, 0.25, 2.0, 0.6, 0.4, p[0], p[1], p[2], p[3]), 2);
  ASSERT_EQ(LineEllipseCross(-3, -1, 4, 2, 0.5, 0.25, 2.0, -0.6, 0.4, q[0], q[1], q[2], q[3]), 2);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(p[k], q[k], 1e-12);
}

// ---------------------------------------------------------------------------------------------
// Distance function.

TEST(EllipsePointDistance, Values) {
  // Concentric circles of radii 3 and 1: the gap is 2 everywhere.
  for (double t : {0.0, 0.7, 2.0, 4.0, 6.0}) {
    EXPECT_NEAR(EllipsePointDistance(t, 0, 0, 3, 1, 0, 0, 0, 1, 1, 0), 2.0, 1e-15);
  }
  // A's point at 60 degrees lies on B.
  EXPECT_NEAR(EllipsePointDistance(kPi / 3.0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 0), 0.0, 1e-15);
  // (0, 2) against the ellipse r 1, he 0.5: measured along B's parameter ray to (0, 0.5).
  EXPECT_NEAR(EllipsePointDistance(kPi / 2.0, 0, 0, 2, 1, 0, 0, 0, 1, 0.5, 0), 1.5, 1e-15);
  // B turned upright: (2, 0) lies on its own -y ray, 0.5 from its point there.
  EXPECT_NEAR(EllipsePointDistance(0.0, 0, 0, 2, 1, 0, 0, 0, 1, 0.5, kPi / 2.0), 1.5, 1e-14);
  // A flattened and tilted: its point at 90 degrees is R(tilt) (0, 1).
  const double tilt = 0.5;
  EXPECT_NEAR(EllipsePointDistance(kPi / 2.0, 0, 0, 2, 0.5, tilt, 0, 0, 3, 1, 0), 2.0, 1e-15);
}

TEST(EllipsePointDistance, TiltsOfAtMostGridAreNotApplied) {
  const double flatA = EllipsePointDistance(1.1, 0.2, 0.1, 3, 0.5, 0.0, 1, 0, 1, 0.7, 0.0);
  EXPECT_EQ(EllipsePointDistance(1.1, 0.2, 0.1, 3, 0.5, 0.5e-8, 1, 0, 1, 0.7, 0.0), flatA);
  EXPECT_EQ(EllipsePointDistance(1.1, 0.2, 0.1, 3, 0.5, -1e-8, 1, 0, 1, 0.7, 0.0), flatA);
  EXPECT_EQ(EllipsePointDistance(1.1, 0.2, 0.1, 3, 0.5, 0.0, 1, 0, 1, 0.7, 1e-8), flatA);
  EXPECT_NE(EllipsePointDistance(1.1, 0.2, 0.1, 3, 0.5, 1e-6, 1, 0, 1, 0.7, 0.0), flatA);
  EXPECT_NE(EllipsePointDistance(1.1, 0.2, 0.1, 3, 0.5, 0.0, 1, 0, 1, 0.7, 1e-6), flatA);
}

TEST(EllipsePointDistance, FlatOtherEllipseStaysFinite) {
  for (double t : {0.0, 1.0, kPi / 2.0, 3.0}) {
    EXPECT_TRUE(std::isfinite(EllipsePointDistance(t, 0, 0, 2, 1, 0, 0, 0, 1, 0.0, 0)));
  }
}

// ---------------------------------------------------------------------------------------------
// Two ellipses: stated cases.

struct PairCase {
  const char* name;
  Ellipse a;
  Ellipse b;
  int count;
  std::vector<Point> points;
  double tol;
};

TEST(EllipseEllipseCross, Table) {
  const double s = 0.894427191;
  // clang-format off
  const std::vector<PairCase> cases = {
      {"unitCircles", {0, 0, 1, 1, 0}, {1, 0, 1, 1, 0}, 2,
       {{0.5, 0.8660254}, {0.5, -0.8660254}}, 1e-7},
      {"crossedEllipses", {0, 0, 2, 0.5, 0}, {0, 0, 2, 0.5, kPi / 2.0}, 4,
       {{s, s}, {-s, s}, {-s, -s}, {s, -s}}, 1e-8},
      {"touchingFromOutside", {0, 0, 2, 0.5, 0}, {3, 0, 1, 1, 0}, 1, {{2.0, 0.0}}, 1e-7},
      // Apart by 0.5e-8: inside the far test's margin, and close enough to count as a touch.
      {"touchingWithinGridMargin", {0, 0, 2, 0.5, 0}, {3 + 0.5e-8, 0, 1, 1, 0}, 1,
       {{2.0, 0.0}}, 1e-7},
      {"apartBeyondGridMargin", {0, 0, 2, 0.5, 0}, {3 + 2e-8, 0, 1, 1, 0}, 0, {}, 0.0},
      {"tooFarApart", {0, 0, 2, 0.5, 0}, {5, 0, 1, 1, 0}, 0, {}, 0.0},
      {"concentricCircles", {0, 0, 3, 1, 0}, {0, 0, 1, 1, 0}, 0, {}, 0.0},
      {"equalConcentricEqualTilts", {1, 2, 2, 0.5, 0.3}, {1, 2, 2, 0.5, 0.3}, 0, {}, 0.0},
      {"equalConcentricTiltsTwoPiApart", {1, 2, 2, 0.5, 0.3}, {1, 2, 2, 0.5, 0.3 + 2 * kPi}, 0,
       {}, 0.0},
      {"equalConcentricTiltsFourPiApart", {1, 2, 2, 0.5, 0.3}, {1, 2, 2, 0.5, 0.3 - 4 * kPi}, 0,
       {}, 0.0},
      // A half turn maps an ellipse onto itself.
      {"equalConcentricTiltsPiApart", {1, 2, 2, 0.5, 0.3}, {1, 2, 2, 0.5, 0.3 + kPi}, 0, {},
       0.0},
      {"equalConcentricTiltsMinusPiApart", {1, 2, 2, 0.5, 0.3}, {1, 2, 2, 0.5, 0.3 - kPi}, 0, {},
       0.0},
      {"equalConcentricTiltsThreePiApart", {1, 2, 2, 0.5, 0.3}, {1, 2, 2, 0.5, 0.3 + 3 * kPi}, 0,
       {}, 0.0},
      {"similarConcentricTiltsPiApart", {0, 0, 2, 0.5, 0.3}, {0, 0, 3, 0.5, 0.3 + kPi}, 0, {},
       0.0},
      {"nestedFoundBySearch", {0, 0, 3, 0.5, 0}, {0.5, 0, 1, 0.5, 0}, 0, {}, 0.0},
      {"circleInsideEllipse", {0.1, 0, 1, 1, 0}, {0, 0, 3, 0.8, 0.2}, 0, {}, 0.0},
  };
  // clang-format on
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Crossing got = Cross(c.a, c.b);
    ASSERT_EQ(got.count, c.count);
    for (int i = 0; i < c.count; ++i) {
      EXPECT_NEAR(got.points[i].x, c.points[i].x, c.tol) << "point " << i + 1;
      EXPECT_NEAR(got.points[i].y, c.points[i].y, c.tol) << "point " << i + 1;
      EXPECT_LT(Gap(c.a, got.points[i]), 1e-7);
      EXPECT_LT(Gap(c.b, got.points[i]), 1e-7);
    }
  }
}

TEST(EllipseEllipseCross, TiltsJustOffTheHalfTurnAreSearched) {
  // Not the same orientation: two clearly different ellipses crossing four times.
  const Crossing got = Cross({0, 0, 2, 0.5, 0.3}, {0, 0, 2, 0.5, 0.3 + kPi / 2.0});
  ASSERT_EQ(got.count, 4);
}

TEST(EllipseEllipseCross, AtMostFourPoints) {
  // Nearly the same curve: the distance is tiny everywhere and many minima qualify.
  const Crossing got = Cross({0, 0, 2, 0.5, 0.3}, {0, 0, 2, 0.5, 0.3 + kPi + 2e-8});
  EXPECT_LE(got.count, 4);
  for (int i = 0; i < got.count; ++i) {
    for (int j = 0; j < i; ++j) {
      EXPECT_FALSE(SamePointTol(kDuplicateLevel, got.points[i].x, got.points[i].y, got.points[j].x,
                                got.points[j].y));
    }
  }
}

TEST(EllipseEllipseCross, DegenerateInputsEnd) {
  const std::vector<std::pair<Ellipse, Ellipse>> pairs = {
      {{0, 0, 0, 1, 0}, {0.5, 0, 1, 1, 0}},  {{0, 0, -2, 1, 0}, {0.5, 0, 1, 1, 0}},
      {{0, 0, 2, 0, 0}, {0.5, 0, 1, 1, 0}},  {{0, 0, 2, -0.5, 0}, {0.5, 0, 1, 1, 0}},
      {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},    {{0, 0, 1, 1, 0}, {0, 0, 1, 1, 1e-7}},
      {{0, 0, 1, 1, 0}, {1e-7, 0, 1, 1, 0}}, {{0, 0, 2, 0.5, 0.3}, {1e-7, 0, 2, 0.5, 0.3}},
  };
  for (const auto& [a, b] : pairs) {
    const Crossing got = Cross(a, b);
    EXPECT_GE(got.count, 0);
    EXPECT_LE(got.count, 4);
  }
  // A flatness of exactly 0, or one that is not a number, crosses nothing.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(Cross({0, 0, 2, 0, 0}, {1.5, 0, 1, 1, 0}).count, 0);
  EXPECT_EQ(Cross({0, 0, 2, 1, 0}, {1.5, 0, 1, -0.0, 0}).count, 0);
  EXPECT_EQ(Cross({0, 0, 2, nan, 0}, {1.5, 0, 1, 1, 0}).count, 0);
  EXPECT_EQ(Cross({0, 0, 2, 1, 0}, {1.5, 0, 1, nan, 0}).count, 0);
  EXPECT_EQ(Cross({0, 0, 2, 1, 0}, {1.5, 0, 1, 1, 0}).count, 2);
}

TEST(LineEllipseCross, FlatnessThatIsNotANumberCrossesNothing) {
  double x1 = kUntouched, y1 = kUntouched, x2 = kUntouched, y2 = kUntouched;
  EXPECT_EQ(LineEllipseCross(-5, 0, 5, 0, 0, 0, 2, std::numeric_limits<double>::quiet_NaN(), 0, x1,
                             y1, x2, y2),
            0);
  EXPECT_EQ(x1, -5.0);
  EXPECT_EQ(y1, 0.0);
  EXPECT_EQ(x2, 5.0);
  EXPECT_EQ(y2, 0.0);
}

// A mirrored ellipse (negative flatness) is the same curve as its twin: the same crossings,
// whichever of the two is mirrored, and the same early exits.
TEST(EllipseEllipseCross, MirroredEllipsesCrossLikeTheirTwins) {
  const double deg = kPi / 180.0;
  const std::vector<std::pair<Ellipse, Ellipse>> pairs = {
      // The example of a mirrored ellipse over an elliptic arc: four crossings.
      {{0, 0, 50, 0.5, 0}, {0, 0, 50, -0.5, 30 * deg}},
      {{0, 0, 50, -0.5, 0}, {0, 0, 50, -0.5, 30 * deg}},
      // Tall when mirrored: its far reach is r times the size of the flatness.
      {{0, 0, 1, -2, 0}, {0, 2.2, 0.5, 1, 0}},
      {{0, 2.2, 0.5, 1, 0}, {0, 0, 1, -2, 0.1}},
      // A mirrored circle.
      {{0, 0, 1, 1, 0}, {1, 0, 1, -1, 0}},
      {{0.3, -0.2, 2, -1, 0.7}, {1, 0, 1.5, 0.4, 0.2}},
      // Identical, nested, concentric: no crossing.
      {{1, 2, 2, 0.5, 0.3}, {1, 2, 2, -0.5, 0.3}},
      {{1, 2, 2, -0.5, 0.3}, {1, 2, 2, 0.5, 0.3 + kPi}},
      {{0, 0, 3, -1, 0}, {0, 0, 1, 1, 0}},
      {{0, 0, 3, -0.5, 0}, {0.5, 0, 1, 0.5, 0}},
      {{0, 0, 1, -0.5, 0}, {0, 0, 3, -1, 0}},
  };
  const auto twin = [](Ellipse e) {
    e.he = std::fabs(e.he);
    return e;
  };
  int crossed = 0;
  for (const auto& [a, b] : pairs) {
    SCOPED_TRACE(testing::Message() << a.r << " " << a.he << " / " << b.r << " " << b.he);
    const Crossing got = Cross(a, b);
    const Crossing expected = Cross(twin(a), twin(b));
    ASSERT_EQ(got.count, expected.count);
    if (got.count > 0) ++crossed;
    for (int i = 0; i < got.count; ++i) {
      EXPECT_LT(Gap(a, got.points[i]), 1e-7);
      EXPECT_LT(Gap(b, got.points[i]), 1e-7);
      bool found = false;
      for (int k = 0; k < expected.count; ++k) {
        found = found || std::hypot(got.points[i].x - expected.points[k].x,
                                    got.points[i].y - expected.points[k].y) < 1e-7;
      }
      EXPECT_TRUE(found) << "point " << i + 1;
    }
  }
  EXPECT_EQ(crossed, 6);
}

// ---------------------------------------------------------------------------------------------
// Pairs shown to stay apart are not searched, and a refinement ends once nothing more can be
// taken: the answer must be the search's own.

// The search alone, without its shortcuts.
Crossing Searched(const Ellipse& a, const Ellipse& b) {
  return Cross(a, b, EllipseCrossOptions{.shortcuts = false, .spread = {}});
}

bool Apart(const Ellipse& a, const Ellipse& b) {
  return detail::EllipsesApart(
      a.cx, a.cy, a.r, a.he, a.tilt, b.cx, b.cy, b.r, b.he, b.tilt,
      detail::EllipseApartMargin(a.cx, a.cy, a.r, a.he, b.cx, b.cy, b.r, b.he));
}

TEST(EllipsesApart, Table) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    Ellipse a, b;
    bool apart;
  } cases[] = {
      // Inside a flat ellipse near its end, beyond what the early exits see.
      {"circleInsideNearTheEnd", {0, 0, 10, 0.3, 0}, {7, 0, 1, 1, 0}, true},
      {"circleAcrossTheEnd", {0, 0, 10, 0.3, 0}, {9.5, 0, 1, 1, 0}, false},
      {"mirroredAndTilted",
       {2, 1, 10, -0.3, 0.7},
       {2 + 7 * std::cos(0.7), 1 + 7 * std::sin(0.7), 1, 1, 0},
       true},
      // A thin ellipse passing beside a circle, and one passing through it.
      {"thinBeside", {0, 0, 5, 0.05, 0}, {0, 2, 1, 1, 0}, true},
      {"thinThrough", {0, 0, 5, 0.05, 0}, {0, 0.5, 1, 1, 0}, false},
      // Outside the end of the major axis, by more and by less than the margin.
      {"apartByATenth", {0, 0, 10, 0.3, 0}, {11.1, 0, 1, 1, 0}, true},
      {"apartByLessThanTheMargin", {0, 0, 10, 0.3, 0}, {11 + 1e-9, 0, 1, 1, 0}, false},
      {"touching", {0, 0, 10, 0.3, 0}, {11, 0, 1, 1, 0}, false},
      {"nestedSimilar", {0, 0, 10, 0.3, 0.2}, {0, 0, 9.9, 0.3, 0.2}, true},
      {"notFinite", {0, 0, inf, 0.3, 0}, {7, 0, 1, 1, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Apart(c.a, c.b), c.apart);
    EXPECT_EQ(Apart(c.b, c.a), c.apart);
    if (c.apart) {
      EXPECT_EQ(Searched(c.a, c.b).count, 0);
    }
  }
}

// Near touches inside and outside, nested ellipses and random pairs, from far below the margin to
// far above it: with the shortcuts or without, the same points, bit for bit.
TEST(EllipseEllipseCross, ShortcutsGiveTheSearchesAnswer) {
#ifdef _WIN32
  constexpr int kPairs = 60;  // the rounded sines are slow under the emulation layer
#else
  constexpr int kPairs = 240;
#endif
  std::mt19937_64 rng(21);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double gaps[] = {0, 1e-13, 1e-10, 1e-9, 1e-8, 3e-8, 1e-7, 1e-6, 1e-4, 1e-2, 0.3};
  int apart = 0;
  int crossing = 0;
  for (int k = 0; k < kPairs; ++k) {
    SCOPED_TRACE(k);
    const double away = k % 4 == 0 ? 12345.678 : 0.0;
    const Ellipse a{away + 4.0 * unit(rng) - 2.0, 4.0 * unit(rng) - 2.0, 1.0 + 9.0 * unit(rng),
                    (rng() % 2 == 0 ? -1.0 : 1.0) * (0.05 + 1.5 * unit(rng)),
                    rng() % 3 == 0 ? 0.0 : 7.0 * unit(rng) - 3.5};
    const double gap = gaps[rng() % std::size(gaps)] * (rng() % 2 == 0 ? 1.0 : -1.0);
    Ellipse b{};
    switch (k % 3) {
      case 0: {
        // A circle touching a at a random point, outside or inside, gap away along the normal.
        const double t = 2.0 * kPi * unit(rng);
        const Point p = At(a, t);
        const Point ahead = At(a, t + 1e-6);
        double nx = ahead.y - p.y, ny = p.x - ahead.x;
        const double length = std::hypot(nx, ny);
        nx /= length;
        ny /= length;
        // Outward: away from the centre.
        if (nx * (p.x - a.cx) + ny * (p.y - a.cy) < 0.0) {
          nx = -nx;
          ny = -ny;
        }
        const double r = (0.05 + unit(rng)) * a.r * std::min(1.0, std::fabs(a.he));
        const double side = rng() % 2 == 0 ? 1.0 : -1.0;
        const double d = side * (r + gap);
        b = {p.x + d * nx, p.y + d * ny, r, 1.0, 0.0};
        break;
      }
      case 1: {
        // A circle inside, its centre near a's, gap short of a's minor axis.
        const double minor = a.r * std::min(1.0, std::fabs(a.he));
        const double d = unit(rng) < 0.5 ? 0.0 : 1e-6 * minor * unit(rng);
        const double angle = 2.0 * kPi * unit(rng);
        b = {a.cx + d * std::cos(angle), a.cy + d * std::sin(angle), minor - d - gap, 1.0, 0.0};
        break;
      }
      default:
        b = {a.cx + 10.0 * unit(rng) - 5.0, a.cy + 10.0 * unit(rng) - 5.0, 0.5 + 6.0 * unit(rng),
             0.1 + 1.5 * unit(rng), 3.0 * unit(rng)};
        break;
    }
    const Crossing searched = Searched(a, b);
    const Crossing got = Cross(a, b);
    ASSERT_EQ(got.count, searched.count);
    for (int i = 0; i < got.count; ++i) {
      EXPECT_EQ(got.points[i].x, searched.points[i].x);
      EXPECT_EQ(got.points[i].y, searched.points[i].y);
    }
    if (Apart(a, b)) ++apart;
    if (searched.count > 0) ++crossing;
  }
  // Both kinds of pair are met in numbers.
  EXPECT_GT(apart, kPairs / 5);
  EXPECT_GT(crossing, kPairs / 5);
}

// ---------------------------------------------------------------------------------------------
// Far from the origin a minimum of the distance that stays well away from the other curve
// refines into rounding noise: each window shows several strict minima, and the list reaches
// index 5000 before the crossings' chains are done. Which entries lie below that index decides
// which are refined, so the windows the shortcuts leave out, and the order in which spread
// windows are worked out, must change no bit.

// The length of the search's list, by the search's own steps replayed with its distance.
std::size_t ListLength(Ellipse a, Ellipse b) {
  if (a.r < b.r) std::swap(a, b);
  const auto f = [&](double t) {
    return EllipsePointDistance(t, a.cx, a.cy, a.r, a.he, a.tilt, b.cx, b.cy, b.r, b.he, b.tilt);
  };
  std::vector<TAngleBetween> list;
  const double coarse = 0.08726646259971647;
  double t = -coarse, d0 = 0.0, d1 = 0.0, d2 = 0.0;
  for (int i = -1; i <= 72; ++i) {
    d0 = d1;
    d1 = d2;
    d2 = f(t);
    if (i >= 1 && d0 > d1 && d1 < d2) list.push_back({true, 0, t - coarse, d1});
    t = t + coarse;
  }
  for (std::size_t idx = 0; idx < list.size() && idx <= 5000; ++idx) {
    const TAngleBetween e = list[idx];
    if (e.Lv >= 14) continue;
    double step = 0.17453292519943295;
    for (int k = 0; k <= e.Lv; ++k) step = step * 0.1;
    t = e.an - 6 * step;
    d1 = d2 = 0.0;
    for (int j = 0; j < 13; ++j) {
      d0 = d1;
      d1 = d2;
      d2 = f(t);
      if (j >= 2 && d0 > d1 && d1 < d2) list.push_back({true, e.Lv + 1, t - step, d1});
      t = t + step;
    }
  }
  return list.size();
}

// Pairs met in a generated drawing, where one search took milliseconds, and others like them.
std::vector<std::pair<Ellipse, Ellipse>> FarPairs() {
  std::vector<std::pair<Ellipse, Ellipse>> pairs = {
      {{78896.899999999994, 12353, 436.57999999999998, 0.221461698728844, 6.2657320146596431},
       {78056.649999999994, 12505.41, 510.06742178912498, 1, 0}},
      {{11645, 33607, 757.20000000000005, 1, 0},
       {11845.299999999999, 33264.498016270998, 568.79999999999995, 0.56482427578203798,
        5.0789081233034992}},
      {{40502, 8525, 785.83711963754797, 0.74704056225184001, 0.026521572244795556},
       {40435.627032560202, 8710, 703, 1, 0}},
      {{27509.288629733699, 53832, 1411, 0.39047048435586101, 0.33079980599182129},
       {27715, 54530, 603, 1, 0}},
      // The noise comes after the crossings and outgrows the index: the windows it adds two
      // levels on still decide which of the crossings' entries are refined.
      {{18394.434809933082, 16003.590781508643, 748.97224263401881, 1, 3.1482540553695419},
       {18575.948437508527, 16601.328200777778, 1143.6264227981073, 0.66846564291740806,
        2.791393765420155}},
      {{15859.050194738729, 18902.901637211646, 1268.2189708982596, 0.34898243906187343,
        3.7735387218074088},
       {15390.714430431924, 18442.416728968561, 780.50337404120978, 1, 1.6975519526825056}},
      // Entries a level deeper that do not stay apart come after what the noise adds.
      {{12050.915760531601, 17138.470855861913, 682.92200955744386, 0.92774936265253349,
        0.63123178475487551},
       {12411.862839829584, 16380.279085499094, 619.00755604561482, 0.3921222865923909,
        5.2135005380390194}},
      {{17647.534328340324, 14051.971209135716, 1141.5209748616273, 0.28159367649160233,
        1.5363664740872651},
       {17811.131261160994, 13270.526866400762, 324.53756851989993, 0.57057058970196262,
        3.3477377353647459}},
  };
  std::mt19937_64 rng(31);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  while (pairs.size() < 40) {
    const Ellipse a{1e4 + 9e4 * unit(rng), 1e4 + 5e4 * unit(rng), 300.0 + 1500.0 * unit(rng),
                    rng() % 2 == 0 ? 1.0 : 0.2 + 0.8 * unit(rng), 6.3 * unit(rng)};
    const double r = 300.0 + 1200.0 * unit(rng);
    const double away = (0.3 + 0.9 * unit(rng)) * (a.r + r);
    const double angle = 6.3 * unit(rng);
    pairs.push_back({a,
                     {a.cx + away * std::cos(angle), a.cy + away * std::sin(angle), r,
                      rng() % 2 == 0 ? 1.0 : 0.2 + 0.8 * unit(rng), 6.3 * unit(rng)}});
  }
  return pairs;
}

// Windows worked out in turn, backwards, or on a pool's threads at random paces.
struct Spreads {
  AheadPool pool{3};
  std::mt19937 random{5};
  std::mutex mutex;
  std::vector<SpreadWork> all;

  Spreads() {
    all.push_back([](std::size_t count, const std::function<void(std::size_t)>& work) {
      for (std::size_t i = 0; i < count; ++i) work(i);
    });
    all.push_back([](std::size_t count, const std::function<void(std::size_t)>& work) {
      for (std::size_t i = count; i-- > 0;) work(i);
    });
    all.push_back([this](std::size_t count, const std::function<void(std::size_t)>& work) {
      pool.Share(count, [&](std::size_t i) {
        unsigned pause = 0;
        {
          std::lock_guard lock(mutex);
          pause = random() % 20;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(pause));
        work(i);
      });
    });
  }
};

TEST(EllipseEllipseCross, FarPairsGiveTheSearchesAnswerWithWindowsLeftOutOrSpread) {
  Spreads spreads;
  int capped = 0;
  int crossing = 0;
  for (const auto& [a, b] : FarPairs()) {
    SCOPED_TRACE(testing::Message() << a.cx << " " << a.cy << " " << a.r << " / " << b.cx << " "
                                    << b.cy << " " << b.r);
    const Crossing searched = Searched(a, b);
    if (ListLength(a, b) > 5001) ++capped;
    if (searched.count > 0) ++crossing;
    std::vector<EllipseCrossOptions> ways(1);
    for (const SpreadWork& spread : spreads.all)
      ways.push_back({.shortcuts = true, .spread = spread});
    for (std::size_t w = 0; w < ways.size(); ++w) {
      // On the pool the search is a task, as in a pass.
      Crossing got;
      if (w + 1 == ways.size()) {
        spreads.pool.Begin(1, [&](std::size_t) { got = Cross(a, b, ways[w]); });
        spreads.pool.Await(0);
        spreads.pool.End();
      } else {
        got = Cross(a, b, ways[w]);
      }
      ASSERT_EQ(got.count, searched.count) << "way " << w;
      for (int i = 0; i < got.count; ++i) {
        EXPECT_EQ(got.points[i].x, searched.points[i].x) << "way " << w;
        EXPECT_EQ(got.points[i].y, searched.points[i].y) << "way " << w;
      }
    }
  }
  // The list passes index 5000 in many pairs, and most cross.
  EXPECT_GT(capped, 8);
  EXPECT_GT(crossing, 20);
}

// ---------------------------------------------------------------------------------------------
// Random pairs against roots found by bisection.

// Roots in [0, 2 pi) of t -> Rho(other, At(walked, t)) - 1, with their slopes.
struct Root {
  double t;
  double slope;
};

std::vector<Root> BisectedRoots(const Ellipse& walked, const Ellipse& other) {
  constexpr int kSamples = 7200;
  const double step = 2.0 * kPi / kSamples;
  const auto g = [&](double t) { return Rho(other, At(walked, t)) - 1.0; };
  std::vector<Root> roots;
  for (int i = 0; i < kSamples; ++i) {
    double lo = step * i;
    double hi = step * (i + 1);
    double glo = g(lo);
    const double ghi = g(hi);
    if ((glo < 0.0) == (ghi < 0.0)) continue;
    for (int k = 0; k < 200 && lo < hi; ++k) {
      const double mid = 0.5 * (lo + hi);
      if (mid <= lo || mid >= hi) break;
      const double gm = g(mid);
      if ((gm < 0.0) == (glo < 0.0)) {
        lo = mid;
        glo = gm;
      } else {
        hi = mid;
      }
    }
    const double t = 0.5 * (lo + hi);
    roots.push_back({t, (g(t + 1e-6) - g(t - 1e-6)) / 2e-6});
  }
  return roots;
}

// Well-conditioned pairs only: clear crossings, well apart, none near the seam at 0.
bool WellConditioned(const Ellipse& walked, const Ellipse& other, const std::vector<Root>& roots) {
  for (size_t i = 0; i < roots.size(); ++i) {
    if (std::fabs(roots[i].slope) < 0.2) return false;
    if (roots[i].t < 0.13 || roots[i].t > 2.0 * kPi - 0.13) return false;
    if (i > 0 && roots[i].t - roots[i - 1].t < 0.25) return false;
  }
  // No near touch without a crossing.
  for (int i = 0; i < 720; ++i) {
    const double t = 2.0 * kPi * i / 720;
    const bool nearRoot = std::any_of(roots.begin(), roots.end(),
                                      [&](const Root& r) { return std::fabs(r.t - t) < 0.1; });
    if (!nearRoot && std::fabs(Rho(other, At(walked, t)) - 1.0) < 0.02) return false;
  }
  return true;
}

// Mirrored: each ellipse's flatness gets a random sign.
void CheckRandomPairs(bool circles, uint64_t seed, bool mirrored = false) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> coord(-2.0, 2.0);
  std::uniform_real_distribution<double> radius(0.5, 4.0);
  std::uniform_real_distribution<double> flatness(0.3, 1.6);
  std::uniform_real_distribution<double> tilt(-7.0, 7.0);
  const auto make = [&]() {
    Ellipse e = circles ? Ellipse{coord(rng), coord(rng), radius(rng), 1.0, 0.0}
                        : Ellipse{coord(rng), coord(rng), radius(rng), flatness(rng), tilt(rng)};
    if (mirrored && rng() % 2 == 0) e.he = -e.he;
    return e;
  };
  int accepted = 0;
  int withPoints = 0;
  int withSeveral = 0;
  int outOfAngleOrder = 0;
  for (int attempt = 0; attempt < 20000 && accepted < 150; ++attempt) {
    const Ellipse a = make();
    const Ellipse b = make();
    if (std::fabs(a.r - b.r) < 1e-3) continue;
    // The search walks along the ellipse with the larger radius.
    const Ellipse& walked = a.r >= b.r ? a : b;
    const Ellipse& other = a.r >= b.r ? b : a;
    const std::vector<Root> roots = BisectedRoots(walked, other);
    if (!WellConditioned(walked, other, roots)) continue;
    ++accepted;
    SCOPED_TRACE(testing::Message() << "pair " << accepted);
    const Crossing got = Cross(a, b);
    ASSERT_EQ(got.count, static_cast<int>(roots.size()));
    if (got.count > 0) ++withPoints;
    // Each returned point on both curves, each root found once.
    std::vector<bool> matched(roots.size(), false);
    bool outOfOrder = false;
    for (int i = 0; i < got.count; ++i) {
      EXPECT_LT(Gap(a, got.points[i]), 1e-7);
      EXPECT_LT(Gap(b, got.points[i]), 1e-7);
      for (size_t k = 0; k < roots.size(); ++k) {
        const Point p = At(walked, roots[k].t);
        if (std::hypot(p.x - got.points[i].x, p.y - got.points[i].y) < 1e-6) {
          EXPECT_FALSE(matched[k]);
          matched[k] = true;
          if (static_cast<int>(k) != i) outOfOrder = true;
        }
      }
    }
    EXPECT_TRUE(std::all_of(matched.begin(), matched.end(), [](bool m) { return m; }));
    if (got.count >= 2) ++withSeveral;
    if (outOfOrder) ++outOfAngleOrder;
    // Swapping the two gives the same points in the same order, bit for bit.
    const Crossing swapped = Cross(b, a);
    ASSERT_EQ(swapped.count, got.count);
    for (int i = 0; i < got.count; ++i) {
      EXPECT_EQ(swapped.points[i].x, got.points[i].x);
      EXPECT_EQ(swapped.points[i].y, got.points[i].y);
    }
  }
  EXPECT_EQ(accepted, 150);
  EXPECT_GT(withPoints, 60);
  // Points come in list order. When the refinement chains end at the same depth, the usual
  // case, that is increasing angle on the walked ellipse from 0; a chain whose window stops
  // showing a strict minimum a level early sits earlier in the list and comes first.
  EXPECT_GT(withSeveral, 50);
  EXPECT_LE(outOfAngleOrder * 10, withSeveral);
}

TEST(EllipseEllipseCross, RandomCirclesAgreeWithBisection) { CheckRandomPairs(true, 11); }

TEST(EllipseEllipseCross, RandomTiltedEllipsesAgreeWithBisection) { CheckRandomPairs(false, 12); }

TEST(EllipseEllipseCross, RandomMirroredEllipsesAgreeWithBisection) {
  CheckRandomPairs(false, 13, true);
  CheckRandomPairs(true, 14, true);
}

TEST(EllipseEllipseCross, UnitCirclesAgreeWithClosedForm) {
  // Centres 1 apart on a slant: the crossings are known exactly.
  const double c = std::cos(0.7);
  const double s = std::sin(0.7);
  const Crossing got = Cross({0, 0, 1, 1, 0}, {c, s, 1, 1, 0});
  ASSERT_EQ(got.count, 2);
  const Point left{std::cos(0.7 + kPi / 3.0), std::sin(0.7 + kPi / 3.0)};
  const Point right{std::cos(0.7 - kPi / 3.0), std::sin(0.7 - kPi / 3.0)};
  // Walked along the first circle (equal radii): left at 0.7 + 60 degrees comes first, right
  // at 0.7 - 60 degrees (folded to 340 degrees) second.
  EXPECT_NEAR(got.points[0].x, left.x, 1e-7);
  EXPECT_NEAR(got.points[0].y, left.y, 1e-7);
  EXPECT_NEAR(got.points[1].x, right.x, 1e-7);
  EXPECT_NEAR(got.points[1].y, right.y, 1e-7);
}

}  // namespace
}  // namespace tomarigi
