// End-to-end runs of the built command on exchange files, compared byte for byte with answers
// worked out by hand from the record rules (each expected file lists the reasoning below).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/run_command.hpp"
#include "support/test_support.hpp"

namespace tomarigi::test {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(TOMARIGI_TEST_DATA) / "roundtrip";
constexpr char kBom[] = "\xEF\xBB\xBF";

std::set<std::string> FolderEntries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// One run: the input file (none: no exchange file at all), the arguments, the expected answer.
struct AnswerCase {
  const char* name;
  std::optional<std::string> input;
  std::vector<std::string> args;
  const char* expected;
};

// Expected answers, derived from the rules rather than taken from the program:
// - none: no entity, so "hd" and the closing layer group and layer records, both forced after
//   the writer reset ("lg0", "ly0"); the encoding is the code page unless the input had the
//   UTF-8 mark (bom_only: the same three lines after EF BB BF).
// - kinds: every entity kind; polyline members come back as plain lines, the block insert is
//   not written, the zero-length line sends its colour record but neither its geometry nor its
//   "z3"; "z2" before "msg" stays with the dimension; widths go out since the input held "lw";
//   the closing records restore the first "lg1"/"ly2".
// - dims: an empty dimension text becomes the line's length ("5", "2.0000000001"), marks before
//   "msg" belong to the dimension ("z1", "z5"), a dimension whose line has no length or whose
//   text has no direction is dropped with its marks, another entity after "msg" cancels it.
// - records: blank lines, a lone quote and unknown records are ignored; any four-word record is
//   a plain line (the first one, of words only, has no length and is dropped after its
//   attribute records); layer group and layer digits are hexadecimal.
// - points: the worked example: the line from (0, 0) to (100, 0) crossed at x = 30 and x = 70,
//   point (50, 1); current colour 2 and line type 1 against the line's own 5 and 3. The
//   untouched entities come first, then the three pieces; only the middle one has the new pen.
// - japanese: text and font in Japanese, full-width and half-width forms, an ideographic space
//   and a quote inside the text; layer names are read but not written back.
// - extra_bytes: code page 932's five single bytes 0x80, 0xA0, 0xFD, 0xFE, 0xFF in a font and
//   in texts come back as they were, read from the code page or as their UTF-16 characters
//   (U+0080, U+F8F0 to U+F8F3); texts send no colour or line type record.
const AnswerCase kAnswerCases[] = {
    {"missing_input", std::nullopt, {}, "none.expected.txt"},
    {"empty_input", "empty.in.txt", {}, "none.expected.txt"},
    {"utf8_mark_only", "bom_only.in.txt", {}, "bom_only.expected.txt"},
    {"every_kind", "kinds.in.txt", {}, "kinds.expected.txt"},
    {"dimensions", "dims.in.txt", {}, "dims.expected.txt"},
    {"odd_records", "records.in.txt", {}, "records.expected.txt"},
    {"japanese_cp932", "japanese.cp932.in.txt", {}, "japanese.ansi.expected.txt"},
    {"japanese_utf8_mark", "japanese.utf8bom.in.txt", {}, "japanese.utf8bom.expected.txt"},
    {"japanese_utf16le", "japanese.utf16le.in.txt", {}, "japanese.ansi.expected.txt"},
    {"japanese_utf16be", "japanese.utf16be.in.txt", {}, "japanese.ansi.expected.txt"},
    {"cp932_extra_single_bytes", "extra_bytes.cp932.in.txt", {}, "extra_bytes.ansi.expected.txt"},
    {"cp932_extra_single_bytes_from_utf16le",
     "extra_bytes.utf16le.in.txt",
     {},
     "extra_bytes.ansi.expected.txt"},
    {"colour_mode_no_argument", "points.in.txt", {}, "points.mode1.expected.txt"},
    {"line_type_mode", "points.in.txt", {"/2"}, "points.mode2.expected.txt"},
    {"colour_and_line_type_mode", "points.in.txt", {"/3"}, "points.mode3.expected.txt"},
    {"mode_argument_with_blank", "points.in.txt", {"/2 "}, "points.mode1.expected.txt"},
    {"mode_argument_without_slash", "points.in.txt", {"2"}, "points.mode1.expected.txt"},
    {"mode_argument_one", "points.in.txt", {"/1"}, "points.mode1.expected.txt"},
    {"mode_argument_four", "points.in.txt", {"/4"}, "points.mode1.expected.txt"},
    {"mode_from_first_argument_only", "points.in.txt", {"x", "/3"}, "points.mode1.expected.txt"},
    {"second_argument_ignored", "points.in.txt", {"/2", "/3"}, "points.mode2.expected.txt"},
};

class AnswerTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerTest, AnswerMatchesExpectedBytes) {
  const AnswerCase& c = GetParam();
  ScratchDir dir;
  const fs::path exe = InstallCommand(dir.Path());
  const fs::path exchange = dir.Path() / "JWC_TEMP.TXT";
  if (c.input) fs::copy_file(kData / *c.input, exchange);

  const CommandResult run = RunCommand(exe, c.args);

  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "");
  ASSERT_TRUE(fs::exists(exchange));
  EXPECT_EQ(ReadBytes(exchange), ReadBytes(kData / c.expected));
  // Only the command, its answer and its position file: no temporary file is left behind.
  EXPECT_EQ(FolderEntries(dir.Path()),
            (std::set<std::string>{"JWC_TEMP.TXT", "tomarigi", "tomarigi.dat"}));
}

INSTANTIATE_TEST_SUITE_P(Roundtrip, AnswerTest, testing::ValuesIn(kAnswerCases),
                         [](const testing::TestParamInfo<AnswerCase>& p) {
                           return std::string(p.param.name);
                         });

// The window position file: what it held before the run, and what it holds after. The headless
// window reports the position it was given, so the file keeps its numbers; it is always
// rewritten as UTF-8 with mark and CR LF after each of the two lines.
struct PositionCase {
  const char* name;
  std::optional<std::string> before;
  std::string after;
};

const PositionCase kPositionCases[] = {
    {"missing_file_gets_defaults", std::nullopt, "50\r\n50\r\n"},
    {"two_lines_kept", "120\r\n-8\r\n", "120\r\n-8\r\n"},
    {"third_line_dropped", "120\n-8\n77\n", "120\r\n-8\r\n"},
    {"letters_and_empty_line_read_zero", "abc\r\n\r\n", "0\r\n0\r\n"},
    {"one_line_keeps_default_top", "75", "75\r\n50\r\n"},
    {"trailing_blank_is_malformed", "12 \r\n 34\r\n", "0\r\n34\r\n"},
    {"utf8_mark_honoured", std::string(kBom) + "-3\r4", "-3\r\n4\r\n"},
    {"utf16_mark_honoured",
     std::string("\xFF\xFE"
                 "7\0\r\0\n\0"
                 "8\0",
                 10),
     "7\r\n8\r\n"},
    {"hexadecimal_accepted", "$1F\r\n-0\r\n", "31\r\n0\r\n"},
    {"empty_file_keeps_defaults", "", "50\r\n50\r\n"},
};

class PositionFileTest : public testing::TestWithParam<PositionCase> {};

TEST_P(PositionFileTest, RewrittenWithMarkAndCrLf) {
  const PositionCase& c = GetParam();
  ScratchDir dir;
  const fs::path exe = InstallCommand(dir.Path());
  const fs::path datFile = dir.Path() / "tomarigi.dat";
  if (c.before) WriteBytes(datFile, *c.before);

  const CommandResult run = RunCommand(exe);

  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadBytes(datFile), kBom + c.after);
  EXPECT_EQ(ReadBytes(dir.Path() / "JWC_TEMP.TXT"), ReadBytes(kData / "none.expected.txt"));
}

INSTANTIATE_TEST_SUITE_P(Roundtrip, PositionFileTest, testing::ValuesIn(kPositionCases),
                         [](const testing::TestParamInfo<PositionCase>& p) {
                           return std::string(p.param.name);
                         });

// Where the position file goes: the file name's extension is replaced, a dot in a folder name
// is not an extension, and a name without extension gets ".dat" appended.
struct DatNameCase {
  const char* name;
  const char* folder;
  const char* exeName;
  const char* datName;
};

const DatNameCase kDatNameCases[] = {
    {"no_extension", "plain", "tomarigi", "tomarigi.dat"},
    {"extension_replaced", "plain", "tomarigi.bin", "tomarigi.dat"},
    {"last_dot_only", "plain", "k740.tomarigi.bin", "k740.tomarigi.dat"},
    {"dot_in_folder_name", "cad.tools", "tomarigi", "tomarigi.dat"},
};

class DatNameTest : public testing::TestWithParam<DatNameCase> {};

TEST_P(DatNameTest, PositionFileBesideExecutable) {
  const DatNameCase& c = GetParam();
  ScratchDir dir;
  const fs::path folder = dir.Path() / c.folder;
  fs::create_directory(folder);
  const fs::path exe = InstallCommand(folder, c.exeName);
  fs::copy_file(kData / "records.in.txt", folder / "JWC_TEMP.TXT");

  const CommandResult run = RunCommand(exe);

  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadBytes(folder / c.datName), std::string(kBom) + "50\r\n50\r\n");
  EXPECT_EQ(ReadBytes(folder / "JWC_TEMP.TXT"), ReadBytes(kData / "records.expected.txt"));
  EXPECT_EQ(FolderEntries(folder), (std::set<std::string>{"JWC_TEMP.TXT", c.exeName, c.datName}));
  EXPECT_EQ(FolderEntries(dir.Path()), std::set<std::string>{c.folder});
}

INSTANTIATE_TEST_SUITE_P(Roundtrip, DatNameTest, testing::ValuesIn(kDatNameCases),
                         [](const testing::TestParamInfo<DatNameCase>& p) {
                           return std::string(p.param.name);
                         });

// Started through a link in another folder, the command works in the folder of the real file.
TEST(CommandFolder, LinkResolvedToRealFolder) {
  ScratchDir dir;
  const fs::path realFolder = dir.Path() / "real";
  const fs::path linkFolder = dir.Path() / "link";
  fs::create_directory(realFolder);
  fs::create_directory(linkFolder);
  const fs::path exe = InstallCommand(realFolder);
  fs::create_symlink(exe, linkFolder / "tomarigi");
  fs::copy_file(kData / "records.in.txt", realFolder / "JWC_TEMP.TXT");

  const CommandResult run = RunCommand(linkFolder / "tomarigi");

  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadBytes(realFolder / "JWC_TEMP.TXT"), ReadBytes(kData / "records.expected.txt"));
  EXPECT_EQ(FolderEntries(linkFolder), std::set<std::string>{"tomarigi"});
}

// A folder in place of the exchange file is no input that can be read: there is no answer, the
// folder stays, and no temporary file is left; nothing is printed.
TEST(CommandFolder, FailedSaveLeavesNoTemporaryFile) {
  ScratchDir dir;
  const fs::path exe = InstallCommand(dir.Path());
  fs::create_directory(dir.Path() / "JWC_TEMP.TXT");

  const CommandResult run = RunCommand(exe);

  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_TRUE(fs::is_directory(dir.Path() / "JWC_TEMP.TXT"));
  EXPECT_EQ(FolderEntries(dir.Path()),
            (std::set<std::string>{"JWC_TEMP.TXT", "tomarigi", "tomarigi.dat"}));
}

}  // namespace
}  // namespace tomarigi::test
