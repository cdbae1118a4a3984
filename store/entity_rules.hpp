// The rules every layer applies to an entity's own values: when its geometry is too small for
// the host to draw (the writer drops it, the adders never add it, the pick never takes it), and
// the limits of mark codes, line widths and solid colours. Each rule is said here once.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

#include "geom/tolerances.hpp"

namespace tomarigi {

// Mark codes run from kMinMarkCode to kMaxMarkCode; any other code becomes kUnknownMarkCode.
inline constexpr int32_t kMinMarkCode = -7;
inline constexpr int32_t kMaxMarkCode = 11;
inline constexpr int32_t kUnknownMarkCode = -3;
inline int32_t KnownMarkCode(int32_t cod) {
  return cod < kMinMarkCode || cod > kMaxMarkCode ? kUnknownMarkCode : cod;
}

// Line widths above kMaxLineWidth, and negative ones, are no widths: they become 0.
inline constexpr int32_t kMaxLineWidth = 30000;
inline int32_t WidthOrZero(int32_t wid) { return wid < 0 || wid > kMaxLineWidth ? 0 : wid; }

// The colour number whose entities carry a 24-bit value of their own (solids).
inline constexpr int32_t kSolidColour = 10;
// A solid's value is red + 256 green + 65536 blue; a value outside 0..kMaxSolidValue, or a
// channel outside 0..255, counts as 0.
inline constexpr int32_t kMaxSolidValue = 0xFFFFFF;
inline int32_t SolidValueOrZero(int32_t value) {
  return value < 0 || value > kMaxSolidValue ? 0 : value;
}
inline int32_t SolidValueOf(int32_t r, int32_t g, int32_t b) {
  auto channel = [](int32_t v) { return v < 0 || v > 255 ? 0 : v; };
  return channel(r) + 256 * channel(g) + 65536 * channel(b);
}

namespace detail {

// Coordinates of a drawn entity are equal when they differ by less than kEps (strictly).
inline bool SameCoord(double a, double b) { return std::fabs(b - a) < kEps; }
// Two corners of a line, dimension or solid that are one point to the host: the edge between
// them cannot be drawn. (The reader merges the corners of "sl" records by a finer test of its
// own, when it reads them.)
inline bool CornersCollapse(double x1, double y1, double x2, double y2) {
  return SameCoord(x1, x2) && SameCoord(y1, y2);
}
// A radius counts only above kEps; a negative one counts as zero.
inline bool PositiveRadius(double r) { return r > kEps; }
// A flatness counts when its absolute value is above kEps.
inline bool FlatnessCounts(double h) { return std::fabs(h) > kEps; }
// A text vector or mark scale component, or an added arc's flatness, is zero when its absolute
// value is at most kEps.
inline bool IsZeroComponent(double v) { return std::fabs(v) <= kEps; }
// Whether the text holds nothing besides U+0020, U+3000 and control units.
inline bool IsBlankText(std::u16string_view s) {
  for (char16_t c : s) {
    if (c > 0x20 && c != 0x3000) return false;
  }
  return true;
}

// Whether an entity with these values is drawn at all.
inline bool LineIsSent(double x1, double y1, double x2, double y2) {
  return !CornersCollapse(x1, y1, x2, y2);
}
inline bool CircleIsSent(double r) { return PositiveRadius(r); }
inline bool ArcIsSent(double r, double h) { return PositiveRadius(r) && FlatnessCounts(h); }
inline bool TextIsSent(double x2, double y2, std::u16string_view m) {
  return !(IsZeroComponent(x2) && IsZeroComponent(y2)) && !IsBlankText(m);
}
inline bool DimIsSent(double lx1, double ly1, double lx2, double ly2, double tx2, double ty2) {
  return LineIsSent(lx1, ly1, lx2, ly2) && !(IsZeroComponent(tx2) && IsZeroComponent(ty2));
}
inline bool Solid2IsSent(double x1, double y1, double x2, double y2) {
  return !CornersCollapse(x1, y1, x2, y2);
}
inline bool Solid3IsSent(double x1, double y1, double x2, double y2, double x3, double y3) {
  return !CornersCollapse(x1, y1, x2, y2) && !CornersCollapse(x1, y1, x3, y3) &&
         !CornersCollapse(x2, y2, x3, y3);
}

// What a four-corner solid becomes: nothing, a three-corner solid of three of its corners, or
// the four-corner one. The first rule that applies decides.
struct Solid4Form {
  enum Kind { kNone, kThree, kFour } kind = kNone;
  double x[3] = {}, y[3] = {};  // the corners of the three-corner form
};
inline Solid4Form ClassifySolid4(double x1, double y1, double x2, double y2, double x3, double y3,
                                 double x4, double y4) {
  Solid4Form f;
  auto three = [&f](double ax, double ay, double bx, double by, double cx, double cy) {
    f.kind = Solid4Form::kThree;
    f.x[0] = ax, f.y[0] = ay, f.x[1] = bx, f.y[1] = by, f.x[2] = cx, f.y[2] = cy;
  };
  if (CornersCollapse(x2, y2, x1, y1)) {
    three(x1, y1, x3, y3, x4, y4);
  } else if (CornersCollapse(x3, y3, x1, y1)) {
    f.kind = Solid4Form::kNone;
  } else if (CornersCollapse(x4, y4, x1, y1)) {
    three(x1, y1, x2, y2, x3, y3);
  } else if (CornersCollapse(x3, y3, x2, y2)) {
    three(x1, y1, x2, y2, x4, y4);
  } else if (CornersCollapse(x4, y4, x2, y2)) {
    f.kind = Solid4Form::kNone;
  } else if (CornersCollapse(x4, y4, x3, y3)) {
    three(x1, y1, x2, y2, x3, y3);
  } else {
    f.kind = Solid4Form::kFour;
  }
  return f;
}
inline bool Solid4IsSent(double x1, double y1, double x2, double y2, double x3, double y3,
                         double x4, double y4) {
  const Solid4Form f = ClassifySolid4(x1, y1, x2, y2, x3, y3, x4, y4);
  if (f.kind == Solid4Form::kFour) return true;
  return f.kind == Solid4Form::kThree &&
         Solid3IsSent(f.x[0], f.y[0], f.x[1], f.y[1], f.x[2], f.y[2]);
}

// "sc" accepts the codes 0, 5, 100 and -1; "se" only 0 and 100.
inline bool SolidCIsSent(double r, double h, int32_t cod) {
  return PositiveRadius(r) && FlatnessCounts(h) &&
         (cod == 0 || cod == 5 || cod == 100 || cod == -1);
}
inline bool SolidDIsSent(double r, double h, int32_t cod) {
  return PositiveRadius(r) && FlatnessCounts(h) && (cod == 0 || cod == 100);
}
// "so" and "sg": the inner radius lies strictly inside (kEps, r - kEps).
inline bool RingIsSent(double r, double h, double ri) {
  return PositiveRadius(r) && PositiveRadius(ri) && ri < r - kEps && FlatnessCounts(h);
}

}  // namespace detail
}  // namespace tomarigi
