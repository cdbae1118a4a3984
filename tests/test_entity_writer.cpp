// The geometry records: keywords, field order, normalised values and dropped degenerate shapes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "store/jgdata.hpp"
#include "support/sent_lines.hpp"
#include "support/test_support.hpp"

namespace tomarigi {
namespace {

using test::Lines;
using test::Sent;
using test::U;

// Sends drawing shapes through TJGdata and compares the text lines that end up in its buffer. A
// table pairs a function that calls one or more senders with the full list of lines expected. The
// single parameterised test gives every row a store of its own, so rows are independent and their
// order is free. Because whole lists are compared, an extra, missing or reordered line fails, and
// a dropped shape is simply an empty list. A last test looks directly at the buffer behind the
// polyline senders.
struct RecordCase {
  // Becomes part of the test's name through CaseName, so it must be unique in the table and use
  // just letters, digits and underscores, as GoogleTest requires.
  const char* name;
  // May call several senders; their lines are expected in call order.
  std::function<void(TJGdata&)> send;
  Lines expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RecordCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class EntityRecords : public testing::TestWithParam<RecordCase> {};

// The senders change nothing but the buffer: the writer state stays as S_Init left it.
TEST_P(EntityRecords, SendsExactlyTheseLines) {
  TJGdata jg;
  jg.S_Init();
  GetParam().send(jg);
  EXPECT_EQ(Sent(jg), GetParam().expected);
  // The separate counter t_MemN must keep step with the list, also after a sender that dropped its
  // shape.
  EXPECT_EQ(jg.t_MemN, jg.t_Mem.Count());
  EXPECT_TRUE(jg.w_FlgLGrp && jg.w_FlgCol && jg.w_FlgMjs);
}

const RecordCase kRecordCases[] = {
    // Lines: equal ends differ by strictly less than 1e-10 in x and y.
    {"Line", [](TJGdata& jg) { jg.S_Line(0, 0, 10, 0); }, {"0 0 10 0"}},
    {"LineFields",
     [](TJGdata& jg) { jg.S_Line(-1.5, 2.25, 1e20, 0.0001); },
     {"-1.5 2.25 1E20 0.0001"}},
    {"LineShorterThanToleranceDropped",
     [](TJGdata& jg) { jg.S_Line(1, 1, 1 + 5e-11, 1 - 5e-11); },
     {}},
    {"LineOfOneNanoUnitSent", [](TJGdata& jg) { jg.S_Line(0, 0, 1e-9, 0); }, {"0 0 1E-9 0"}},
    {"LineOfExactlyToleranceSent", [](TJGdata& jg) { jg.S_Line(0, 0, 0, 1e-10); }, {"0 0 0 1E-10"}},
    // Points and marks.
    {"Point", [](TJGdata& jg) { jg.S_Ten(1.5, -2); }, {"pt 1.5 -2"}},
    {"Mark", [](TJGdata& jg) { jg.S_Mark(1, 2, 3, 45, 5); }, {"pt 1 2 3 45 5"}},
    {"MarkCodesOutsideRangeBecomeMinusThree",
     [](TJGdata& jg) {
       // The codes -7 to 11 are the kept range. 12 and -8 lie one step outside it and turn into
       // -3, while -7 and 11 show that both ends are included.
       jg.S_Mark(0, 0, 1, 0, 12);
       jg.S_Mark(0, 0, 1, 0, -8);
       jg.S_Mark(0, 0, 1, 0, -7);
       jg.S_Mark(0, 0, 1, 0, 11);
     },
     {"pt 0 0 1 0 -3", "pt 0 0 1 0 -3", "pt 0 0 1 0 -7", "pt 0 0 1 0 11"}},
    {"MarkZeroScaleBecomesOne",
     [](TJGdata& jg) {
       // The rule is nearness to zero, not sign: 0 and -1e-10 turn into 1, but -2 passes
       // unchanged.
       jg.S_Mark(0, 0, 0, 0, 1);
       jg.S_Mark(0, 0, -1e-10, 0, 1);
       jg.S_Mark(0, 0, -2, 0, 1);
     },
     {"pt 0 0 1 0 1", "pt 0 0 1 0 1", "pt 0 0 -2 0 1"}},
    // Circles and arcs.
    {"Circle", [](TJGdata& jg) { jg.S_Circle(0, 0, 5); }, {"ci 0 0 5"}},
    {"CircleWithoutRadiusDropped",
     [](TJGdata& jg) {
       // The radius has to be greater than 1e-10. Exactly 1e-10 is dropped, and so is -3, whereas
       // a mark keeps a negative scale.
       jg.S_Circle(0, 0, 1e-10);
       jg.S_Circle(0, 0, 0);
       jg.S_Circle(0, 0, -3);
     },
     {}},
    {"CircularArcHasSevenFields",
     [](TJGdata& jg) { jg.S_Arc(1, 2, 5, 0, 90, 1, 0); },
     {"ci 1 2 5 0 90 1 0"}},
    {"EllipticArcNegativeFlatness",
     [](TJGdata& jg) { jg.S_Arc(0, 0, 5, 10, 370, -0.5, 30); },
     {"ci 0 0 5 10 370 -0.5 30"}},
    {"ArcWithoutFlatnessOrRadiusDropped",
     [](TJGdata& jg) {
       // A negative flatness is valid, as the case above shows with -0.5, so the first two calls
       // are dropped for being zero or within 1e-10 of it. The third has a good flatness and fails
       // on its radius.
       jg.S_Arc(0, 0, 5, 0, 90, 0, 0);
       jg.S_Arc(0, 0, 5, 0, 90, -1e-10, 0);
       jg.S_Arc(0, 0, 0, 0, 90, 1, 0);
     },
     {}},
    // Texts.
    {"Text", [](TJGdata& jg) { jg.S_Text(0, 1, 2, 3, 4, U("abc")); }, {"ch 1 2 3 4 \"abc"}},
    {"TextKeywordsByCode",
     [](TJGdata& jg) {
       // Fourteen calls, from -1 to 12. Codes 0 to 9 pick ch, cv, cs, cr, co, cp, ct, ck, cz and
       // c2 in that order; -1, 10, 11 and 12 fall back to ch.
       for (int32_t no = -1; no <= 12; ++no) jg.S_Text(no, 0, 0, 1, 0, U("x"));
     },
     {"ch 0 0 1 0 \"x", "ch 0 0 1 0 \"x", "cv 0 0 1 0 \"x", "cs 0 0 1 0 \"x", "cr 0 0 1 0 \"x",
      "co 0 0 1 0 \"x", "cp 0 0 1 0 \"x", "ct 0 0 1 0 \"x", "ck 0 0 1 0 \"x", "cz 0 0 1 0 \"x",
      "c2 0 0 1 0 \"x", "ch 0 0 1 0 \"x", "ch 0 0 1 0 \"x", "ch 0 0 1 0 \"x"}},
    {"TextWithoutVectorDropped",
     [](TJGdata& jg) {
       // Both components must be near zero for the text to be dropped. The next case has 0 and
       // 1e-9 and is sent.
       jg.S_Text(0, 1, 1, 0, 0, U("a"));
       jg.S_Text(0, 1, 1, 1e-10, -1e-10, U("a"));
     },
     {}},
    {"TextWithTinyVectorSent",
     [](TJGdata& jg) { jg.S_Text(1, 1, 1, 0, 1e-9, U("a")); },
     {"cv 1 1 0 1E-9 \"a"}},
    {"BlankTextDropped",
     [](TJGdata& jg) {
       // Blank covers the full-width space and the tab as well as the plain space. S_Dim treats
       // such a text differently: it writes the measured length instead.
       jg.S_Text(0, 0, 0, 1, 0, U(" 　 \t"));
       jg.S_Text(0, 0, 0, 1, 0, U(""));
     },
     {}},
    {"TextKeepsItsBlanksAndQuotes",
     [](TJGdata& jg) {
       // The text goes out exactly as given, without trimming or escaping. The record opens a
       // quote and does not close it, so quotes inside the text stay as they are.
       jg.S_Text(0, 0, 0, 1, 0, U(" A "));
       jg.S_Text(0, 0, 0, 1, 0, U("say \"hi\""));
       jg.S_Text(0, 0, 0, 1, 0, U("\x7F"));
     },
     {"ch 0 0 1 0 \" A ", "ch 0 0 1 0 \"say \"hi\"", "ch 0 0 1 0 \"\x7F"}},
    {"JapaneseText",
     [](TJGdata& jg) { jg.S_Text(3, 0, 0, 0.5, 0.5, U("日本　語")); },
     {"cr 0 0 0.5 0.5 \"日本　語"}},
    // Dimensions.
    {"DimensionWithAutoText",
     [](TJGdata& jg) { jg.S_Dim(0, 0, 3, 4, 1, 2, 1, 0, U("")); },
     {"msg", "0 0 3 4", "cs 1 2 1 0 \"5"}},
    {"DimensionWithOwnText",
     [](TJGdata& jg) { jg.S_Dim(0, 0, 3, 4, 1, 2, 1, 0, U("10")); },
     {"msg", "0 0 3 4", "cs 1 2 1 0 \"10"}},
    {"DimensionBlankTextIsLength",
     [](TJGdata& jg) { jg.S_Dim(1, 1, 1, 3.5, 0, 0, 0, 1, U(" 　")); },
     {"msg", "1 1 1 3.5", "cs 0 0 0 1 \"2.5"}},
    {"DimensionLengthRoundsUpOnGrid",
     [](TJGdata& jg) { jg.S_Dim(0, 0, 2.00000000006, 0, 0, 0, 1, 0, U("")); },
     {"msg", "0 0 2.00000000006 0", "cs 0 0 1 0 \"2.0000000001"}},
    {"DimensionLengthRoundsDownOnGrid",
     [](TJGdata& jg) { jg.S_Dim(0, 0, 2.00000000004, 0, 0, 0, 1, 0, U("")); },
     {"msg", "0 0 2.00000000004 0", "cs 0 0 1 0 \"2"}},
    {"DimensionWithoutLengthDropped",
     [](TJGdata& jg) { jg.S_Dim(2, 2, 2, 2 + 1e-11, 0, 0, 1, 0, U("10")); },
     {}},
    {"DimensionWithoutTextVectorDropped",
     [](TJGdata& jg) { jg.S_Dim(0, 0, 3, 4, 1, 2, 0, 1e-10, U("10")); },
     {}},
    // Solids.
    {"Solid2", [](TJGdata& jg) { jg.S_Solid2(0, 0, 1, 1); }, {"sl 0 0 1 1"}},
    {"Solid2SameCornersDropped", [](TJGdata& jg) { jg.S_Solid2(1, 1, 1 + 5e-11, 1); }, {}},
    {"Solid3", [](TJGdata& jg) { jg.S_Solid3(0, 0, 1, 0, 0, 1); }, {"sl 0 0 1 0 0 1"}},
    {"Solid3AnyTwoSameDropped",
     [](TJGdata& jg) {
       // The three calls make the first and second, the first and third, and the second and third
       // corners coincide.
       jg.S_Solid3(0, 0, 0, 0, 0, 1);
       jg.S_Solid3(0, 0, 1, 0, 0, 0);
       jg.S_Solid3(0, 0, 1, 0, 1, 0);
     },
     {}},
    {"Solid4", [](TJGdata& jg) { jg.S_Solid4(0, 0, 1, 0, 1, 1, 0, 1); }, {"sl 0 0 1 0 1 1 0 1"}},
    {"Solid4SecondOnFirst",
     [](TJGdata& jg) { jg.S_Solid4(0, 0, 0, 0, 1, 1, 0, 1); },
     {"sl 0 0 1 1 0 1"}},
    {"Solid4ThirdOnFirst", [](TJGdata& jg) { jg.S_Solid4(0, 0, 1, 0, 0, 0, 0, 1); }, {}},
    {"Solid4FourthOnFirst",
     [](TJGdata& jg) { jg.S_Solid4(0, 0, 1, 0, 1, 1, 0, 0); },
     {"sl 0 0 1 0 1 1"}},
    {"Solid4ThirdOnSecond",
     [](TJGdata& jg) { jg.S_Solid4(0, 0, 1, 0, 1, 0, 0, 1); },
     {"sl 0 0 1 0 0 1"}},
    {"Solid4FourthOnSecond", [](TJGdata& jg) { jg.S_Solid4(0, 0, 1, 0, 1, 1, 1, 0); }, {}},
    {"Solid4FourthOnThird",
     [](TJGdata& jg) { jg.S_Solid4(0, 0, 1, 0, 1, 1, 1, 1); },
     {"sl 0 0 1 0 1 1"}},
    {"Solid4TwoPairsDropped", [](TJGdata& jg) { jg.S_Solid4(0, 0, 0, 0, 1, 1, 1, 1); }, {}},
    {"RoundSolidFlatnessBeforeAngles",
     [](TJGdata& jg) { jg.S_SolidC(1, 2, 5, 0.5, 30, 0, 360, 0); },
     {"sc 1 2 5 0.5 30 0 360 0"}},
    {"RoundSolidCodes",
     [](TJGdata& jg) {
       // Of these codes -1, 0, 5 and 100 give a record. With -2, 1, 99 and 101 the whole solid is
       // dropped; the code is not replaced, as it is for marks.
       for (int32_t cod : {-2, -1, 0, 1, 5, 99, 100, 101}) jg.S_SolidC(0, 0, 5, 1, 0, 0, 90, cod);
     },
     {"sc 0 0 5 1 0 0 90 -1", "sc 0 0 5 1 0 0 90 0", "sc 0 0 5 1 0 0 90 5",
      "sc 0 0 5 1 0 0 90 100"}},
    {"RoundSolidEClassCodes",
     [](TJGdata& jg) {
       // Narrower than S_SolidC: -1 and 5 are dropped here, leaving 0 and 100.
       for (int32_t cod : {-1, 0, 5, 100}) jg.S_SolidD(0, 0, 5, 1, 0, 0, 90, cod);
     },
     {"se 0 0 5 1 0 0 90 0", "se 0 0 5 1 0 0 90 100"}},
    {"RoundSolidsWithoutRadiusOrFlatnessDropped",
     [](TJGdata& jg) {
       // The codes used are accepted ones, so the radius or the flatness alone causes each drop.
       jg.S_SolidC(0, 0, 0, 1, 0, 0, 90, 0);
       jg.S_SolidC(0, 0, 5, 1e-10, 0, 0, 90, 0);
       jg.S_SolidD(0, 0, -5, 1, 0, 0, 90, 0);
       jg.S_SolidD(0, 0, 5, 0, 0, 0, 90, 100);
     },
     {}},
    {"RingSolids",
     [](TJGdata& jg) {
       // The last argument has to be smaller than the radius. A gap of 1e-9 is enough; the next
       // case shows that 1e-10 is not.
       jg.S_SolidO(1, 2, 5, 0.5, 30, 0, 180, 4.999999999);
       jg.S_SolidG(1, 2, 5, -1, 0, 90, 180, 1);
     },
     {"so 1 2 5 0.5 30 0 180 4.999999999", "sg 1 2 5 -1 0 90 180 1"}},
    {"RingSolidsWithBadRadiiDropped",
     [](TJGdata& jg) {
       // In turn: equal radii, a gap of 1e-10, a zero last argument, one larger than the radius,
       // and finally good radii with zero flatness.
       jg.S_SolidO(0, 0, 5, 1, 0, 0, 90, 5);
       jg.S_SolidO(0, 0, 5, 1, 0, 0, 90, 5 - 1e-10);
       jg.S_SolidG(0, 0, 5, 1, 0, 0, 90, 0);
       jg.S_SolidG(0, 0, 5, 1, 0, 0, 90, 6);
       jg.S_SolidG(0, 0, 5, 0, 0, 0, 90, 1);
     },
     {}},
    // Polylines.
    {"PLineMarks",
     [](TJGdata& jg) {
       // These two write their marks regardless of the buffer, while S_PLine sends nothing when no
       // segment was set.
       jg.S_PLineStart();
       jg.S_PLineEnd();
     },
     {"pl", "#"}},
    {"PLineEmptySendsNothing", [](TJGdata& jg) { jg.S_PLine(); }, {}},
    {"PLineOneSegmentIsPlainLine",
     [](TJGdata& jg) {
       // A single buffered segment goes out without the pl and # marks.
       jg.S_PLineSet(0, 0, 1, 0);
       jg.S_PLine();
     },
     {"0 0 1 0"}},
    {"PLineBlock",
     [](TJGdata& jg) {
       jg.S_PLineSet(0, 0, 1, 0);
       // Starts and ends at the same point, so it is dropped like any such line; its neighbours
       // still join at (1, 0).
       jg.S_PLineSet(1, 0, 1, 0);
       jg.S_PLineSet(1, 0, 1, 1);
       jg.S_PLine();
     },
     {"pl", "0 0 1 0", "1 0 1 1", "#"}},
    {"PLineOfZeroLengthSegmentsKeepsBlock",
     [](TJGdata& jg) {
       // The number of buffered segments, here two, decides on the block, not how many lines
       // survive. Both are dropped and the marks remain.
       jg.S_PLineSet(0, 0, 0, 0);
       jg.S_PLineSet(2, 2, 2, 2);
       jg.S_PLine();
     },
     {"pl", "#"}},
    {"PLineSendKeepsBufferResetEmptiesIt",
     [](TJGdata& jg) {
       // S_PLine does not empty the buffer: the second call repeats the line, and the third sends
       // nothing because of the reset. The segment set afterwards starts a new list and goes out
       // alone.
       jg.S_PLineSet(0, 0, 1, 0);
       jg.S_PLine();
       jg.S_PLine();
       jg.S_PLineReset();
       jg.S_PLine();
       jg.S_PLineSet(5, 5, 6, 6);
       jg.S_PLine();
     },
     {"0 0 1 0", "0 0 1 0", "5 5 6 6"}},
};

std::string CaseName(const testing::TestParamInfo<RecordCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Table, EntityRecords, testing::ValuesIn(kRecordCases), CaseName);

TEST(PolylineBuffer, LengthFollowsCount) {
  TJGdata jg;
  // The count is already zero without S_Init.
  EXPECT_EQ(jg.t_PLineN, 0);
  jg.S_PLineSet(0, 0, 1, 0);
  jg.S_PLineSet(1, 0, 2, 0);
  EXPECT_EQ(jg.t_PLineN, 2);
  EXPECT_EQ(jg.t_PLine.size(), 2u);
  EXPECT_EQ(jg.t_PLine[1].x2, 2.0);
  jg.S_PLineReset();
  // Reset has to clear the counter and the vector together, since they are separate members.
  EXPECT_EQ(jg.t_PLineN, 0);
  EXPECT_TRUE(jg.t_PLine.empty());
}

}  // namespace
}  // namespace tomarigi
