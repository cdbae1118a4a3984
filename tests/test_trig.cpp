// The rounded sine, cosine and arc tangent against a 113-bit reference, near the places where a
// sloppy reduction or series goes wrong: multiples of pi/2, tiny and large arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "geom/trig.hpp"

#if defined(TOMARIGI_HAVE_QUADMATH)
#include <quadmath.h>
#endif

namespace tomarigi {
namespace {

// Every expectation here is bitwise: a result one unit in the last place off fails, which is what
// a correctly rounded function has to meet.
TEST(RoundedTrig, ExactValuesAndSymmetry) {
  EXPECT_EQ(RoundedSin(0.0), 0.0);
  // 0.0 and -0.0 compare equal, so the sign of zero needs its own check.
  EXPECT_TRUE(std::signbit(RoundedSin(-0.0)));
  EXPECT_EQ(RoundedCos(0.0), 1.0);
  // sin of the double nearest pi is the distance to pi: 1.2246467991473532e-16.
  EXPECT_EQ(RoundedSin(3.141592653589793), 1.2246467991473532e-16);
  EXPECT_EQ(RoundedCos(3.141592653589793), -1.0);
  EXPECT_EQ(RoundedAtan2(0.0, -1.0), 3.141592653589793);
  EXPECT_EQ(RoundedAtan2(1.0, 0.0), 1.5707963267948966);
  EXPECT_EQ(RoundedAtan2(-1.0, 0.0), -1.5707963267948966);
  EXPECT_EQ(RoundedAtan2(1.0, 1.0), 0.7853981633974483);
  EXPECT_EQ(RoundedAtan2(-1.0, -1.0), -2.356194490192345);
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-50.0, 50.0);
  for (int i = 0; i < 20000; ++i) {
    const double x = u(rng);
    // ASSERT rather than EXPECT stops at the first bad x instead of printing up to 20000 failures.
    ASSERT_EQ(RoundedSin(-x), -RoundedSin(x)) << x;
    ASSERT_EQ(RoundedCos(-x), RoundedCos(x)) << x;
  }
}

TEST(RoundedTrig, HugeAndNonFiniteArgumentsReturn) {
  EXPECT_TRUE(std::isnan(RoundedSin(NAN)));
  EXPECT_TRUE(std::isnan(RoundedCos(INFINITY)));
  // Only finiteness is asked for here, so the value of the sine at 1e300 is not pinned down.
  EXPECT_TRUE(std::isfinite(RoundedSin(1e300)));
  // Squaring 1e300 overflows and squaring 1e-300 gives zero, yet y/x is 1 both times and the angle
  // must still be pi/4.
  EXPECT_EQ(RoundedAtan2(1e300, 1e300), 0.7853981633974483);
  EXPECT_EQ(RoundedAtan2(1e-300, 1e-300), 0.7853981633974483);
}

#if defined(TOMARIGI_HAVE_QUADMATH)
// Widening x loses nothing, so f sees the very same argument; the result is narrowed to a double
// only at the end.
double Reference(__float128 (*f)(__float128), double x) {
  return static_cast<double>(f(static_cast<__float128>(x)));
}

TEST(RoundedTrig, CorrectlyRoundedAgainstQuadPrecision) {
  std::mt19937_64 rng(20261215);
  std::uniform_real_distribution<double> u(-20.0, 20.0);
  std::uniform_real_distribution<double> offset(-1e-9, 1e-9);
  for (int i = 0; i < 300000; ++i) {
    double x = u(rng);
    // Lands within 1e-9 of a multiple of pi/2: x = 2.6 gives 10.4, rounded to 10, so about
    // 15.70796.
    if (i % 3 == 1) x = std::nearbyint(x * 4.0) * 1.5707963267948966 + offset(rng);
    // Divides by a power of two up to 2^39, which takes 20 down to about 3.6e-11.
    if (i % 3 == 2) x = std::ldexp(x, -static_cast<int>(rng() % 40));
    const double y = u(rng);
    ASSERT_EQ(RoundedSin(x), Reference(sinq, x)) << x;
    ASSERT_EQ(RoundedCos(x), Reference(cosq, x)) << x;
    ASSERT_EQ(RoundedAtan2(y, x),
              static_cast<double>(atan2q(static_cast<__float128>(y), static_cast<__float128>(x))))
        << y << " " << x;
  }
}
#endif

}  // namespace
}  // namespace tomarigi
