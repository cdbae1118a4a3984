/*
 * Turns entity kind numbers into the fixed names used in the outputs, and grows a box by points
 * sampled along a curve, so that framing needs no exact extremes.
 */
#include "cli/shapes.hpp"

#include "geom/angles.hpp"
#include "store/records.hpp"

namespace tomarigi::cli {

const char* KindName(int32_t kind) {
  switch (kind) {
    case kKindLine: return "line";
    case kKindCircle: return "circle";
    case kKindArc: return "arc";
    case kKindText: return "text";
    case kKindPoint: return "point";
    case kKindMark: return "mark";
    case kKindDim: return "dimension";
    case kKindBlock: return "block";
    default: return "solid";
  }
}

void AddCurveOutline(Bounds& bounds, const TCurve& curve) {
  constexpr double kFullTurn = 360.0;
  constexpr int kSteps = 64;
  double sweep = curve.ea - curve.sa;
  // An arc across zero degrees: 350 to 10 gives -340, which becomes a sweep of 20. Equal angles
  // stay a sweep of 0.
  if (sweep < 0.0) sweep += kFullTurn;
  for (int k = 0; k <= kSteps; ++k) {
    double x = 0.0, y = 0.0;
    EllipsePointDeg(curve.cx, curve.cy, curve.r, curve.he, curve.ka, curve.sa + sweep * k / kSteps,
                    x, y);
    bounds.Add(x, y);
  }
}

}  // namespace tomarigi::cli
