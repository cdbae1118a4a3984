// The geometry records of the exchange file: keyword, field order and the degenerate shapes that
// the host cannot draw and that are therefore dropped. No attribute records are sent here.
#include <cmath>
#include <string>

#include "geom/angles.hpp"
#include "geom/numbers.hpp"
#include "geom/tolerances.hpp"
#include "store/entity_rules.hpp"
#include "store/jgdata.hpp"
#include "store/writer_detail.hpp"

namespace tomarigi {

namespace {

// Text record keywords by record code; any other code is written as "ch".
constexpr std::string_view kTextKeywords[] = {"ch ", "cv ", "cs ", "cr ", "co ",
                                              "cp ", "ct ", "ck ", "cz ", "c2 "};

std::string_view TextKeyword(int32_t no) {
  return no >= 0 && no <= 9 ? kTextKeywords[no] : kTextKeywords[0];
}

// What follows the numbers of a text record: a blank and the double quote that opens the text,
// which runs to the end of the line.
std::u16string& StartTextTail(std::u16string& line) { return detail::StartRecord(line, u" \""); }

// What follows the numbers of a record that ends in a code: a blank and the code.
std::u16string& CodeTail(std::u16string& line, int32_t cod) {
  std::u16string& tail = detail::StartRecord(line, u" ");
  AppendIntText(tail, cod);
  return tail;
}

}  // namespace

void TJGdata::S_Line(double x1, double y1, double x2, double y2) {
  if (!detail::LineIsSent(x1, y1, x2, y2)) return;
  SendReals("", {x1, y1, x2, y2});
}

void TJGdata::S_PLineStart() { SendMem(u"pl"); }

void TJGdata::S_PLineEnd() { SendMem(u"#"); }

void TJGdata::S_PLineSet(double px1, double py1, double px2, double py2) {
  t_PLine.push_back(TJwwPLine{px1, py1, px2, py2});
  t_PLineN = static_cast<int32_t>(t_PLine.size());
}

// One segment goes out as a plain line; two or more as a "pl" ... "#" block, which is sent even
// when every segment in it drops out for having no length.
void TJGdata::S_PLine() {
  if (t_PLineN <= 0) return;
  if (t_PLineN == 1) {
    const TJwwPLine& s = t_PLine[0];
    S_Line(s.x1, s.y1, s.x2, s.y2);
    return;
  }
  S_PLineStart();
  for (int32_t k = 0; k < t_PLineN; ++k) {
    const TJwwPLine& s = t_PLine[static_cast<std::size_t>(k)];
    S_Line(s.x1, s.y1, s.x2, s.y2);
  }
  S_PLineEnd();
}

void TJGdata::S_PLineReset() {
  t_PLineN = 0;
  std::vector<TJwwPLine>().swap(t_PLine);
}

void TJGdata::S_Ten(double x, double y) { SendReals("pt ", {x, y}); }

// An unknown mark code becomes -3 and a zero scale becomes 1; a mark is never dropped.
void TJGdata::S_Mark(double x, double y, double bai, double ang, int32_t cod) {
  cod = KnownMarkCode(cod);
  if (detail::IsZeroComponent(bai)) bai = 1.0;
  SendReals("pt ", {x, y, bai, ang}, CodeTail(recordLine_, cod));
}

void TJGdata::S_Circle(double x, double y, double r) {
  if (!detail::CircleIsSent(r)) return;
  SendReals("ci ", {x, y, r});
}

// Always the seven-number form, also for a circular arc or a full ellipse.
void TJGdata::S_Arc(double x, double y, double r, double sa, double ea, double h, double ka) {
  if (!detail::ArcIsSent(r, h)) return;
  SendReals("ci ", {x, y, r, sa, ea, h, ka});
}

// The text is written unchanged, leading and trailing blanks included, without a closing quote.
void TJGdata::S_Text(int32_t no, double x1, double y1, double x2, double y2,
                     const std::u16string& m) {
  if (!detail::TextIsSent(x2, y2, m)) return;
  std::u16string& tail = StartTextTail(recordLine_);
  tail += m;
  SendReals(TextKeyword(no), {x1, y1, x2, y2}, tail);
}

// Three records that the reader joins again: "msg", the line, and its "cs" text. A blank text is
// replaced by the line's length on a 1e-10 grid.
void TJGdata::S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, const std::u16string& m) {
  if (!detail::DimIsSent(lx1, ly1, lx2, ly2, tx2, ty2)) return;
  SendMem(u"msg");
  SendReals("", {lx1, ly1, lx2, ly2});
  std::u16string& tail = StartTextTail(recordLine_);
  if (detail::IsBlankText(m)) {
    const double d = PointDistance(lx1, ly1, lx2, ly2);
    AppendFloatText(tail, std::trunc(d / kEps + 0.5) * kEps);
  } else {
    tail += m;
  }
  SendReals("cs ", {tx1, ty1, tx2, ty2}, tail);
}

void TJGdata::S_Solid2(double x1, double y1, double x2, double y2) {
  if (!detail::Solid2IsSent(x1, y1, x2, y2)) return;
  SendReals("sl ", {x1, y1, x2, y2});
}

void TJGdata::S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (!detail::Solid3IsSent(x1, y1, x2, y2, x3, y3)) return;
  SendReals("sl ", {x1, y1, x2, y2, x3, y3});
}

// Coinciding corners turn the solid into a three-corner one or drop it (see ClassifySolid4).
void TJGdata::S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4) {
  const detail::Solid4Form form = detail::ClassifySolid4(x1, y1, x2, y2, x3, y3, x4, y4);
  if (form.kind == detail::Solid4Form::kThree) {
    S_Solid3(form.x[0], form.y[0], form.x[1], form.y[1], form.x[2], form.y[2]);
  } else if (form.kind == detail::Solid4Form::kFour) {
    SendReals("sl ", {x1, y1, x2, y2, x3, y3, x4, y4});
  }
}

// Round and ring solids put flatness and tilt before the angles, unlike the arc record.
void TJGdata::S_SolidC(double x, double y, double r, double h, double ka, double sa, double da,
                       int32_t cod) {
  if (!detail::SolidCIsSent(r, h, cod)) return;
  SendReals("sc ", {x, y, r, h, ka, sa, da}, CodeTail(recordLine_, cod));
}

void TJGdata::S_SolidD(double x, double y, double r, double h, double ka, double sa, double da,
                       int32_t cod) {
  if (!detail::SolidDIsSent(r, h, cod)) return;
  SendReals("se ", {x, y, r, h, ka, sa, da}, CodeTail(recordLine_, cod));
}

void TJGdata::S_SolidO(double x, double y, double r, double h, double ka, double sa, double da,
                       double ri) {
  if (!detail::RingIsSent(r, h, ri)) return;
  SendReals("so ", {x, y, r, h, ka, sa, da, ri});
}

void TJGdata::S_SolidG(double x, double y, double r, double h, double ka, double sa, double da,
                       double ri) {
  if (!detail::RingIsSent(r, h, ri)) return;
  SendReals("sg ", {x, y, r, h, ka, sa, da, ri});
}

}  // namespace tomarigi
