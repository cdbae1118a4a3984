// Pieces shared by the three writer files: the reused record buffer and the tests that decide
// whether an entity's geometry record goes out at all (the stored-entity senders need them to
// keep an entity's attribute bits together with its geometry).
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "geom/numbers.hpp"
#include "geom/tolerances.hpp"

namespace tomarigi::detail {

// One record is built at a time; reusing the buffer keeps steady-state output free of heap
// allocation. Returns the buffer emptied and holding keyword.
inline std::u16string& StartRecord(std::u16string_view keyword) {
  thread_local std::u16string line;
  line.assign(keyword);
  return line;
}

// Appends the values separated by single blanks, without a blank before the first one.
inline void AppendReals(std::u16string& line, std::initializer_list<double> values) {
  bool first = true;
  for (double v : values) {
    if (!first) line.push_back(u' ');
    AppendFloatText(line, v);
    first = false;
  }
}

// Upper-case hexadecimal without leading zeros; a negative value as its 32-bit pattern.
inline void AppendHexText(std::u16string& line, int32_t value) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  auto bits = static_cast<uint32_t>(value);
  char16_t digits[8];
  int n = 0;
  do {
    digits[n++] = kDigits[bits & 0xFu];
    bits >>= 4;
  } while (bits != 0);
  while (n > 0) line.push_back(digits[--n]);
}

// Whether StripBlanks would leave nothing: only U+0020, U+3000 and control units.
inline bool IsBlankText(std::u16string_view s) {
  for (char16_t c : s) {
    if (c > 0x20 && c != 0x3000) return false;
  }
  return true;
}

// Coordinates are equal when they differ by less than kEps (strictly).
inline bool SameCoord(double a, double b) {
  return std::fabs(b - a) < kEps;
}
inline bool SameCorner(double x1, double y1, double x2, double y2) {
  return SameCoord(x1, x2) && SameCoord(y1, y2);
}
// A radius counts only above kEps; a negative one counts as zero.
inline bool PositiveRadius(double r) {
  return r > kEps;
}
// A flatness counts when its absolute value is above kEps.
inline bool FlatnessCounts(double h) {
  return std::fabs(h) > kEps;
}
// A text vector or mark scale component is zero when its absolute value is at most kEps.
inline bool IsZeroComponent(double v) {
  return std::fabs(v) <= kEps;
}

inline bool LineIsSent(double x1, double y1, double x2, double y2) {
  return !SameCorner(x1, y1, x2, y2);
}
inline bool CircleIsSent(double r) {
  return PositiveRadius(r);
}
inline bool ArcIsSent(double r, double h) {
  return PositiveRadius(r) && FlatnessCounts(h);
}
inline bool TextIsSent(double x2, double y2, std::u16string_view m) {
  return !(IsZeroComponent(x2) && IsZeroComponent(y2)) && !IsBlankText(m);
}
inline bool DimIsSent(double lx1, double ly1, double lx2, double ly2, double tx2, double ty2) {
  return LineIsSent(lx1, ly1, lx2, ly2) && !(IsZeroComponent(tx2) && IsZeroComponent(ty2));
}
inline bool Solid2IsSent(double x1, double y1, double x2, double y2) {
  return !SameCorner(x1, y1, x2, y2);
}
inline bool Solid3IsSent(double x1, double y1, double x2, double y2, double x3, double y3) {
  return !SameCorner(x1, y1, x2, y2) && !SameCorner(x1, y1, x3, y3) && !SameCorner(x2, y2, x3, y3);
}

// What a four-corner solid becomes: nothing, a three-corner record of three of its corners, or
// the four-corner record. The first rule that applies decides.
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
  if (SameCorner(x2, y2, x1, y1)) {
    three(x1, y1, x3, y3, x4, y4);
  } else if (SameCorner(x3, y3, x1, y1)) {
    f.kind = Solid4Form::kNone;
  } else if (SameCorner(x4, y4, x1, y1)) {
    three(x1, y1, x2, y2, x3, y3);
  } else if (SameCorner(x3, y3, x2, y2)) {
    three(x1, y1, x2, y2, x4, y4);
  } else if (SameCorner(x4, y4, x2, y2)) {
    f.kind = Solid4Form::kNone;
  } else if (SameCorner(x4, y4, x3, y3)) {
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

}  // namespace tomarigi::detail
