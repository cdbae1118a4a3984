// Writing the stored entities back: attribute records before geometry, overrides, the walks
// over the index, polyline blocks and the Escape stop.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "store/jgdata.hpp"
#include "support/sent_lines.hpp"
#include "support/test_support.hpp"

namespace tomarigi {
namespace {

using test::Lines;
using test::Sent;
using test::U;

// The defaults give line type 1, no width and no attribute bits, so a case names only what it
// tests. IPNo is not set here.
TJwwEntAttr Attr(int32_t lgrp, int32_t lay, int32_t col, int32_t ltp = 1, int32_t wid = 0,
                 int32_t bits = 0) {
  TJwwEntAttr a;
  a.LGrp = lgrp;
  a.Lay = lay;
  a.Col = col;
  a.Ltp = ltp;
  a.Wid = wid;
  a.Attr = bits;
  return a;
}

// Builders that put one entity of each kind into the store, as the reader would.
void AddLine(TJGdata& jg, const TJwwEntAttr& at, double x1, double y1, double x2, double y2,
             int32_t crv = 0) {
  // AddEntity fills the new slot from the store's current attributes, so att has to be assigned
  // afterwards to replace them.
  TJwwEntLine& e = jg.AddEntity(kKindLine, jg.EntLine, jg.EntLineN);
  e.att = at;
  e.CrvNo = crv;
  e.x1 = x1, e.y1 = y1, e.x2 = x2, e.y2 = y2;
}
// The centre is fixed at 1 2, which is why expected lines read "ci 1 2 r". Radius 0 gives the
// degenerate circle.
void AddCircle(TJGdata& jg, const TJwwEntAttr& at, double r) {
  TJwwEntCircle& e = jg.AddEntity(kKindCircle, jg.EntCirc, jg.EntCircN);
  e.att = at;
  e.cx = 1, e.cy = 2, e.cr = r;
}
void AddArc(TJGdata& jg, const TJwwEntAttr& at, double r, double he) {
  TJwwEntArc& e = jg.AddEntity(kKindArc, jg.EntArc, jg.EntArcN);
  e.att = at;
  e.cr = r, e.sa = 0, e.ea = 90, e.he = he, e.ka = 0;
}
// Kind 3 is a predefined one, so the sizes 2.5, 3 and 0.5 stay out of the output until a case sets
// cn to 0 or overrides the colour. The reference is returned for such changes.
TJwwEntText& AddText(TJGdata& jg, const TJwwEntAttr& at, const std::u16string& st) {
  TJwwEntText& e = jg.AddEntity(kKindText, jg.EntText, jg.EntTextN);
  e.att = at;
  e.no = 0, e.cc = 0, e.cn = 3, e.mw = 2.5, e.mh = 3, e.md = 0.5;
  e.x1 = 0, e.y1 = 0, e.x2 = 1, e.y2 = 0;
  e.fo = DefaultFontName();
  e.st = st;
  return e;
}
void AddPoint(TJGdata& jg, const TJwwEntAttr& at) {
  TJwwEntPnt& e = jg.AddEntity(kKindPoint, jg.EntPnt, jg.EntPntN);
  e.att = at;
  e.px = 1, e.py = 2;
}
void AddMark(TJGdata& jg, const TJwwEntAttr& at) {
  TJwwEntMark& e = jg.AddEntity(kKindMark, jg.EntMark, jg.EntMarkN);
  e.att = at;
  e.px = 1, e.py = 2, e.bai = 1, e.ang = 0, e.cod = 3;
}
// The text string is not filled in. The table case with length 3 still expects the text "3", so
// the expected string matches the length of the line.
TJwwEntDim& AddDim(TJGdata& jg, const TJwwEntAttr& at, double length) {
  TJwwEntDim& e = jg.AddEntity(kKindDim, jg.EntDim, jg.EntDimN);
  e.att = at;
  e.lin.att = at;
  e.lin.x1 = 0, e.lin.y1 = 0, e.lin.x2 = length, e.lin.y2 = 0;
  e.txt.att = at;
  e.txt.no = 2, e.txt.cn = 1, e.txt.mw = 2, e.txt.mh = 2, e.txt.md = 0;
  e.txt.x1 = 0, e.txt.y1 = 1, e.txt.x2 = 1, e.txt.y2 = 0;
  e.txt.fo = DefaultFontName();
  return e;
}
void AddSolid2(TJGdata& jg, const TJwwEntAttr& at, double x2) {
  TJwwEntSld2& e = jg.AddEntity(kKindSolid2, jg.EntSld2, jg.EntSld2N);
  e.att = at;
  e.x1 = 0, e.y1 = 0, e.x2 = x2, e.y2 = 0;
}
// The three points lie on one line for any x3. With x3 = 2 the solid is still sent, with x3 = 1
// the third point falls on the second and nothing is sent.
void AddSolid3(TJGdata& jg, const TJwwEntAttr& at, double x3) {
  TJwwEntSld3& e = jg.AddEntity(kKindSolid3, jg.EntSld3, jg.EntSld3N);
  e.att = at;
  e.x1 = 0, e.y1 = 0, e.x2 = 1, e.y2 = 0, e.x3 = x3, e.y3 = 0;
}
// x3 = 0 puts the third point on the first, x3 = 1 puts it on the second, and x3 = 2 keeps the
// four points apart.
TJwwEntSld4& AddSolid4(TJGdata& jg, const TJwwEntAttr& at, double x3) {
  TJwwEntSld4& e = jg.AddEntity(kKindSolid4, jg.EntSld4, jg.EntSld4N);
  e.att = at;
  e.x1 = 0, e.y1 = 0, e.x2 = 1, e.y2 = 0, e.x3 = x3, e.y3 = 0, e.x4 = 0, e.y4 = 1;
  return e;
}
// Both kinds share one entity type but live in separate arrays with separate counters. A kind
// other than kKindSolidC lands in the EntSldE array, so pass only the two round kinds.
void AddRound(TJGdata& jg, int32_t kind, const TJwwEntAttr& at, double r, int32_t fl) {
  TJwwEntSldC& e = kind == kKindSolidC ? jg.AddEntity(kind, jg.EntSldC, jg.EntSldCN)
                                       : jg.AddEntity(kind, jg.EntSldE, jg.EntSldEN);
  e.att = at;
  e.cr = r, e.he = 1, e.ka = 0, e.sa = 0, e.da = 90, e.fl = fl;
}
// Same scheme as AddRound, with kKindSolidO and otherwise EntSldG. The outer radius is fixed at 5,
// so ri = 5 is the degenerate ring for kKindSolidO and ri = 0 the one for kKindSolidG.
void AddRing(TJGdata& jg, int32_t kind, const TJwwEntAttr& at, double ri) {
  TJwwEntSldD& e = kind == kKindSolidO ? jg.AddEntity(kind, jg.EntSldO, jg.EntSldON)
                                       : jg.AddEntity(kind, jg.EntSldG, jg.EntSldGN);
  e.att = at;
  e.cr = 5, e.he = 1, e.ka = 0, e.sa = 0, e.da = 90, e.ri = ri;
}

// S_Init, then S_EntAll with every attribute kept.
Lines WriteAll(TJGdata& jg) {
  jg.S_Init();
  jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  return Sent(jg);
}

// ---- Whole stores through S_EntAll ------------------------------------------------------------

struct StoreCase {
  // The name becomes part of the test name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  std::function<void(TJGdata&)> fill;
  Lines expected;
};

// GoogleTest finds this overload by argument type and prints the name in messages instead of the
// raw bytes of the struct.
void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

class WriteAllStore : public testing::TestWithParam<StoreCase> {};

// The whole list is compared, so a missing, extra or reordered record fails the case.
TEST_P(WriteAllStore, SendsExactlyTheseLines) {
  TJGdata jg;
  GetParam().fill(jg);
  EXPECT_EQ(WriteAll(jg), GetParam().expected);
}

// Group, layer, colour and line type are sent only when they differ from what was sent last. At
// the end the writer goes back to CurLGrp and CurLay, so a closing "lg" or "ly" appears only where
// the last entity left another value. The empty store has sent neither, hence both.
const StoreCase kStoreCases[] = {
    {"EmptyStoreForcesClosingLayers", [](TJGdata&) {}, {"lg0", "ly0"}},
    {"ClosingLayersAreHostCurrent",
     [](TJGdata& jg) {
       // Layer numbers go out as one hexadecimal digit: 12 becomes "C".
       jg.CurLGrp = 3;
       jg.CurLay = 12;
     },
     {"lg3", "lyC"}},
    {"EqualAttributesSentOnce",
     [](TJGdata& jg) {
       AddLine(jg, Attr(0, 1, 5), 0, 0, 100, 0);
       AddLine(jg, Attr(0, 1, 5), 0, 0, 0, 100);
     },
     {"lg0", "ly1", "lc5", "lt1", "0 0 100 0", "0 0 0 100", "ly0"}},
    {"ZusunFirst",
     [](TJGdata& jg) {
       // "bz" comes once, ahead of the first layer record. A point sends its colour as "pn" and
       // has no line type record.
       jg.Zusun = true;
       AddPoint(jg, Attr(0, 0, 2));
     },
     {"bz", "lg0", "ly0", "pn2", "pt 1 2"}},
    {"DeletedAndBlocksLeaveNoTrace",
     [](TJGdata& jg) {
       AddLine(jg, Attr(1, 2, 3), 0, 0, 1, 0);
       // Deleting only changes the kind in the index; the line stays in EntLine. Its group 1,
       // layer 2 and colour 3 must not show up in the output.
       jg.EntNo[0].yn = kKindDeleted;
       TJwwEntBlk& b = jg.AddEntity(kKindBlock, jg.EntBlk, jg.EntBlkN);
       b.att = Attr(4, 4, 4);
       b.nam = u"blk";
       AddCircle(jg, Attr(5, 6, 7, 8), 2);
     },
     {"lg5", "ly6", "lc7", "lt8", "ci 1 2 2", "lg0", "ly0"}},
    {"AttrBitsEveryTime",
     [](TJGdata& jg) {
       // 17 is 1 + 16, the first and fifth bits, giving "z1" and "z5". Unlike colour or layer,
       // these records are repeated for the second line although its bits are equal.
       AddLine(jg, Attr(0, 0, 1, 1, 0, 17), 0, 0, 1, 0);
       AddLine(jg, Attr(0, 0, 1, 1, 0, 17), 0, 0, 2, 0);
     },
     {"lg0", "ly0", "lc1", "lt1", "z1", "z5", "0 0 1 0", "z1", "z5", "0 0 2 0"}},
    {"ZeroLengthLineSendsAttributesButNotItsBits",
     [](TJGdata& jg) {
       // The line has no length, so "z1" and the coordinates are left out, but its group and
       // colour have already been sent. The second line has the same ones and adds only its
       // geometry.
       AddLine(jg, Attr(2, 0, 3, 1, 0, 1), 5, 5, 5, 5);
       AddLine(jg, Attr(2, 0, 3), 0, 0, 1, 0);
     },
     {"lg2", "ly0", "lc3", "lt1", "0 0 1 0", "lg0", "ly0"}},
    {"WidthOnlyWhenExchanged",
     [](TJGdata& jg) {
       // With WidF set, the line sends "lw4" and the two-point solid "lw6". The point sends no
       // width, and the three-point solid sends none for its 7.
       jg.WidF = true;
       AddLine(jg, Attr(0, 0, 1, 1, 4), 0, 0, 1, 0);
       AddPoint(jg, Attr(0, 0, 1, 1, 4));
       AddSolid2(jg, Attr(0, 0, 1, 1, 6), 1);
       AddSolid3(jg, Attr(0, 0, 1, 1, 7), 2);
     },
     {"lg0", "ly0", "lc1", "lt1", "lw4", "0 0 1 0", "pn1", "pt 1 2", "lw6", "sl 0 0 1 0",
      "sl 0 0 1 0 2 0"}},
    {"TextOnPredefinedKind",
     [](TJGdata& jg) { AddText(jg, Attr(0, 0, 4), U("文字")); },
     {"lg0", "ly0", "cn3", "cc0", "cn\"$<ＭＳ ゴシック>", "ch 0 0 1 0 \"文字"}},
    {"TextOnFreeKindWithOwnColour",
     [](TJGdata& jg) {
       TJwwEntText& t = AddText(jg, Attr(0, 0, 4), U("A"));
       // Kind 0 is the free size: "cn0" then carries mw, mh, md and the entity's Col, here 2.5 3
       // 0.5 4, while cc goes out separately. The direction no = 1 selects "cv" where 0 gives
       // "ch".
       t.cn = 0;
       t.cc = 5;
       t.no = 1;
       t.fo = U("ＭＳ 明朝");
     },
     {"lg0", "ly0", "cn0 2.5 3 0.5 4", "cc5", "cn\"$ＭＳ 明朝", "cv 0 0 1 0 \"A"}},
    {"DimensionTakesPartsFromThreePlaces",
     [](TJGdata& jg) {
       TJwwEntDim& d = AddDim(jg, Attr(1, 2, 9, 9, 0, 2), 3);
       // Group, layer and bits come from the dimension itself (1, 2 and "z2"), colour and line
       // type from its line part (5 and 6), the text colour from its text part (4). The layers 7
       // and 8 of the parts and the 9s of the dimension must not appear.
       d.lin.att = Attr(7, 7, 5, 6);
       d.txt.att = Attr(8, 8, 4);
       d.txt.cn = 0;
       d.txt.cc = 2;
     },
     {"lg1", "ly2", "lc5", "lt6", "cn0 2 2 0 4", "cc2", "cn\"$<ＭＳ ゴシック>", "z2", "msg",
      "0 0 3 0", "cs 0 1 1 0 \"3", "lg0", "ly0"}},
    {"SolidOwnColourTen",
     [](TJGdata& jg) {
       TJwwEntSld4& s = AddSolid4(jg, Attr(0, 0, 10), 1);
       // Color is sent only with colour number 10, as "lc10 255". The next case has the same Color
       // on number 3 and expects a plain "lc3".
       s.Color = 255;
       s.x3 = 1, s.y3 = 1;
     },
     {"lg0", "ly0", "lc10 255", "sl 0 0 1 0 1 1 0 1"}},
    {"SolidOwnPlainColour",
     [](TJGdata& jg) {
       TJwwEntSld4& s = AddSolid4(jg, Attr(0, 0, 3), 1);
       s.Color = 255;
       s.y3 = 1;
     },
     {"lg0", "ly0", "lc3", "sl 0 0 1 0 1 1 0 1"}},
    {"RoundAndRingSolids",
     [](TJGdata& jg) {
       // The last number of each record is fl for the two round kinds and ri for the two rings.
       AddRound(jg, kKindSolidC, Attr(0, 0, 2), 5, -1);
       AddRound(jg, kKindSolidE, Attr(0, 0, 2), 5, 100);
       AddRing(jg, kKindSolidO, Attr(0, 0, 2), 1);
       AddRing(jg, kKindSolidG, Attr(0, 0, 2), 2);
     },
     {"lg0", "ly0", "lc2", "sc 0 0 5 1 0 0 90 -1", "se 0 0 5 1 0 0 90 100", "so 0 0 5 1 0 0 90 1",
      "sg 0 0 5 1 0 0 90 2"}},
    {"LinesOfAPolylineArePlainInIndexOrder",
     [](TJGdata& jg) {
       // Both lines carry polyline number 1, but S_EntAll ignores it: no "pl" block is opened and
       // the circle keeps its place between them.
       AddLine(jg, Attr(0, 0, 1), 0, 0, 1, 0, 1);
       AddCircle(jg, Attr(0, 0, 1), 2);
       AddLine(jg, Attr(0, 0, 1), 1, 0, 1, 1, 1);
     },
     {"lg0", "ly0", "lc1", "lt1", "0 0 1 0", "ci 1 2 2", "1 0 1 1"}},
};

std::string StoreCaseName(const testing::TestParamInfo<StoreCase>& param) {
  return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Table, WriteAllStore, testing::ValuesIn(kStoreCases), StoreCaseName);

// ---- Attribute bits go out only with their entity ---------------------------------------------

struct BitsCase {
  const char* name;
  // The flag asks for the drawable or the degenerate shape of the same kind, so one entry serves
  // both halves of the test.
  std::function<void(TJGdata&, const TJwwEntAttr&, bool drawable)> add;
};

void PrintTo(const BitsCase& c, std::ostream* os) { *os << c.name; }

class BitsWithGeometry : public testing::TestWithParam<BitsCase> {};

// Each kind, once drawable and once degenerate, with bits 1 and 4 set: the "z" records appear
// exactly when a geometry record follows them.
TEST_P(BitsWithGeometry, BitsOnlyWhenGeometrySent) {
  for (bool drawable : {true, false}) {
    SCOPED_TRACE(drawable ? "drawable" : "degenerate");
    // A new store for each pass keeps attributes sent in the first from affecting the second.
    TJGdata jg;
    // Bits 5 is 1 + 4, the first and third bits, so a drawn entity sends "z1" and "z3".
    GetParam().add(jg, Attr(0, 0, 1, 1, 0, 5), drawable);
    const Lines lines = WriteAll(jg);
    int bits = 0;
    for (const std::string& l : lines) bits += l == "z1" || l == "z3";
    EXPECT_EQ(bits, drawable ? 2 : 0);
    if (drawable) {
      // The bits stand right before the entity's first geometry line.
      const auto z = std::find(lines.begin(), lines.end(), "z1");
      // These two checks are fatal because the line below reads z + 1, which must not run past the
      // end of the list.
      ASSERT_NE(z, lines.end());
      ASSERT_GE(lines.end() - z, 3);  // z1, z3 and the geometry
      EXPECT_EQ(*(z + 1), "z3");
    }
  }
}

// What counts as degenerate differs by kind: a line without length, a circle of radius 0, an arc
// with he 0, a text that is only a blank or has no direction, or solids with points that coincide.
// The kKindSolidC case uses fl = 1, the kKindSolidE case radius 0.
const BitsCase kBitsCases[] = {
    {"Line", [](TJGdata& jg, const TJwwEntAttr& a, bool d) { AddLine(jg, a, 0, 0, d ? 1 : 0, 0); }},
    {"Circle", [](TJGdata& jg, const TJwwEntAttr& a, bool d) { AddCircle(jg, a, d ? 1 : 0); }},
    {"Arc", [](TJGdata& jg, const TJwwEntAttr& a, bool d) { AddArc(jg, a, 1, d ? 0.5 : 0); }},
    {"Text",
     [](TJGdata& jg, const TJwwEntAttr& a, bool d) { AddText(jg, a, d ? U("x") : U(" ")); }},
    {"TextWithoutVector",
     [](TJGdata& jg, const TJwwEntAttr& a, bool d) { AddText(jg, a, U("x")).x2 = d ? 1 : 0; }},
    {"Dimension", [](TJGdata& jg, const TJwwEntAttr& a, bool d) { AddDim(jg, a, d ? 2 : 0); }},
    {"Solid2", [](TJGdata& jg, const TJwwEntAttr& a, bool d) { AddSolid2(jg, a, d ? 1 : 0); }},
    {"Solid3", [](TJGdata& jg, const TJwwEntAttr& a, bool d) { AddSolid3(jg, a, d ? 2 : 1); }},
    {"Solid4ThirdOnFirst",
     [](TJGdata& jg, const TJwwEntAttr& a, bool d) { AddSolid4(jg, a, d ? 2 : 0); }},
    {"Solid4BecomingDegenerateTriangle",
     [](TJGdata& jg, const TJwwEntAttr& a, bool d) {
       TJwwEntSld4& s = AddSolid4(jg, a, 1);  // P3 = P2: the triangle P1 P2 P4
       // The triangle's last corner is either 0 1, which leaves three distinct points, or 1 0,
       // which falls on P2.
       s.x4 = d ? 0 : 1;
       s.y4 = d ? 1 : 0;
     }},
    {"SolidC",
     [](TJGdata& jg, const TJwwEntAttr& a, bool d) { AddRound(jg, kKindSolidC, a, 5, d ? 5 : 1); }},
    {"SolidE",
     [](TJGdata& jg, const TJwwEntAttr& a, bool d) { AddRound(jg, kKindSolidE, a, d ? 5 : 0, 0); }},
    {"SolidO",
     [](TJGdata& jg, const TJwwEntAttr& a, bool d) { AddRing(jg, kKindSolidO, a, d ? 1 : 5); }},
    {"SolidG",
     [](TJGdata& jg, const TJwwEntAttr& a, bool d) { AddRing(jg, kKindSolidG, a, d ? 1 : 0); }},
};

std::string BitsCaseName(const testing::TestParamInfo<BitsCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Kinds, BitsWithGeometry, testing::ValuesIn(kBitsCases), BitsCaseName);

// The point's 8 gives "z4". The mark's 24 is 8 + 16, yet only "z5" is expected for it. Both share
// the "pt" word, the mark adding bai, ang and cod.
TEST(StoredWriter, PointsAndMarksAlwaysCarryTheirBits) {
  TJGdata jg;
  AddPoint(jg, Attr(0, 0, 1, 1, 0, 8));
  AddMark(jg, Attr(0, 0, 1, 1, 0, 24));
  EXPECT_EQ(WriteAll(jg), (Lines{"lg0", "ly0", "pn1", "z4", "pt 1 2", "z5", "pt 1 2 1 0 3"}));
}

TEST(StoredWriter, PolylineFormKeepsBitsWithTheirLine) {
  TJGdata jg;
  AddLine(jg, Attr(0, 0, 1, 1, 0, 1), 0, 0, 1, 0, 1);
  // This line is dropped together with its "z2", but the block opened by the first line must still
  // be closed with "#".
  AddLine(jg, Attr(0, 0, 1, 1, 0, 2), 1, 0, 1, 0, 1);  // no length
  jg.S_Init();
  jg.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
  EXPECT_EQ(Sent(jg), (Lines{"lg0", "ly0", "lc1", "lt1", "pl", "z1", "0 0 1 0", "#"}));
}

// ---- Overrides ------------------------------------------------------------------------------

TEST(StoredWriter, TextColourOverrideSendsFreeSizeWithOwnSizes) {
  TJGdata jg;
  AddText(jg, Attr(0, 0, 4), U("x"));
  jg.S_Init();
  // The arguments after the position are group, layer, size colour and text colour. Giving colours
  // turns predefined kind 3 into a free size: "cn0" with the text's own 2.5 3 0.5 and colour 5,
  // then "cc7".
  jg.S_EntText(0, -1, -1, 5, 7);
  EXPECT_EQ(Sent(jg), (Lines{"lg0", "ly0", "cn0 2.5 3 0.5 5", "cc7", "cn\"$<ＭＳ ゴシック>",
                             "ch 0 0 1 0 \"x"}));
}

TEST(StoredWriter, SolidColourOverrides) {
  struct Case {
    // a3 replaces the colour number and a4 the Color value. a4 counts only when a3 is 10: with -1
    // the solid keeps its own 10 and 255, and with 4 no Color is sent.
    int32_t a3, a4;
    const char* colour;
  };
  for (const Case& c :
       {Case{-1, 65280, "lc10 255"}, Case{10, 65280, "lc10 65280"}, Case{4, 65280, "lc4"}}) {
    TJGdata jg;
    TJwwEntSld4& s = AddSolid4(jg, Attr(0, 0, 10), 2);
    s.Color = 255;
    jg.S_Init();
    jg.S_EntSolid4(0, -1, -1, c.a3, c.a4);
    EXPECT_EQ(Sent(jg), (Lines{"lg0", "ly0", c.colour, "sl 0 0 1 0 2 0 0 1"})) << c.a3;
  }
}

TEST(StoredWriter, LayerGroupOverrideOnlyInRange) {
  // A group of 16 is treated like -1: the line keeps its own group 2.
  for (int32_t a1 : {-1, 16}) {
    TJGdata jg;
    AddLine(jg, Attr(2, 0, 1), 0, 0, 1, 0);
    jg.S_Init();
    jg.S_EntAll(a1, -1, -1, -1, -1, -1, -1, 0);
    EXPECT_EQ(Sent(jg), (Lines{"lg2", "ly0", "lc1", "lt1", "0 0 1 0", "lg0", "ly0"})) << a1;
  }
  TJGdata jg;
  AddLine(jg, Attr(2, 0, 1), 0, 0, 1, 0);
  AddCircle(jg, Attr(5, 0, 1), 1);
  jg.CurLGrp = 1;
  jg.S_Init();
  // The first four values replace group, layer, colour and line type. Line and circle then have
  // equal attributes, so the circle, stored in group 5, sends only its geometry. The closing
  // records return to the store's current group 1 and layer 0, not to the overrides.
  jg.S_EntAll(3, 4, 6, 2, -1, -1, -1, 0);
  EXPECT_EQ(Sent(jg), (Lines{"lg3", "ly4", "lc6", "lt2", "0 0 1 0", "ci 1 2 1", "lg1", "ly0"}));
}

TEST(StoredWriter, PointColourOverride) {
  TJGdata jg;
  AddPoint(jg, Attr(0, 0, 2));
  AddMark(jg, Attr(0, 0, 3));
  jg.S_Init();
  // The colour override reaches points and marks through "pn". Both become 9, so the mark needs no
  // record of its own.
  jg.S_EntAll(-1, -1, 9, -1, -1, -1, -1, 0);
  EXPECT_EQ(Sent(jg), (Lines{"lg0", "ly0", "pn9", "pt 1 2", "pt 1 2 1 0 3"}));
}

TEST(StoredWriter, PositionOutsideArrayWritesNothing) {
  TJGdata jg;
  AddLine(jg, Attr(0, 0, 1), 0, 0, 1, 0);
  jg.S_Init();
  // Position 1 is past the single stored line, although the array already has 1000 slots, so the
  // limit is the count in use and not the array size. The circle array is empty, and -1 lies below
  // the range.
  jg.S_EntLine(1, -1, -1, -1, -1, -1);
  jg.S_EntCircle(0, -1, -1, -1, -1, -1);
  jg.S_EntText(-1, -1, -1, -1, -1);
  EXPECT_EQ(jg.t_MemN, 0);
}

// ---- Polyline blocks ------------------------------------------------------------------------

TEST(StoredWriter, PolylinesGroupedAfterOtherEntities) {
  TJGdata jg;
  AddLine(jg, Attr(0, 0, 1), 0, 0, 1, 0, 1);
  AddCircle(jg, Attr(0, 0, 1), 2);
  AddLine(jg, Attr(0, 0, 1), 1, 0, 1, 1, 1);
  jg.S_Init();
  // S_EntAllp first sends what belongs to no polyline, then one "pl" to "#" block per number. The
  // circle therefore moves ahead of a line that was stored before it.
  jg.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
  EXPECT_EQ(Sent(jg),
            (Lines{"lg0", "ly0", "lc1", "lt1", "ci 1 2 2", "pl", "0 0 1 0", "1 0 1 1", "#"}));
}

TEST(StoredWriter, PolylinesInAscendingNumberEachOneBlock) {
  TJGdata jg;
  jg.Zusun = true;
  AddLine(jg, Attr(0, 0, 1), 0, 0, 2, 0, 2);
  AddLine(jg, Attr(0, 0, 1), 0, 0, 1, 0, 1);
  AddLine(jg, Attr(0, 0, 5), 0, 0, 0, 3);  // a single line between the polylines
  AddLine(jg, Attr(0, 0, 1), 2, 0, 2, 2, 2);
  AddLine(jg, Attr(0, 0, 3), 1, 0, 1, 1, 1);  // changed colour stands inside the block
  AddLine(jg, Attr(0, 0, 3), 5, 5, 6, 6, 4);  // polyline 4 has a single line
  // This removes the first line of polyline 2, so its block starts with the line from 2 0 to 2 2.
  jg.EntNo[0].yn = kKindDeleted;
  // Stored last, after polyline 4, yet it joins the block of polyline 2 because lines are gathered
  // by number. Number 3 is not in use and leaves no empty block.
  AddLine(jg, Attr(0, 0, 1), 9, 9, 8, 8, 2);
  jg.S_Init();
  jg.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
  EXPECT_EQ(Sent(jg), (Lines{"bz",  "lg0", "ly0",     "lc5",     "lt1",     "0 0 0 3",  //
                             "lc1", "pl",  "0 0 1 0", "lc3",     "1 0 1 1", "#",        //
                             "lc1", "pl",  "2 0 2 2", "9 9 8 8", "#",                   //
                             "lc3", "pl",  "5 5 6 6", "#"}));
}

TEST(StoredWriter, PolylineFormClosesWhenNextEntryIsNotItsLine) {
  TJGdata jg;
  AddLine(jg, Attr(0, 0, 1), 0, 0, 1, 0, 7);
  AddLine(jg, Attr(0, 0, 1), 1, 0, 2, 0, 7);
  AddLine(jg, Attr(0, 0, 1), 2, 0, 3, 0, 8);
  jg.S_Init();
  int32_t cn = 0;
  // The arguments start with the position in EntLine and the position in the index, equal here
  // because only lines are stored. cn is passed by reference and carries the number of the open
  // polyline between calls, 0 when none is open.
  jg.S_EntLine(0, 0, cn, -1, -1, -1, -1, -1);
  EXPECT_EQ(cn, 7);  // entry 1 is a line of polyline 7: the block stays open
  jg.S_EntLine(1, 1, cn, -1, -1, -1, -1, -1);
  EXPECT_EQ(cn, 0);                            // entry 2 belongs to polyline 8
  // No entry follows, so the block is opened and closed within this one call.
  jg.S_EntLine(2, 2, cn, -1, -1, -1, -1, -1);  // last entry of the index
  EXPECT_EQ(cn, 0);
  EXPECT_EQ(Sent(jg), (Lines{"lg0", "ly0", "lc1", "lt1", "pl", "0 0 1 0", "1 0 2 0", "#", "pl",
                             "2 0 3 0", "#"}));
}

#ifndef _WIN32
// ---- Escape -----------------------------------------------------------------------------------

// Escape is down from the moment the process receives SIGINT, so these run in a child process.
template <class Body>
void InChildWithEscapeDown(Body body) {
  // The signal marks Escape as down for the whole process, so raising it in the test process
  // itself would also stop the output of later tests.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // This must come before the raise, since the default action of SIGINT would end the child.
    platform::WatchEscape();
    std::raise(SIGINT);
    // The child reports through its exit status because a failed expectation there would not reach
    // the parent. _exit also keeps it from returning into the test runner or flushing output
    // buffers copied from the parent.
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // False when a signal ended the child, in which case the exit status below would mean nothing.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(StoredWriterEscape, HeldAtStartLeavesOnlyClosingLayers) {
  InChildWithEscapeDown([] {
    TJGdata jg;
    // With this set a normal run would begin with "bz"; after the stop it must be missing too.
    jg.Zusun = true;
    jg.CurLGrp = 2;
    jg.CurLay = 11;
    for (int k = 0; k < 250; ++k) AddLine(jg, Attr(0, 0, 1), 0, 0, 1, k);
    jg.S_Init();
    // Puts a record into the buffer before the walk starts. Its absence from the result shows that
    // the stop discards what was already collected, not just what would follow.
    jg.SendMem(u"hd");
    jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    return Sent(jg) == Lines{"lg2", "lyB"};
  });
}

// Neither the circle nor the polyline may appear, and no lone "pl" or "#" may be left behind. The
// closing group and layer are still sent.
TEST(StoredWriterEscape, GroupedOutputStopsToo) {
  InChildWithEscapeDown([] {
    TJGdata jg;
    AddLine(jg, Attr(0, 0, 1), 0, 0, 1, 0, 1);
    AddCircle(jg, Attr(0, 0, 1), 2);
    jg.S_Init();
    jg.SendMem(u"hd");
    jg.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
    return Sent(jg) == Lines{"lg0", "ly0"};
  });
}
#endif

}  // namespace
}  // namespace tomarigi
