// Adding entities to the store without output: the attribute setters and one adder per entity
// kind. Unlike the reader, no adder clears a current attribute after use.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "geom/angles.hpp"
#include "geom/numbers.hpp"
#include "geom/text.hpp"
#include "geom/tolerances.hpp"
#include "store/entity_rules.hpp"
#include "store/jgdata.hpp"
#include "store/text_style.hpp"

namespace tomarigi {
namespace {

// An automatic dimension text is the line's length rounded to this grid.
constexpr double kDimLengthGrid = 1e-10;

// Gives null for a number outside the array, so a wrong entry in EntNo ends as no attributes
// rather than a read past the end. The pointer holds only until the array next grows.
template <class Rec>
TJwwEntAttr* AttAt(EntArray<Rec>& array, int32_t no) {
  if (no < 0 || static_cast<std::size_t>(no) >= array.size()) return nullptr;
  return &array[static_cast<std::size_t>(no)].att;
}

// The attributes of the entity that was added last.
TJwwEntAttr* LastEntityAttr(TJGdata& jg) {
  if (jg.EntN <= 0) return nullptr;
  // EntNo keeps the order of adding across the kinds: an entry names a kind and an index into that
  // kind's array. With EntN at 3 the last entry is EntNo[2].
  const TJwwEntNo entry = jg.EntNo[static_cast<std::size_t>(jg.EntN) - 1];
  switch (entry.yn) {
    case kKindLine: return AttAt(jg.EntLine, entry.no);
    case kKindCircle: return AttAt(jg.EntCirc, entry.no);
    case kKindArc: return AttAt(jg.EntArc, entry.no);
    case kKindText: return AttAt(jg.EntText, entry.no);
    case kKindPoint: return AttAt(jg.EntPnt, entry.no);
    case kKindMark: return AttAt(jg.EntMark, entry.no);
    case kKindDim: return AttAt(jg.EntDim, entry.no);
    case kKindBlock: return AttAt(jg.EntBlk, entry.no);
    case kKindSolid2: return AttAt(jg.EntSld2, entry.no);
    case kKindSolid3: return AttAt(jg.EntSld3, entry.no);
    case kKindSolid4: return AttAt(jg.EntSld4, entry.no);
    case kKindSolidC: return AttAt(jg.EntSldC, entry.no);
    case kKindSolidE: return AttAt(jg.EntSldE, entry.no);
    case kKindSolidO: return AttAt(jg.EntSldO, entry.no);
    case kKindSolidG: return AttAt(jg.EntSldG, entry.no);
    default: return nullptr;
  }
}

// Runs an adder of the first form and gives the entity it added, if any, the attributes at.
// at is copied first: it may live in an array that the add moves.
template <class AddFn>
bool AddWithAttr(TJGdata& jg, const TJwwEntAttr& at, AddFn add) {
  const TJwwEntAttr copy = at;
  // The adders return nothing, so a changed EntN is the sign that an entity was added. Without
  // this test a refused shape would hand at's attributes to the entity added before it.
  const int32_t before = jg.EntN;
  add();
  if (jg.EntN == before) return false;
  if (TJwwEntAttr* added = LastEntityAttr(jg)) *added = copy;
  return true;
}

// Appends the record and gives it the current solid colour. The record counts as added as soon as
// this returns, so callers test the shape first and fill in the remaining fields afterwards.
template <class Rec>
Rec& AddSolid(TJGdata& jg, int32_t kind, EntArray<Rec>& array, int32_t& count) {
  Rec& s = jg.AddEntity(kind, array, count);
  s.Color = jg.w_SlCol;
  return s;
}

// Sets the fields that the TJwwEntSldC and TJwwEntSldD records share; the caller still has to set
// the last one, fl or ri.
template <class Rec>
void SetRoundSolid(Rec& s, double ax, double ay, double ar, double ah, double aka, double asa,
                   double ada) {
  s.cx = ax;
  s.cy = ay;
  s.cr = ar;
  s.he = ah;
  s.ka = aka;
  s.sa = asa;
  s.da = ada;
}

}  // namespace

// ---- Attribute setters ---------------------------------------------------------------------

void TJGdata::A_LGrp(int32_t lgrp) { w_LGrp = lgrp; }

void TJGdata::A_Lay(int32_t lay) { w_Lay = lay; }

// With mode 1 the number goes through GetColorItems first, and both w_Col and aCol come from the
// result. A_Mjs and A_PCol write aCol too, so it reflects whichever of these setters ran last.
void TJGdata::A_Col(int32_t col, int32_t mode) {
  if (mode == 1) col = GetColorItems(col);
  w_Col = col;
  aCol = GetColorDisp(col);
}

void TJGdata::A_Ltp(int32_t ltp, int32_t mode) {
  if (mode == 1) ltp = GetLtypeItems(ltp);
  w_Ltp = ltp;
}

void TJGdata::A_Wid(int32_t wid) {
  // The host's width takes the place of -1 before the check, so it passes through WidthOrZero like
  // a given one.
  if (wid == -1) wid = CurWid;
  w_Wid = WidthOrZero(wid);
}

// A kind outside 0..10 is the host's kind, with the host's free sizes and colour for kind 0.
void TJGdata::A_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode) {
  if (mode == 1) col = GetColorItems(col);
  // With mjs 11 and CurMjs 3 the kind becomes 3 and the sizes and colour passed in are kept; with
  // CurMjs 0 all four are replaced by the host's, and CurMjsC is taken without GetColorItems.
  if (mjs < 0 || mjs > 10) {
    mjs = CurMjs;
    if (mjs == 0) {
      mw = CurMjsW;
      mh = CurMjsH;
      md = CurMjsD;
      col = CurMjsC;
    }
  }
  w_MjsW = mw;
  w_MjsH = mh;
  w_MjsD = md;
  w_MjsC = col;
  w_Mjs = mjs;
  aCol = GetColorDisp(col);
}

void TJGdata::A_Mbs(int32_t mbs) { w_Mbs = (mbs >= 0 && mbs <= 8) ? mbs : 0; }

void TJGdata::A_Font(const std::u16string& fnt) {
  w_Font = (fnt.empty() || fnt == u"<>") ? CurFont : fnt;
}

// Kept apart from w_Col: A_Ten and A_Mark read w_PtCol, while the shown colour aCol is shared with
// A_Col.
void TJGdata::A_PCol(int32_t col, int32_t mode) {
  if (mode == 1) col = GetColorItems(col);
  w_PtCol = col;
  aCol = GetColorDisp(col);
}

// Solids have a colour of their own, w_SlCol, which AddSolid copies into the solid it adds; a
// later call here does not recolour solids already in the store.
void TJGdata::A_SCol(int32_t col) {
  w_SlCol = SolidValueOrZero(col);
  aSCol = GetColorDisp(col);
}

void TJGdata::A_SColRGB(int32_t r, int32_t g, int32_t b) {
  w_SlCol = SolidValueOf(r, g, b);
  aSCol = w_SlCol;
}

// Bit 8 counts only without bit 16; bits above 16 are dropped.
void TJGdata::A_Attr(int32_t att) {
  // Built up from zero so that only known bits get in: 11 stays 11, 24 (8 + 16) gives 16, and 40
  // (8 + 32) gives 8.
  w_Attr = 0;
  if (att & 1) w_Attr += 1;
  if (att & 2) w_Attr += 2;
  if (att & 4) w_Attr += 4;
  if ((att & 8) && !(att & 16)) w_Attr += 8;
  if (att & 16) w_Attr += 16;
}

// ---- Entity adders, first form ------------------------------------------------------------

void TJGdata::A_Line(double ax1, double ay1, double ax2, double ay2) {
  // Tested before AddEntity, because nothing here takes back a record once it is added. A refused
  // line leaves EntN unchanged, which the second form relies on.
  if (!detail::LineIsSent(ax1, ay1, ax2, ay2)) return;
  TJwwEntLine& line = AddEntity(kKindLine, EntLine, EntLineN);
  line.CrvNo = 0;
  line.x1 = ax1;
  line.y1 = ay1;
  line.x2 = ax2;
  line.y2 = ay2;
}

void TJGdata::A_Ten(double ax, double ay) {
  TJwwEntPnt& p = AddEntity(kKindPoint, EntPnt, EntPntN);
  // Points take w_PtCol in place of w_Col; the second form later replaces it with at.Col.
  p.att.Col = w_PtCol;
  p.px = ax;
  p.py = ay;
}

void TJGdata::A_Mark(double ax, double ay, double abai, double aang, int32_t acod) {
  // A zero abai becomes 1.0 and the code goes through KnownMarkCode, so a mark is adjusted rather
  // than refused.
  if (detail::IsZeroComponent(abai)) abai = 1.0;
  acod = KnownMarkCode(acod);
  TJwwEntMark& m = AddEntity(kKindMark, EntMark, EntMarkN);
  m.att.Col = w_PtCol;
  m.px = ax;
  m.py = ay;
  m.bai = abai;
  m.ang = aang;
  m.cod = acod;
}

void TJGdata::A_Circle(double ax, double ay, double ar) {
  if (!detail::CircleIsSent(ar)) return;
  TJwwEntCircle& c = AddEntity(kKindCircle, EntCirc, EntCircN);
  c.cx = ax;
  c.cy = ay;
  c.cr = ar;
}

// Angles are kept in degrees as given, without folding; a zero flatness means a circular arc.
void TJGdata::A_Arc(double ax, double ay, double ar, double asa, double aea, double ah,
                    double aka) {
  if (!detail::PositiveRadius(ar)) return;
  if (detail::IsZeroComponent(ah)) ah = 1.0;
  TJwwEntArc& a = AddEntity(kKindArc, EntArc, EntArcN);
  a.cx = ax;
  a.cy = ay;
  a.cr = ar;
  a.sa = asa;
  a.ea = aea;
  a.he = ah;
  a.ka = aka;
}

// A text needs a direction and something besides blanks; the string itself is kept unstripped.
void TJGdata::A_Text(int32_t ano, double ax1, double ay1, double ax2, double ay2,
                     const std::u16string& am) {
  // Corrected rather than refused: 10 becomes 0. This comes before the number is stored, as
  // ApplyTextStyle gets it only through the record.
  if (ano < 0 || ano > 9) ano = 0;
  if (!detail::TextIsSent(ax2, ay2, am)) return;
  TJwwEntText& t = AddEntity(kKindText, EntText, EntTextN);
  t.no = ano;
  detail::ApplyTextStyle(*this, t);
  t.x1 = ax1;
  t.y1 = ay1;
  t.x2 = ax2;
  t.y2 = ay2;
  t.st = am;
}

// Without a text of its own the dimension shows its length, rounded to kDimLengthGrid.
void TJGdata::A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, const std::u16string& m) {
  if (!detail::DimIsSent(lx1, ly1, lx2, ly2, tx2, ty2)) return;
  std::u16string text = m;
  if (detail::IsBlankText(m)) {
    const double d = PointDistance(lx1, ly1, lx2, ly2);
    // Adding 0.5 and cutting off rounds to the nearest step, as a distance is not negative:
    // 2.00000000006 gives 20000000001 steps, that is 2.0000000001, while 2.00000000004 gives
    // 20000000000 steps, that is 2.
    text = FloatToText(std::trunc(d / kDimLengthGrid + 0.5) * kDimLengthGrid);
  }
  TJwwEntDim& dim = AddEntity(kKindDim, EntDim, EntDimN);
  // The line and the text inside a dimension have attributes of their own, separate from the
  // dimension's, so each is filled here.
  SetEntAttr(dim.lin.att);
  dim.lin.CrvNo = 0;
  dim.lin.x1 = lx1;
  dim.lin.y1 = ly1;
  dim.lin.x2 = lx2;
  dim.lin.y2 = ly2;
  SetEntAttr(dim.txt.att);
  dim.txt.no = 2;
  detail::ApplyTextStyle(*this, dim.txt);
  dim.txt.x1 = tx1;
  dim.txt.y1 = ty1;
  dim.txt.x2 = tx2;
  dim.txt.y2 = ty2;
  dim.txt.st = std::move(text);
}

void TJGdata::A_Solid2(double ax1, double ay1, double ax2, double ay2) {
  if (!detail::Solid2IsSent(ax1, ay1, ax2, ay2)) return;
  TJwwEntSld2& s = AddSolid(*this, kKindSolid2, EntSld2, EntSld2N);
  s.x1 = ax1;
  s.y1 = ay1;
  s.x2 = ax2;
  s.y2 = ay2;
}

void TJGdata::A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3) {
  if (!detail::Solid3IsSent(ax1, ay1, ax2, ay2, ax3, ay3)) return;
  TJwwEntSld3& s = AddSolid(*this, kKindSolid3, EntSld3, EntSld3N);
  s.x1 = ax1;
  s.y1 = ay1;
  s.x2 = ax2;
  s.y2 = ay2;
  s.x3 = ax3;
  s.y3 = ay3;
}

// Coinciding corners reduce the solid to three corners (or drop it); the reduced solid passes
// A_Solid3's own test.
void TJGdata::A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3,
                       double ax4, double ay4) {
  // The outcome decides the kind: a true four-cornered solid lands in EntSld4, a reduced one goes
  // on to A_Solid3, and kNone adds nothing. Callers cannot count on EntSld4N growing.
  const detail::Solid4Form form = detail::ClassifySolid4(ax1, ay1, ax2, ay2, ax3, ay3, ax4, ay4);
  if (form.kind == detail::Solid4Form::kNone) return;
  if (form.kind == detail::Solid4Form::kThree) {
    return A_Solid3(form.x[0], form.y[0], form.x[1], form.y[1], form.x[2], form.y[2]);
  }
  TJwwEntSld4& s = AddSolid(*this, kKindSolid4, EntSld4, EntSld4N);
  s.x1 = ax1;
  s.y1 = ay1;
  s.x2 = ax2;
  s.y2 = ay2;
  s.x3 = ax3;
  s.y3 = ay3;
  s.x4 = ax4;
  s.y4 = ay4;
}

void TJGdata::A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int32_t acod) {
  // Unlike in A_Arc, a zero ah is not replaced by 1.0 here: the test sees it as given.
  if (!detail::SolidCIsSent(ar, ah, acod)) return;
  TJwwEntSldC& s = AddSolid(*this, kKindSolidC, EntSldC, EntSldCN);
  SetRoundSolid(s, ax, ay, ar, ah, aka, asa, ada);
  s.fl = acod;
}

// Filed under kKindSolidE in EntSldE, with the same record type as A_SolidC. The kind and the
// array alone tell the two apart once stored.
void TJGdata::A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int32_t acod) {
  if (!detail::SolidDIsSent(ar, ah, acod)) return;
  TJwwEntSldC& s = AddSolid(*this, kKindSolidE, EntSldE, EntSldEN);
  SetRoundSolid(s, ax, ay, ar, ah, aka, asa, ada);
  s.fl = acod;
}

void TJGdata::A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
  if (!detail::RingIsSent(ar, ah, ari)) return;
  TJwwEntSldD& s = AddSolid(*this, kKindSolidO, EntSldO, EntSldON);
  SetRoundSolid(s, ax, ay, ar, ah, aka, asa, ada);
  s.ri = ari;
}

// Same test and same record type as A_SolidO; only the kind and the array differ, so a change to
// RingIsSent or SetRoundSolid affects both.
void TJGdata::A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
  if (!detail::RingIsSent(ar, ah, ari)) return;
  TJwwEntSldD& s = AddSolid(*this, kKindSolidG, EntSldG, EntSldGN);
  SetRoundSolid(s, ax, ay, ar, ah, aka, asa, ada);
  s.ri = ari;
}

// ---- Entity adders, second form: the added entity takes at's attributes ---------------------

void TJGdata::A_Line(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2) {
  // The inner call has a double as its first argument and so resolves to the first form, not back
  // to this one. AddWithAttr then overwrites the added line's attributes; the current ones in the
  // store stay as set.
  AddWithAttr(*this, at, [&] { A_Line(ax1, ay1, ax2, ay2); });
}

void TJGdata::A_Ten(const TJwwEntAttr& at, double ax, double ay) {
  AddWithAttr(*this, at, [&] { A_Ten(ax, ay); });
}

void TJGdata::A_Mark(const TJwwEntAttr& at, double ax, double ay, double abai, double aang,
                     int32_t acod) {
  AddWithAttr(*this, at, [&] { A_Mark(ax, ay, abai, aang, acod); });
}

void TJGdata::A_Circle(const TJwwEntAttr& at, double ax, double ay, double ar) {
  AddWithAttr(*this, at, [&] { A_Circle(ax, ay, ar); });
}

void TJGdata::A_Arc(const TJwwEntAttr& at, double ax, double ay, double ar, double asa, double aea,
                    double ah, double aka) {
  AddWithAttr(*this, at, [&] { A_Arc(ax, ay, ar, asa, aea, ah, aka); });
}

// The text takes at.Col, not its text kind's colour.
void TJGdata::A_Text(const TJwwEntAttr& at, int32_t ano, double ax1, double ay1, double ax2,
                     double ay2, const std::u16string& am) {
  AddWithAttr(*this, at, [&] { A_Text(ano, ax1, ay1, ax2, ay2, am); });
}

// The dimension, its line and its text take at; the text of a kind 1..10 keeps the kind's colour.
void TJGdata::A_Dim(const TJwwEntAttr& at, double lx1, double ly1, double lx2, double ly2,
                    double tx1, double ty1, double tx2, double ty2, const std::u16string& m) {
  // AddWithAttr's own copy is gone when it returns, and at may by then refer into an array that
  // has moved, so this copy serves the two assignments below.
  const TJwwEntAttr copy = at;
  // On refusal the last dimension is an older one, or there is none and the index below would wrap
  // around; returning here avoids both.
  if (!AddWithAttr(*this, copy, [&] { A_Dim(lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2, m); })) {
    return;
  }
  TJwwEntDim& dim = EntDim[static_cast<std::size_t>(EntDimN) - 1];
  dim.lin.att = copy;
  dim.txt.att = copy;
  // The range also guards the index into Mojisyu. For a cn outside it the text keeps the colour
  // from copy.
  if (dim.txt.cn >= 1 && dim.txt.cn <= 10) {
    dim.txt.att.Col = Mojisyu[static_cast<std::size_t>(dim.txt.cn)].MjsC;
  }
}

// Only att comes from at; the fill in Color stays the current w_SlCol. The same holds for the
// other solids below.
void TJGdata::A_Solid2(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2) {
  AddWithAttr(*this, at, [&] { A_Solid2(ax1, ay1, ax2, ay2); });
}

void TJGdata::A_Solid3(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2,
                       double ax3, double ay3) {
  AddWithAttr(*this, at, [&] { A_Solid3(ax1, ay1, ax2, ay2, ax3, ay3); });
}

void TJGdata::A_Solid4(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2,
                       double ax3, double ay3, double ax4, double ay4) {
  // Works for a reduced solid too: AddWithAttr finds the added entity through its entry in EntNo,
  // which then leads to EntSld3.
  AddWithAttr(*this, at, [&] { A_Solid4(ax1, ay1, ax2, ay2, ax3, ay3, ax4, ay4); });
}

void TJGdata::A_SolidC(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, int32_t acod) {
  AddWithAttr(*this, at, [&] { A_SolidC(ax, ay, ar, ah, aka, asa, ada, acod); });
}

void TJGdata::A_SolidD(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, int32_t acod) {
  AddWithAttr(*this, at, [&] { A_SolidD(ax, ay, ar, ah, aka, asa, ada, acod); });
}

void TJGdata::A_SolidO(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, double ari) {
  AddWithAttr(*this, at, [&] { A_SolidO(ax, ay, ar, ah, aka, asa, ada, ari); });
}

void TJGdata::A_SolidG(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, double ari) {
  AddWithAttr(*this, at, [&] { A_SolidG(ax, ay, ar, ah, aka, asa, ada, ari); });
}

}  // namespace tomarigi
