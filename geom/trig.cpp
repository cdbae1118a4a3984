// Rounded sine, cosine and arc tangent from double-double arithmetic (about 106 bits), so that
// rounding the result to a double is correct except in cases far rarer than any drawing meets.
#include "geom/trig.hpp"

namespace tomarigi {

namespace {

// A value hi + lo with |lo| at most half a unit in the last place of hi.
struct Dd {
  double hi;
  double lo;
};

Dd QuickTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

Dd TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// Exact product without a fused multiply-add: both factors split into 26-bit halves.
Dd TwoProd(double a, double b) {
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  const double p = a * b;
  const double ca = kSplitter * a;
  const double ah = ca - (ca - a);
  const double al = a - ah;
  const double cb = kSplitter * b;
  const double bh = cb - (cb - b);
  const double bl = b - bh;
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

Dd Add(Dd a, Dd b) {
  const Dd s = TwoSum(a.hi, b.hi);
  return QuickTwoSum(s.hi, s.lo + a.lo + b.lo);
}

Dd Mul(Dd a, Dd b) {
  const Dd p = TwoProd(a.hi, b.hi);
  return QuickTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

// Pi / 2 as three doubles, and 2 / pi for the choice of the quadrant.
constexpr double kHalfPi1 = 1.5707963267948966;
constexpr double kHalfPi2 = 6.123233995736766e-17;
constexpr double kHalfPi3 = -1.4973849048591698e-33;
constexpr double kTwoOverPi = 0.6366197723675814;
// Beyond this the reduction would need more digits of pi; the geometry never gets there.
constexpr double kReductionLimit = 1e9;

// 1/n! as double-doubles, n = 0..29.
constexpr Dd kInverseFactorial[30] = {
    {0x1p+0, 0.0},
    {0x1p+0, 0.0},
    {0x1p-1, 0.0},
    {0x1.5555555555555p-3, 0x1.5555555555555p-57},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {0x1.6c16c16c16c17p-10, -0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-73},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},
    {0x1.27e4fb7789f5cp-22, 0x1.cbbc05b4fa99ap-76},
    {0x1.ae64567f544e4p-26, -0x1.c062e06d1f209p-80},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    {0x1.93974a8c07c9dp-37, 0x1.05d6f8a2efd1fp-92},
    {0x1.ae7f3e733b81fp-41, 0x1.1d8656b0ee8cbp-97},
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},
    {0x1.6827863b97d97p-53, 0x1.eec01221a8b0bp-107},
    {0x1.2f49b46814157p-57, 0x1.2650f61dbdcb4p-112},
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120},
    {0x1.0ce396db7f853p-70, -0x1.aebcdbd20331cp-124},
    {0x1.761b41316381ap-75, -0x1.3423c7d91404fp-130},
    {0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135},
    {0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139},
    {0x1.88e85fc6a4e5ap-89, -0x1.71c37ebd16540p-143},
    {0x1.d1ab1c2dccea3p-94, 0x1.054d0c78aea14p-149},
    {0x1.0a18a2635085dp-98, 0x1.b9e2e28e1aa54p-153},
    {0x1.259f98b4358adp-103, 0x1.eaf8c39dd9bc5p-157},
};

// (-1)^j / n!: the coefficients of the alternating series.
Dd Coefficient(int n, int j) {
  const Dd c = kInverseFactorial[n];
  return j % 2 == 0 ? c : Dd{-c.hi, -c.lo};
}

// Taylor series on |r| <= pi/4 (slightly more after the quadrant's rounding), by Horner's rule
// in r^2: the first term left out is below 2^-110 of the result.
Dd SinSeries(Dd r) {
  const Dd r2 = Mul(r, r);
  Dd sum = Coefficient(27, 13);
  for (int j = 12; j >= 0; --j) sum = Add(Coefficient(2 * j + 1, j), Mul(sum, r2));
  return Mul(sum, r);
}

Dd CosSeries(Dd r) {
  const Dd r2 = Mul(r, r);
  Dd sum = Coefficient(28, 14);
  for (int j = 13; j >= 0; --j) sum = Add(Coefficient(2 * j, j), Mul(sum, r2));
  return sum;
}

// x = k * pi/2 + r with r in double-double. The big product is taken off exactly first, so a
// remainder near zero keeps all its digits.
Dd Reduce(double x, double& k) {
  k = std::nearbyint(x * kTwoOverPi);
  const Dd p1 = TwoProd(k, kHalfPi1);
  Dd r = TwoSum(x - p1.hi, -p1.lo);  // x - p1.hi is exact: the two are within a factor of two
  const Dd p2 = TwoProd(k, kHalfPi2);
  r = Add(r, Dd{-p2.hi, -p2.lo});
  return Add(r, Dd{-(k * kHalfPi3), 0.0});
}

// Sine and cosine of x in double-double, for |x| below kReductionLimit.
void SinCos(double x, Dd& s, Dd& c) {
  double k = 0.0;
  const Dd r = Reduce(x, k);
  const Dd sr = SinSeries(r);
  const Dd cr = CosSeries(r);
  const long quadrant = static_cast<long>(std::fmod(k, 4.0) + 4.0) % 4;
  switch (quadrant) {
    case 0: s = sr, c = cr; break;
    case 1: s = cr, c = {-sr.hi, -sr.lo}; break;
    case 2: s = {-sr.hi, -sr.lo}, c = {-cr.hi, -cr.lo}; break;
    default: s = {-cr.hi, -cr.lo}, c = sr; break;
  }
}

}  // namespace

double RoundedSin(double x) {
  if (!(std::fabs(x) < kReductionLimit)) return std::sin(x);
  if (std::fabs(x) < 0x1p-26) return x;  // x - x^3/6 rounds to x
  Dd s{}, c{};
  SinCos(x, s, c);
  return s.hi + s.lo;
}

double RoundedCos(double x) {
  if (!(std::fabs(x) < kReductionLimit)) return std::cos(x);
  if (std::fabs(x) < 0x1p-27) return 1.0;  // 1 - x^2/2 rounds to 1
  Dd s{}, c{};
  SinCos(x, s, c);
  return c.hi + c.lo;
}

// One Newton step from the C library's value: with a = atan2(y, x) nearly right, the angle
// still missing is atan(sin(t - a) / cos(t - a)), whose sine part y cos a - x sin a is taken in
// double-double; its size is a unit in the last place, so a double quotient is exact enough.
double RoundedAtan2(double y, double x) {
  const double a0 = std::atan2(y, x);
  if (!std::isfinite(x) || !std::isfinite(y) || x == 0.0 || y == 0.0) return a0;
  // Scale by a power of two (exactly) so the split products cannot overflow or underflow.
  int exponent = 0;
  std::frexp(std::fabs(x) > std::fabs(y) ? x : y, &exponent);
  const double sx = std::ldexp(x, -exponent);
  const double sy = std::ldexp(y, -exponent);
  Dd s{}, c{};
  SinCos(a0, s, c);
  const Dd ycos = Add(TwoProd(sy, c.hi), Dd{sy * c.lo, 0.0});
  const Dd xsin = Add(TwoProd(sx, s.hi), Dd{sx * s.lo, 0.0});
  const Dd num = Add(ycos, Dd{-xsin.hi, -xsin.lo});
  const double den = sx * c.hi + sy * s.hi;
  return a0 + (num.hi + num.lo) / den;
}

}  // namespace tomarigi
