// The exchange-file reader: the tokenizer, the record table with its word counts, the state that
// records leave for later ones, and loading files in every encoding.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.hpp"
#include "platform/text_codec.hpp"
#include "store/jgdata.hpp"
#include "store/word_split.hpp"
#include "store/word_split_masks.hpp"
#include "support/test_support.hpp"

namespace tomarigi {
namespace {

using test::CaseName;
using test::U;

// The lines go straight to ReadTempLine, so no file, encoding or line ending takes part. What one
// record sets stays in jg for the next, which means the order of the strings is part of each case.
void Feed(TJGdata& jg, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) jg.ReadTempLine(U(line));
}

// Every field that a record can change, as one text, to show that a record changed nothing.
std::string Describe(const TJGdata& jg) {
  // The stream keeps its default precision of six significant digits, so doubles that differ only
  // beyond that print alike here. DescribeEntities raises the precision for comparisons that need
  // every digit.
  std::ostringstream out;
  // Of the entities only the total EntN and the two x values of the pending dimension line go in.
  // Coordinates, attributes and the kind of each entity are left to DescribeLines and
  // DescribeEntities. MojiCode is not part of the text either, so tests that care about it check
  // it on their own.
  out << jg.w_FlgLGrp << jg.w_FlgLay << jg.w_FlgCol << jg.w_FlgLtp << jg.w_FlgWid << jg.w_FlgMjs
      << ' ' << jg.w_IPNo << ' ' << jg.w_LGrp << ' ' << jg.w_Lay << ' ' << jg.w_Col << ' '
      << jg.w_Ltp << ' ' << jg.w_Wid << ' ' << jg.w_Mjs << ' ' << jg.w_MjsW << ' ' << jg.w_MjsH
      << ' ' << jg.w_MjsD << ' ' << jg.w_MjsC << ' ' << jg.w_Mbs << ' ' << test::Utf8(jg.w_Font)
      << ' ' << jg.w_Attr << ' ' << jg.w_CrvNo << jg.w_CrvFl << jg.w_DimFl << ' ' << jg.w_PtCol
      << ' ' << jg.w_SlCol << ' ' << jg.Jikukaku << ' ' << test::Utf8(jg.ZumenFile) << ' '
      << jg.ZumenXsize << ' ' << jg.ZumenYsize << ' ' << jg.Zusun << ' ' << jg.AreaX1 << ' '
      << jg.AreaY1 << ' ' << jg.AreaX2 << ' ' << jg.AreaY2 << ' ' << jg.CurLGrp << ' ' << jg.CurLay
      << ' ' << jg.CurCol << ' ' << jg.CurLtp << ' ' << jg.CurWid << ' ' << jg.CurMjs << ' '
      << jg.CurMjsW << ' ' << jg.CurMjsH << ' ' << jg.CurMjsD << ' ' << jg.CurMjsC << ' '
      << test::Utf8(jg.CurFont) << ' ' << jg.IPointN << ' ' << jg.WidF << ' ' << jg.EntN << ' '
      << jg.EntSunLine.x1 << ' ' << jg.EntSunLine.x2;
  // The tables are written whole, not just the slots a record should touch, so that a value stored
  // at a wrong index also changes the text.
  for (double s : jg.LGrpScale) out << ' ' << s;
  for (const TJwwMojisyu& m : jg.Mojisyu) out << ' ' << m.MjsW << m.MjsH << m.MjsD << m.MjsC;
  for (int32_t v : jg.RGB) out << ' ' << v;
  for (const TJwwIndPoint& p : jg.IPoints) out << ' ' << p.flg << p.x << p.y << p.sta;
  for (int32_t v : jg.LGrpStat) out << ' ' << v;
  for (int32_t v : jg.LayStat) out << ' ' << v;
  for (const auto& name : jg.LGrpName) out << ' ' << test::Utf8(name);
  for (const auto& name : jg.LayName) out << ' ' << test::Utf8(name);
  return out.str();
}

// ---- Lines that change nothing ---------------------------------------------------------------

TEST(Reader, IgnoredLinesChangeNothing) {
  // clang-format off
  const std::vector<std::string> lines = {
      "", "   ", "\t \t", "\"", "\" ", "hk", "hs 1 2", "hzs 1", "hcw 1 2 3 4 5 6 7 8 9",
      "hn 1 2", "hrgb 1 2 3 4 5 6 7", "hp5 1", "hp0 1 2", "hp100 1 2", "hp 1 2", "hpx 1 2",
      "ci 0 0 5 0 90", "ci 0 0 5 0 90 1", "ci 0 0", "ch 1 2 3 4", "pt 1", "pt 1 2 3 4",
      "BL 1 2", "sl 1 2 3 4 5 6 7", "sl 1 2 3 4 5", "sc 1 2 3 4 5 6 7", "unknown",
      "1 2 3", "1 2 3 4 5", "Z1", "bl 1 2 3 4 5", "z6", "PL"};
  // clang-format on
  const std::string fresh = Describe(TJGdata());
  // Each line gets a store of its own, so one line cannot undo what another did and the message
  // names the line at fault. Many of the lines sit right beside an accepted word count: ci takes
  // three numbers for a circle or seven for an arc, so the five and six numbers here must do
  // nothing, just as a bare line of three or five numbers must.
  for (const std::string& line : lines) {
    TJGdata jg;
    jg.ReadTempLine(U(line));
    EXPECT_EQ(Describe(jg), fresh) << "line: " << line;
  }
}

// ---- The record table ------------------------------------------------------------------------

struct RecordCase {
  const char* name;
  std::vector<std::string> lines;
  // Runs once, after all the lines are fed. An ASSERT in it returns from the lambda only, which is
  // why it has to return void.
  std::function<void(const TJGdata&)> check;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RecordCase. Without it the parameter would be printed as raw bytes.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class Records : public testing::TestWithParam<RecordCase> {};

// All lines of a case go into one fresh store and only the state at the end is looked at. A case
// that needs to see an intermediate state has to leave it in an entity, as entities keep the
// attributes they were read with.
TEST_P(Records, LeaveExpectedState) {
  TJGdata jg;
  Feed(jg, GetParam().lines);
  GetParam().check(jg);
}

// Gives eleven words, the code and ten numbers, which is what a full text kind table needs. The
// number at place k is k, so a shifted entry shows at once.
std::string Hcw(const char* code) { return std::string(code) + " 1 2 3 4 5 6 7 8 9 10"; }

// clang-format off
const RecordCase kRecordCases[] = {
    {"FileNameKeepsBlanksAndEquals", {"file=C:\\a b\\c=d"},
     [](const TJGdata& jg) { EXPECT_EQ(jg.ZumenFile, U("C:\\a b\\c=d")); }},
    {"FileAnywhereDropsFirstFiveCharacters", {"xfile=abc"},
     [](const TJGdata& jg) { EXPECT_EQ(jg.ZumenFile, U("=abc")); }},
    {"AxisAngleTakesSecondWord", {"hk 1 2 3"},
     [](const TJGdata& jg) {
       // The second word is taken and the rest ignored. The record has four words, the count that
       // otherwise makes a line, so EntN shows that the code is recognised first.
       EXPECT_EQ(jg.Jikukaku, 1.0);
       EXPECT_EQ(jg.EntN, 0);
     }},
    {"GroupScales", {"hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16"},
     [](const TJGdata& jg) {
       // This table counts from 0, so the first number, 1, belongs to entry 0 and the sixteenth to
       // entry 15. The text kind and colour tables count from 1 instead.
       for (int k = 0; k < 16; ++k) EXPECT_EQ(jg.LGrpScale[k], k + 1.0);
     }},
    {"PaperSize", {"hzs 420 297.5"},
     [](const TJGdata& jg) {
       EXPECT_EQ(jg.ZumenXsize, 420.0);
       EXPECT_EQ(jg.ZumenYsize, 297.5);
     }},
    {"TextKindTables", {Hcw("hcw"), Hcw("hch"), Hcw("hcd"), "hcc 9 8 7 6 5 4 3 2 1 $A"},
     [](const TJGdata& jg) {
       for (int k = 1; k <= 10; ++k) {
         EXPECT_EQ(jg.Mojisyu[k].MjsW, k);
         EXPECT_EQ(jg.Mojisyu[k].MjsH, k);
         EXPECT_EQ(jg.Mojisyu[k].MjsD, k);
         // The hcc numbers run downwards, so entry 1 holds 9 and entry 9 holds 1. The tenth word,
         // $A, is read as hexadecimal 10.
         EXPECT_EQ(jg.Mojisyu[k].MjsC, k == 10 ? 10 : 10 - k);
       }
     }},
    {"ShortTextKindTableIsALine", {"hcw 1 2 3"},
     [](const TJGdata& jg) {
       // Three numbers are too few for the table, so the record falls through to the rule that
       // four words are a line. The word hcw is not a number and reads 0, which gives the ends 0,1
       // and 2,3.
       ASSERT_EQ(jg.EntLineN, 1);
       const TJwwEntLine& l = jg.EntLine[0];
       EXPECT_EQ(l.x1, 0.0);
       EXPECT_EQ(l.y1, 1.0);
       EXPECT_EQ(l.x2, 2.0);
       EXPECT_EQ(l.y2, 3.0);
       // This is the entry's starting value. Had the short record been taken as a table, the first
       // number would have made it 1.
       EXPECT_EQ(jg.Mojisyu[1].MjsW, 3.0);
     }},
    {"ScaleMark", {"bz"}, [](const TJGdata& jg) { EXPECT_TRUE(jg.Zusun); }},
    {"Area", {"hn -1 -2 3 4"},
     [](const TJGdata& jg) {
       EXPECT_EQ(jg.AreaX1, -1.0);
       EXPECT_EQ(jg.AreaY1, -2.0);
       EXPECT_EQ(jg.AreaX2, 3.0);
       EXPECT_EQ(jg.AreaY2, 4.0);
     }},
    {"ColourTableTakesEveryWord", {"hrgb 1 2 3 4 5 6 7 8 9"},
     [](const TJGdata& jg) {
       // Seven numbers are too few for this record and are ignored, as IgnoredLinesChangeNothing
       // shows, while nine are all stored. Entry 10 gets no word and stays 0.
       for (int k = 1; k <= 9; ++k) EXPECT_EQ(jg.RGB[k], k);
       EXPECT_EQ(jg.RGB[10], 0);
     }},
    {"GroupNameKeepsLeadingBlank", {"lgn Plan"},
     [](const TJGdata& jg) {
       // The name is everything after the three letters of the code, with the words put back
       // together by single blanks. Here the first word leaves nothing after the code, so joining
       // the empty rest and the next word gives a name that begins with a blank.
       EXPECT_EQ(jg.LGrpName[0], U(" Plan"));
       EXPECT_EQ(jg.w_LGrp, 0);
       // A name record does not count as the first group record. The flag stays set, so the next
       // lg record still decides CurLGrp.
       EXPECT_TRUE(jg.w_FlgLGrp);
     }},
    {"GroupNameJoinsWords", {"lgA", "lgnPlan  A\tB"},
     [](const TJGdata& jg) { EXPECT_EQ(jg.LGrpName[10], U("Plan A B")); }},
    {"LayerNameOfCurrentGroupAndLayer", {"lg2", "ly3", "lynWall 1"},
     [](const TJGdata& jg) { EXPECT_EQ(jg.LayName[2 * 16 + 3], U("Wall 1")); }},
    {"LayerGroupHexDigitAndState", {"lgA 2"},
     [](const TJGdata& jg) {
       // The digit after the code is hexadecimal, so A is group 10, and the second word is that
       // group's state. As the first group record it also sets CurLGrp and clears the flag, after
       // which later records change w_LGrp alone.
       EXPECT_EQ(jg.w_LGrp, 10);
       EXPECT_EQ(jg.CurLGrp, 10);
       EXPECT_EQ(jg.LGrpStat[10], 2);
       EXPECT_FALSE(jg.w_FlgLGrp);
     }},
    {"LayerGroupLowerCaseDigit", {"lgf"}, [](const TJGdata& jg) { EXPECT_EQ(jg.w_LGrp, 15); }},
    {"LayerGroupNotADigit", {"lg3", "lgG"},
     [](const TJGdata& jg) {
       // G is no hexadecimal digit, so the current group falls back to 0. CurLGrp keeps the 3 of
       // the first record.
       EXPECT_EQ(jg.w_LGrp, 0);
       EXPECT_EQ(jg.CurLGrp, 3);
     }},
    {"LayerGroupWithoutDigit", {"lg5", "lg 7"},
     [](const TJGdata& jg) {
       // Without a digit the group is 0, and the state in the second word is still stored, under
       // that group.
       EXPECT_EQ(jg.w_LGrp, 0);
       EXPECT_EQ(jg.LGrpStat[0], 7);
     }},
    {"LayerStateIndexedByGroup", {"lg2", "ly5 7", "lyB"},
     [](const TJGdata& jg) {
       // Layer tables are flat, sixteen layers to a group: group 2, layer 5 is entry 37. The group
       // must therefore be set before the layer record that relies on it.
       EXPECT_EQ(jg.LayStat[2 * 16 + 5], 7);
       EXPECT_EQ(jg.CurLay, 5);
       EXPECT_EQ(jg.w_Lay, 11);
     }},
    {"FirstColourIsTheHosts", {"lc3", "lc5"},
     [](const TJGdata& jg) {
       // The first record of a kind gives the host's value, kept in the Cur field, and the later
       // ones change only the w_ field that new entities take.
       EXPECT_EQ(jg.CurCol, 3);
       EXPECT_EQ(jg.w_Col, 5);
     }},
    {"ColourTenCarriesSolidColour", {"lc10 255"},
     [](const TJGdata& jg) {
       // The second word is the solid colour only when the colour is 10. The next case shows that
       // lc2 77 leaves an earlier 255 in place.
       EXPECT_EQ(jg.w_Col, 10);
       EXPECT_EQ(jg.w_SlCol, 255);
     }},
    {"OtherColourIgnoresSolidColour", {"lc10 255", "lc2 77"},
     [](const TJGdata& jg) { EXPECT_EQ(jg.w_SlCol, 255); }},
    {"ColourWithoutNumberIsZero", {"lc"},
     [](const TJGdata& jg) {
       EXPECT_EQ(jg.w_Col, 0);
       EXPECT_EQ(jg.CurCol, 0);
     }},
    {"FourWordColourRecordIsNoLine", {"lc3 1 2 3"},
     [](const TJGdata& jg) {
       EXPECT_EQ(jg.w_Col, 3);
       EXPECT_EQ(jg.EntN, 0);
     }},
    {"LineTypeAndWidth", {"lt2", "lt9", "lw4", "lw6"},
     [](const TJGdata& jg) {
       // Line type and width follow the same rule as colour: the first record fills the Cur field
       // and each later one only the w_ field. WidF tells that a width record was seen.
       EXPECT_EQ(jg.CurLtp, 2);
       EXPECT_EQ(jg.w_Ltp, 9);
       EXPECT_EQ(jg.CurWid, 4);
       EXPECT_EQ(jg.w_Wid, 6);
       EXPECT_TRUE(jg.WidF);
     }},
    {"HostFontIsFirstNonEmpty", {"cn$", "cn$Mincho", "cn$Gothic"},
     [](const TJGdata& jg) {
       // An empty font name does not use up the host's place, so CurFont comes from the second
       // record here. For colour it is different: a bare lc counts as the first record and makes
       // CurCol 0.
       EXPECT_EQ(jg.CurFont, U("Mincho"));
       EXPECT_EQ(jg.w_Font, U("Gothic"));
     }},
    {"EmptyFontRecordEmptiesFont", {"cn$"},
     [](const TJGdata& jg) {
       EXPECT_TRUE(jg.w_Font.empty());
       EXPECT_TRUE(jg.CurFont.empty());
     }},
    {"FirstTextKindWithFreeSize", {"cn0 4 4 1 2", "cn3"},
     [](const TJGdata& jg) {
       // Kind 0 carries its own width, height, spacing and colour. As the first kind record it
       // fills the Cur fields too, and the later cn3 changes the kind number but leaves the free
       // sizes for a later kind 0.
       EXPECT_EQ(jg.CurMjs, 0);
       EXPECT_EQ(jg.CurMjsW, 4.0);
       EXPECT_EQ(jg.CurMjsH, 4.0);
       EXPECT_EQ(jg.CurMjsD, 1.0);
       EXPECT_EQ(jg.CurMjsC, 2);
       EXPECT_EQ(jg.w_Mjs, 3);
       EXPECT_EQ(jg.w_MjsW, 4.0);
       EXPECT_EQ(jg.w_MjsC, 2);
     }},
    {"TextKindZeroWithoutSizesKeepsSizes", {"cn0 4 4 1"},
     [](const TJGdata& jg) {
       // One number is missing, so the kind becomes 0 but the sizes keep their starting value of
       // 2. The record is not taken for a line or a text either.
       EXPECT_EQ(jg.CurMjs, 0);
       EXPECT_EQ(jg.CurMjsW, 2.0);
       EXPECT_EQ(jg.w_MjsW, 2.0);
       EXPECT_EQ(jg.EntN, 0);
     }},
    {"LaterTextKindLeavesHostsSizes", {"cn5", "cn0 7 8 9 4"},
     [](const TJGdata& jg) {
       // The first record, cn5, has already fixed the host's kind, so the sizes that come with the
       // later cn0 reach only the w_ fields.
       EXPECT_EQ(jg.CurMjs, 5);
       EXPECT_EQ(jg.CurMjsW, 2.0);
       EXPECT_EQ(jg.w_Mjs, 0);
       EXPECT_EQ(jg.w_MjsW, 7.0);
       EXPECT_EQ(jg.w_MjsH, 8.0);
       EXPECT_EQ(jg.w_MjsD, 9.0);
       EXPECT_EQ(jg.w_MjsC, 4);
     }},
    {"BasePointInRange", {"cc5"}, [](const TJGdata& jg) { EXPECT_EQ(jg.w_Mbs, 5); }},
    {"BasePointOutOfRange", {"cc5", "cc9"}, [](const TJGdata& jg) { EXPECT_EQ(jg.w_Mbs, 0); }},
    {"BasePointOnlyThirdCharacter", {"cc38"}, [](const TJGdata& jg) { EXPECT_EQ(jg.w_Mbs, 3); }},
    {"BasePointMissing", {"cc4", "cc"}, [](const TJGdata& jg) { EXPECT_EQ(jg.w_Mbs, 0); }},
    {"PointColour", {"pn7"}, [](const TJGdata& jg) { EXPECT_EQ(jg.w_PtCol, 7); }},
    {"AttributeBitsAccumulate", {"z1", "z1", "z3", "0 0 1 1", "0 0 2 2"},
     [](const TJGdata& jg) {
       ASSERT_EQ(jg.EntLineN, 2);
       // Mark n sets bit n - 1, so z1 gives 1 and z3 gives 4, together 5. The second z1 sets the
       // same bit again and adds nothing. The line uses the marks up, which leaves 0 for the next
       // one.
       EXPECT_EQ(jg.EntLine[0].att.Attr, 5);
       EXPECT_EQ(jg.EntLine[1].att.Attr, 0);
     }},
    {"AllAttributeBits", {"z5", "z4", "z2", "ci 0 0 1"},
     [](const TJGdata& jg) { EXPECT_EQ(jg.EntCirc[0].att.Attr, 26); }},
    {"LineTakesCurrentAttributes", {"lg3", "ly4", "lc5", "lt6", "lw7", "1 2 3 4"},
     [](const TJGdata& jg) {
       ASSERT_EQ(jg.EntLineN, 1);
       const TJwwEntAttr& a = jg.EntLine[0].att;
       EXPECT_EQ(a.LGrp, 3);
       EXPECT_EQ(a.Lay, 4);
       EXPECT_EQ(a.Col, 5);
       EXPECT_EQ(a.Ltp, 6);
       EXPECT_EQ(a.Wid, 7);
       EXPECT_EQ(a.IPNo, 0);
       EXPECT_EQ(jg.EntLine[0].CrvNo, 0);
       EXPECT_EQ(jg.EntNo[0].yn, kKindLine);
     }},
    {"PolylineSharesNumberUntilHash",
     {"pl", "0 0 1 0", "1 0 1 1", "1 1 0 1", "#", "0 0 5 5", "pl", "0 0 2 2"},
     [](const TJGdata& jg) {
       // Each pl takes the next number and hands it to the lines that follow. The # ends the run,
       // so the fourth line has 0, and the second pl goes on with 2 instead of using 1 again.
       ASSERT_EQ(jg.EntLineN, 5);
       for (int k = 0; k < 3; ++k) EXPECT_EQ(jg.EntLine[k].CrvNo, 1);
       EXPECT_EQ(jg.EntLine[3].CrvNo, 0);
       EXPECT_EQ(jg.EntLine[4].CrvNo, 2);
       EXPECT_EQ(jg.w_CrvNo, 2);
     }},
    {"PolylineSurvivesMarksAndHeader", {"pl", "0 0 1 0", "z1", "hhp2", "hk 5", "1 0 1 1"},
     [](const TJGdata& jg) {
       // Marks and header records may stand between the lines of a polyline without ending it. The
       // two cases after this one show what does end it: an attribute record such as lc3, or an
       // entity that is not a line.
       ASSERT_EQ(jg.EntLineN, 2);
       EXPECT_EQ(jg.EntLine[1].CrvNo, 1);
       EXPECT_EQ(jg.EntLine[1].att.Attr, 1);
       EXPECT_EQ(jg.EntLine[1].att.IPNo, 2);
     }},
    {"PolylineEndsWithAttributeRecord", {"pl", "0 0 1 0", "lc3", "1 0 1 1"},
     [](const TJGdata& jg) { EXPECT_EQ(jg.EntLine[1].CrvNo, 0); }},
    {"PolylineEndsWithOtherEntity", {"pl", "0 0 1 0", "ci 0 0 1", "1 0 1 1"},
     [](const TJGdata& jg) { EXPECT_EQ(jg.EntLine[1].CrvNo, 0); }},
    {"IndicatedPointsAndStates",
     {"hp1 10 20", "hp2ln 1 2", "hp3- 1 2", "hp4ci 1 2", "hp5ch 1 2", "hp99 7 8"},
     [](const TJGdata& jg) {
       EXPECT_TRUE(jg.IPoints[1].flg);
       EXPECT_EQ(jg.IPoints[1].x, 10.0);
       EXPECT_EQ(jg.IPoints[1].y, 20.0);
       // The mark after the number chooses the state: none gives 0, a minus 1, ln 2, ci 3 and ch
       // 4.
       EXPECT_EQ(jg.IPoints[1].sta, 0);
       EXPECT_EQ(jg.IPoints[2].sta, 2);
       EXPECT_EQ(jg.IPoints[3].sta, 1);
       EXPECT_EQ(jg.IPoints[4].sta, 3);
       EXPECT_EQ(jg.IPoints[5].sta, 4);
       EXPECT_EQ(jg.IPoints[99].x, 7.0);
       EXPECT_FALSE(jg.IPoints[6].flg);
       // IPointN counts the records read, not the highest point number, so it is 6 although point
       // 99 is among them.
       EXPECT_EQ(jg.IPointN, 6);
     }},
    {"IndicatedPointAgainOverwritesAndCounts", {"hp7 1 2", "hp7- 3 4"},
     [](const TJGdata& jg) {
       EXPECT_EQ(jg.IPoints[7].x, 3.0);
       EXPECT_EQ(jg.IPoints[7].sta, 1);
       // The same slot was filled twice, and both records count.
       EXPECT_EQ(jg.IPointN, 2);
     }},
    {"IndicatedPointLaterMarkWins", {"hp3-ln 1 2", "hp4ln- 1 2"},
     [](const TJGdata& jg) {
       // "ln" cuts "3-" (not a number); "-" cuts "4ln" before "ln" cuts "4".
       EXPECT_FALSE(jg.IPoints[3].flg);
       EXPECT_TRUE(jg.IPoints[4].flg);
       EXPECT_EQ(jg.IPoints[4].sta, 2);
       EXPECT_EQ(jg.IPointN, 1);
     }},
    {"IndicatedPointFourWordsIsNoLine", {"hp1 1 2 3"},
     [](const TJGdata& jg) {
       EXPECT_TRUE(jg.IPoints[1].flg);
       EXPECT_EQ(jg.EntN, 0);
     }},
    {"IndicatedMarkOnNextEntityOnly", {"hhp1ln", "ci 0 0 5", "ci 0 0 6"},
     [](const TJGdata& jg) {
       // The number goes to the next entity and is cleared by it, so the second circle has none.
       EXPECT_EQ(jg.EntCirc[0].att.IPNo, 1);
       EXPECT_EQ(jg.EntCirc[1].att.IPNo, 0);
     }},
    {"IndicatedMarkTwoDigits", {"hhp12"}, [](const TJGdata& jg) { EXPECT_EQ(jg.w_IPNo, 12); }},
    {"IndicatedMarkCutAtCircle", {"hhp34ci"}, [](const TJGdata& jg) { EXPECT_EQ(jg.w_IPNo, 34); }},
    {"IndicatedMarkWithoutNumber", {"hhp5", "hhp"},
     [](const TJGdata& jg) { EXPECT_EQ(jg.w_IPNo, 0); }},
    {"IndicatedMarkOnlyMark", {"hhp5", "hhpch"},
     [](const TJGdata& jg) { EXPECT_EQ(jg.w_IPNo, 0); }},
    {"Circle", {"ci 1 2 5"},
     [](const TJGdata& jg) {
       ASSERT_EQ(jg.EntCircN, 1);
       EXPECT_EQ(jg.EntCirc[0].cx, 1.0);
       EXPECT_EQ(jg.EntCirc[0].cy, 2.0);
       EXPECT_EQ(jg.EntCirc[0].cr, 5.0);
       EXPECT_EQ(jg.EntNo[0].yn, kKindCircle);
     }},
    {"ArcTakesSevenNumbers", {"ci 1 2 5 10 90 0.5 30 99"},
     [](const TJGdata& jg) {
       ASSERT_EQ(jg.EntArcN, 1);
       // The eighth number, 99, is ignored. The order in the record is centre, radius, start
       // angle, end angle, then he and ka.
       const TJwwEntArc& a = jg.EntArc[0];
       EXPECT_EQ(a.cx, 1.0);
       EXPECT_EQ(a.cy, 2.0);
       EXPECT_EQ(a.cr, 5.0);
       EXPECT_EQ(a.sa, 10.0);
       EXPECT_EQ(a.ea, 90.0);
       EXPECT_EQ(a.he, 0.5);
       EXPECT_EQ(a.ka, 30.0);
       EXPECT_EQ(jg.EntNo[0].yn, kKindArc);
     }},
    {"TextCodesNumbered",
     {"ch 0 0 1 0 a", "cv 0 0 1 0 a", "cs 0 0 1 0 a", "cr 0 0 1 0 a", "co 0 0 1 0 a",
      "cp 0 0 1 0 a", "ct 0 0 1 0 a", "ck 0 0 1 0 a", "cz 0 0 1 0 a", "c2 0 0 1 0 a"},
     [](const TJGdata& jg) {
       ASSERT_EQ(jg.EntTextN, 10);
       // The number stands for the second letter of the code, in the order h, v, s, r, o, p, t, k,
       // z, 2. The records are fed in that order, so text k must have number k.
       for (int k = 0; k < 10; ++k) EXPECT_EQ(jg.EntText[k].no, k);
     }},
    {"TextWithQuoteTakesRestOfLine", {"cs 10 20 5 0 \"AB CD \"x\"=y"},
     [](const TJGdata& jg) {
       ASSERT_EQ(jg.EntTextN, 1);
       const TJwwEntText& t = jg.EntText[0];
       EXPECT_EQ(t.no, 2);
       EXPECT_EQ(t.x1, 10.0);
       EXPECT_EQ(t.y1, 20.0);
       EXPECT_EQ(t.x2, 5.0);
       EXPECT_EQ(t.y2, 0.0);
       // After the first quote nothing is split or dropped: blanks, further quotes and the equals
       // sign all belong to the text, and no closing quote is expected.
       EXPECT_EQ(t.st, U("AB CD \"x\"=y"));
       // A cs record makes a dimension only while one has been opened by msg. Without it the
       // record is a plain text.
       EXPECT_EQ(jg.EntDimN, 0);
     }},
    {"TextWithoutQuoteTakesSixthWord", {"ch 1 2 3 4 abc def"},
     [](const TJGdata& jg) { EXPECT_EQ(jg.EntText[0].st, U("abc")); }},
    {"TextTakesFreeSizeAndColour", {"lc6", "cc7", "cn0 4 5 0.5 3", "cn$Mincho", "ch 1 2 3 4 \"x"},
     [](const TJGdata& jg) {
       const TJwwEntText& t = jg.EntText[0];
       EXPECT_EQ(t.cc, 7);
       EXPECT_EQ(t.cn, 0);
       EXPECT_EQ(t.mw, 4.0);
       EXPECT_EQ(t.mh, 5.0);
       EXPECT_EQ(t.md, 0.5);
       // With free size the text takes its colour from the fourth number of the cn0 record, so lc6
       // has no effect on it.
       EXPECT_EQ(t.att.Col, 3);
       EXPECT_EQ(t.fo, U("Mincho"));
     }},
    {"TextKindRowReplacesColour", {"lc6", "hcc 1 2 3 4 5 6 7 8 9 10", "cn3", "ch 1 2 3 4 \"x"},
     [](const TJGdata& jg) {
       const TJwwEntText& t = jg.EntText[0];
       EXPECT_EQ(t.cn, 3);
       // The width comes from the starting table, since hcc changes colours only. That the colour
       // is 3 as well follows from the third hcc number and not from lc6.
       EXPECT_EQ(t.mw, 3.0);
       EXPECT_EQ(t.att.Col, 3);
       // No cn$ record was fed, so this is the font the store starts with.
       EXPECT_EQ(t.fo, U("<ＭＳ ゴシック>"));
     }},
    {"TextKindElevenIsFreeSize", {"cn11", "ch 1 2 3 4 \"x"},
     [](const TJGdata& jg) {
       // Kind 11 is past the last table row, 10, so the text uses the free sizes, here at their
       // starting values.
       EXPECT_EQ(jg.EntText[0].mw, 2.0);
       EXPECT_EQ(jg.EntText[0].att.Col, 1);
     }},
    {"TextWithQuoteOnlyHasEmptyString", {"ch 1 2 3 4 \""},
     [](const TJGdata& jg) {
       ASSERT_EQ(jg.EntTextN, 1);
       EXPECT_TRUE(jg.EntText[0].st.empty());
     }},
    {"TextWithoutMsgIsText", {"cs 5 1 2 0 \"ABC"},
     [](const TJGdata& jg) {
       ASSERT_EQ(jg.EntTextN, 1);
       EXPECT_EQ(jg.EntText[0].no, 2);
       EXPECT_EQ(jg.EntText[0].st, U("ABC"));
     }},
    {"Dimension", {"msg", "0 0 10 0", "cs 5 1 2 0 \"10"},
     [](const TJGdata& jg) {
       // After msg the line is held back as the pending dimension line and is not counted as an
       // entity. The cs record then joins it with its own text into one dimension, so neither
       // appears in the line or text lists.
       EXPECT_EQ(jg.EntLineN, 0);
       EXPECT_EQ(jg.EntTextN, 0);
       ASSERT_EQ(jg.EntDimN, 1);
       ASSERT_EQ(jg.EntN, 1);
       EXPECT_EQ(jg.EntNo[0].yn, kKindDim);
       const TJwwEntDim& d = jg.EntDim[0];
       EXPECT_EQ(d.lin.x1, 0.0);
       EXPECT_EQ(d.lin.x2, 10.0);
       EXPECT_EQ(d.lin.y2, 0.0);
       EXPECT_EQ(d.lin.CrvNo, 0);
       EXPECT_EQ(d.txt.no, 2);
       EXPECT_EQ(d.txt.st, U("10"));
       EXPECT_EQ(d.txt.x1, 5.0);
       EXPECT_EQ(d.txt.x2, 2.0);
       EXPECT_FALSE(jg.w_DimFl);
     }},
    {"DimensionInsidePolylineHasNoCurveNumber", {"msg", "pl", "0 0 1 0", "msg", "0 0 2 0",
                                                "cs 1 1 1 0 \"2"},
     [](const TJGdata& jg) {
       // The pl record cancels the first msg, which is why the line after it is a real line with
       // number 1. The second msg holds the next line back, and a held line gets no curve number
       // even though it follows a polyline.
       EXPECT_EQ(jg.EntLine[0].CrvNo, 1);
       EXPECT_EQ(jg.EntDim[0].lin.CrvNo, 0);
       EXPECT_EQ(jg.EntDim[0].lin.x2, 2.0);
     }},
    {"DimensionKeepsItsMarks", {"z2", "hhp3", "msg", "lc4", "0 0 10 0", "z1", "cs 5 1 2 0 \"10",
                                "0 0 1 1"},
     [](const TJGdata& jg) {
       ASSERT_EQ(jg.EntDimN, 1);
       const TJwwEntDim& d = jg.EntDim[0];
       // The held line does not use the marks up. It records 2 from z2, the later z1 adds 1, and
       // so the text and the dimension have 3. The marks are cleared only when the dimension is
       // complete, which the plain line at the end shows with 0.
       EXPECT_EQ(d.att.Attr, 3);
       EXPECT_EQ(d.att.IPNo, 3);
       EXPECT_EQ(d.lin.att.Attr, 2);
       EXPECT_EQ(d.lin.att.IPNo, 3);
       EXPECT_EQ(d.lin.att.Col, 4);
       EXPECT_EQ(d.txt.att.Attr, 3);
       EXPECT_EQ(d.txt.att.IPNo, 3);
       ASSERT_EQ(jg.EntLineN, 1);
       EXPECT_EQ(jg.EntLine[0].att.Attr, 0);
       EXPECT_EQ(jg.EntLine[0].att.IPNo, 0);
     }},
    {"DimensionWithoutLineUsesDefaultLine", {"msg", "cs 1 2 1 0 \"x"},
     [](const TJGdata& jg) {
       ASSERT_EQ(jg.EntDimN, 1);
       // No line was fed after msg, so the dimension is built with the pending line as the store
       // first holds it, reaching to x = 1 in colour 1.
       EXPECT_EQ(jg.EntDim[0].lin.x2, 1.0);
       EXPECT_EQ(jg.EntDim[0].lin.att.Col, 1);
     }},
    {"OtherTextEndsDimension", {"msg", "ch 1 2 1 0 \"x", "0 0 3 0", "cs 1 2 1 0 \"y"},
     [](const TJGdata& jg) {
       // The ch record takes the store out of the dimension state. The line after it is an
       // ordinary one and the cs record an ordinary text, which makes two texts.
       EXPECT_EQ(jg.EntDimN, 0);
       EXPECT_EQ(jg.EntTextN, 2);
       EXPECT_EQ(jg.EntLineN, 1);
     }},
    {"HashEndsDimension", {"msg", "#", "0 0 3 0"},
     [](const TJGdata& jg) { EXPECT_EQ(jg.EntLineN, 1); }},
    {"PointTakesPointColour", {"lc4", "pn6", "pt 1 2"},
     [](const TJGdata& jg) {
       ASSERT_EQ(jg.EntPntN, 1);
       EXPECT_EQ(jg.EntPnt[0].px, 1.0);
       EXPECT_EQ(jg.EntPnt[0].py, 2.0);
       // Points and marks take the colour set by pn, not the one set by lc.
       EXPECT_EQ(jg.EntPnt[0].att.Col, 6);
     }},
    {"Mark", {"pn6", "pt 1 2 3 45 -2"},
     [](const TJGdata& jg) {
       ASSERT_EQ(jg.EntMarkN, 1);
       const TJwwEntMark& m = jg.EntMark[0];
       EXPECT_EQ(m.px, 1.0);
       EXPECT_EQ(m.py, 2.0);
       EXPECT_EQ(m.bai, 3.0);
       EXPECT_EQ(m.ang, 45.0);
       EXPECT_EQ(m.cod, -2);
       EXPECT_EQ(m.att.Col, 6);
     }},
    {"PointWithTrailingBlankIsALine", {"pt 1 2 "},
     [](const TJGdata& jg) {
       // The trailing blank adds an empty word, so the record no longer has the three words of a
       // point. Four words make a line, in which pt and the empty word both read 0.
       EXPECT_EQ(jg.EntPntN, 0);
       ASSERT_EQ(jg.EntLineN, 1);
       EXPECT_EQ(jg.EntLine[0].x1, 0.0);
       EXPECT_EQ(jg.EntLine[0].y1, 1.0);
       EXPECT_EQ(jg.EntLine[0].x2, 2.0);
       EXPECT_EQ(jg.EntLine[0].y2, 0.0);
     }},
    {"BlockInsert", {"BL 1 2 door"},
     [](const TJGdata& jg) {
       ASSERT_EQ(jg.EntBlkN, 1);
       EXPECT_EQ(jg.EntBlk[0].px, 1.0);
       EXPECT_EQ(jg.EntBlk[0].nam, U("door"));
       EXPECT_EQ(jg.EntNo[0].yn, kKindBlock);
     }},
    {"TabSeparatesLikeBlank", {"1\t2 \t 3\t\t4"},
     [](const TJGdata& jg) {
       // Any run of blanks and tabs between words is one separator, so this line has exactly four
       // words.
       ASSERT_EQ(jg.EntLineN, 1);
       EXPECT_EQ(jg.EntLine[0].x1, 1.0);
       EXPECT_EQ(jg.EntLine[0].y2, 4.0);
     }},
    {"EqualsEndsSplitting", {"ch 1 2 3 4 a=b c", "ch 1 2 3 4 x =y"},
     [](const TJGdata& jg) {
       // Once an equals sign is met, the rest of the line is no longer split, so the sixth word is
       // a=b c with its blank. In the second record the sign comes one word later, and the sixth
       // word is x alone.
       EXPECT_EQ(jg.EntText[0].st, U("a=b c"));
       EXPECT_EQ(jg.EntText[1].st, U("x"));
     }},
    {"QuoteInsideWordIsDropped", {"ch 1 2 3 4 a\"b c"},
     [](const TJGdata& jg) { EXPECT_EQ(jg.EntText[0].st, U("ab c")); }},
    {"WideCharactersNeverSplit", {"ch 1 2 3 4 日本　語𠮷 x"},
     [](const TJGdata& jg) { EXPECT_EQ(jg.EntText[0].st, U("日本　語𠮷")); }},
    {"OverflowingRealReadsZero", {"hk 1e400", "0 -1e999 1e308 5"},
     [](const TJGdata& jg) {
       // A number too large for a double reads as 0 rather than as infinity, whatever its sign.
       // The value 1e308 still fits and is kept.
       EXPECT_EQ(jg.Jikukaku, 0.0);
       EXPECT_EQ(jg.EntLine[0].y1, 0.0);
       EXPECT_EQ(jg.EntLine[0].x2, 1e308);
     }},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Reader, Records, testing::ValuesIn(kRecordCases), CaseName());

// ---- Solids ----------------------------------------------------------------------------------

struct SolidCase {
  const char* name;
  const char* line;
  int32_t kind;                 // the solid's kind code
  std::vector<double> corners;  // x1, y1, x2, y2 ...
};

void PrintTo(const SolidCase& c, std::ostream* os) { *os << c.name; }

class Solids : public testing::TestWithParam<SolidCase> {};

// Looks only at the first solid in the list for the given kind, so the caller must have fed
// exactly one solid of that kind. Any kind other than the two- and three-cornered ones is read as
// four-cornered.
std::vector<double> CornersOf(const TJGdata& jg, int32_t kind) {
  switch (kind) {
    case kKindSolid2: {
      const TJwwEntSld2& s = jg.EntSld2[0];
      return {s.x1, s.y1, s.x2, s.y2};
    }
    case kKindSolid3: {
      const TJwwEntSld3& s = jg.EntSld3[0];
      return {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3};
    }
    default: {
      const TJwwEntSld4& s = jg.EntSld4[0];
      return {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4};
    }
  }
}

int32_t SolidColour(const TJGdata& jg, int32_t kind) {
  switch (kind) {
    case kKindSolid2: return jg.EntSld2[0].Color;
    case kKindSolid3: return jg.EntSld3[0].Color;
    default: return jg.EntSld4[0].Color;
  }
}

// Corners that coincide are merged, so the record's corner count need not be the solid's. With
// three corners only neighbours are compared, so equal outer ones stay. With four, the last is
// also compared with the first: 0,0 1,0 1,1 0,0 becomes a triangle. A distance of 1e-12 still
// counts as coinciding and 2e-12 does not.
TEST_P(Solids, ReduceCoincidingCorners) {
  const SolidCase& c = GetParam();
  TJGdata jg;
  Feed(jg, {"lc10 255", "z4", c.line});
  ASSERT_EQ(jg.EntN, 1);
  EXPECT_EQ(jg.EntNo[0].yn, c.kind);
  // Compared without tolerance: the corners that remain must be the numbers of the record itself,
  // in their order, not averages of the merged ones.
  EXPECT_EQ(CornersOf(jg, c.kind), c.corners);
  EXPECT_EQ(SolidColour(jg, c.kind), 255);
  // The z4 mark fed before the solid has been used up, as by any other entity.
  EXPECT_EQ(jg.w_Attr, 0);
}

// clang-format off
const SolidCase kSolidCases[] = {
    {"TwoPoints", "sl 0 0 5 5", kKindSolid2, {0, 0, 5, 5}},
    {"ThreeFirstTwoEqual", "sl 0 0 0 0 5 5", kKindSolid2, {0, 0, 5, 5}},
    {"ThreeLastTwoEqual", "sl 0 0 5 5 5 5", kKindSolid2, {0, 0, 5, 5}},
    {"ThreeDistinct", "sl 0 0 5 5 9 0", kKindSolid3, {0, 0, 5, 5, 9, 0}},
    {"ThreeOuterEqualStaysThree", "sl 0 0 5 5 0 0", kKindSolid3, {0, 0, 5, 5, 0, 0}},
    {"FourRule1", "sl 0 0 0 0 0 0 7 7", kKindSolid2, {0, 0, 7, 7}},
    {"FourRule2", "sl 0 0 1 1 1 1 1 1", kKindSolid2, {0, 0, 1, 1}},
    {"FourRule3", "sl 0 0 0 0 5 5 5 5", kKindSolid2, {0, 0, 5, 5}},
    {"FourRule4", "sl 0 0 1 0 1 1 0 0", kKindSolid3, {0, 0, 1, 0, 1, 1}},
    {"FourRule4LastTwo", "sl 0 0 1 0 1 1 1 1", kKindSolid3, {0, 0, 1, 0, 1, 1}},
    {"FourRule5", "sl 0 0 1 0 0 0 1 1", kKindSolid3, {0, 0, 1, 0, 1, 1}},
    {"FourRule6", "sl 0 0 0 0 5 5 9 9", kKindSolid3, {0, 0, 5, 5, 9, 9}},
    {"FourRule7", "sl 0 0 1 0 1 1 0 1", kKindSolid4, {0, 0, 1, 0, 1, 1, 0, 1}},
    {"FourWithinTolerance", "sl 0 0 1e-12 0 5 5 9 9", kKindSolid3, {0, 0, 5, 5, 9, 9}},
    {"FourBeyondTolerance", "sl 0 0 2e-12 0 5 5 9 9", kKindSolid4, {0, 0, 2e-12, 0, 5, 5, 9, 9}},
    {"FourExtraWordsIgnored", "sl 0 0 1 0 1 1 0 1 8 8", kKindSolid4, {0, 0, 1, 0, 1, 1, 0, 1}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Reader, Solids, testing::ValuesIn(kSolidCases), CaseName());

// The four codes share the first seven numbers and differ in the eighth: sc and se keep it as the
// integer fl, so and sg as the real number ri. The index must list the solids in the order of
// their records.
TEST(Reader, RoundSolids) {
  TJGdata jg;
  Feed(jg, {"lc10 65280", "sc 1 2 3 4 5 6 7 100", "se 1 2 3 4 5 6 7 -1", "so 1 2 3 4 5 6 7 2.5",
            "sg 1 2 3 4 5 6 7 1.5", "sc 1 2 3 4 5 6 7"});
  // Five records were fed, but the last has only seven numbers and makes nothing.
  ASSERT_EQ(jg.EntN, 4);
  EXPECT_EQ(jg.EntNo[0].yn, kKindSolidC);
  EXPECT_EQ(jg.EntNo[1].yn, kKindSolidE);
  EXPECT_EQ(jg.EntNo[2].yn, kKindSolidO);
  EXPECT_EQ(jg.EntNo[3].yn, kKindSolidG);
  const TJwwEntSldC& c = jg.EntSldC[0];
  EXPECT_EQ(c.Color, 65280);
  EXPECT_EQ(c.cx, 1.0);
  EXPECT_EQ(c.cy, 2.0);
  EXPECT_EQ(c.cr, 3.0);
  EXPECT_EQ(c.he, 4.0);
  EXPECT_EQ(c.ka, 5.0);
  EXPECT_EQ(c.sa, 6.0);
  EXPECT_EQ(c.da, 7.0);
  EXPECT_EQ(c.fl, 100);
  EXPECT_EQ(jg.EntSldE[0].fl, -1);
  EXPECT_EQ(jg.EntSldO[0].ri, 2.5);
  EXPECT_EQ(jg.EntSldO[0].da, 7.0);
  EXPECT_EQ(jg.EntSldG[0].ri, 1.5);
  EXPECT_EQ(jg.EntSldG[0].Color, 65280);
}

// ---- Bounds ----------------------------------------------------------------------------------

std::string Repeated(const std::string& head, int count, bool numbered) {
  // The head is not counted, so the line has count + 1 words when the head is one word. With
  // numbered set, the words are 1, 2, 3 and so on, and word k can be checked against entry k.
  std::string line = head;
  for (int k = 1; k <= count; ++k) line += " " + (numbered ? std::to_string(k) : std::string("a"));
  return line;
}

TEST(Reader, WordsPastTheFourHundredthAreDropped) {
  TJGdata jg;
  jg.ReadTempLine(U(Repeated("lgnX", 500, false)));
  std::string expected = "X";
  // The record has 501 words, and 400 are kept: lgnX and 399 times the word a. That is why the
  // loop starts at 1.
  for (int k = 1; k < 400; ++k) expected += " a";
  EXPECT_EQ(test::Utf8(jg.LGrpName[0]), expected);
}

TEST(Reader, ColourTableKeepsOnlyItsEntries) {
  TJGdata jg;
  jg.ReadTempLine(U(Repeated("hrgb", 420, true)));
  EXPECT_EQ(jg.RGB[1], 1);
  EXPECT_EQ(jg.RGB[356], 356);
  // The numbers start at entry 1, so entry 0 must stay untouched by even the longest record.
  EXPECT_EQ(jg.RGB[0], 0);
}

TEST(Reader, NamesOutsideLayerTablesAreDropped) {
  TJGdata jg;
  // The values are set directly because a record gives one hexadecimal digit and so cannot leave
  // the range 0 to 15.
  jg.A_LGrp(99);
  jg.A_Lay(-1);
  Feed(jg, {"lgnX", "lynY", "ly3 5"});
  for (const auto& name : jg.LGrpName) EXPECT_TRUE(name.empty());
  for (const auto& name : jg.LayName) EXPECT_TRUE(name.empty());
  // Group 99 is still current when ly3 5 is read, so its state would belong at 99 * 16 + 3,
  // outside the table, and is dropped. The layer number itself is taken all the same.
  for (int32_t v : jg.LayStat) EXPECT_EQ(v, 0);
  EXPECT_EQ(jg.w_Lay, 3);
}

TEST(Reader, ShortCodesReadZero) {
  TJGdata jg;
  // The first five records set the fields to 4, so the zeros below show that the bare codes reset
  // them and did not merely leave them alone. The last record has the word count of a text but
  // only one letter for a code, and so makes no entity.
  Feed(jg, {"lc4", "lt4", "lw4", "pn4", "cn4", "lc", "lt", "lw", "pn", "cn", "cn$", "lg", "ly",
            "cc", "hhp", "hp 1 2", "z", "c 1 2 3 4 5"});
  EXPECT_EQ(jg.w_Col, 0);
  EXPECT_EQ(jg.w_Ltp, 0);
  EXPECT_EQ(jg.w_Wid, 0);
  EXPECT_EQ(jg.w_PtCol, 0);
  EXPECT_EQ(jg.w_Mjs, 0);
  EXPECT_EQ(jg.w_LGrp, 0);
  EXPECT_EQ(jg.w_Lay, 0);
  EXPECT_EQ(jg.w_IPNo, 0);
  EXPECT_EQ(jg.IPointN, 0);
  EXPECT_EQ(jg.EntN, 0);
}

TEST(Reader, IndexGrowsWithEntitiesRead) {
  TJGdata jg;
  for (int k = 0; k < 1001; ++k) jg.ReadTempLine(u"0 0 1 1");
  EXPECT_EQ(jg.EntN, 1001);
  // The lists are enlarged ahead of need, so their size is room and not a count. After 1001 lines
  // the size is 2000 while EntN is 1001, and a loop over the entities must stop at the count.
  EXPECT_EQ(jg.EntNo.size(), 2000u);
  EXPECT_EQ(jg.EntLine.size(), 2000u);
  // The number in the index is the entity's place in the list of its own kind, counted from 0.
  EXPECT_EQ(jg.EntNo[1000].no, 1000);
}

// ---- Files -----------------------------------------------------------------------------------

std::string Utf16Bytes(const std::u16string& text, bool bigEndian) {
  std::string bytes;
  for (char16_t c : text) {
    // Each unit becomes two bytes: U+65E5 gives E5 65 in little-endian order and 65 E5 in
    // big-endian. Surrogate pairs need no special care, as their halves keep their order. No byte
    // order mark is written; callers put it in front.
    const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    bytes += bigEndian ? hi : lo;
    bytes += bigEndian ? lo : hi;
  }
  return bytes;
}

// A settings record, a text in Japanese and a line, with every kind of line ending.
const char* const kJapaneseFile = "lc3\r\nch 0 0 1 0 \"日本語テキスト\rlc5\n0 0 1 1\r\n";

// The four records end in CR LF, a lone CR, a lone LF and CR LF. Each ending matters: a quoted
// text takes the rest of its line, so if the lone CR did not end it, the text would swallow lc5
// and the line would have colour 3.
void ExpectJapaneseFileRead(const TJGdata& jg) {
  EXPECT_EQ(jg.CurCol, 3);
  EXPECT_EQ(jg.w_Col, 5);
  ASSERT_EQ(jg.EntTextN, 1);
  EXPECT_EQ(jg.EntText[0].st, U("日本語テキスト"));
  ASSERT_EQ(jg.EntLineN, 1);
  EXPECT_EQ(jg.EntLine[0].att.Col, 5);
  EXPECT_EQ(jg.EntN, 2);
}

struct FileCase {
  const char* name;
  // Has to be a std::string, because the UTF-16 forms contain zero bytes at which a plain C string
  // would end.
  std::string bytes;
  // True only for UTF-8 with its mark; the UTF-16 files are recognised by their marks but leave
  // the flag false.
  bool mojiCode;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class Files : public testing::TestWithParam<FileCase> {};

TEST_P(Files, ReadInTheirEncoding) {
  test::ScratchDir dir;
  const auto path = dir.Path() / "JWC_TEMP.TXT";
  test::WriteBytes(path, GetParam().bytes);
  TJGdata jg;
  jg.OpenTempFile(U(path.string()));
  EXPECT_EQ(jg.MojiCode, GetParam().mojiCode);
  ExpectJapaneseFileRead(jg);
}

const FileCase kFileCases[] = {
    {"Utf8WithMark", std::string("\xEF\xBB\xBF") + kJapaneseFile, true},
    {"Utf16LE", "\xFF\xFE" + Utf16Bytes(U(kJapaneseFile), false), false},
    {"Utf16BE", "\xFE\xFF" + Utf16Bytes(U(kJapaneseFile), true), false},
    // The same records in CP932: 日本語テキスト is 93FA 967B 8CEA 8365 834C 8358 8367.
    {"AnsiCodePage",
     "lc3\r\nch 0 0 1 0 \"\x93\xFA\x96\x7B\x8C\xEA\x83\x65\x83\x4C\x83\x58\x83\x67\rlc5\n"
     "0 0 1 1\r\n",
     false},
};

INSTANTIATE_TEST_SUITE_P(Reader, Files, testing::ValuesIn(kFileCases), CaseName());

TEST(Reader, Utf8WithoutMarkLeavesMojiCodeFalse) {
  test::ScratchDir dir;
  const auto path = dir.Path() / "JWC_TEMP.TXT";
  test::WriteBytes(path, "lc3\r\n0 0 1 1\r\n");
  TJGdata jg;
  jg.OpenTempFile(U(path.string()));
  // The bytes are plain ASCII and read the same in either encoding, so it is the missing mark
  // alone that decides the flag.
  EXPECT_FALSE(jg.MojiCode);
  EXPECT_EQ(jg.CurCol, 3);
  EXPECT_EQ(jg.EntLineN, 1);
}

// Only a missing file is the empty selection; anything else that cannot be read to its end
// reads nothing either (not even the records before a failed read) and is marked unreadable.
struct UnreadCase {
  const char* name;
  enum Kind { kMissing, kEmptyName, kFolder, kFaultAtStart, kFaultPartWay } kind;
  // Tells the two kinds of failure apart. OpenTempFile returns false for all the cases, so a
  // caller that must not treat a damaged file as an empty selection has to ask TempFileUnreadable.
  bool unreadable;
};

class Unread : public testing::TestWithParam<UnreadCase> {};

TEST_P(Unread, ReadsNothing) {
  const UnreadCase& c = GetParam();
  test::ScratchDir dir;
  const auto path = dir.Path() / "JWC_TEMP.TXT";
  std::u16string name = U(path.string());
  std::string bytes;
  // Gives 708,890 bytes. Each lc3 would change a setting and each second line would add an entity,
  // so records that slipped through before the failure would show in Describe or in EntN.
  for (int i = 0; i < 40000; ++i) bytes += "lc3\r\n" + std::to_string(i) + " 0 1 1\r\n";
  platform::ReadFault fault;
  switch (c.kind) {
    case UnreadCase::kMissing: break;
    case UnreadCase::kEmptyName: name.clear(); break;
    case UnreadCase::kFolder: std::filesystem::create_directory(path); break;
    case UnreadCase::kFaultAtStart:
      test::WriteBytes(path, bytes);
      fault.bytesLeft = 0;
      break;
    case UnreadCase::kFaultPartWay:
      test::WriteBytes(path, "\xEF\xBB\xBF" + bytes);
      // The read fails after 354,445 bytes, far into the records, so the store must give up what
      // it may already have taken from the first part.
      fault.bytesLeft = bytes.size() / 2;
      break;
  }
  const std::string fresh = Describe(TJGdata());
  TJGdata jg;
  // Set beforehand so that the check below shows the failed open clearing it, not just leaving its
  // starting value.
  jg.MojiCode = true;
  ReadOptions options;
  options.readFault = &fault;
  const bool read = jg.OpenTempFile(name, options);
  EXPECT_FALSE(read);
  EXPECT_FALSE(jg.MojiCode);
  EXPECT_EQ(Describe(jg), fresh);
  EXPECT_EQ(jg.EntN, 0);
  EXPECT_EQ(jg.TempFileUnreadable(), c.unreadable);
  // The same file read without a fault is read whole, and is not unreadable.
  if (c.kind == UnreadCase::kFaultPartWay) {
    // The same store is used again. The count comes out at exactly 40000 only if the failed
    // attempt left no lines behind, and the unreadable mark must be cleared by the good read.
    ASSERT_TRUE(jg.OpenTempFile(name));
    EXPECT_EQ(jg.EntLineN, 40000);
    EXPECT_FALSE(jg.TempFileUnreadable());
  }
}

const UnreadCase kUnreadCases[] = {
    {"missing", UnreadCase::kMissing, false},
    {"empty_name", UnreadCase::kEmptyName, false},
    {"folder", UnreadCase::kFolder, true},
    {"read_error_at_start", UnreadCase::kFaultAtStart, true},
    {"read_error_part_way", UnreadCase::kFaultPartWay, true},
};

INSTANTIATE_TEST_SUITE_P(Reader, Unread, testing::ValuesIn(kUnreadCases), CaseName());

// The file holds nothing but the UTF-8 mark. The mark is still noticed and sets MojiCode, though
// there is no record to read.
TEST(Reader, EmptyFileReadsNothing) {
  test::ScratchDir dir;
  const auto path = dir.Path() / "JWC_TEMP.TXT";
  test::WriteBytes(path, "\xEF\xBB\xBF");
  TJGdata jg;
  jg.OpenTempFile(U(path.string()));
  EXPECT_TRUE(jg.MojiCode);
  EXPECT_EQ(jg.EntN, 0);
}

// A file much bigger than one read: records and characters cut between reads come whole.
TEST(Reader, BigFileReadsWhole) {
  test::ScratchDir dir;
  const auto path = dir.Path() / "JWC_TEMP.TXT";
  std::string bytes;
  const std::string longText(300000, 'x');
  for (int i = 0; i < 40000; ++i) {
    // The fractions .25 and 0.5 are exact in binary, so the values can be compared with equality
    // below.
    bytes += std::to_string(i) + " 0.5 " + std::to_string(i) + ".25 -1\r\n";
    if (i % 4000 == 0) bytes += "ch 1 2 3 0 \"\x93\xFA\x96\x7B\r\n";
    // One record of about 300,000 characters, so a single line also has to be put together from
    // many pieces.
    if (i == 20001) bytes += "ch 0 0 1 0 \"" + longText + "\n";
  }
  test::WriteBytes(path, bytes);
  TJGdata jg;
  ASSERT_TRUE(jg.OpenTempFile(U(path.string())));
  ASSERT_EQ(jg.EntLineN, 40000);
  for (int i = 0; i < 40000; ++i) {
    const TJwwEntLine& line = jg.EntLine[static_cast<std::size_t>(i)];
    ASSERT_EQ(line.x1, i);
    ASSERT_EQ(line.y1, 0.5);
    ASSERT_EQ(line.x2, i + 0.25);
    ASSERT_EQ(line.y2, -1.0);
  }
  // The short texts come at every 4000th step from 0 to 36000, which makes ten, and the long one
  // is the eleventh. Six short ones, from 0 to 20000, are fed before step 20001, so the long one
  // has index 6.
  ASSERT_EQ(jg.EntTextN, 11);
  for (int k = 0; k < 11; ++k) {
    const std::u16string& st = jg.EntText[static_cast<std::size_t>(k)].st;
    // Compared inside EXPECT_TRUE, so a mismatch reports the index without printing 300,000
    // characters.
    EXPECT_TRUE(st == (k == 6 ? U(longText) : u"\u65E5\u672C")) << "text " << k;
  }
}

// Lines, the index and the pending dimension line, field by field.
std::string DescribeLines(const TJGdata& jg) {
  std::ostringstream out;
  const auto line = [&out](const TJwwEntLine& l) {
    out << l.att.IPNo << ',' << l.att.LGrp << ',' << l.att.Lay << ',' << l.att.Col << ','
        << l.att.Ltp << ',' << l.att.Wid << ',' << l.att.Attr << ' ' << l.CrvNo << ' ' << l.x1
        << ' ' << l.y1 << ' ' << l.x2 << ' ' << l.y2 << '\n';
  };
  for (int32_t i = 0; i < jg.EntLineN; ++i) line(jg.EntLine[static_cast<std::size_t>(i)]);
  // The pending dimension line is written too, so two stores that agree on all finished lines
  // still differ if one of them holds another line back.
  line(jg.EntSunLine);
  // The pairs of kind and number show the order in which entities of different kinds were read,
  // which the separate lists cannot show.
  for (int32_t i = 0; i < jg.EntN; ++i) {
    out << jg.EntNo[static_cast<std::size_t>(i)].yn << ':'
        << jg.EntNo[static_cast<std::size_t>(i)].no << ' ';
  }
  return out.str();
}

// Every entity other than lines, field by field, with full precision.
std::string DescribeEntities(const TJGdata& jg) {
  std::ostringstream out;
  // Seventeen significant digits tell any two different doubles apart, so a number reader that is
  // off by the last bit is noticed.
  out.precision(17);
  const auto att = [&out](const TJwwEntAttr& a) {
    out << a.IPNo << ',' << a.LGrp << ',' << a.Lay << ',' << a.Col << ',' << a.Ltp << ',' << a.Wid
        << ',' << a.Attr << ' ';
  };
  const auto reals = [&out](std::initializer_list<double> values) {
    for (double v : values) out << v << ' ';
  };
  const auto text = [&](const TJwwEntText& t) {
    att(t.att);
    out << t.no << ' ' << t.cc << ' ' << t.cn << ' ';
    reals({t.mw, t.mh, t.md, t.x1, t.y1, t.x2, t.y2});
    out << test::Utf8(t.fo) << '|' << test::Utf8(t.st) << '\n';
  };
  for (int32_t i = 0; i < jg.EntCircN; ++i) {
    const TJwwEntCircle& c = jg.EntCirc[static_cast<std::size_t>(i)];
    // The comma operator runs its parts from left to right, so the attributes always come before
    // the numbers.
    att(c.att), reals({c.cx, c.cy, c.cr}), out << '\n';
  }
  for (int32_t i = 0; i < jg.EntArcN; ++i) {
    const TJwwEntArc& a = jg.EntArc[static_cast<std::size_t>(i)];
    att(a.att), reals({a.cx, a.cy, a.cr, a.sa, a.ea, a.he, a.ka}), out << '\n';
  }
  for (int32_t i = 0; i < jg.EntTextN; ++i) text(jg.EntText[static_cast<std::size_t>(i)]);
  for (int32_t i = 0; i < jg.EntPntN; ++i) {
    const TJwwEntPnt& p = jg.EntPnt[static_cast<std::size_t>(i)];
    att(p.att), reals({p.px, p.py}), out << '\n';
  }
  for (int32_t i = 0; i < jg.EntMarkN; ++i) {
    const TJwwEntMark& m = jg.EntMark[static_cast<std::size_t>(i)];
    att(m.att), reals({m.px, m.py, m.bai, m.ang}), out << m.cod << '\n';
  }
  for (int32_t i = 0; i < jg.EntDimN; ++i) {
    const TJwwEntDim& d = jg.EntDim[static_cast<std::size_t>(i)];
    att(d.att), att(d.lin.att), reals({d.lin.x1, d.lin.y1, d.lin.x2, d.lin.y2}), text(d.txt);
  }
  for (int32_t i = 0; i < jg.EntBlkN; ++i) {
    const TJwwEntBlk& b = jg.EntBlk[static_cast<std::size_t>(i)];
    att(b.att), reals({b.px, b.py}), out << test::Utf8(b.nam) << '\n';
  }
  for (int32_t i = 0; i < jg.EntSld2N; ++i) {
    const TJwwEntSld2& q = jg.EntSld2[static_cast<std::size_t>(i)];
    att(q.att), out << q.Color << ' ', reals({q.x1, q.y1, q.x2, q.y2}), out << '\n';
  }
  for (int32_t i = 0; i < jg.EntSld3N; ++i) {
    const TJwwEntSld3& q = jg.EntSld3[static_cast<std::size_t>(i)];
    att(q.att), out << q.Color << ' ', reals({q.x1, q.y1, q.x2, q.y2, q.x3, q.y3}), out << '\n';
  }
  for (int32_t i = 0; i < jg.EntSld4N; ++i) {
    const TJwwEntSld4& q = jg.EntSld4[static_cast<std::size_t>(i)];
    att(q.att), out << q.Color << ' ';
    reals({q.x1, q.y1, q.x2, q.y2, q.x3, q.y3, q.x4, q.y4}), out << '\n';
  }
  // These two loops and the ones for the rings go over the whole lists and not up to a count as
  // those above do. Any spare slots would be written as well, so the stores being compared must
  // match in list size too.
  for (const auto* round : {&jg.EntSldC, &jg.EntSldE}) {
    for (const TJwwEntSldC& q : *round) {
      att(q.att), out << q.Color << ' ', reals({q.cx, q.cy, q.cr, q.he, q.ka, q.sa, q.da});
      out << q.fl << '\n';
    }
  }
  for (const auto* ring : {&jg.EntSldO, &jg.EntSldG}) {
    for (const TJwwEntSldD& q : *ring) {
      att(q.att), out << q.Color << ' ';
      reals({q.cx, q.cy, q.cr, q.he, q.ka, q.sa, q.da, q.ri}), out << '\n';
    }
  }
  return out.str();
}

// The file's records are read from its bytes (plain lines and the numbers of every other ASCII
// record without the general tokenizer and number reader); the store must come out as from the
// general way, line by line.
// Records of every kind, short and long numbers, odd and malformed ones.
std::vector<std::string> MixedRecords() {
  // clang-format off
  std::vector<std::string> records = {
      "lc3", "1 2 3 4", "-1.5 .25 3e2 +4", "  1\t2  3 4", "1 2 3 4 ", "1 2 3 4 5", "1 2 3",
      "a 2 3 4", "x 2 3 4", "- - - -", "1 2 3 \"4", "1=2 3 4 5", "9 8 7 6\t", "z1", "hhp3ln",
      "5 5 6 6", "pl", "0 0 1 0", "1 0 1 1", "#", "msg", "z2", "10 10 20 10", "cs 15 12 5 0 \"10",
      "1e400 2 3 4", "0x10 $F 1 1", "ly2", "lc 2 3 4", "ci 1 2 3", "pt 1 2 3",
      // Numbers of every other record, short and long, odd and malformed.
      "ci 12.5 -3 7.25", "ci  1\t2 3 ", "ci 1 2 \"3", "ci 1 2 \" 3", "ci 1e3 .5 5. 1e",
      "ci 1234.56789012345 -0.001 99999999.99999999 0 90 1 0",
      "ci 1 2 3 45 270 0.5 -30 extra", "ci 1 2 3 4 5 6 =7", "ci 1,5 2 3", "ci +1 -2 +.5",
      "lc10 16711680", "sl 0 0 10 0 10 10 0 10", "sl 0 0 1 1 1 1 1 1", "sl 0 0 5 5 9 9",
      "sl 1 1 1 1 4 5", "sl 0 0 3 4", "sc 1 2 3 1 0 0 360 -1", "se 1 2 3 0.5 30 0 360 100",
      "so 1 2 3 1 0 0 360 1.5", "sg 1 2 3 1 0 0 360 1.5e0", "lc4", "pn7", "pt 0.5 -0.25",
      "pt 1 2 1.5 30 -3", "pt 1 2 1.5 30 99999999999", "hp1 10 20", "hp12ln 1.25 -7",
      "cn0 2.5 3 0.5 4", "cc5", "ch 1 2 3 0 \"A B  C ", "cv 1.5 2.5 0 1 \"x", "cs 0 0 1 0 \"",
      "c2 1 2 3 4 5", "msg", "0 0 30 40", "cs 15 20 1 0 \" ", "BL 1 2 name", "hn 0 0 841 594",
      "hk 12.5", "lw3", "lt2", "lg1 2", "ly3 1", "z5",
      // Lines cut by bit masks, a block of 64 bytes at a time, and by the general loop.
      "", "   ", "\t", "lgn a  b\tc ", "lyn  x", "ci 1 2 3\t", "file=C:\\CAD\\a b.jww",
      "x file=y", "lgn file=z",
      "sl 1000.12345678 2000.12345678 3000.1234567 4000.1 5 6.25 7.5 8",     // 63 bytes
      "sl 1000.12345678 2000.12345678 3000.1234567 4000.12 5 6.25 7.5 8",    // 64
      "sl 1000.12345678 2000.12345678 3000.1234567 4000.123 5 6.25 7.5 8",   // 65
      "ci 1000.12345678 2000.12345678 3000.1234567 4000.123 5 6.25 7.5 ",      // 64
      "ci  1 2 3 4 5 6 7"};
  // clang-format on
  // Records of 255 to 257 bytes, with a blank or a tab at the end.
  for (const std::size_t length : {255, 256, 257}) {
    for (const char* end : {"", " ", "\t"}) {
      // Adds numbers of five bytes while they and the ending still fit, then fills up with the
      // digit 5. For 255 bytes with no ending it stops at 252, and three more digits make the last
      // number 2.75555. The lengths lie around 256, the longest line SplitShortLine takes.
      std::string record = "hs";
      while (record.size() + 5 + std::strlen(end) <= length) record += " 2.75";
      record.append(length - std::strlen(end) - record.size(), '5');
      records.push_back(record + end);
    }
  }
  return records;
}

// Reads the same records twice, from memory one at a time and from a file in one go, and compares
// settings, lines and the other entities as text. Since the expected side comes from the reader
// itself, new kinds of records can be added to MixedRecords without working out results by hand.
TEST(Reader, FileReadsLikeLineByLine) {
  const std::vector<std::string> lines = MixedRecords();
  TJGdata byLine;
  Feed(byLine, lines);
  test::ScratchDir dir;
  const auto path = dir.Path() / "JWC_TEMP.TXT";
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  test::WriteBytes(path, bytes);
  TJGdata fromFile;
  ASSERT_TRUE(fromFile.OpenTempFile(U(path.string())));
  EXPECT_EQ(Describe(fromFile), Describe(byLine));
  EXPECT_EQ(DescribeLines(fromFile), DescribeLines(byLine));
  EXPECT_EQ(DescribeEntities(fromFile), DescribeEntities(byLine));
  // Two empty stores would also agree, so the counts make sure that the records really produced
  // entities of these kinds.
  EXPECT_GT(fromFile.EntLineN, 8);
  EXPECT_GT(fromFile.EntCircN, 4);
  EXPECT_GT(fromFile.EntArcN, 1);
  EXPECT_GT(fromFile.EntTextN, 2);
  EXPECT_EQ(fromFile.EntDimN, 2);
  EXPECT_EQ(fromFile.EntSldCN + fromFile.EntSldEN + fromFile.EntSldON + fromFile.EntSldGN, 4);
}

// The bit-mask form of the word splitter cuts every line it takes as the general form does: the
// same words, as text and as bytes, and the same looseness; at every length around its blocks.
TEST(WordSplit, MasksAgreeWithGeneral) {
  std::vector<std::string> lines = {"",
                                    " ",
                                    "a",
                                    "a ",
                                    " a",
                                    "a  b",
                                    "a\tb",
                                    "\t",
                                    "12 34.5 -6 7e1",
                                    "ci 1 2 3",
                                    "sl 1 2 3 4 ",
                                    "  lead",
                                    "hrgb 1 2 3 4 5 6 7 8"};
  // Lengths just below, at and just above multiples of 64, up to the limit of 256, so that words
  // and separators fall on both sides of a block's edge.
  for (const std::size_t length : {63, 64, 65, 127, 128, 129, 191, 192, 193, 255, 256}) {
    std::string line;
    // Every seventh piece is two blanks, which after the blank of the piece before makes a run of
    // three. The pattern shifts against the blocks, and resize then cuts it to the exact length,
    // sometimes within a word.
    for (std::size_t k = 0; line.size() < length; ++k) line += k % 7 == 3 ? "  " : "ab ";
    line.resize(length);
    lines.push_back(line);
    // The same length once more, now surely ending in a blank, which adds an empty last word.
    line.back() = ' ';
    lines.push_back(line);
  }
  for (const std::string& line : lines) {
    // The mask form works on whole blocks and needs kRawLineSlack readable bytes behind the line.
    // They are filled with x and not with blanks, so bytes wrongly counted as part of the line
    // would lengthen the last word or add one.
    std::string padded = line + std::string(platform::TextLineReader::kRawLineSlack, 'x');
    const std::string_view bytes(padded.data(), line.size());
    detail::WordSlices masks;
    detail::WordSlices general;
    ASSERT_TRUE(detail::SplitShortLine(bytes, masks)) << '"' << line << '"';
    detail::SplitWords(bytes, general);
    // Must hold before the loop below, which uses one count to index the words of both results.
    ASSERT_EQ(masks.n, general.n) << '"' << line << '"';
    EXPECT_EQ(masks.rawCount, general.rawCount) << '"' << line << '"';
    EXPECT_EQ(masks.loose, general.loose) << '"' << line << '"';
    EXPECT_EQ(masks.equals, general.equals) << '"' << line << '"';
    for (int32_t k = 0; k < masks.n; ++k) {
      const auto at = static_cast<std::size_t>(k);
      EXPECT_TRUE(masks.words[at] == general.words[at]) << '"' << line << "\" word " << k;
      EXPECT_EQ(masks.raw[at], general.raw[at]) << '"' << line << "\" word " << k;
    }
  }
  // Lines it leaves to the general form.
  for (const std::string& line :
       std::vector<std::string>{"a \"b", "file=x", std::string(257, 'a')}) {
    // A quote, a file= record and a line of 257 bytes are refused with false, which tells the
    // caller to use SplitWords instead. The slack is needed here too.
    const std::string padded = line + std::string(platform::TextLineReader::kRawLineSlack, 'x');
    detail::WordSlices s;
    EXPECT_FALSE(detail::SplitShortLine(std::string_view(padded.data(), line.size()), s));
  }
}

// The line of each entity's record, noted while the file is read, is the line that made the
// entity when the lines are fed one by one: on the plain way, on the reading thread and for a
// file read a decoded line at a time. Without the option nothing is noted.
TEST(Reader, RecordLinesNotedWhileReading) {
  std::vector<std::string> lines = MixedRecords();
  lines.insert(lines.begin(), {"hk 0", "", "msg", "1 2 3 4", "cs 1 2 3 0 \"12"});
  for (int rep = 0; rep < 400; ++rep) lines.push_back(std::to_string(rep) + " 0.5 -1 2");
  std::vector<int32_t> expected;
  TJGdata byLine;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    byLine.ReadTempLine(U(lines[k]));
    // Only slots added by this line are filled, as resize leaves the older ones alone. A line that
    // makes no entity adds nothing, and numbers start at 1, hence k + 1.
    expected.resize(static_cast<std::size_t>(byLine.EntN), static_cast<int32_t>(k + 1));
  }
  ASSERT_GT(byLine.EntN, 400);
  std::string ansi;
  std::u16string wide;
  for (const std::string& line : lines) ansi += line + "\r\n";
  for (const std::string& line : lines) wide += U(line) + u"\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    // The size from which a second thread reads ahead: 0 uses it for any file, and 2 to the power
    // 40 is far above this one, so it stays on the plain way.
    std::uint64_t threadFrom;
  };
  const Case cases[] = {{"plain_way", ansi, std::uint64_t{1} << 40},
                        {"reading_thread", ansi, 0},
                        {"decoded_lines", "\xFF\xFE" + Utf16Bytes(wide, false), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir dir;
    const auto path = dir.Path() / "JWC_TEMP.TXT";
    test::WriteBytes(path, c.bytes);
    ReadOptions options;
    options.noteRecordLines = true;
    options.threadFrom = c.threadFrom;
    TJGdata noted;
    ASSERT_TRUE(noted.OpenTempFile(U(path.string()), options));
    EXPECT_EQ(noted.RecordLines(), expected);
    TJGdata plain;
    // Opened without options, so no line numbers may be noted, and the entities must be the same
    // as with noting on.
    ASSERT_TRUE(plain.OpenTempFile(U(path.string())));
    EXPECT_TRUE(plain.RecordLines().empty());
    EXPECT_EQ(DescribeEntities(plain), DescribeEntities(noted));
  }
}

TEST(Reader, LastLineWithoutEnding) {
  test::ScratchDir dir;
  const auto path = dir.Path() / "JWC_TEMP.TXT";
  test::WriteBytes(path, "pl\n0 0 1 0\n\n1 0 1 1");
  TJGdata jg;
  jg.OpenTempFile(U(path.string()));
  // The last record counts although no line ending follows it. The empty line before it does not
  // end the polyline, so both lines share number 1.
  ASSERT_EQ(jg.EntLineN, 2);
  EXPECT_EQ(jg.EntLine[1].CrvNo, 1);
}

// A big file's lines are made ready on a second thread while the store is filled: whatever that
// thread's timing, the store comes out as from reading line by line, in the code page and in
// UTF-8, with non-ASCII lines among the others.
struct ThreadTimingCase {
  const char* name;
  bool utf8;
  int maxPauseMicros;  // after each batch the second thread makes ready
};

class ReaderThread : public ::testing::TestWithParam<ThreadTimingCase> {};

// The seed is fixed, so the series of pauses does not depend on the clock. RandomPause takes no
// arguments, which is why the generator and the limit are kept outside it.
std::mt19937 pauseRandom(7);
int maxPauseMicros = 0;

// Runs on the reading thread. The test sets maxPauseMicros before OpenTempFile and does not touch
// it again until the call returns, and this order is what keeps the two threads from using it at
// once.
void RandomPause() {
  std::uniform_int_distribution<int> micros(0, maxPauseMicros);
  std::this_thread::sleep_for(std::chrono::microseconds(micros(pauseRandom)));
}

// The expected store is fed from text in memory, without any thread or encoding. The file holds
// the same records in UTF-8 or in the code page, and is read with the second thread forced on, so
// a difference points to the hand-over between threads or to the decoding.
TEST_P(ReaderThread, StoreDoesNotDependOnTiming) {
  const ThreadTimingCase& c = GetParam();
  std::vector<std::string> lines;
  const std::vector<std::string> records = MixedRecords();
  // Repeating the mix 1500 times makes a file of many batches. Settings carry over from one round
  // to the next, so a batch that was lost, doubled or swapped would also upset what follows it.
  for (int rep = 0; rep < 1500; ++rep) {
    lines.insert(lines.end(), records.begin(), records.end());
    const std::string n = std::to_string(rep);
    lines.push_back("ch " + n + " 2 3 0 \"\xE4\xBC\x9A\xE8\xAD\xB0\xE5\xAE\xA4 " +
                    n);  // meeting room
    lines.push_back("lgn \xE4\xB8\x80\xE9\x9A\x8E " + n);
    lines.push_back(n + " 0.5 -" + n + ".25 1e1");
  }
  TJGdata byLine;
  Feed(byLine, lines);
  // The mark is what makes the reader take the bytes as UTF-8. Without it the same lines must be
  // in the code page, so the loop converts each one.
  std::string bytes = c.utf8 ? "\xEF\xBB\xBF" : "";
  for (const std::string& line : lines) {
    if (c.utf8) {
      bytes += line;
    } else {
      std::string ansi;
      platform::Utf16ToAnsi(U(line), ansi);
      bytes += ansi;
    }
    bytes += "\r\n";
  }
  test::ScratchDir dir;
  const auto path = dir.Path() / "JWC_TEMP.TXT";
  test::WriteBytes(path, bytes);

  ReadOptions options;
  // Uses the second thread whatever the size of the file, so the test does not rest on the default
  // threshold.
  options.threadFrom = 0;
  maxPauseMicros = c.maxPauseMicros;
  options.pauseForTests = c.maxPauseMicros > 0 ? RandomPause : nullptr;
  TJGdata fromFile;
  const bool read = fromFile.OpenTempFile(U(path.string()), options);
  ASSERT_TRUE(read);
  EXPECT_EQ(fromFile.MojiCode, c.utf8);
  EXPECT_EQ(Describe(fromFile), Describe(byLine));
  EXPECT_EQ(DescribeLines(fromFile), DescribeLines(byLine));
  EXPECT_EQ(DescribeEntities(fromFile), DescribeEntities(byLine));
  EXPECT_EQ(fromFile.EntTextN, byLine.EntTextN);
}

// Each encoding is run once without pauses and once with pauses of up to 2 milliseconds after each
// batch, so the reading thread is tried both at full speed and held back.
INSTANTIATE_TEST_SUITE_P(Reader, ReaderThread,
                         ::testing::Values(ThreadTimingCase{"code_page", false, 0},
                                           ThreadTimingCase{"utf8", true, 0},
                                           ThreadTimingCase{"code_page_slow_filler", false, 2000},
                                           ThreadTimingCase{"utf8_slow_filler", true, 2000}),
                         CaseName());

}  // namespace
}  // namespace tomarigi
