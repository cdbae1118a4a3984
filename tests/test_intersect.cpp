// Segments, lines, circles and circular arcs: positions, crossings and which outputs are
// written when there is no point.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "geom/angles.hpp"
#include "geom/intersect.hpp"
#include "geom/tolerances.hpp"

namespace tomarigi {
namespace {

// Outputs start here so that a routine that leaves them alone can be told apart.
constexpr double kUntouched = 777.0;

// Collects the two output points of a crossing routine. Because the members start at the marker
// value, an expected {} in a table means that nothing was written, while four zeros mean that the
// routine cleared its outputs. The line and circle routines leave them alone when there is no
// point; those for segments and arcs set the unused ones to zero.
struct Pair {
  double x1 = kUntouched;
  double y1 = kUntouched;
  double x2 = kUntouched;
  double y2 = kUntouched;
};

struct FootCase {
  const char* name;
  double px;
  double py;
  // 3 is between the ends, 1 at the start, 2 at the end and 0 outside.
  int code;
  double fx;
  double fy;
  double dist;
};

// The foot is taken on the line through the segment, so it and the distance are written even with
// code 0: the point (-1, 1) gives the foot (-1, 0) at distance 1. The segment lies on the x axis
// with whole-number ends, which is why the results are compared exactly.
TEST(FootOnSegment, Table) {
  // Segment (0, 0) to (2, 0).
  const std::vector<FootCase> cases = {
      {"between", 1.0, 5.0, 3, 1.0, 0.0, 5.0},
      {"beforeStartStillWritten", -1.0, 1.0, 0, -1.0, 0.0, 1.0},
      {"atEnd", 2.0, 3.0, 2, 2.0, 0.0, 3.0},
      {"atStart", 0.0, -4.0, 1, 0.0, 0.0, 4.0},
      {"pastEnd", 3.0, 0.0, 0, 3.0, 0.0, 0.0},
  };
  for (const FootCase& c : cases) {
    SCOPED_TRACE(c.name);
    double fx = kUntouched;
    double fy = kUntouched;
    double dist = kUntouched;
    EXPECT_EQ(FootOnSegment(0.0, 0.0, 2.0, 0.0, c.px, c.py, fx, fy, dist), c.code);
    EXPECT_EQ(fx, c.fx);
    EXPECT_EQ(fy, c.fy);
    EXPECT_EQ(dist, c.dist);
  }
}

// The point (1, 3) is (0, 2) from the start. Its part along the diagonal has length sqrt(2), which
// moves the foot by (1, 1) to (2, 2), with sqrt(2) left as the distance.
TEST(FootOnSegment, SlantedSegment) {
  double fx = 0.0;
  double fy = 0.0;
  double dist = 0.0;
  EXPECT_EQ(FootOnSegment(1.0, 1.0, 3.0, 3.0, 1.0, 3.0, fx, fy, dist), 3);
  EXPECT_NEAR(fx, 2.0, 1e-15);
  EXPECT_NEAR(fy, 2.0, 1e-15);
  EXPECT_NEAR(dist, std::sqrt(2.0), 1e-15);
}

struct OnSegmentCase {
  const char* name;
  double px;
  double py;
  // The codes are those of FootOnSegment, but 0 also stands for a point beside the line.
  int code;
};

// The tolerance across the line separates 0.5e-10, which still counts as on it, from 1e-9, which
// does not. It works along the line too: a point 0.5e-10 before the end is reported as the end,
// not as between.
TEST(PointOnSegment, Table) {
  const std::vector<OnSegmentCase> cases = {
      {"offLine", 1.0, 1e-9, 0},  {"offLineWithinTolerance", 1.0, 0.5e-10, 3},
      {"between", 1.0, 0.0, 3},   {"atStart", 0.0, 0.0, 1},
      {"atEnd", 2.0, 0.0, 2},     {"nearEnd", 2.0 - 0.5e-10, 0.0, 2},
      {"beyondEnd", 2.1, 0.0, 0}, {"beforeStart", -0.1, 0.0, 0},
  };
  for (const OnSegmentCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PointOnSegment(0.0, 0.0, 2.0, 0.0, c.px, c.py), c.code);
  }
}

TEST(PointOnSegment, GivenLengthAndDirection) {
  // Upwards from (1, 1), length 2.
  EXPECT_EQ(PointOnSegmentAt(1.0, 1.0, 2.0, kPi / 2.0, 1.0, 2.0), 3);
  // The segment is given by start, length and direction in radians, so its end is (1, 1 + 2). The
  // cosine of kPi / 2 is not exactly zero in a double, and the tolerance has to absorb that.
  EXPECT_EQ(PointOnSegmentAt(1.0, 1.0, 2.0, kPi / 2.0, 1.0, 3.0), 2);
  // On the line but 0.5 past the end; the next point is level with the middle but 0.5 to the side.
  EXPECT_EQ(PointOnSegmentAt(1.0, 1.0, 2.0, kPi / 2.0, 1.0, 3.5), 0);
  EXPECT_EQ(PointOnSegmentAt(1.0, 1.0, 2.0, kPi / 2.0, 1.5, 2.0), 0);
}

struct SegmentCrossCase {
  const char* name;
  double ax1, ay1, ax2, ay2, bx1, by1, bx2, by2;
  // 1 means that the point lies on both segments, 2 that only the extended lines meet there, and 0
  // that they count as parallel.
  int code;
  double x;
  double y;
};

// Code 2 still delivers the point: y = x and y = 3 - x meet at (1.5, 1.5), past the ends of both
// segments. Collinear segments give 0 even where they overlap, since no single point exists. The
// last three rows move a vertical line past the end at x = 1: gaps of 0.5e-8 and 1e-8 still count
// as on the segment, 2e-8 does not.
TEST(SegmentCross, Table) {
  const std::vector<SegmentCrossCase> cases = {
      {"crossing", 0, 0, 2, 2, 0, 2, 2, 0, 1, 1.0, 1.0},
      {"linesMeetOutside", 0, 0, 1, 1, 3, 0, 2, 1, 2, 1.5, 1.5},
      {"parallelUntouched", 0, 0, 1, 0, 0, 1, 1, 1, 0, kUntouched, kUntouched},
      {"bothVerticalUntouched", 0, 0, 0, 1, 0, 2, 0, 3, 0, kUntouched, kUntouched},
      {"verticalAndHorizontal", 0, -1, 0, 1, -1, 0, 1, 0, 1, 0.0, 0.0},
      {"endToEnd", 0, 0, 1, 1, 1, 1, 2, 0, 1, 1.0, 1.0},
      {"collinearOverlapIsParallel", 0, 0, 2, 2, 1, 1, 3, 3, 0, kUntouched, kUntouched},
      {"onlyBVertical", -1, 0.5, 1, 0.5, 0.25, -1, 0.25, 1, 1, 0.25, 0.5},
      {"verticalMissesB", 5, -1, 5, 1, -1, 0, 1, 0, 2, 5.0, 0.0},
      {"endWithinGridMargin", 0, 0, 1, 0, 1 + 0.5e-8, -1, 1 + 0.5e-8, 1, 1, 1 + 0.5e-8, 0.0},
      {"endExactlyAtGridMargin", 0, 0, 1, 0, 1 + 1e-8, -1, 1 + 1e-8, 1, 1, 1 + 1e-8, 0.0},
      {"endBeyondGridMargin", 0, 0, 1, 0, 1 + 2e-8, -1, 1 + 2e-8, 1, 2, 1 + 2e-8, 0.0},
  };
  for (const SegmentCrossCase& c : cases) {
    SCOPED_TRACE(c.name);
    double x = kUntouched;
    double y = kUntouched;
    EXPECT_EQ(SegmentCross(c.ax1, c.ay1, c.ax2, c.ay2, c.bx1, c.by1, c.bx2, c.by2, x, y), c.code);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

// The order of A's ends matters here, because the sign of ax1 - ax2 decides whether A is vertical.
TEST(SegmentCross, VerticalTestUsesTheAsymmetricBand) {
  double x = 0.0;
  double y = 0.0;
  // ax1 - ax2 = -1e-8 rounds to 0: A is vertical and the point takes A's x exactly.
  EXPECT_EQ(SegmentCross(0.0, 0.0, 1e-8, 1.0, -1.0, 0.5, 1.0, 0.5, x, y), 1);
  // Treated as a slanted line, A would give 0.5e-8 here, so the exact zero shows which way was
  // taken.
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(y, 0.5);
  // ax1 - ax2 = +1e-8 rounds to 1: A is a steep slanted line, crossed at half its width.
  EXPECT_EQ(SegmentCross(1e-8, 0.0, 0.0, 1.0, -1.0, 0.5, 1.0, 0.5, x, y), 1);
  EXPECT_NEAR(x, 0.5e-8, 1e-15);
  EXPECT_NEAR(y, 0.5, 1e-15);
}

// With slopes 2e-8 apart the lines do meet, at x = -1 / 2e-8 = -5e7. That is far outside both
// segments, which is why the last call expects code 2.
TEST(SegmentCross, NearlyParallelSlopesCountAsParallel) {
  double x = kUntouched;
  double y = kUntouched;
  // Slopes 1 and 1 + 0.4e-8 round to the same grid step.
  EXPECT_EQ(SegmentCross(0.0, 0.0, 1.0, 1.0, 0.0, 1.0, 1.0, 2.0 + 0.4e-8, x, y), 0);
  EXPECT_EQ(x, kUntouched);
  // A difference of 2e-8 does not.
  EXPECT_EQ(SegmentCross(0.0, 0.0, 1.0, 1.0, 0.0, 1.0, 1.0, 2.0 + 2e-8, x, y), 2);
}

struct LineCircleCase {
  const char* name;
  double xa, ya, xb, yb, cx, cy, r;
  int count;
  Pair expected;
};

// The first output is the point further along from a to b: for the circle about (2, 3) with radius
// 2 the line y = 3 gives x = 4, then x = 0. A touch returns 1 but fills both outputs with the same
// point. In the last row e is 1e10, so e / 1e-10 is 1e20, while a signed 64-bit integer ends near
// 9.2e18.
TEST(LineCircleCross, Table) {
  const std::vector<LineCircleCase> cases = {
      {"twoPoints", -5, 0, 5, 0, 0, 0, 1, 2, {1.0, 0.0, -1.0, 0.0}},
      {"touching", -5, 1, 5, 1, 0, 0, 1, 1, {0.0, 1.0, 0.0, 1.0}},
      {"apartUntouched", -5, 2, 5, 2, 0, 0, 1, 0, {}},
      {"offCentre", -5, 3, 5, 3, 2, 3, 2, 2, {4.0, 3.0, 0.0, 3.0}},
      // A zero-length line is the horizontal through its point.
      {"zeroLengthLine", 7, 0.5, 7, 0.5, 0, 0.5, 1, 2, {1.0, 0.5, -1.0, 0.5}},
      // Radii far beyond the 64-bit range of e / 1e-10.
      {"hugeRadius", -1e6, 0, 1e6, 0, 0, 0, 1e5, 2, {1e5, 0.0, -1e5, 0.0}},
  };
  for (const LineCircleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Pair out;
    EXPECT_EQ(
        LineCircleCross(c.xa, c.ya, c.xb, c.yb, c.cx, c.cy, c.r, out.x1, out.y1, out.x2, out.y2),
        c.count);
    // Exact comparison also proves the untouched rows, where the marker must come back unchanged.
    EXPECT_EQ(out.x1, c.expected.x1);
    EXPECT_EQ(out.y1, c.expected.y1);
    EXPECT_EQ(out.x2, c.expected.x2);
    EXPECT_EQ(out.y2, c.expected.y2);
  }
}

// Walking from x = 5 to x = -5, the further crossing is the one at -1, so it comes first.
TEST(LineCircleCross, ReversedLineSwapsThePoints) {
  Pair out;
  EXPECT_EQ(LineCircleCross(5.0, 0.0, -5.0, 0.0, 0.0, 0.0, 1.0, out.x1, out.y1, out.x2, out.y2), 2);
  EXPECT_NEAR(out.x1, -1.0, 1e-15);
  EXPECT_NEAR(out.y1, 0.0, 1e-15);
  EXPECT_NEAR(out.x2, 1.0, 1e-15);
  EXPECT_NEAR(out.y2, 0.0, 1e-15);
}

struct DiscriminantCase {
  const char* name;
  double rSquared;  // line y = 1, circle about the origin
  int count;
};

// The band is wider on the negative side. With r^2 = 1 - 1e-10 the circle falls just short of the
// line and still counts as touching. With 1 + 0.4e-10 there are really two points at x of about
// +-6.3e-6, but they are merged into one.
TEST(LineCircleCross, DiscriminantGrid) {
  // e = r^2 - 1 quantised to 1e-10: a touch for -1.5e-10 < e < 0.5e-10.
  const std::vector<DiscriminantCase> cases = {
      {"slightlyApart", 1.0 - 2e-10, 0},
      {"apartWithinBandTouches", 1.0 - 1e-10, 1},
      {"crossingWithinBandTouches", 1.0 + 0.4e-10, 1},
      {"crossingBeyondBand", 1.0 + 0.6e-10, 2},
  };
  for (const DiscriminantCase& c : cases) {
    SCOPED_TRACE(c.name);
    Pair out;
    EXPECT_EQ(LineCircleCross(-5.0, 1.0, 5.0, 1.0, 0.0, 0.0, std::sqrt(c.rSquared), out.x1, out.y1,
                              out.x2, out.y2),
              c.count);
    if (c.count == 1) {
      // A touch yields the foot of the centre on the line, exactly (0, 1), in both outputs.
      EXPECT_EQ(out.x1, 0.0);
      EXPECT_EQ(out.y1, 1.0);
      EXPECT_EQ(out.x2, 0.0);
      EXPECT_EQ(out.y2, 1.0);
    }
  }
}

TEST(LineCircleCross, RandomLinesProperties) {
  // A fixed seed repeats the same draws on every run with the same library.
  std::mt19937_64 rng(314159);
  std::uniform_real_distribution<double> coord(-10.0, 10.0);
  std::uniform_real_distribution<double> radius(0.5, 8.0);
  int crossings = 0;
  for (int i = 0; i < 3000; ++i) {
    const double xa = coord(rng), ya = coord(rng), xb = coord(rng), yb = coord(rng);
    const double cx = coord(rng), cy = coord(rng), r = radius(rng);
    Pair fwd;
    Pair back;
    const int n = LineCircleCross(xa, ya, xb, yb, cx, cy, r, fwd.x1, fwd.y1, fwd.x2, fwd.y2);
    const int m = LineCircleCross(xb, yb, xa, ya, cx, cy, r, back.x1, back.y1, back.x2, back.y2);
    // Misses and touches are left out, because the order of the two points has no meaning there.
    if (n != 2 || m != 2) continue;
    ++crossings;
    // On the circle and on the line.
    for (const auto& [x, y] : {std::pair{fwd.x1, fwd.y1}, std::pair{fwd.x2, fwd.y2}}) {
      EXPECT_NEAR(PointDistance(x, y, cx, cy), r, 1e-9);
      const double cross = (xb - xa) * (y - ya) - (yb - ya) * (x - xa);
      // The cross product divided by the length of the line is the distance of the point from it,
      // so the tolerance is a length.
      EXPECT_NEAR(cross / PointDistance(xa, ya, xb, yb), 0.0, 1e-9);
    }
    // Point 1 lies further along the direction from the first point to the second.
    const double along1 = (fwd.x1 - xa) * (xb - xa) + (fwd.y1 - ya) * (yb - ya);
    const double along2 = (fwd.x2 - xa) * (xb - xa) + (fwd.y2 - ya) * (yb - ya);
    // Both values are dot products with the direction from a to b, so the larger one belongs to
    // the further point.
    EXPECT_GT(along1, along2);
    // The reversed line gives the same points in the other order.
    EXPECT_NEAR(back.x1, fwd.x2, 1e-9);
    EXPECT_NEAR(back.y1, fwd.y2, 1e-9);
    EXPECT_NEAR(back.x2, fwd.x1, 1e-9);
    EXPECT_NEAR(back.y2, fwd.y1, 1e-9);
  }
  // Guards against a loop that skipped nearly everything and so checked nothing.
  EXPECT_GT(crossings, 300);
}

struct SegmentCircleCase {
  const char* name;
  double xa, ya, xb, yb, cx, cy, r;
  int count;
  Pair expected;
};

// The crossings of the full line are filtered by the segment and packed from the front. From x =
// -5 to 0 the point at 1 drops out, and -1 moves into the first output. The ends have a margin:
// stopping 0.5e-8 short of the circle still counts, 2e-8 short does not. A touch fills the first
// output alone, unlike in LineCircleCross.
TEST(SegmentCircleCross, Table) {
  const std::vector<SegmentCircleCase> cases = {
      {"oneEndInside", 0, 0, 5, 0, 0, 0, 1, 1, {1.0, 0.0, 0.0, 0.0}},
      {"outsideAllZero", 2, 0, 5, 0, 0, 0, 1, 0, {0.0, 0.0, 0.0, 0.0}},
      {"lineMissesAllZero", -5, 2, 5, 2, 0, 0, 1, 0, {0.0, 0.0, 0.0, 0.0}},
      {"bothPoints", -5, 0, 5, 0, 0, 0, 1, 2, {1.0, 0.0, -1.0, 0.0}},
      // The further point misses; the nearer one moves to the first output.
      {"secondPointPacked", -5, 0, 0, 0, 0, 0, 1, 1, {-1.0, 0.0, 0.0, 0.0}},
      {"endWithinMargin", 0, 0, 1 - 0.5e-8, 0, 0, 0, 1, 1, {1.0, 0.0, 0.0, 0.0}},
      {"endBeyondMargin", 0, 0, 1 - 2e-8, 0, 0, 0, 1, 0, {0.0, 0.0, 0.0, 0.0}},
      {"touchingCountsOnce", -5, 1, 5, 1, 0, 0, 1, 1, {0.0, 1.0, 0.0, 0.0}},
  };
  for (const SegmentCircleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at the marker value, so expected zeros must have been written by the routine.
    Pair out;
    EXPECT_EQ(
        SegmentCircleCross(c.xa, c.ya, c.xb, c.yb, c.cx, c.cy, c.r, out.x1, out.y1, out.x2, out.y2),
        c.count);
    EXPECT_NEAR(out.x1, c.expected.x1, 1e-15);
    EXPECT_NEAR(out.y1, c.expected.y1, 1e-15);
    EXPECT_NEAR(out.x2, c.expected.x2, 1e-15);
    EXPECT_NEAR(out.y2, c.expected.y2, 1e-15);
  }
}

struct SegmentArcCase {
  const char* name;
  double xa, ya, xb, yb;
  // Both in radians: the arc begins at start and covers sweep from there, anticlockwise for the
  // positive sweeps used here.
  double start, sweep;  // arc about (0, 0), radius 1
  int count;
  Pair expected;
};

// The line y = 0 crosses the circle at angles 0 and 180 degrees. The first quadrant includes its
// own start, so (1, 0) counts. The arc from 90 to 270 degrees keeps just (-1, 0), which moves to
// the first output.
TEST(SegmentArcCross, Table) {
  const std::vector<SegmentArcCase> cases = {
      {"firstQuadrant", -5, 0, 5, 0, 0.0, kPi / 2.0, 1, {1.0, 0.0, 0.0, 0.0}},
      {"leftHalfPacksSecond", -5, 0, 5, 0, kPi / 2.0, kPi, 1, {-1.0, 0.0, 0.0, 0.0}},
      {"fullTurn", -5, 0, 5, 0, 0.0, kFullTurn, 2, {1.0, 0.0, -1.0, 0.0}},
      {"upperHalfMisses", -5, -0.5, 5, -0.5, 0.0, kPi, 0, {0.0, 0.0, 0.0, 0.0}},
      {"noCrossingAllZero", -5, 3, 5, 3, 0.0, kFullTurn, 0, {0.0, 0.0, 0.0, 0.0}},
  };
  for (const SegmentArcCase& c : cases) {
    SCOPED_TRACE(c.name);
    Pair out;
    EXPECT_EQ(SegmentArcCross(c.xa, c.ya, c.xb, c.yb, 0.0, 0.0, 1.0, c.start, c.sweep, out.x1,
                              out.y1, out.x2, out.y2),
              c.count);
    EXPECT_NEAR(out.x1, c.expected.x1, 1e-15);
    EXPECT_NEAR(out.y1, c.expected.y1, 1e-15);
    EXPECT_NEAR(out.x2, c.expected.x2, 1e-15);
    EXPECT_NEAR(out.y2, c.expected.y2, 1e-15);
  }
}

struct CircleCircleCase {
  const char* name;
  double ax, ay, ar, bx, by, br;
  int count;
  Pair expected;
};

// For unit circles whose centres are 1 apart, the chord lies half-way, at x = 0.5, with
// half-height sqrt(1 - 0.25) = 0.866. Point 1 is the one on the left when looking from B to A.
// Centres closer than the grid step count as concentric, so even two equal circles then give no
// point. A touch fills both outputs.
TEST(CircleCircleCross, Table) {
  const std::vector<CircleCircleCase> cases = {
      {"twoPoints", 1, 0, 1, 0, 0, 1, 2, {0.5, 0.8660254037844386, 0.5, -0.8660254037844386}},
      {"touchingBothWritten", 2, 0, 1, 0, 0, 1, 1, {1.0, 0.0, 1.0, 0.0}},
      {"apartUntouched", 3, 0, 1, 0, 0, 1, 0, {}},
      {"insideUntouched", 0.5, 0, 1, 0, 0, 3, 0, {}},
      {"concentricUntouched", 0, 0, 1, 0, 0, 2, 0, {}},
      {"nearlyConcentricUntouched", 0.5e-8, -0.5e-8, 1, 0, 0, 1, 0, {}},
      // B to A points down: point 1 is on the left of that direction, which is +x.
      {"verticalCentres", 0, 0, 1, 0, 1, 1, 2, {0.8660254037844386, 0.5, -0.8660254037844386, 0.5}},
  };
  // Directions below the +x axis are folded with the short full turn, a few 1e-15 off.
  constexpr double kTol = 1e-14;
  for (const CircleCircleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Pair out;
    EXPECT_EQ(CircleCircleCross(c.ax, c.ay, c.ar, c.bx, c.by, c.br, out.x1, out.y1, out.x2, out.y2),
              c.count);
    EXPECT_NEAR(out.x1, c.expected.x1, kTol);
    EXPECT_NEAR(out.y1, c.expected.y1, kTol);
    EXPECT_NEAR(out.x2, c.expected.x2, kTol);
    EXPECT_NEAR(out.y2, c.expected.y2, kTol);
  }
}

TEST(CircleCircleCross, ExactValuesOfTheUnitPair) {
  Pair out;
  // Stops the test on failure, since the outputs would not hold crossings. The comparisons that
  // follow are exact, so a reordered formula that shifts the last bit shows up here even though
  // the table would accept it.
  ASSERT_EQ(CircleCircleCross(1, 0, 1, 0, 0, 1, out.x1, out.y1, out.x2, out.y2), 2);
  EXPECT_EQ(out.x1, 0.5);
  EXPECT_EQ(out.y1, 0.8660254037844386);
  EXPECT_EQ(out.x2, 0.5);
  EXPECT_EQ(out.y2, -0.8660254037844386);
}

// The radii add up to 2, so the amount added to A's x is the gap between the circles. Circles just
// apart can therefore still report one point.
TEST(CircleCircleCross, TouchBandOfTheGrid) {
  Pair out;
  // Apart by 0.4e-8: within the grid step, a touch.
  EXPECT_EQ(CircleCircleCross(2.0 + 0.4e-8, 0, 1, 0, 0, 1, out.x1, out.y1, out.x2, out.y2), 1);
  // Apart by 2e-8: no point.
  EXPECT_EQ(CircleCircleCross(2.0 + 2e-8, 0, 1, 0, 0, 1, out.x1, out.y1, out.x2, out.y2), 0);
}

TEST(CircleCircleCross, HugeRadii) {
  // Heron's product is about 5e20 / 1e-8, far beyond the 64-bit integer range.
  Pair out;
  ASSERT_EQ(CircleCircleCross(1e5, 0, 1e5, 0, 0, 1e5, out.x1, out.y1, out.x2, out.y2), 2);
  // The two centres and a crossing form an equilateral triangle with side 1e5, and this is its
  // height, about 86602.54.
  const double h = 1e5 * std::sqrt(3.0) / 2.0;
  EXPECT_NEAR(out.x1, 5e4, 1e-6);
  EXPECT_NEAR(out.y1, h, 1e-6);
  EXPECT_NEAR(out.x2, 5e4, 1e-6);
  EXPECT_NEAR(out.y2, -h, 1e-6);
}

TEST(CircleCircleCross, RandomPairsLieOnBothCircles) {
  std::mt19937_64 rng(2718);
  std::uniform_real_distribution<double> coord(-5.0, 5.0);
  std::uniform_real_distribution<double> radius(0.5, 6.0);
  int checked = 0;
  for (int i = 0; i < 4000; ++i) {
    const double ax = coord(rng), ay = coord(rng), ar = radius(rng);
    const double bx = coord(rng), by = coord(rng), br = radius(rng);
    const double d = PointDistance(ax, ay, bx, by);
    // Clear crossings only: the chord's grid error grows near a touch.
    if (d < std::fabs(ar - br) + 0.1 || d > ar + br - 0.1) continue;
    Pair out;
    ASSERT_EQ(CircleCircleCross(ax, ay, ar, bx, by, br, out.x1, out.y1, out.x2, out.y2), 2);
    for (const auto& [x, y] : {std::pair{out.x1, out.y1}, std::pair{out.x2, out.y2}}) {
      EXPECT_NEAR(PointDistance(x, y, ax, ay), ar, 1e-6);
      EXPECT_NEAR(PointDistance(x, y, bx, by), br, 1e-6);
    }
    // Point 1 on the left of the direction from B to A.
    const double side = (ax - bx) * (out.y1 - by) - (ay - by) * (out.x1 - bx);
    // The cross product of B to A with B to point 1; a positive value means that the point is on
    // the left.
    EXPECT_GT(side, 0.0);
    ++checked;
  }
  // Makes sure that the filter above let enough pairs through for the properties to mean
  // something.
  EXPECT_GT(checked, 500);
}

struct ArcArcCase {
  const char* name;
  // Start and sweep in radians, first for A and then for B.
  double asa, asw, bsa, bsw;  // arcs about (1, 0) and (0, 0), radius 1
  int count;
  Pair expected;
};

// The upper point is at 120 degrees seen from A and 60 from B, the lower one at 240 and 300. A
// point must lie in both sweeps: the upper half of A keeps 120, the lower half keeps 240 and moves
// it to the first output. In the last row A allows the upper point, but B covers 180 to 270 and
// contains neither 60 nor 300.
TEST(ArcArcCross, Table) {
  const double y = 0.8660254037844386;
  const std::vector<ArcArcCase> cases = {
      {"fullTurns", 0.0, kFullTurn, 0.0, kFullTurn, 2, {0.5, y, 0.5, -y}},
      {"upperHalfOfA", 0.0, kPi, 0.0, kFullTurn, 1, {0.5, y, 0.0, 0.0}},
      {"lowerHalfOfAPacked", kPi, kPi, 0.0, kFullTurn, 1, {0.5, -y, 0.0, 0.0}},
      {"disjointSweeps", 0.0, kPi, kPi, kPi / 2.0, 0, {0.0, 0.0, 0.0, 0.0}},
  };
  for (const ArcArcCase& c : cases) {
    SCOPED_TRACE(c.name);
    Pair out;
    EXPECT_EQ(ArcArcCross(1.0, 0.0, 1.0, c.asa, c.asw, 0.0, 0.0, 1.0, c.bsa, c.bsw, out.x1, out.y1,
                          out.x2, out.y2),
              c.count);
    EXPECT_NEAR(out.x1, c.expected.x1, 1e-15);
    EXPECT_NEAR(out.y1, c.expected.y1, 1e-15);
    EXPECT_NEAR(out.x2, c.expected.x2, 1e-15);
    EXPECT_NEAR(out.y2, c.expected.y2, 1e-15);
  }
}

// Concentric circles end the search before any arc is looked at. CircleCircleCross leaves its
// outputs alone in that case, but here they must be zero.
TEST(ArcArcCross, NoCircleCrossingZeroesOutputs) {
  Pair out;
  EXPECT_EQ(
      ArcArcCross(0, 0, 1, 0, kFullTurn, 0, 0, 2, 0, kFullTurn, out.x1, out.y1, out.x2, out.y2), 0);
  EXPECT_EQ(out.x1, 0.0);
  EXPECT_EQ(out.y1, 0.0);
  EXPECT_EQ(out.x2, 0.0);
  EXPECT_EQ(out.y2, 0.0);
}

TEST(Degenerate, ZeroLengthAndZeroRadiusEnd) {
  Pair out;
  double x = kUntouched;
  double y = kUntouched;
  double dist = 0.0;
  // Zero-length segments: vertical for SegmentCross, horizontal lines elsewhere.
  EXPECT_EQ(SegmentCross(1, 1, 1, 1, 1, 1, 1, 1, x, y), 0);
  // The foot on the horizontal through the point is 2 away from the segment, hence 0.
  EXPECT_EQ(FootOnSegment(1, 1, 1, 1, 3, 1, x, y, dist), 0);
  // Start and end coincide, and the start takes precedence: 1, not 2.
  EXPECT_EQ(PointOnSegment(1, 1, 1, 1, 1, 1), 1);
  // The horizontal through the centre would cross at x = 1 and x = -1, but a segment without
  // length reaches neither.
  EXPECT_EQ(SegmentCircleCross(0, 0, 0, 0, 0, 0, 1, out.x1, out.y1, out.x2, out.y2), 0);
  // Zero and negative radii.
  EXPECT_EQ(LineCircleCross(-1, 0, 1, 0, 0, 0, 0, out.x1, out.y1, out.x2, out.y2), 1);
  // A radius of -2 gives two points, as 2 would.
  EXPECT_EQ(LineCircleCross(-1, 0, 1, 0, 0, 0, -2, out.x1, out.y1, out.x2, out.y2), 2);
  // Two points 1 apart do not meet. The next call shows that negative radii give no crossing
  // either, in contrast to the line and circle case.
  EXPECT_EQ(CircleCircleCross(1, 0, 0, 0, 0, 0, out.x1, out.y1, out.x2, out.y2), 0);
  EXPECT_EQ(CircleCircleCross(1, 0, -1, 0, 0, -1, out.x1, out.y1, out.x2, out.y2), 0);
}

}  // namespace
}  // namespace tomarigi
