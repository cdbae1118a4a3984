// The companion's catalogue: every text in both languages with the same arguments, the one line
// for a failure, and the test for UTF-8 text without a byte-order mark.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "cli/input.hpp"
#include "cli/messages.hpp"
#include "platform/text_codec.hpp"
#include "support/test_support.hpp"

namespace tomarigi::test {
namespace {

using cli::Lang;
using cli::Msg;

// gtest prints char16_t strings as code units, so texts go through here before they reach a
// failure message.
std::string Utf8(std::u16string_view text) {
  std::string out;
  platform::Utf16ToUtf8(text, out);
  return out;
}

// The placeholders a text uses, "{1}" to "{9}".
std::multiset<char16_t> Placeholders(std::u16string_view text) {
  // A multiset ignores order but keeps repeats: "{2} of {1}" matches "{1} {2}", since word order
  // differs between languages, while a text using "{1}" twice does not match one using it once.
  std::multiset<char16_t> found;
  // The bound is written as a sum because size() - 2 would wrap round for a text shorter than two
  // units. For "{1}" alone, i = 0 passes as 2 < 3.
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    // Just one digit from 1 to 9 counts: "{0}" fails the range, and "{10}" fails because '0'
    // stands where '}' must.
    if (text[i] == u'{' && text[i + 1] >= u'1' && text[i + 1] <= u'9' && text[i + 2] == u'}') {
      found.insert(text[i + 1]);
    }
  }
  return found;
}

bool HoldsNonAscii(std::u16string_view text) {
  for (const char16_t c : text) {
    if (c >= 0x80) return true;
  }
  return false;
}

// Help texts run over several lines and must end with a line break. A new help id has to be added
// here, or the one-line check below rejects its text.
bool IsHelp(Msg id) {
  return id == Msg::kHelpMain || id == Msg::kHelpRun || id == Msg::kHelpExplain ||
         id == Msg::kHelpRender || id == Msg::kHelpView;
}

// The texts that are alike in both languages by design: symbols only.
bool SameInBothLanguages(Msg id) { return id == Msg::kFileLine; }

TEST(CliMessages, EveryTextIsThereInBothLanguagesWithTheSameArguments) {
  // Walks the ids by number, so the enumerators must run from 0 without gaps and kCount must stay
  // last; a message added before it is then covered without a change here.
  for (int i = 0; i < static_cast<int>(Msg::kCount); ++i) {
    const auto id = static_cast<Msg>(i);
    const std::u16string_view en = cli::Text(Lang::kEnglish, id);
    const std::u16string_view ja = cli::Text(Lang::kJapanese, id);
    SCOPED_TRACE("message " + std::to_string(i) + ": " + Utf8(en));
    // ASSERT, not EXPECT: back() below is undefined on an empty view.
    ASSERT_FALSE(en.empty());
    ASSERT_FALSE(ja.empty());
    EXPECT_EQ(Placeholders(en), Placeholders(ja)) << Utf8(ja);
    // Two checks, because a reworded English text in the Japanese column would differ from the
    // English one and still hold nothing but ASCII.
    if (!SameInBothLanguages(id)) {
      EXPECT_NE(en, ja);
      EXPECT_TRUE(HoldsNonAscii(ja)) << "not translated: " << Utf8(ja);
    }
    if (IsHelp(id)) {
      EXPECT_EQ(en.back(), u'\n');
      EXPECT_EQ(ja.back(), u'\n');
    } else if (id != Msg::kTableNewPenMark && id != Msg::kDoWrap) {
      // One line each; the table's own layout puts the line ends.
      EXPECT_EQ(en.find(u'\n'), std::u16string_view::npos);
      EXPECT_EQ(ja.find(u'\n'), std::u16string_view::npos) << Utf8(ja);
    }
  }
}

TEST(CliMessages, ArgumentsGoInWhereTheirNumbersStand) {
  EXPECT_EQ(cli::Format(Lang::kEnglish, Msg::kUsageLine, {u"tomarigi-cli run", u"no"}),
            u"tomarigi-cli run: no (try 'tomarigi-cli run --help')");
  EXPECT_EQ(cli::Format(Lang::kJapanese, Msg::kHostArgument, {u"/2", u"2"}),
            u"/2 は CADソフトに登録する引数で、ファイルではありません。--mode 2 と書いてください");
  // A missing argument leaves nothing in its place.
  EXPECT_EQ(cli::Format(Lang::kEnglish, Msg::kMoreThanOneInput), u"more than one input file: ");
}

TEST(CliMessages, LineTypesAreNamedAsTheGuidesNameThem) {
  EXPECT_EQ(cli::LineTypeName(Lang::kEnglish, 1), u"solid");
  EXPECT_EQ(cli::LineTypeName(Lang::kEnglish, 9), u"short dashes");
  EXPECT_EQ(cli::LineTypeName(Lang::kJapanese, 2), u"破線");
  // Numbers without a name fall back to a general term with the number in it, as 12 does here and
  // 0 below.
  EXPECT_EQ(cli::LineTypeName(Lang::kEnglish, 12), u"line type 12");
  EXPECT_EQ(cli::LineTypeName(Lang::kJapanese, 0), u"線種0");
}

struct ProblemCase {
  const char* name;
  cli::Problem problem;
  std::u16string en;
  std::u16string ja;
};

using Kind = platform::SystemError::Kind;

// The error's kind shapes the line. kMissing and kIsFolder replace the system's own words, kDenied
// and kNoSpace keep them and add advice in brackets, and kOther keeps them with no advice.
const ProblemCase kProblemCases[] = {
    {"Missing",
     {u"a.txt", Msg::kCannotRead, {Kind::kMissing, u"No such file or directory"}},
     u"tomarigi-cli: a.txt: no such file (check the name and the folder)",
     u"tomarigi-cli: a.txt: ファイルがありません（名前とフォルダを確かめてください）"},
    {"Denied",
     {u"a.txt", Msg::kCannotRead, {Kind::kDenied, u"Permission denied"}},
     u"tomarigi-cli: a.txt: cannot be read: Permission denied (check that you may use the file "
     u"there)",
     u"tomarigi-cli: a.txt: 読み込めません: Permission denied（そのファイルのアクセス権を確かめて"
     u"ください）"},
    {"DiskFull",
     {u"out.txt", Msg::kCannotWrite, {Kind::kNoSpace, u"No space left on device"}},
     u"tomarigi-cli: out.txt: cannot be written: No space left on device (make room on the disk, "
     u"or write to another disk)",
     u"tomarigi-cli: out.txt: 書き込めません: No space left on device（ディスクの空きを増やすか、"
     u"別のディスクに書いてください）"},
    {"Folder",
     {u"d", Msg::kCannotRead, {Kind::kIsFolder, u"Is a directory"}},
     u"tomarigi-cli: d: is a folder, not a file (name a file, not a folder)",
     u"tomarigi-cli: d: フォルダです。ファイルではありません（フォルダではなくファイルを指定して"
     u"ください）"},
    {"NothingToDo",
     {u"out.txt", Msg::kCannotWrite, {Kind::kOther, u"Input/output error"}},
     u"tomarigi-cli: out.txt: cannot be written: Input/output error",
     u"tomarigi-cli: out.txt: 書き込めません: Input/output error"},
};

class CliProblem : public testing::TestWithParam<ProblemCase> {};

TEST_P(CliProblem, OneLineWithTheFileTheReasonAndWhatToDo) {
  const ProblemCase& c = GetParam();
  // Both sides are converted to UTF-8 so that a mismatch shows readable text.
  EXPECT_EQ(Utf8(cli::ProblemLine(Lang::kEnglish, c.problem)), Utf8(c.en));
  EXPECT_EQ(Utf8(cli::ProblemLine(Lang::kJapanese, c.problem)), Utf8(c.ja));
}

// The test above has no cases of its own; each table row becomes one here.
INSTANTIATE_TEST_SUITE_P(Table, CliProblem, testing::ValuesIn(kProblemCases), CaseName());

TEST(CliInput, Utf8WithoutMarkIsToldFromEveryOtherText) {
  // True needs at least one character outside ASCII, every sequence whole and valid, and no mark.
  // ASCII alone reads the same either way, so it gives false. In the CP932 row, 0x90 cannot start
  // a UTF-8 character; \xE5 calls for two more bytes but \x9B is the last. The literals are split
  // after a mark because a following "c" or "a" would be read as another hex digit of the escape.
  const struct {
    const char* bytes;
    bool utf8WithoutMark;
  } cases[] = {
      {"ch 0 0 1 0 0 \xE5\x9B\xB3\xE9\x9D\xA2\r\n", true},  // UTF-8, no mark
      {"\xEF\xBB\xBF"
       "ch 0 0 1 0 0 \xE5\x9B\xB3\r\n",
       false},                                       // with its mark
      {"ch 0 0 1 0 0 \x90\x7D\x96\xCA\r\n", false},  // CP932
      {"lc2\r\n0 0 100 0\r\n", false},               // ASCII only
      {"", false},
      {"\xE5\x9B", false},  // cut short
      {"\xC0\xAF", false},  // overlong
      {"\xFF\xFE"
       "a\0",
       false},  // UTF-16 mark
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cli::LooksLikeUtf8WithoutMark(c.bytes), c.utf8WithoutMark) << c.bytes;
  }
}

}  // namespace
}  // namespace tomarigi::test
