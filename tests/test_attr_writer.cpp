// The attribute records sent only when they change.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "store/jgdata.hpp"
#include "support/sent_lines.hpp"
#include "support/test_support.hpp"

namespace tomarigi {
namespace {

using test::Lines;
using test::Sent;
using test::U;

// ---- Send-when-changed rules ------------------------------------------------------------------

struct AttrCase {
  // Becomes part of the test's name through CaseName, so it must be unique in the table and hold
  // just letters and digits.
  const char* name;
  std::function<void(TJGdata&)> calls;  // made right after S_Init
  // The whole buffer in sending order. An empty list means that the calls must send nothing.
  Lines expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of the raw bytes of the struct.
void PrintTo(const AttrCase& c, std::ostream* os) { *os << c.name; }

class AttrRecords : public testing::TestWithParam<AttrCase> {};

// Each case starts from a fresh TJGdata, so no remembered value carries over from one row to the
// next.
TEST_P(AttrRecords, SendsExactlyTheseLines) {
  TJGdata jg;
  jg.S_Init();
  GetParam().calls(jg);
  EXPECT_EQ(Sent(jg), GetParam().expected);
  // The separate line counter must agree with the buffer after any mix of sent and suppressed
  // records.
  EXPECT_EQ(jg.t_MemN, jg.t_Mem.Count());
}

const AttrCase kAttrCases[] = {
    {"EveryFirstCallAfterInitSendsResetValues",
     [](TJGdata& jg) {
       // Without WidF, S_Wid sends nothing and the lw0 line would be missing.
       jg.WidF = true;
       // These values equal the ones S_Init leaves behind. They are still sent because S_Init
       // raises the flags that force the first record of each kind.
       jg.S_LGrp(0);
       jg.S_Lay(0);
       jg.S_Col(1, 0);
       jg.S_Ltp(1, 0);
       jg.S_Wid(0);
       jg.S_Mjs(1, 2.0, 2.0, 0.0, 1, 0);
       jg.S_Mbs(0);
       jg.S_Font(DefaultFontName());
       jg.S_PCol(1, 0);
     },
     {"lg0", "ly0", "lc1", "lt1", "lw0", "cn1", "cc0", "cn\"$<ＭＳ ゴシック>", "pn1"}},
    {"SecondEqualCallsSendNothing",
     [](TJGdata& jg) {
       jg.WidF = true;
       // The second pass repeats every value, so the nine lines of the first pass must stay the
       // only ones.
       for (int k = 0; k < 2; ++k) {
         jg.S_LGrp(2);
         jg.S_Lay(3);
         jg.S_Col(4, 0);
         jg.S_Ltp(5, 0);
         jg.S_Wid(6);
         jg.S_Mjs(7, 1.0, 1.0, 1.0, 1, 0);
         jg.S_Mbs(8);
         jg.S_Font(U("ＭＳ 明朝"));
         jg.S_PCol(9, 0);
       }
     },
     {"lg2", "ly3", "lc4", "lt5", "lw6", "cn7", "cc8", "cn\"$ＭＳ 明朝", "pn9"}},
    {"ColourItemNumbersAreMapped",
     [](TJGdata& jg) {
       // With 1 as second argument the number is a list item: 0 and -3 both give this colour, 6.
       // The last S_Col sends lc6 again because 101 came between.
       jg.CurCol = 6;
       jg.S_Col(0, 1);   // the host's current colour
       jg.S_Col(10, 1);  // item 10 is colour 101
       jg.S_Col(-3, 1);
       jg.S_PCol(25, 1);
     },
     {"lc6", "lc101", "lc6", "pn116"}},
    {"LineTypeItemNumbersAreMapped",
     [](TJGdata& jg) {
       // Item 0 falls back to this line type, 4. Item 19 becomes 31, but with 0 as second argument
       // 19 is sent as it stands.
       jg.CurLtp = 4;
       jg.S_Ltp(10, 1);
       jg.S_Ltp(19, 1);
       jg.S_Ltp(0, 1);
       jg.S_Ltp(19, 0);
     },
     {"lt11", "lt31", "lt4", "lt19"}},
    {"UnchangedLayerGroupDoesNotForceLayer",
     [](TJGdata& jg) {
       jg.S_LGrp(2);
       jg.S_Lay(3);
       jg.S_LGrp(2);
       jg.S_Lay(3);
     },
     {"lg2", "ly3"}},
    {"ChangedLayerGroupForcesUnchangedLayer",
     [](TJGdata& jg) {
       jg.S_LGrp(2);
       jg.S_Lay(3);
       // A new group forces the next layer record, so ly3 is sent again although the layer number
       // is still 3.
       jg.S_LGrp(4);
       jg.S_Lay(3);
     },
     {"lg2", "ly3", "lg4", "ly3"}},
    {"LayersInUpperCaseHexadecimal",
     [](TJGdata& jg) {
       // Negative numbers appear as their 32-bit two's complement, -1 as FFFFFFFF. The lowest int
       // is written as a difference because 2147483648 does not fit an int literal.
       jg.S_LGrp(15);
       jg.S_Lay(10);
       jg.S_LGrp(255);
       jg.S_Lay(-1);
       jg.S_LGrp(-2147483647 - 1);
     },
     {"lgF", "lyA", "lgFF", "lyFFFFFFFF", "lg80000000"}},
    {"NegativeColourInDecimal", [](TJGdata& jg) { jg.S_Col(-4, 0); }, {"lc-4"}},
    {"WidthOnlyWhenExchanged", [](TJGdata& jg) { jg.S_Wid(5); }, {}},
    {"WidthMinusOneIsHostWidthThenRangeChecked",
     [](TJGdata& jg) {
       // The host width is range checked too: 40000 gives 0, then 7 passes. 30000 is the largest
       // width kept and 30001 gives 0. The final -2 also gives 0, which equals the last width
       // sent, so five calls make four lines.
       jg.WidF = true;
       jg.CurWid = 40000;
       jg.S_Wid(-1);
       jg.CurWid = 7;
       jg.S_Wid(-1);
       jg.S_Wid(30000);
       jg.S_Wid(30001);
       jg.S_Wid(-2);
     },
     {"lw0", "lw7", "lw30000", "lw0"}},
    {"BasePointOutOfRangeIsZero",
     [](TJGdata& jg) {
       jg.S_Mbs(9);
       jg.S_Mbs(8);
       jg.S_Mbs(-1);
     },
     {"cc0", "cc8", "cc0"}},
    {"FreeTextSizeAsFourReals",
     [](TJGdata& jg) { jg.S_Mjs(0, 2.5, 3.0, 0.25, 7, 0); },
     {"cn0 2.5 3 0.25 7"}},
    {"FreeTextColourItemIsMapped",
     [](TJGdata& jg) { jg.S_Mjs(0, 2.0, 2.0, 0.0, 10, 1); },
     {"cn0 2 2 0 101"}},
    {"UnknownKindWithHostFreeSize",
     [](TJGdata& jg) {
       // Kind 12 is unknown, so the host's kind is taken. As that is 0, the sizes and colour come
       // from the host as well and the 9s passed in are ignored.
       jg.CurMjs = 0;
       jg.CurMjsW = 4.5;
       jg.CurMjsH = 5.0;
       jg.CurMjsD = 0.5;
       jg.CurMjsC = 3;
       jg.S_Mjs(12, 9.0, 9.0, 9.0, 9, 0);
     },
     {"cn0 4.5 5 0.5 3"}},
    {"UnknownKindTakesHostKind",
     [](TJGdata& jg) {
       // The kind remembered is the resolved 4, not the -1 passed in, so the following call with 4
       // sends nothing.
       jg.CurMjs = 4;
       jg.S_Mjs(-1, 9.0, 9.0, 9.0, 9, 0);
       jg.S_Mjs(4, 1.0, 1.0, 1.0, 1, 0);
     },
     {"cn4"}},
    {"PredefinedKindIgnoresSizes",
     [](TJGdata& jg) {
       jg.S_Mjs(3, 1.0, 1.0, 1.0, 1, 0);
       jg.S_Mjs(3, 5.0, 6.0, 7.0, 8, 0);
     },
     {"cn3"}},
    {"FreeSizeComparedExactly",
     [](TJGdata& jg) {
       // Four calls make three lines: the second is an exact repeat, the third differs in the last
       // bit of the width, the fourth in the colour alone.
       jg.S_Mjs(0, 1.0, 2.0, 0.0, 1, 0);
       jg.S_Mjs(0, 1.0, 2.0, 0.0, 1, 0);
       // One bit wider still counts as a change, though it prints alike.
       jg.S_Mjs(0, std::nextafter(1.0, 2.0), 2.0, 0.0, 1, 0);
       jg.S_Mjs(0, std::nextafter(1.0, 2.0), 2.0, 0.0, 2, 0);
     },
     {"cn0 1 2 0 1", "cn0 1 2 0 1", "cn0 1 2 0 2"}},
    {"FreeSizeAfterPredefinedKindComparesRememberedSize",
     [](TJGdata& jg) {
       // The third call repeats the remembered sizes but is sent all the same, because the kind
       // went from 0 to 3 and back.
       jg.S_Mjs(0, 2.0, 2.0, 0.0, 1, 0);
       jg.S_Mjs(3, 9.0, 9.0, 9.0, 9, 0);
       jg.S_Mjs(0, 2.0, 2.0, 0.0, 1, 0);
     },
     {"cn0 2 2 0 1", "cn3", "cn0 2 2 0 1"}},
    {"EmptyFontIsHostFont",
     [](TJGdata& jg) {
       // Both the empty name and <> stand for this font, so the second call is a repeat. After
       // Arial Narrow, <> is a change again.
       jg.CurFont = U("ＭＳ 明朝");
       jg.S_Font(u"");
       jg.S_Font(u"<>");
       jg.S_Font(U("Arial Narrow"));
       jg.S_Font(u"<>");
     },
     {"cn\"$ＭＳ 明朝", "cn\"$Arial Narrow", "cn\"$ＭＳ 明朝"}},
    {"FontComparedCaseSensitively",
     [](TJGdata& jg) {
       jg.S_Font(u"arial");
       jg.S_Font(u"Arial");
     },
     {"cn\"$arial", "cn\"$Arial"}},
    {"SolidValueOutOfRangeIsZero",
     [](TJGdata& jg) {
       jg.S_SCol(-5);
       jg.S_SCol(16777215);
       jg.S_SCol(16777216);
     },
     {"lc10 0", "lc10 16777215", "lc10 0"}},
    {"SolidColourAfterColourSendsAgain",
     [](TJGdata& jg) {
       // The closing S_Col(3, 0) is sent as well, since each solid colour moves the remembered
       // line colour to 10.
       jg.S_SCol(0);
       jg.S_Col(3, 0);
       jg.S_SCol(0);  // equal to the remembered value, but the line colour is 3
       jg.S_Col(3, 0);
     },
     {"lc10 0", "lc3", "lc10 0", "lc3"}},
    {"SolidColourSetsLineColourTen",
     [](TJGdata& jg) {
       // S_SCol leaves the line colour at 10, so neither S_Col(10, 0) nor the repeated 5 sends a
       // line.
       jg.S_SCol(5);
       jg.S_Col(10, 0);
       jg.S_SCol(5);
       jg.S_SCol(6);
     },
     {"lc10 5", "lc10 6"}},
    {"SolidColourFromComponents",
     [](TJGdata& jg) {
       // Red is the lowest byte: 255 + 128 * 256 + 1 * 65536 = 98559. Components outside 0 to 255
       // count as 0, so the second call leaves 255 * 65536 = 16711680.
       jg.S_SColRGB(255, 128, 1);
       jg.S_SColRGB(256, -1, 255);
     },
     {"lc10 98559", "lc10 16711680"}},
    {"AttrBitsEveryCall",
     [](TJGdata& jg) {
       // Bits 1, 2, 4, 8 and 16 stand for z1 to z5, and z5 suppresses z4: 24 gives just z5, and 31
       // gives z1, z2, z3, z5. 0 and 32 hold none of these bits and send nothing. Equal calls are
       // sent again.
       jg.S_Attr(24);
       jg.S_Attr(8);
       jg.S_Attr(31);
       jg.S_Attr(0);
       jg.S_Attr(32);
       jg.S_Attr(1);
       jg.S_Attr(1);
     },
     {"z5", "z4", "z1", "z2", "z3", "z5", "z1", "z1"}},
    {"AttrBitsFromFlags",
     [](TJGdata& jg) {
       // The same rule for separate flags: the fourth is dropped when the fifth is set. In the
       // integer form any nonzero value, even -1, counts as set.
       jg.S_Attr(true, false, true, true, true);
       jg.S_Attr(false, true, false, true, false);
       jg.S_Attr(int32_t{0}, int32_t{-1}, int32_t{0}, int32_t{2}, int32_t{0});
       jg.S_Attr(int32_t{5}, int32_t{0}, int32_t{0}, int32_t{1}, int32_t{1});
     },
     {"z1", "z3", "z5", "z2", "z4", "z2", "z4", "z1", "z5"}},
    {"CommentAndArea",
     [](TJGdata& jg) {
       jg.AreaX1 = 1.5;
       jg.AreaY1 = -2.0;
       jg.AreaX2 = 0.0;
       jg.AreaY2 = 1e20;
       jg.S_Comment(U("メモ 1"));
       jg.S_Area();
       jg.S_Area();
     },
     {"h#メモ 1", "hn 1.5 -2 0 1E20", "hn 1.5 -2 0 1E20"}},
};

std::string CaseName(const testing::TestParamInfo<AttrCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Table, AttrRecords, testing::ValuesIn(kAttrCases), CaseName);

TEST(AttrWriter, WidthIgnoredLeavesStateAsItWas) {
  TJGdata jg;
  jg.S_Init();
  // WidF is off here. The flag must stay raised so that the first width after exchange is turned
  // on still gets sent.
  jg.S_Wid(12);
  EXPECT_EQ(jg.w_Wid, 0);
  EXPECT_TRUE(jg.w_FlgWid);
}

TEST(AttrWriter, InitResetsWriterStateButNotBufferOrEntityState) {
  TJGdata jg;
  // Placed in the buffer before the reset, to show at the end that S_Init does not empty it.
  jg.SendMem(u"hd");
  jg.w_LGrp = 5;
  jg.w_Col = 9;
  jg.w_Mjs = 0;
  jg.w_MjsW = 7.0;
  jg.w_Font = U("Arial");
  jg.w_PtCol = 3;
  jg.w_SlCol = 99;
  // Lowered by hand, so that finding them raised below proves S_Init did it.
  jg.w_FlgCol = jg.w_FlgSCol = false;
  jg.w_Attr = 16;
  jg.w_IPNo = 4;
  jg.w_CrvNo = 2;
  jg.S_Init();
  EXPECT_EQ(jg.w_LGrp, 0);
  EXPECT_EQ(jg.w_Col, 1);
  EXPECT_EQ(jg.w_Mjs, 1);
  EXPECT_EQ(jg.w_MjsW, 2.0);
  EXPECT_EQ(jg.w_Font, DefaultFontName());
  EXPECT_EQ(jg.w_PtCol, 1);
  EXPECT_EQ(jg.w_SlCol, 0);
  EXPECT_TRUE(jg.w_FlgCol && jg.w_FlgSCol && jg.w_FlgLGrp && jg.w_FlgMjs && jg.w_FlgFont);
  // These three were set above and must come through S_Init unchanged.
  EXPECT_EQ(jg.w_Attr, 16);
  EXPECT_EQ(jg.w_IPNo, 4);
  EXPECT_EQ(jg.w_CrvNo, 2);
  EXPECT_EQ(Sent(jg), Lines{"hd"});
}

TEST(AttrWriter, SenderRemembersOnlyWhatItSent) {
  TJGdata jg;
  jg.S_Init();
  jg.S_Mjs(0, 4.0, 5.0, 6.0, 7, 0);
  EXPECT_EQ(jg.w_Mjs, 0);
  EXPECT_EQ(jg.w_MjsW, 4.0);
  EXPECT_EQ(jg.w_MjsC, 7);
  jg.S_Mjs(2, 9.0, 9.0, 9.0, 9, 0);
  EXPECT_EQ(jg.w_Mjs, 2);
  EXPECT_EQ(jg.w_MjsW, 4.0);  // a predefined kind keeps the remembered free size
  jg.S_SCol(77);
  EXPECT_EQ(jg.w_Col, 10);
  EXPECT_EQ(jg.w_SlCol, 77);
  EXPECT_FALSE(jg.w_FlgCol);
  // The solid flag stays down after a plain colour. An equal solid colour is sent again because
  // w_Col is no longer 10, not because of the flag.
  jg.S_Col(2, 0);
  EXPECT_FALSE(jg.w_FlgSCol);
}

}  // namespace
}  // namespace tomarigi
