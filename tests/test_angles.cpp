// Tolerant comparisons, angle folding, rotation and points on ellipses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "geom/angles.hpp"
#include "geom/tolerances.hpp"

namespace tomarigi {
namespace {

// Checks the geometry functions in three ways: against fixed values, against each other, and
// against a plain reference loop over seeded random input. Tables hold one named case per row, and
// each loop puts that name into a trace so a failure tells which row broke. EXPECT_EQ marks
// results that must match to the last bit, including the choice of conversion factor and the order
// of operations, while EXPECT_NEAR allows for rounding. The tests share only constants, so they
// can run in any order.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Comparisons, SameRealIsInclusiveAtTolerance) {
  EXPECT_TRUE(SameReal(1.0, 1.0));
  EXPECT_TRUE(SameReal(0.0, 0.5e-10));
  // With 0 as one operand the subtraction does not round, so the difference is exactly 1e-10 and a
  // strict less-than would fail here.
  EXPECT_TRUE(SameReal(0.0, -1e-10));
  EXPECT_FALSE(SameReal(0.0, 2e-10));
}

// A level n from 0 to 14 stands for a tolerance of 10^-n; the rows for 15 and -1 show that levels
// outside that range fall back to 1e-10.
struct PointTolCase {
  const char* name;
  int level;
  double dx;
  double dy;
  bool same;
};

TEST(Comparisons, SamePointTolTable) {
  const std::vector<PointTolCase> cases = {
      {"level7Below", 7, 0.9e-7, 0.0, true},       {"level7Above", 7, 1.1e-7, 0.0, false},
      {"level7YAbove", 7, 0.0, 1.1e-7, false},     {"level0", 0, 0.9, 0.9, true},
      {"level0Above", 0, 1.1, 0.0, false},         {"level14", 14, 0.5e-14, 0.5e-14, true},
      {"level14Above", 14, 2e-14, 0.0, false},     {"level15UsesEps", 15, 0.5e-10, 0.0, true},
      {"level15Above", 15, 2e-10, 0.0, false},     {"levelMinus1UsesEps", -1, 0.5e-10, 0.0, true},
      {"levelMinus1Above", -1, 2e-10, 0.0, false},
  };
  for (const PointTolCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Adding dx to 3.0 rounds, so the rows stay clear of the exact bound; TolerancesAreInclusive
    // tests the bound itself from the origin.
    EXPECT_EQ(SamePointTol(c.level, 3.0, 4.0, 3.0 + c.dx, 4.0 + c.dy), c.same);
    // The points are swapped to show that neither the order nor the sign of the difference
    // matters.
    EXPECT_EQ(SamePointTol(c.level, 3.0 + c.dx, 4.0 + c.dy, 3.0, 4.0), c.same);
  }
}

TEST(Comparisons, TolerancesAreInclusive) {
  EXPECT_TRUE(SameReal(0.0, 1e-10));
  EXPECT_TRUE(SamePoint(0.0, 0.0, 1e-10, -1e-10));
  EXPECT_TRUE(SamePointTol(7, 0.0, 0.0, 1e-7, 1e-7));
  EXPECT_TRUE(SamePointTol(20, 0.0, 0.0, 1e-10, 0.0));
}

TEST(Comparisons, SamePointTestsEachCoordinate) {
  EXPECT_TRUE(SamePoint(1.0, 1.0, 1.0 + 0.5e-10, 1.0 + 0.5e-10));
  EXPECT_FALSE(SamePoint(1.0, 1.0, 1.0 + 2e-10, 1.0));
  EXPECT_FALSE(SamePoint(1.0, 1.0, 1.0, 1.0 - 2e-10));
  // Both components at 0.9e-10: a Euclidean test would reject this.
  EXPECT_TRUE(SamePoint(0.0, 0.0, 0.9e-10, 0.9e-10));
}

// The expected value is compared exactly, so it must be the very double the fold yields, not a
// rounded decimal.
struct FoldCase {
  const char* name;
  double angle;
  double folded;
};

// Results lie in [0, 360), and values within 1e-10 of either end become 0: 359.99999999995 is only
// 5e-11 short of a full turn. For a negative angle, -1000 + 3 * 360 = 80. Infinities and NaN also
// give 0.
TEST(NormalizeDeg, Table) {
  const std::vector<FoldCase> cases = {
      {"minus30", -30.0, 330.0},
      {"twoTurns", 720.0, 0.0},
      {"justBelowFullTurn", 359.99999999995, 0.0},
      {"tinyNegative", -1e-11, 0.0},
      {"tinyPositive", 1e-11, 0.0},
      {"pastFullTurn", 360.5, 0.5},
      {"inRange", 123.25, 123.25},
      {"zero", 0.0, 0.0},
      {"minusFullTurn", -360.0, 0.0},
      {"manyTurnsNegative", -1000.0, 80.0},
      // 10^17 is exact; 10^17 = 280 (mod 360).
      {"huge", 1e17, 280.0},
      {"hugeNegative", -1e17, 80.0},
      {"enormous", 1e300, std::fmod(1e300, 360.0)},
      {"infinite", kInf, 0.0},
      {"minusInfinite", -kInf, 0.0},
      {"notANumber", kNaN, 0.0},
  };
  for (const FoldCase& c : cases) {
    SCOPED_TRACE(c.name);
    // NaN never compares equal, so a NaN that leaked through would fail its row.
    EXPECT_EQ(NormalizeDeg(c.angle), c.folded);
  }
}

// The plain loop of the definition, for angles where it ends quickly.
double FoldByLoop(double angle) {
  while (angle < 0.0) angle = angle + 360.0;
  while (angle >= 360.0) angle = angle - 360.0;
  // The second test catches small negative angles: -1e-11 becomes about 359.99999999999 after one
  // added turn and must still end as 0.
  if (angle <= 1e-10 || std::fabs(angle - 360.0) <= 1e-10) return 0.0;
  return angle;
}

// The range of 1e5 keeps the reference loop to at most 278 steps. It could not serve for 1e300,
// where subtracting 360 changes nothing and the loop would never end.
TEST(NormalizeDeg, AgreesBitForBitWithThePlainLoop) {
  std::mt19937_64 rng(20240611);
  std::uniform_real_distribution<double> wide(-1e5, 1e5);
  std::uniform_real_distribution<double> near(-1e-9, 1e-9);
  for (int i = 0; i < 20000; ++i) {
    const double a = wide(rng);
    EXPECT_EQ(NormalizeDeg(a), FoldByLoop(a)) << a;
    // The factor i % 7 - 3 runs from -3 to 3, which puts b within 1e-9 of a whole number of turns.
    // About a tenth of these draws fall inside the 1e-10 snap, so both sides of it are exercised.
    const double b = 360.0 * static_cast<double>(i % 7 - 3) + near(rng);
    EXPECT_EQ(NormalizeDeg(b), FoldByLoop(b)) << b;
  }
}

struct DirectionCase {
  const char* name;
  double dx;
  double dy;
  double angle;
};

// Angles are radians counted from +x towards +y. Negative ones gain 6.28318530717958, slightly
// less than 2π, which is why "down" expects 4.7123889803846835 and not the double nearest 3π/2.
TEST(VectorAngle, Table) {
  const std::vector<DirectionCase> cases = {
      {"zero", 0.0, 0.0, 0.0},
      {"tinyBoth", 1e-15, -1e-15, 0.0},
      {"left", -1.0, 0.0, 3.141592653589793},
      {"down", 0.0, -1.0, 4.7123889803846835},
      {"up", 0.0, 1.0, 1.5707963267948966},
      {"slightlyBelowSnaps", 1.0, -1e-11, 0.0},
      {"belowBeyondSnap", 1.0, -1e-9, 6.28318530717958 - 1e-9},
      // Only one component is tiny: not the zero vector.
      {"tinyXOnly", 1e-15, 1.0, std::atan2(1.0, 1e-15)},
  };
  for (const DirectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VectorAngle(c.dx, c.dy), c.angle);
  }
}

TEST(VectorAngle, StaysBelowTheFullTurn) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> d(-10.0, 10.0);
  for (int i = 0; i < 5000; ++i) {
    // C++ leaves the order of the two draws open, so compilers may swap dx and dy; the range
    // checks hold either way.
    const double a = VectorAngle(d(rng), d(rng));
    EXPECT_GE(a, 0.0);
    EXPECT_LT(a, kFullTurn);
  }
}

TEST(VectorAngle, DegreesUseTheShortFactor) {
  // The result exceeds 180 because π is divided by a factor slightly smaller than π/180; a
  // full-precision factor would break this exact match.
  EXPECT_EQ(VectorAngleDeg(-1.0, 0.0), 180.00000000000017);
  EXPECT_EQ(VectorAngleDeg(0.0, 0.0), 0.0);
}

TEST(Rotation, QuarterTurns) {
  double x = 0.0;
  double y = 0.0;
  // The offset (2, 0) from the centre (1, 1) turns to (0, 2), giving (1, 3).
  RotatePoint(3.0, 1.0, 1.0, 1.0, kPi / 2.0, x, y);
  EXPECT_NEAR(x, 1.0, 1e-15);
  EXPECT_NEAR(y, 3.0, 1e-15);
  // The single-coordinate functions must return the same bits as the pair, hence no tolerance.
  EXPECT_EQ(RotateX(3.0, 1.0, 1.0, 1.0, kPi / 2.0), x);
  EXPECT_EQ(RotateY(3.0, 1.0, 1.0, 1.0, kPi / 2.0), y);
  RotatePointDeg(3.0, 1.0, 1.0, 1.0, -90.0, x, y);
  EXPECT_NEAR(x, 1.0, 1e-14);
  EXPECT_NEAR(y, -1.0, 1e-14);
  // A zero turn leaves the point exactly where it was.
  RotatePoint(-2.5, 7.25, 4.0, -3.0, 0.0, x, y);
  EXPECT_EQ(x, -2.5);
  EXPECT_EQ(y, 7.25);
}

TEST(Rotation, DegreeTurnUsesTheDegreeFactor) {
  double x = 0.0;
  double y = 0.0;
  RotatePointDeg(2.0, 0.0, 0.0, 0.0, 30.0, x, y);
  // The angle is multiplied by kDegFactor in one step. The ellipse functions convert as angle /
  // 180 * kPi instead, which can differ in the last bits.
  EXPECT_EQ(x, RotateX(2.0, 0.0, 0.0, 0.0, 30.0 * kDegFactor));
  EXPECT_EQ(y, RotateY(2.0, 0.0, 0.0, 0.0, 30.0 * kDegFactor));
}

TEST(Distance, PointDistance) {
  EXPECT_EQ(PointDistance(1.0, 2.0, 4.0, 6.0), 5.0);
  EXPECT_EQ(PointDistance(-1.0, -1.0, -1.0, -1.0), 0.0);
}

// Angles are radians and the sweep is signed; a negative one covers the angles below start.
struct SweepCase {
  const char* name;
  double angle;
  double start;
  double sweep;
  bool inside;
};

// A direction is inside when its offset from the lower end, folded into one turn, is at most the
// size of the sweep plus 1e-12. For the first row, 0.1 - 6.2 + 6.28318530717958 is about 0.183,
// within 0.5. For 1.05 with sweep -0.6 the lower end is 0.4, and the offset 0.65 exceeds 0.6.
TEST(AngleInSweep, Table) {
  const std::vector<SweepCase> cases = {
      {"wrapsPastFullTurn", 0.1, 6.2, 0.5, true},
      {"negativeSweep", 0.5, 1.0, -0.6, true},
      {"negativeSweepOutside", 1.05, 1.0, -0.6, false},
      {"zeroSweepAtStart", 1.0, 1.0, 0.0, true},
      {"zeroSweepElsewhere", 1.1, 1.0, 0.0, false},
      {"startSnapWithinMargin", 1.0 - 0.5e-12, 1.0, 0.5, true},
      {"beforeStart", 0.9, 1.0, 0.5, false},
      {"atEndWithinMargin", 1.5 + 0.5e-12, 1.0, 0.5, true},
      {"pastEnd", 1.5 + 1e-9, 1.0, 0.5, false},
      // The span margin is inclusive: d equals sweep + 1e-12 to the last bit.
      {"exactlyAtEndMargin", 0.5 + 1e-12, 0.0, 0.5, true},
      // The negative sweep starts at -0.2, folded once to 6.08318530717958.
      {"negativeSweepWraps", 6.1, 0.3, -0.5, true},
      // The start folds to about -5e-13 and snaps to 0, so the direction just below the full
      // turn lies outside.
      {"negativeSweepStartSnaps", 6.28318530717958 - 5e-13, 0.3, -0.3 - 5e-13, false},
  };
  for (const SweepCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AngleInSweep(c.angle, c.start, c.sweep), c.inside);
  }
}

// Angles are degrees, and the arc runs upwards from sa to ea, through 360 where needed.
struct ArcCase {
  const char* name;
  double angle;
  double sa;
  double ea;
  bool inside;
};

// Both angle and end are measured from sa: for 350 to 20 the end lies at 30, so 10 gives 20
// (inside) and 30 gives 40 (outside). Ends that coincide within 1e-10 after folding mean the whole
// curve, not an empty arc, which also covers 0 to 360.
TEST(AngleInArc, Table) {
  const std::vector<ArcCase> cases = {
      {"insideWrappingArc", 10.0, 350.0, 20.0, true},
      {"outsideWrappingArc", 30.0, 350.0, 20.0, false},
      {"endCounts", 20.0, 350.0, 20.0, true},
      {"startCounts", 350.0, 350.0, 20.0, true},
      {"equalEndsWholeCurve", 200.0, 45.0, 45.0, true},
      {"equalEndsWholeCurveOther", 44.0, 45.0, 45.0, true},
      {"zeroTo360", 123.0, 0.0, 360.0, true},
      {"endsWithinTolerance", 300.0, 45.0, 45.00000000005, true},
      {"plainInside", 60.0, 30.0, 90.0, true},
      {"plainOutside", 100.0, 30.0, 90.0, false},
      {"endMargin", 90.00000000005, 30.0, 90.0, true},
      {"pastEndMargin", 90.000000001, 30.0, 90.0, false},
      // Inclusive: d equals e + 1e-10 to the last bit.
      {"exactlyAtEndMargin", 60.0 + 1e-10, 0.0, 60.0, true},
  };
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AngleInArc(c.angle, c.sa, c.ea), c.inside);
  }
}

TEST(EllipsePoint, TiltedAndShifted) {
  double x = 0.0;
  double y = 0.0;
  // Arguments are centre, radius, flatness, tilt and parameter. Parameter 0 is the end of the long
  // axis, 2 from the centre, which the quarter-turn tilt carries to (1, 3).
  EllipsePoint(1.0, 1.0, 2.0, 0.5, kPi / 2.0, 0.0, x, y);
  EXPECT_NEAR(x, 1.0, 1e-15);
  EXPECT_NEAR(y, 3.0, 1e-15);
  EllipsePoint(0.0, 0.0, 2.0, 0.5, 0.0, kPi / 2.0, x, y);
  // The cosine of the double nearest π/2 is about 6e-17, not 0, so x needs a tolerance, while the
  // sine is exactly 1 and y is 2 * 0.5 = 1.
  EXPECT_NEAR(x, 0.0, 1e-15);
  EXPECT_EQ(y, 1.0);
  // Degrees: tilt 90, parameter 0 is the same point.
  EllipsePointDeg(1.0, 1.0, 2.0, 0.5, 90.0, 0.0, x, y);
  EXPECT_NEAR(x, 1.0, 1e-15);
  EXPECT_NEAR(y, 3.0, 1e-15);
}

TEST(EllipsePoint, DegreesUseFullPrecisionPi) {
  double xd = 0.0;
  double yd = 0.0;
  double xr = 0.0;
  double yr = 0.0;
  EllipsePointDeg(0.5, -2.0, 3.0, 0.4, 37.0, 211.0, xd, yd);
  // Dividing by 180 before multiplying by kPi is part of the contract, since another order may
  // round differently.
  EllipsePoint(0.5, -2.0, 3.0, 0.4, 37.0 / 180.0 * kPi, 211.0 / 180.0 * kPi, xr, yr);
  EXPECT_EQ(xd, xr);
  EXPECT_EQ(yd, yr);
}

TEST(EllipseParamAngle, FlatnessGuardAndValues) {
  EXPECT_EQ(EllipseParamAngle(0.0, 1.0, 0.0, 0.0, 2.0, 0.5, 0.0), 1.5707963267948966);
  // The own y coordinate is divided by the flatness first: 1 / 0.5 = 2, hence atan2(2, 1).
  EXPECT_EQ(EllipseParamAngle(1.0, 1.0, 0.0, 0.0, 2.0, 0.5, 0.0), std::atan2(2.0, 1.0));
  // A flatness of 0 is treated as 1 here, whereas NearestOnEllipse raises it to 1e-10.
  EXPECT_EQ(EllipseParamAngle(1.0, 3.0, 0.5, 0.25, 2.0, 0.0, 0.3),
            EllipseParamAngle(1.0, 3.0, 0.5, 0.25, 2.0, 1.0, 0.3));
  // A mirrored ellipse counts its parameter the other way round: (1, 1) lies at -atan2(2, 1).
  EXPECT_EQ(EllipseParamAngle(1.0, 1.0, 0.0, 0.0, 2.0, -0.5, 0.0),
            -std::atan2(2.0, 1.0) + 6.28318530717958);
  EXPECT_EQ(EllipseParamAngleDeg(1.0, 1.0, 0.0, 0.0, 2.0, -0.5, 0.0),
            (-std::atan2(2.0, 1.0) + 6.28318530717958) / 0.017453292519943277778);
  // The radius plays no part; the centre gives 0.
  EXPECT_EQ(EllipseParamAngle(1.0, 3.0, 0.5, 0.25, 2.0, 0.7, 0.3),
            EllipseParamAngle(1.0, 3.0, 0.5, 0.25, 9.0, 0.7, 0.3));
  EXPECT_EQ(EllipseParamAngle(0.5, 0.25, 0.5, 0.25, 2.0, 0.7, 0.3), 0.0);
}

TEST(EllipseParamAngle, RoundTripsWithEllipsePoint) {
  std::mt19937_64 rng(99);
  // The range avoids 0 and the full turn, where rounding could return the angle at the other end
  // of the range and fail the comparison.
  std::uniform_real_distribution<double> t(0.01, 6.27);
  std::uniform_real_distribution<double> tilt(-3.0, 3.0);
  for (int i = 0; i < 2000; ++i) {
    const double ti = t(rng);
    const double ka = tilt(rng);
    double x = 0.0;
    double y = 0.0;
    // The negative flatness checks that the mirroring in EllipsePoint and its inverse cancel, so
    // the same parameter comes back.
    for (double he : {0.6, -0.6}) {
      EllipsePoint(2.0, -1.0, 3.0, he, ka, ti, x, y);
      EXPECT_NEAR(EllipseParamAngle(x, y, 2.0, -1.0, 3.0, he, ka), ti, 1e-12);
    }
  }
}

TEST(EllipseParamAngle, DegreesUseTheDegreeFactor) {
  EXPECT_NEAR(EllipseParamAngleDeg(0.0, 1.0, 0.0, 0.0, 2.0, 0.5, 0.0), 90.0, 1e-12);
  // Tilted by 90 degrees: the point above the centre lies on the own +x axis.
  EXPECT_NEAR(EllipseParamAngleDeg(0.0, 2.0, 0.0, 0.0, 2.0, 0.5, 90.0), 0.0, 1e-12);
  EXPECT_EQ(EllipseParamAngleDeg(1.0, 1.0, 0.0, 0.0, 2.0, 0.0, 0.0),
            EllipseParamAngleDeg(1.0, 1.0, 0.0, 0.0, 2.0, 1.0, 0.0));
}

TEST(NearestOnEllipse, CircleCases) {
  double fx = 9.0;
  double fy = 9.0;
  // The outputs start at 9, a value no check expects, so one left unwritten would show.
  double t = 9.0;
  EXPECT_EQ(NearestOnEllipse(3.0, 0.0, 0.0, 0.0, 2.0, 1.0, 0.0, fx, fy, t), 1.0);
  EXPECT_EQ(fx, 2.0);
  EXPECT_EQ(fy, 0.0);
  EXPECT_EQ(t, 0.0);
  // The centre has no direction, so its angle counts as 0 and the foot is the axis end (2, 0), one
  // radius away.
  EXPECT_EQ(NearestOnEllipse(0.0, 0.0, 0.0, 0.0, 2.0, 1.0, 0.0, fx, fy, t), 2.0);
  EXPECT_EQ(fx, 2.0);
  EXPECT_EQ(fy, 0.0);
}

TEST(NearestOnEllipse, FootAtTheParameterAngle) {
  // Flattened, tilted by 90 degrees about (1, 1): the point (1, 5) lies on the own +x axis.
  double fx = 0.0;
  double fy = 0.0;
  double t = 0.0;
  // The point is 4 along the own axis and the ellipse ends at 2, so the distance is 2.
  const double d = NearestOnEllipse(1.0, 5.0, 1.0, 1.0, 2.0, 0.5, kPi / 2.0, fx, fy, t);
  EXPECT_NEAR(fx, 1.0, 1e-15);
  EXPECT_NEAR(fy, 3.0, 1e-15);
  EXPECT_NEAR(t, 0.0, 1e-15);
  EXPECT_NEAR(d, 2.0, 1e-15);
  // A flatness within 1e-10 of 0 is raised to 1e-10: finite results.
  for (double he : {0.0, -0.5e-10}) {
    const double flat = NearestOnEllipse(1.0, 1.0, 0.0, 0.0, 2.0, he, 0.0, fx, fy, t);
    EXPECT_TRUE(std::isfinite(flat));
    EXPECT_TRUE(std::isfinite(fx) && std::isfinite(fy) && std::isfinite(t));
    double gx = 0.0, gy = 0.0, gt = 0.0;
    // Both values must match the result for +1e-10, so a tiny negative flatness loses its sign
    // instead of counting as mirrored.
    EXPECT_EQ(NearestOnEllipse(1.0, 1.0, 0.0, 0.0, 2.0, 1e-10, 0.0, gx, gy, gt), flat);
  }
}

TEST(NearestOnEllipse, MirroredEllipseHasTheSameFootAtTheMirroredParameter) {
  // Tilted by 0.4 about (1, -2): the foot and distance of the mirrored ellipse are those of its
  // twin, reached at the parameter angle counted the other way round.
  for (const auto& [px, py] : {std::pair{4.0, 1.0}, std::pair{-1.5, -2.5}, std::pair{1.2, 0.1}}) {
    double fx = 0.0, fy = 0.0, t = 0.0, mx = 0.0, my = 0.0, mt = 0.0;
    const double d = NearestOnEllipse(px, py, 1.0, -2.0, 3.0, 0.5, 0.4, fx, fy, t);
    const double md = NearestOnEllipse(px, py, 1.0, -2.0, 3.0, -0.5, 0.4, mx, my, mt);
    EXPECT_NEAR(md, d, 1e-13);
    EXPECT_NEAR(mx, fx, 1e-13);
    EXPECT_NEAR(my, fy, 1e-13);
    const double sum = mt + t;  // 0 or a full turn
    // Removing the nearest whole number of turns accepts both outcomes: t and mt both 0, or mt
    // equal to a full turn minus t.
    EXPECT_NEAR(sum - 6.28318530717958 * std::round(sum / 6.28318530717958), 0.0, 1e-12);
  }
}

TEST(NearestOnEllipse, DegreesConvertTiltAndParameter) {
  double fx = 0.0;
  double fy = 0.0;
  double t = 0.0;
  const double d = NearestOnEllipseDeg(0.0, 5.0, 0.0, 0.0, 2.0, 1.0, 0.0, fx, fy, t);
  // The parameter is converted as t * 180 / kPi, unlike EllipseParamAngleDeg, which divides by the
  // shorter factor.
  EXPECT_EQ(t, 1.5707963267948966 * 180.0 / kPi);
  EXPECT_NEAR(t, 90.0, 1e-13);
  EXPECT_NEAR(fx, 0.0, 1e-15);
  EXPECT_EQ(fy, 2.0);
  EXPECT_EQ(d, 3.0);
  double rx = 0.0;
  double ry = 0.0;
  double rt = 0.0;
  const double rd = NearestOnEllipse(4.0, 1.0, 1.0, -1.0, 3.0, 0.5, 30.0 / 180.0 * kPi, rx, ry, rt);
  // This call overwrites fx, fy and t from the first case, so the checks below compare the tilted
  // ellipse with its radian twin.
  EXPECT_EQ(NearestOnEllipseDeg(4.0, 1.0, 1.0, -1.0, 3.0, 0.5, 30.0, fx, fy, t), rd);
  EXPECT_EQ(fx, rx);
  EXPECT_EQ(fy, ry);
  EXPECT_EQ(t, rt * 180.0 / kPi);
}

}  // namespace
}  // namespace tomarigi
