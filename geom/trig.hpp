// The sine, cosine and arc tangent of the geometry. Every node and foot depends on their last
// bit, so both builds must agree: the POSIX build takes the C library's functions; the Windows
// build takes the rounded ones below, since the Windows C runtime's sine is off by several units
// in the last place near multiples of pi (glibc's functions are within half a unit nearly always,
// so correctly rounded results agree with them).
#pragma once

#include <cmath>

namespace tomarigi {

// Correctly rounded up to a probability of the order of 2^-50 per call, from double-double
// arithmetic; available in every build and tested against a 113-bit reference.
double RoundedSin(double x);
double RoundedCos(double x);
double RoundedAtan2(double y, double x);

#ifdef _WIN32
inline double Sin(double x) { return RoundedSin(x); }
inline double Cos(double x) { return RoundedCos(x); }
inline double Atan2(double y, double x) { return RoundedAtan2(y, x); }
#else
inline double Sin(double x) { return std::sin(x); }
inline double Cos(double x) { return std::cos(x); }
inline double Atan2(double y, double x) { return std::atan2(y, x); }
#endif

}  // namespace tomarigi
