// The geometry's constants and tolerances. Every geometric decision goes through one of these;
// all tests are absolute, not relative.
#pragma once

namespace tomarigi {

// Full turn used when radians are folded: twice 3.14159265358979, slightly less than 2 pi.
inline constexpr double kFullTurn = 6.28318530717958;
// Degree factor of RotatePointDeg and VectorAngleDeg: 3.14159265358979 / 180.
inline constexpr double kDegFactor = 0.017453292519943277778;
// Pi at full double precision, for the angle / 180 * pi conversions of the ellipse routines.
inline constexpr double kPi = 3.141592653589793;

// SameReal, SamePoint, AngleInArc, NormalizeDeg, VectorAngle's zero snap; degenerate entities
// of the adders and senders; zero radius of LineEllipseCross.
inline constexpr double kEps = 1e-10;
// Quantisation grid of SegmentCross and CircleCircleCross, end margins of the segment tests;
// tilt skip, acceptance distance, concentric tests and nesting margins of the ellipse search.
inline constexpr double kGrid = 1e-8;
// Quantisation grid of LineCircleCross's discriminant.
inline constexpr double kDiscriminantGrid = 1e-10;
// AngleInSweep: start snap, offset snap and span margin, in radians.
inline constexpr double kSweepEps = 1e-12;
// VectorAngle: a vector with both components below this has direction 0.
inline constexpr double kTinyVector = 1e-14;
// The reader's equality of solid corners in "sl" records.
inline constexpr double kSolidReadEps = 1e-12;
// SamePointTol level that removes duplicate results of the ellipse search (1e-7).
inline constexpr int kDuplicateLevel = 7;

// SamePointTol's tolerance: 10^-level for the levels 0..14, written out so that each is the
// correctly rounded value, otherwise kEps.
inline constexpr double kTolByLevel[15] = {1.0,  1e-1, 1e-2,  1e-3,  1e-4,  1e-5,  1e-6, 1e-7,
                                           1e-8, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14};
constexpr double TolOfLevel(int level) {
  return level >= 0 && level <= 14 ? kTolByLevel[level] : kEps;
}

}  // namespace tomarigi
