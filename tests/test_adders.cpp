// Adding entities to the store: the attribute setters, each adder's guard and fallbacks, the text,
// dimension and four-corner rules, and the form that takes explicit attributes.
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "store/jgdata.hpp"
#include "support/test_support.hpp"

namespace tomarigi {
namespace {

using test::CaseName;
using test::U;

// Attributes that differ in every field from the current ones of a fresh store.
TJwwEntAttr Distinct() { return TJwwEntAttr{7, 3, 4, 5, 6, 8, 2}; }

// Uses EXPECT for each field, so one call reports all the attributes that differ instead of
// stopping at the first.
void ExpectAttr(const TJwwEntAttr& actual, const TJwwEntAttr& expected) {
  EXPECT_EQ(actual.IPNo, expected.IPNo);
  EXPECT_EQ(actual.LGrp, expected.LGrp);
  EXPECT_EQ(actual.Lay, expected.Lay);
  EXPECT_EQ(actual.Col, expected.Col);
  EXPECT_EQ(actual.Ltp, expected.Ltp);
  EXPECT_EQ(actual.Wid, expected.Wid);
  EXPECT_EQ(actual.Attr, expected.Attr);
}

// ---- Attribute setters -----------------------------------------------------------------------

TEST(Adders, ColourAndLineTypeItems) {
  // With a second argument of 1 the colour number is remapped: 12 becomes 103 here, and 10 becomes
  // 101 in TextKind. With 0 the number is stored as given. The display value aCol has red in its
  // low byte, so 103 shows as 255 * 256 = 65280 and 102 as 255.
  TJGdata jg;
  jg.CurCol = 4;
  jg.CurLtp = 3;
  jg.A_Col(12, 1);
  EXPECT_EQ(jg.w_Col, 103);
  EXPECT_EQ(jg.aCol, 65280);
  jg.A_Col(12, 0);
  EXPECT_EQ(jg.w_Col, 12);
  EXPECT_EQ(jg.aCol, 0);
  // Colour 0 stands for the host's current colour, so CurCol = 4 comes back.
  jg.A_Col(0, 1);
  EXPECT_EQ(jg.w_Col, 4);
  jg.A_Col(102, 2);
  EXPECT_EQ(jg.aCol, 255);
  // Line types are remapped too, but not by one offset: 10 goes to 11 while 19 goes to 31. -1
  // takes CurLtp, and a second argument of 0 leaves 19 as it is.
  jg.A_Ltp(10, 1);
  EXPECT_EQ(jg.w_Ltp, 11);
  jg.A_Ltp(19, 1);
  EXPECT_EQ(jg.w_Ltp, 31);
  jg.A_Ltp(-1, 1);
  EXPECT_EQ(jg.w_Ltp, 3);
  jg.A_Ltp(19, 0);
  EXPECT_EQ(jg.w_Ltp, 19);
}

// Unlike the width and base point setters, these two store what they are given, so 20 and -3 must
// come back unchanged.
TEST(Adders, LayerGroupAndLayerUnchecked) {
  TJGdata jg;
  jg.A_LGrp(20);
  jg.A_Lay(-3);
  EXPECT_EQ(jg.w_LGrp, 20);
  EXPECT_EQ(jg.w_Lay, -3);
}

// One setter call and the value it must leave behind, shared by the range tests below.
struct IntCase {
  int32_t argument;
  int32_t expected;
};

// -1 means the host's width, 0 to 30000 is kept, and anything else in the table becomes 0. Each
// case gets its own store, so no result carries over to the next.
TEST(Adders, WidthRange) {
  const IntCase cases[] = {{-1, 5}, {30001, 0}, {-2, 0}, {30000, 30000}, {0, 0}, {12, 12}};
  for (const IntCase& c : cases) {
    TJGdata jg;
    jg.CurWid = 5;
    jg.A_Wid(c.argument);
    EXPECT_EQ(jg.w_Wid, c.expected) << c.argument;
  }
  TJGdata jg;
  // The host's width has to pass the same range: -1 picks up 40000, which is above 30000 and
  // therefore ends as 0.
  jg.CurWid = 40000;
  jg.A_Wid(-1);
  EXPECT_EQ(jg.w_Wid, 0);
}

TEST(Adders, BasePointRange) {
  const IntCase cases[] = {{0, 0}, {8, 8}, {9, 0}, {-1, 0}, {4, 4}};
  for (const IntCase& c : cases) {
    TJGdata jg;
    // Setting 3 first makes an expected 0 meaningful: it shows that a bad argument resets the base
    // point rather than leaving the previous value.
    jg.A_Mbs(3);
    jg.A_Mbs(c.argument);
    EXPECT_EQ(jg.w_Mbs, c.expected) << c.argument;
  }
}

// Bit 8 gives way when bit 16 is also set, and bits from 32 up are dropped. So 24 = 16 + 8 leaves
// 16, 31 = 16 + 8 + 7 leaves 23, and 33 = 32 + 1 leaves 1, while 8 alone stays.
TEST(Adders, AttributeBits) {
  const IntCase cases[] = {{24, 16}, {8, 8}, {32, 0}, {31, 23}, {7, 7}, {33, 1}, {0, 0}};
  for (const IntCase& c : cases) {
    TJGdata jg;
    // The 4 set here must not show up in the result, since the setter replaces the bits and does
    // not add to them.
    jg.A_Attr(4);
    jg.A_Attr(c.argument);
    EXPECT_EQ(jg.w_Attr, c.expected) << c.argument;
  }
}

// The accepted numbers end at 16777215, which is 2^24 - 1, the largest value three colour bytes
// can hold. One step beyond either end gives 0, not the 77 set before.
TEST(Adders, SolidColour) {
  const IntCase cases[] = {{-1, 0}, {16777216, 0}, {16777215, 16777215}, {102, 102}};
  for (const IntCase& c : cases) {
    TJGdata jg;
    jg.A_SCol(77);
    jg.A_SCol(c.argument);
    EXPECT_EQ(jg.w_SlCol, c.expected) << c.argument;
  }
  TJGdata jg;
  jg.A_SCol(102);
  EXPECT_EQ(jg.aSCol, 255);  // display value of colour 102, not the number itself
  // Each component is checked by itself and a bad one counts as 0. Here 256 is dropped, leaving
  // 255 + 0 * 256 + 1 * 65536; below, -1 is dropped and the other two stay.
  jg.A_SColRGB(255, 256, 1);
  EXPECT_EQ(jg.w_SlCol, 255 + 65536);
  EXPECT_EQ(jg.aSCol, 255 + 65536);
  jg.A_SColRGB(-1, 2, 3);
  EXPECT_EQ(jg.w_SlCol, 2 * 256 + 3 * 65536);
}

// The point colour follows the same remapping as A_Col and writes the same aCol, so a display
// value read later belongs to whichever of the two setters ran last.
TEST(Adders, PointColour) {
  TJGdata jg;
  jg.A_PCol(12, 1);
  EXPECT_EQ(jg.w_PtCol, 103);
  EXPECT_EQ(jg.aCol, 65280);
  jg.A_PCol(12, 0);
  EXPECT_EQ(jg.w_PtCol, 12);
}

// Both "<>" and the empty text select the host's font. A single blank is not empty and is stored
// as a name, so the argument must not be trimmed before the check.
TEST(Adders, Font) {
  TJGdata jg;
  jg.CurFont = U("Mincho");
  jg.A_Font(U("Gothic"));
  EXPECT_EQ(jg.w_Font, U("Gothic"));
  jg.A_Font(U("<>"));
  EXPECT_EQ(jg.w_Font, U("Mincho"));
  jg.A_Font(U("Gothic"));
  jg.A_Font(U(""));
  EXPECT_EQ(jg.w_Font, U("Mincho"));
  jg.A_Font(U(" "));
  EXPECT_EQ(jg.w_Font, U(" "));
}

TEST(Adders, TextKind) {
  TJGdata jg;
  // The arguments are kind, width, height, spacing, colour and the remapping switch known from
  // A_Col. The passed sizes are stored even for kind 3, although ApplyTextStyle later takes the
  // row's sizes for such a kind.
  jg.A_Mjs(3, 1.5, 2.5, 0.5, 5, 0);
  EXPECT_EQ(jg.w_Mjs, 3);
  EXPECT_EQ(jg.w_MjsW, 1.5);
  EXPECT_EQ(jg.w_MjsH, 2.5);
  EXPECT_EQ(jg.w_MjsD, 0.5);
  EXPECT_EQ(jg.w_MjsC, 5);
  EXPECT_EQ(jg.aCol, 192 + 192 * 65536);
  jg.A_Mjs(0, 1, 1, 1, 10, 1);
  EXPECT_EQ(jg.w_MjsC, 101);

  // Out of range: the host's kind, with the host's free size only for kind 0.
  jg.CurMjs = 4;
  // Kind 11 is replaced by CurMjs = 4, yet the passed sizes and colour stay. With CurMjs = 0
  // below, the four host values push out 6, 7, 8 and 9.
  jg.A_Mjs(11, 6, 7, 8, 9, 0);
  EXPECT_EQ(jg.w_Mjs, 4);
  EXPECT_EQ(jg.w_MjsW, 6.0);
  EXPECT_EQ(jg.w_MjsC, 9);
  jg.CurMjs = 0;
  jg.CurMjsW = 4;
  jg.CurMjsH = 5;
  jg.CurMjsD = 1;
  jg.CurMjsC = 3;
  jg.A_Mjs(-1, 6, 7, 8, 9, 0);
  EXPECT_EQ(jg.w_Mjs, 0);
  EXPECT_EQ(jg.w_MjsW, 4.0);
  EXPECT_EQ(jg.w_MjsH, 5.0);
  EXPECT_EQ(jg.w_MjsD, 1.0);
  EXPECT_EQ(jg.w_MjsC, 3);
}

// ---- Guards ----------------------------------------------------------------------------------

struct GuardCase {
  const char* name;
  // A plain function pointer is enough because the lambdas in the table capture nothing; a
  // capturing lambda would not convert.
  void (*add)(TJGdata&);
  int32_t kind;  // 0 when nothing may be added
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of
// GuardCase. It makes reports show the case name instead of the raw bytes of the struct.
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class Guards : public testing::TestWithParam<GuardCase> {};

// A refused entity must leave no trace in either the count or the index. For an accepted one,
// ASSERT ends the test before EntNo[0] is read from an empty index.
TEST_P(Guards, AddOnlyWhatIsSound) {
  TJGdata jg;
  GetParam().add(jg);
  if (GetParam().kind == 0) {
    EXPECT_EQ(jg.EntN, 0);
    EXPECT_TRUE(jg.EntNo.empty());
  } else {
    ASSERT_EQ(jg.EntN, 1);
    EXPECT_EQ(jg.EntNo[0].yn, GetParam().kind);
    EXPECT_EQ(jg.EntNo[0].no, 0);
  }
}

// The tolerance is 1e-10, and the edge itself falls differently by kind. Line ends exactly 1e-10
// apart still make a line, whereas a radius or text vector of exactly 1e-10 counts as zero. Cases
// at 5e-11 and 1e-9 lie clearly on either side. Among the solids, codes 5 and -1 pass A_SolidC but
// not A_SolidD, and 100 passes both.
const GuardCase kGuardCases[] = {
    {"LineHalfTolerance", [](TJGdata& jg) { jg.A_Line(1, 1, 1 + 5e-11, 1 - 5e-11); }, 0},
    {"LineTenTolerancesInX", [](TJGdata& jg) { jg.A_Line(0, 0, 1e-9, 0); }, kKindLine},
    {"LineToleranceIsStrict", [](TJGdata& jg) { jg.A_Line(0, 0, 0, 1e-10); }, kKindLine},
    {"CircleZero", [](TJGdata& jg) { jg.A_Circle(0, 0, 0); }, 0},
    {"CircleNegative", [](TJGdata& jg) { jg.A_Circle(0, 0, -1); }, 0},
    {"CircleHalfTolerance", [](TJGdata& jg) { jg.A_Circle(0, 0, 5e-11); }, 0},
    {"CircleAtTolerance", [](TJGdata& jg) { jg.A_Circle(0, 0, 1e-10); }, 0},
    {"CircleTenTolerances", [](TJGdata& jg) { jg.A_Circle(0, 0, 1e-9); }, kKindCircle},
    // Not a number is no radius, as the writer has it.
    {"CircleNotANumber",
     [](TJGdata& jg) { jg.A_Circle(0, 0, std::numeric_limits<double>::quiet_NaN()); }, 0},
    {"ArcZero", [](TJGdata& jg) { jg.A_Arc(0, 0, 0, 0, 90, 1, 0); }, 0},
    {"Arc", [](TJGdata& jg) { jg.A_Arc(0, 0, 1, 0, 90, 1, 0); }, kKindArc},
    {"Point", [](TJGdata& jg) { jg.A_Ten(0, 0); }, kKindPoint},
    {"Mark", [](TJGdata& jg) { jg.A_Mark(0, 0, 0, 0, 0); }, kKindMark},
    {"TextBlanksOnly", [](TJGdata& jg) { jg.A_Text(0, 0, 0, 1, 0, U("   ")); }, 0},
    {"TextIdeographicSpaceAndTab", [](TJGdata& jg) { jg.A_Text(0, 0, 0, 1, 0, U("\u3000\t")); }, 0},
    {"TextEmpty", [](TJGdata& jg) { jg.A_Text(0, 0, 0, 1, 0, U("")); }, 0},
    {"TextZeroVector", [](TJGdata& jg) { jg.A_Text(0, 0, 0, 1e-10, -1e-10, U("a")); }, 0},
    {"TextVerticalVector", [](TJGdata& jg) { jg.A_Text(0, 0, 0, 0, 1, U("a")); }, kKindText},
    {"DimZeroLine", [](TJGdata& jg) { jg.A_Dim(1, 1, 1, 1, 0, 0, 1, 0, U("a")); }, 0},
    {"DimZeroTextVector", [](TJGdata& jg) { jg.A_Dim(0, 0, 1, 1, 0, 0, 0, 0, U("a")); }, 0},
    {"Dim", [](TJGdata& jg) { jg.A_Dim(0, 0, 1, 1, 0, 0, 1, 0, U("a")); }, kKindDim},
    {"Solid2Equal", [](TJGdata& jg) { jg.A_Solid2(1, 1, 1 + 5e-11, 1); }, 0},
    {"Solid2", [](TJGdata& jg) { jg.A_Solid2(1, 1, 2, 1); }, kKindSolid2},
    {"Solid3FirstTwo", [](TJGdata& jg) { jg.A_Solid3(0, 0, 0, 0, 1, 1); }, 0},
    {"Solid3LastTwo", [](TJGdata& jg) { jg.A_Solid3(0, 0, 1, 1, 1, 1); }, 0},
    {"Solid3Outer", [](TJGdata& jg) { jg.A_Solid3(0, 0, 1, 1, 0, 0); }, 0},
    {"Solid3", [](TJGdata& jg) { jg.A_Solid3(0, 0, 1, 1, 1, 0); }, kKindSolid3},
    {"SolidCBadCode", [](TJGdata& jg) { jg.A_SolidC(0, 0, 1, 1, 0, 0, 0, 1); }, 0},
    {"SolidCZeroRadius", [](TJGdata& jg) { jg.A_SolidC(0, 0, 0, 1, 0, 0, 0, 0); }, 0},
    {"SolidCFlat", [](TJGdata& jg) { jg.A_SolidC(0, 0, 1, 1e-10, 0, 0, 0, 0); }, 0},
    {"SolidCCode5", [](TJGdata& jg) { jg.A_SolidC(0, 0, 1, 1, 0, 0, 0, 5); }, kKindSolidC},
    {"SolidCCodeMinus1", [](TJGdata& jg) { jg.A_SolidC(0, 0, 1, 1, 0, 0, 0, -1); }, kKindSolidC},
    {"SolidCCode100", [](TJGdata& jg) { jg.A_SolidC(0, 0, 1, 1, 0, 0, 0, 100); }, kKindSolidC},
    {"SolidDCode5", [](TJGdata& jg) { jg.A_SolidD(0, 0, 1, 1, 0, 0, 0, 5); }, 0},
    {"SolidDCodeMinus1", [](TJGdata& jg) { jg.A_SolidD(0, 0, 1, 1, 0, 0, 0, -1); }, 0},
    {"SolidDFlat", [](TJGdata& jg) { jg.A_SolidD(0, 0, 1, 0, 0, 0, 0, 0); }, 0},
    {"SolidDCode100", [](TJGdata& jg) { jg.A_SolidD(0, 0, 1, 1, 0, 0, 0, 100); }, kKindSolidE},
    {"SolidOInnerEqualsOuter", [](TJGdata& jg) { jg.A_SolidO(0, 0, 2, 1, 0, 0, 0, 2); }, 0},
    {"SolidOInnerWithinTolerance", [](TJGdata& jg) { jg.A_SolidO(0, 0, 2, 1, 0, 0, 0, 2 - 5e-11); },
     0},
    {"SolidOInnerZero", [](TJGdata& jg) { jg.A_SolidO(0, 0, 2, 1, 0, 0, 0, 0); }, 0},
    {"SolidOInnerNotANumber",
     [](TJGdata& jg) {
       // Comparisons such as < and > with a NaN are false, so a guard must ask whether the radius
       // is good, not whether it is bad, to refuse this one.
       jg.A_SolidO(0, 0, 2, 1, 0, 0, 0, std::numeric_limits<double>::quiet_NaN());
     },
     0},
    {"SolidOFlat", [](TJGdata& jg) { jg.A_SolidO(0, 0, 2, 0, 0, 0, 0, 1); }, 0},
    {"SolidO", [](TJGdata& jg) { jg.A_SolidO(0, 0, 2, 1, 0, 0, 0, 2 - 1e-9); }, kKindSolidO},
    {"SolidGInnerEqualsOuter", [](TJGdata& jg) { jg.A_SolidG(0, 0, 2, 1, 0, 0, 0, 2); }, 0},
    {"SolidG", [](TJGdata& jg) { jg.A_SolidG(0, 0, 2, 1, 0, 0, 0, 1); }, kKindSolidG},
};

// The name field becomes part of the test name, so names must be unique within the table and
// consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Adders, Guards, testing::ValuesIn(kGuardCases), CaseName());

// ---- Fields ----------------------------------------------------------------------------------

TEST(Adders, LineTakesCurrentAttributesAndKeepsThem) {
  // Every attribute gets a different value, so two swapped fields would show. The second line
  // proves that adding the first did not reset the current attributes.
  TJGdata jg;
  jg.A_LGrp(2);
  jg.A_Lay(3);
  jg.A_Col(4, 0);
  jg.A_Ltp(5, 0);
  jg.A_Wid(6);
  jg.A_Attr(1);
  jg.w_IPNo = 9;
  jg.A_Line(1, 2, 3, 4);
  jg.A_Line(5, 6, 7, 8);
  ASSERT_EQ(jg.EntLineN, 2);
  ExpectAttr(jg.EntLine[0].att, TJwwEntAttr{9, 2, 3, 4, 5, 6, 1});
  ExpectAttr(jg.EntLine[1].att, TJwwEntAttr{9, 2, 3, 4, 5, 6, 1});
  EXPECT_EQ(jg.EntLine[0].CrvNo, 0);
  EXPECT_EQ(jg.EntLine[1].x1, 5.0);
  EXPECT_EQ(jg.EntLine[1].y2, 8.0);
  EXPECT_EQ(jg.w_Attr, 1);
  EXPECT_EQ(jg.w_IPNo, 9);
}

// Angles are stored as given, with no wrapping: 400 and -30 stay. A flatness within tolerance of
// zero becomes 1, a full circle's ratio, which covers both 0 and -5e-11; -0.5 is a real flatness
// and keeps its sign.
TEST(Adders, ArcKeepsAnglesAndDefaultsFlatness) {
  TJGdata jg;
  jg.A_Arc(1, 2, 3, 400, -30, 0, 15);
  jg.A_Arc(1, 2, 3, 0, 90, -5e-11, 0);
  jg.A_Arc(1, 2, 3, 0, 90, -0.5, 0);
  ASSERT_EQ(jg.EntArcN, 3);
  const TJwwEntArc& a = jg.EntArc[0];
  EXPECT_EQ(a.cx, 1.0);
  EXPECT_EQ(a.cy, 2.0);
  EXPECT_EQ(a.cr, 3.0);
  EXPECT_EQ(a.sa, 400.0);
  EXPECT_EQ(a.ea, -30.0);
  EXPECT_EQ(a.he, 1.0);
  EXPECT_EQ(a.ka, 15.0);
  EXPECT_EQ(jg.EntArc[1].he, 1.0);
  EXPECT_EQ(jg.EntArc[2].he, -0.5);
}

TEST(Adders, PointsAndMarksTakePointColour) {
  TJGdata jg;
  // Line colour 3 and point colour 6 differ on purpose, so taking the wrong one fails.
  jg.A_Col(3, 0);
  jg.A_PCol(6, 0);
  jg.A_Ten(1, 2);
  jg.A_Mark(3, 4, 2.5, 45, 7);
  EXPECT_EQ(jg.EntPnt[0].att.Col, 6);
  EXPECT_EQ(jg.EntPnt[0].px, 1.0);
  EXPECT_EQ(jg.EntPnt[0].py, 2.0);
  const TJwwEntMark& m = jg.EntMark[0];
  EXPECT_EQ(m.att.Col, 6);
  EXPECT_EQ(m.px, 3.0);
  EXPECT_EQ(m.bai, 2.5);
  EXPECT_EQ(m.ang, 45.0);
  EXPECT_EQ(m.cod, 7);
}

TEST(Adders, MarkFallbacks) {
  struct MarkCase {
    double bai;
    int32_t cod;
    double expectedBai;
    int32_t expectedCod;
  };
  // A scale of 0 or 1e-10 turns into 1, while 2e-10 and the negative -2 are kept. Codes -7 and 11
  // are the outermost ones kept; one step further, -8 and 12, both become -3.
  const MarkCase cases[] = {{0, 12, 1.0, -3},
                            {1e-10, -8, 1.0, -3},
                            {-2, -7, -2.0, -7},
                            {2e-10, 11, 2e-10, 11},
                            {3, 0, 3.0, 0}};
  for (const MarkCase& c : cases) {
    TJGdata jg;
    jg.A_Mark(0, 0, c.bai, 0, c.cod);
    EXPECT_EQ(jg.EntMark[0].bai, c.expectedBai) << c.bai;
    EXPECT_EQ(jg.EntMark[0].cod, c.expectedCod) << c.cod;
  }
}

TEST(Adders, TextFromTextKindRow) {
  TJGdata jg;
  // Row 3 has to win over the sizes 1, 1, 1 and colour 9 passed to A_Mjs, and its colour 7 also
  // over line colour 6. All three sources differ, so the result tells which was used.
  jg.Mojisyu[3] = TJwwMojisyu{4.0, 5.0, 0.5, 7};
  jg.A_Col(6, 0);
  jg.A_Mbs(5);
  jg.A_Mjs(3, 1, 1, 1, 9, 0);
  jg.A_Font(U("Mincho"));
  // Text number 15 is out of range and stored as 0; TextOfFreeSize shows 9 kept and -1 turned into
  // 0. The blanks around the text must survive, since only the test for an all-blank text ignores
  // them.
  jg.A_Text(15, 1, 2, 3, 4, U(" 日本 "));
  ASSERT_EQ(jg.EntTextN, 1);
  const TJwwEntText& t = jg.EntText[0];
  EXPECT_EQ(t.no, 0);
  EXPECT_EQ(t.cc, 5);
  EXPECT_EQ(t.cn, 3);
  EXPECT_EQ(t.mw, 4.0);
  EXPECT_EQ(t.mh, 5.0);
  EXPECT_EQ(t.md, 0.5);
  EXPECT_EQ(t.att.Col, 7);
  EXPECT_EQ(t.att.Ltp, 1);
  EXPECT_EQ(t.x1, 1.0);
  EXPECT_EQ(t.y2, 4.0);
  EXPECT_EQ(t.fo, U("Mincho"));
  EXPECT_EQ(t.st, U(" 日本 "));
}

// Kind 0 has no row, so ApplyTextStyle takes its other branch: the sizes given to A_Mjs and colour
// 9 instead of line colour 6.
TEST(Adders, TextOfFreeSize) {
  TJGdata jg;
  jg.A_Col(6, 0);
  jg.A_Mjs(0, 1.5, 2.5, 0.25, 9, 0);
  jg.A_Text(9, 0, 0, 1, 0, U("x"));
  jg.A_Text(-1, 0, 0, 1, 0, U("y"));
  const TJwwEntText& t = jg.EntText[0];
  EXPECT_EQ(t.no, 9);
  EXPECT_EQ(t.cn, 0);
  EXPECT_EQ(t.mw, 1.5);
  EXPECT_EQ(t.mh, 2.5);
  EXPECT_EQ(t.md, 0.25);
  EXPECT_EQ(t.att.Col, 9);
  EXPECT_EQ(jg.EntText[1].no, 0);
}

struct DimTextCase {
  const char* name;
  // End point of the dimension line, whose start the test fixes at (0, 0).
  double lx2, ly2;
  const char* text;
  const char* expected;
};

// A given text is kept, and an empty or blank one is replaced by the length of the line: (3, 4)
// gives 5. The ideographic space counts as blank, as it does for A_Text. The number is rounded to
// steps of 1e-10 and written without trailing zeros.
TEST(Adders, DimensionText) {
  const DimTextCase cases[] = {
      {"Given", 3, 4, "abc", "abc"},
      {"Length", 3, 4, "", "5"},
      {"LengthForBlanks", 3, 4, " \u3000", "5"},
      // sqrt 2 rounded to 1e-10: 1.4142135623|73 -> 1.4142135624.
      {"RoundedToGrid", 1, 1, "", "1.4142135624"},
      // 2.00000000006 is 20000000000.6 grid steps: rounds up to 2.0000000001.
      {"RoundsHalfUp", 2.00000000006, 0, "", "2.0000000001"},
  };
  for (const DimTextCase& c : cases) {
    TJGdata jg;
    jg.A_Dim(0, 0, c.lx2, c.ly2, 0, 0, 1, 0, U(c.text));
    ASSERT_EQ(jg.EntDimN, 1) << c.name;
    EXPECT_EQ(jg.EntDim[0].txt.st, U(c.expected)) << c.name;
  }
}

TEST(Adders, DimensionFields) {
  TJGdata jg;
  // Just the colour of row 2 is changed, so the width of 3 expected below is the row's value in a
  // fresh store.
  jg.Mojisyu[2].MjsC = 8;
  jg.A_Col(6, 0);
  jg.A_Attr(4);
  jg.A_Mbs(2);
  jg.A_Mjs(2, 1, 1, 1, 9, 0);
  jg.A_Dim(1, 2, 3, 4, 5, 6, 7, 8, U("d"));
  ASSERT_EQ(jg.EntN, 1);
  const TJwwEntDim& d = jg.EntDim[0];
  EXPECT_EQ(d.att.Col, 6);
  EXPECT_EQ(d.att.Attr, 4);
  EXPECT_EQ(d.lin.att.Col, 6);
  EXPECT_EQ(d.lin.CrvNo, 0);
  EXPECT_EQ(d.lin.x1, 1.0);
  EXPECT_EQ(d.lin.y1, 2.0);
  EXPECT_EQ(d.lin.x2, 3.0);
  EXPECT_EQ(d.lin.y2, 4.0);
  // The text part takes the row's colour 8 while the line part stays at 6; the other attributes,
  // such as Attr = 4, are common to both.
  EXPECT_EQ(d.txt.att.Col, 8);
  EXPECT_EQ(d.txt.att.Attr, 4);
  EXPECT_EQ(d.txt.no, 2);
  EXPECT_EQ(d.txt.cc, 2);
  EXPECT_EQ(d.txt.cn, 2);
  EXPECT_EQ(d.txt.mw, 3.0);
  EXPECT_EQ(d.txt.x1, 5.0);
  EXPECT_EQ(d.txt.y2, 8.0);
  EXPECT_EQ(d.txt.fo, U("<ＭＳ ゴシック>"));
  // The line and text live inside the dimension record. Had they also been added on their own,
  // they would be counted here.
  EXPECT_EQ(jg.EntLineN, 0);
  EXPECT_EQ(jg.EntTextN, 0);
}

TEST(Adders, SolidsTakeSolidColour) {
  TJGdata jg;
  // Solids carry their RGB value in a separate Color field, here 1 + 512 + 196608 = 197121. Each
  // of the six adders has to copy it.
  jg.A_SColRGB(1, 2, 3);
  jg.A_Solid2(0, 0, 1, 1);
  jg.A_Solid3(0, 0, 1, 1, 2, 0);
  jg.A_SolidC(1, 2, 3, 0.5, 10, 20, 30, 5);
  jg.A_SolidD(1, 2, 3, 0.5, 10, 20, 30, 100);
  jg.A_SolidO(1, 2, 3, 0.5, 10, 20, 30, 1);
  jg.A_SolidG(1, 2, 3, 0.5, 10, 20, 30, 2);
  const int32_t rgb = 1 + 2 * 256 + 3 * 65536;
  EXPECT_EQ(jg.EntSld2[0].Color, rgb);
  EXPECT_EQ(jg.EntSld3[0].Color, rgb);
  EXPECT_EQ(jg.EntSld3[0].x3, 2.0);
  const TJwwEntSldC& c = jg.EntSldC[0];
  EXPECT_EQ(c.Color, rgb);
  EXPECT_EQ(c.cx, 1.0);
  EXPECT_EQ(c.cy, 2.0);
  EXPECT_EQ(c.cr, 3.0);
  EXPECT_EQ(c.he, 0.5);
  EXPECT_EQ(c.ka, 10.0);
  EXPECT_EQ(c.sa, 20.0);
  EXPECT_EQ(c.da, 30.0);
  EXPECT_EQ(c.fl, 5);
  // What A_SolidD adds is stored in EntSldE under kind kKindSolidE, so look there and not for an
  // array named after the adder.
  EXPECT_EQ(jg.EntSldE[0].fl, 100);
  EXPECT_EQ(jg.EntSldO[0].ri, 1.0);
  EXPECT_EQ(jg.EntSldO[0].da, 30.0);
  EXPECT_EQ(jg.EntSldG[0].ri, 2.0);
  EXPECT_EQ(jg.EntSldG[0].Color, rgb);
  ASSERT_EQ(jg.EntN, 6);
  const int32_t kinds[] = {kKindSolid2, kKindSolid3, kKindSolidC,
                           kKindSolidE, kKindSolidO, kKindSolidG};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(jg.EntNo[k].yn, kinds[k]);
}

// ---- Four corners ----------------------------------------------------------------------------

struct FourCase {
  const char* name;
  double corners[8];
  int32_t kind;                // 0 when nothing is added
  std::vector<double> stored;  // the corners of the solid that is added
};

void PrintTo(const FourCase& c, std::ostream* os) { *os << c.name; }

class FourCorners : public testing::TestWithParam<FourCase> {};

// Reads the first triangle if there is one, otherwise the first four-cornered solid. Call it after
// a solid was added, since EntSld4[0] is read without a check.
std::vector<double> StoredCorners(const TJGdata& jg) {
  if (jg.EntSld3N > 0) {
    const TJwwEntSld3& s = jg.EntSld3[0];
    return {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3};
  }
  const TJwwEntSld4& s = jg.EntSld4[0];
  return {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4};
}

TEST_P(FourCorners, ReduceOrDrop) {
  const FourCase& c = GetParam();
  const double* p = c.corners;
  // Both forms of A_Solid4 run through the same table, so the reduction to a triangle cannot
  // differ between them.
  for (bool withAttr : {false, true}) {
    TJGdata jg;
    if (withAttr) {
      jg.A_Solid4(Distinct(), p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
    } else {
      jg.A_Solid4(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
    }
    if (c.kind == 0) {
      EXPECT_EQ(jg.EntN, 0);
      continue;
    }
    ASSERT_EQ(jg.EntN, 1);
    EXPECT_EQ(jg.EntNo[0].yn, c.kind);
    // Exact comparison is intended: remaining corners are copied, not averaged or rounded.
    EXPECT_EQ(StoredCorners(jg), c.stored);
    const TJwwEntAttr& att = c.kind == kKindSolid3 ? jg.EntSld3[0].att : jg.EntSld4[0].att;
    if (withAttr) {
      ExpectAttr(att, Distinct());
    } else {
      // 1 is the line colour of a fresh store.
      EXPECT_EQ(att.Col, 1);
    }
  }
}

// Equal neighbours, counting the fourth and first as neighbours, merge and leave a triangle. Equal
// opposite corners, first with third or second with fourth, leave no area worth keeping and add
// nothing, as do two merged pairs. In SecondIsFirst, (0,0) (0,0) (5,5) (9,0) becomes (0,0) (5,5)
// (9,0). In WithinTolerance the first corner of the pair is the one stored. A gap of exactly 1e-10
// still separates two corners.
const FourCase kFourCases[] = {
    {"Distinct", {0, 0, 1, 0, 1, 1, 0, 1}, kKindSolid4, {0, 0, 1, 0, 1, 1, 0, 1}},
    {"SecondIsFirst", {0, 0, 0, 0, 5, 5, 9, 0}, kKindSolid3, {0, 0, 5, 5, 9, 0}},
    {"ThirdIsFirst", {0, 0, 1, 0, 0, 0, 0, 1}, 0, {}},
    {"FourthIsFirst", {0, 0, 1, 0, 1, 1, 0, 0}, kKindSolid3, {0, 0, 1, 0, 1, 1}},
    {"ThirdIsSecond", {0, 0, 1, 0, 1, 0, 0, 1}, kKindSolid3, {0, 0, 1, 0, 0, 1}},
    {"FourthIsSecond", {0, 0, 1, 0, 1, 1, 1, 0}, 0, {}},
    {"FourthIsThird", {0, 0, 1, 0, 1, 1, 1, 1}, kKindSolid3, {0, 0, 1, 0, 1, 1}},
    {"FirstTwoAndLastTwo", {0, 0, 0, 0, 1, 1, 1, 1}, 0, {}},
    {"WithinTolerance", {0, 0, 5e-11, 0, 5, 5, 9, 0}, kKindSolid3, {0, 0, 5, 5, 9, 0}},
    {"ToleranceIsStrict", {0, 0, 1e-10, 0, 5, 5, 9, 0}, kKindSolid4, {0, 0, 1e-10, 0, 5, 5, 9, 0}},
};

INSTANTIATE_TEST_SUITE_P(Adders, FourCorners, testing::ValuesIn(kFourCases), CaseName());

// ---- The form with explicit attributes ---------------------------------------------------------

TEST(Adders, ExplicitAttributesReplaceCurrentOnes) {
  TJGdata jg;
  // Current colour 9, point colour 4 and Attr 1 all differ from Distinct(), so any current value
  // leaking into an entity is caught.
  jg.A_Col(9, 0);
  jg.A_PCol(4, 0);
  jg.A_Attr(1);
  const TJwwEntAttr at = Distinct();
  jg.A_Line(at, 0, 0, 1, 1);
  jg.A_Circle(at, 0, 0, 1);
  jg.A_Arc(at, 0, 0, 1, 0, 90, 1, 0);
  jg.A_Ten(at, 1, 1);
  jg.A_Mark(at, 1, 1, 1, 0, 1);
  jg.A_Text(at, 0, 0, 0, 1, 0, U("t"));
  jg.A_Solid2(at, 0, 0, 1, 1);
  jg.A_Solid3(at, 0, 0, 1, 1, 1, 0);
  jg.A_SolidC(at, 0, 0, 1, 1, 0, 0, 0, 0);
  jg.A_SolidD(at, 0, 0, 1, 1, 0, 0, 0, 0);
  jg.A_SolidO(at, 0, 0, 2, 1, 0, 0, 0, 1);
  jg.A_SolidG(at, 0, 0, 2, 1, 0, 0, 0, 1);
  ASSERT_EQ(jg.EntN, 12);
  ExpectAttr(jg.EntLine[0].att, at);
  ExpectAttr(jg.EntCirc[0].att, at);
  ExpectAttr(jg.EntArc[0].att, at);
  ExpectAttr(jg.EntPnt[0].att, at);  // at.Col, not the point colour
  ExpectAttr(jg.EntMark[0].att, at);
  ExpectAttr(jg.EntText[0].att, at);  // at.Col, not the text kind's colour
  ExpectAttr(jg.EntSld2[0].att, at);
  ExpectAttr(jg.EntSld3[0].att, at);
  ExpectAttr(jg.EntSldC[0].att, at);
  ExpectAttr(jg.EntSldE[0].att, at);
  ExpectAttr(jg.EntSldO[0].att, at);
  ExpectAttr(jg.EntSldG[0].att, at);
  // The explicit attributes fill att but not the solid's own Color, which stays at 0 here instead
  // of taking at.Col = 5.
  EXPECT_EQ(jg.EntSld2[0].Color, 0);
  // The current attributes stay as they were.
  EXPECT_EQ(jg.w_Col, 9);
  EXPECT_EQ(jg.w_Attr, 1);
}

// A refused add must not write its attributes onto the entity before it, which would happen if the
// explicit form added first and then patched the last entity unconditionally. The three refused
// calls cover equal ends, a zero radius and equal opposite corners.
TEST(Adders, ExplicitAttributesOnNothingChangeNothing) {
  TJGdata jg;
  jg.A_Line(0, 0, 1, 1);
  jg.A_Line(Distinct(), 2, 2, 2, 2);
  jg.A_Circle(Distinct(), 0, 0, 0);
  jg.A_Solid4(Distinct(), 0, 0, 1, 0, 0, 0, 0, 1);
  ASSERT_EQ(jg.EntN, 1);
  EXPECT_EQ(jg.EntLine[0].att.Col, 1);
  EXPECT_EQ(jg.EntLine[0].att.IPNo, 0);
}

TEST(Adders, ExplicitAttributesOnDimension) {
  TJGdata jg;
  jg.Mojisyu[2].MjsC = 8;
  jg.A_Mjs(2, 1, 1, 1, 9, 0);
  const TJwwEntAttr at = Distinct();
  jg.A_Dim(at, 0, 0, 3, 4, 0, 0, 1, 0, U(""));
  jg.A_Mjs(0, 1, 1, 1, 9, 0);
  jg.A_Dim(at, 0, 0, 3, 4, 0, 0, 1, 0, U("x"));
  ASSERT_EQ(jg.EntDimN, 2);
  const TJwwEntDim& kindRow = jg.EntDim[0];
  ExpectAttr(kindRow.att, at);
  ExpectAttr(kindRow.lin.att, at);
  TJwwEntAttr textAt = at;
  textAt.Col = 8;
  ExpectAttr(kindRow.txt.att, textAt);
  EXPECT_EQ(kindRow.txt.st, U("5"));
  ExpectAttr(jg.EntDim[1].txt.att, at);
}

// at may live in an array that the add moves; the entity still takes its values.
TEST(Adders, ExplicitAttributesFromAnArrayThatGrows) {
  TJGdata jg;
  jg.A_Col(9, 0);
  // The end point k + 1 keeps each line longer than zero, so none is refused and index 999 is the
  // last line.
  for (int k = 0; k < 1000; ++k) jg.A_Line(0, 0, 1, k + 1);
  jg.EntLine[999].att = Distinct();
  jg.A_Line(jg.EntLine[999].att, 0, 0, 5, 5);
  ASSERT_EQ(jg.EntLineN, 1001);
  // The array is longer than its contents: 2000 slots for 1001 lines. EntLineN is therefore the
  // number of lines, not size().
  EXPECT_EQ(jg.EntLine.size(), 2000u);
  ExpectAttr(jg.EntLine[1000].att, Distinct());
}

// Positions count within one kind, so the second line gets 1 although a circle came between. The
// last call has its first two corners equal and must be indexed as the triangle it became.
TEST(Adders, IndexRecordsKindAndPosition) {
  TJGdata jg;
  jg.A_Line(0, 0, 1, 1);
  jg.A_Circle(0, 0, 1);
  jg.A_Line(0, 0, 2, 2);
  jg.A_Solid4(0, 0, 0, 0, 1, 0, 1, 1);
  ASSERT_EQ(jg.EntN, 4);
  const TJwwEntNo expected[] = {{kKindLine, 0}, {kKindCircle, 0}, {kKindLine, 1}, {kKindSolid3, 0}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(jg.EntNo[k].yn, expected[k].yn) << k;
    EXPECT_EQ(jg.EntNo[k].no, expected[k].no) << k;
  }
}

}  // namespace
}  // namespace tomarigi
