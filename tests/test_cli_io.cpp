// The companion as people use it: whatever it is handed as IN, the warnings it gives, the
// host's own arguments, and its language.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/run_cli.hpp"
#include "support/test_support.hpp"

namespace tomarigi::test {
namespace {

namespace fs = std::filesystem;

// Runs the command-line program on files, pipes, FIFOs, links and devices, and checks its exit
// code, standard output, standard error and what is left on disk. The expected answer is mostly
// another run of the same program on the plain worked drawing, so these tests show that the ways
// in and out agree; the mode test compares with a stored answer instead. Exit code 2 goes with a
// refused command line, 1 with an input that is missing or an output that cannot be written. Tests
// that write over or near an input use a copy in a scratch folder, so the shared drawings stay as
// they are.
const fs::path kData = fs::path(TOMARIGI_TEST_DATA);
const fs::path kWorked = kData / "engine" / "worked.in.txt";

// Counts newline characters, so a last line without one is not counted. A check for 1 therefore
// also demands that the message ends its line.
std::size_t LineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Each way of handing over the same bytes gives the same answer, and the same explain.
TEST(CliInput, StandardInputAPipeAndAFifoGiveTheFilesAnswer) {
  for (const char* command : {"run", "explain"}) {
    for (const char* mode : {"1", "2"}) {
      SCOPED_TRACE(std::string(command) + " mode " + mode);
      const std::string bytes = ReadBytes(kWorked);
      const CliResult file = RunCli({command, "--mode", mode, kWorked.string()});
      ASSERT_EQ(file.exitCode, 0) << file.err;
      // Two empty outputs would compare equal, so the comparisons below mean something only once
      // the plain run has printed an answer.
      ASSERT_FALSE(file.out.empty());

      CliStart fromFile;
      fromFile.inputFile = kWorked;
      const CliResult dash = RunCli({command, "--mode", mode, "-"}, fromFile);
      EXPECT_EQ(dash.exitCode, 0) << dash.err;
      EXPECT_EQ(dash.out, file.out);

      CliStart fromPipe;
      fromPipe.inputPipe = bytes;
      const CliResult pipe = RunCli({command, "--mode", mode, "-"}, fromPipe);
      EXPECT_EQ(pipe.exitCode, 0) << pipe.err;
      EXPECT_EQ(pipe.out, file.out);
      // Here the program gets a path to open instead of the dash, with the same pipe behind it.
      // The empty standard error also shows that reading a pipe by name brings no warning.
      const CliResult devStdin = RunCli({command, "--mode", mode, "/dev/stdin"}, fromPipe);
      EXPECT_EQ(devStdin.exitCode, 0) << devStdin.err;
      EXPECT_EQ(devStdin.out, file.out);
      EXPECT_EQ(devStdin.err, "");
    }
  }
}

TEST(CliInput, AFifoIsReadToItsEnd) {
  ScratchDir dir;
  const fs::path fifo = dir.Path() / "drawing.fifo";
  // Opening a FIFO blocks until the other end is opened too, so the writer needs a thread of its
  // own; writing from this thread before the command starts would wait forever.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const CliResult file = RunCli({"run", kWorked.string()});
  // The writer opens the FIFO as a shell would, while the command waits for it.
  std::thread writer([&] { WriteBytes(fifo, ReadBytes(kWorked)); });
  const CliResult fromFifo = RunCli({"run", fifo.string()});
  // The thread uses the local path by reference, so it has to be joined before the test leaves
  // this scope.
  writer.join();
  EXPECT_EQ(fromFifo.exitCode, 0) << fromFifo.err;
  EXPECT_EQ(fromFifo.out, file.out);
  // The FIFO must still be there as a FIFO: reading it may not replace it with an ordinary file.
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
}

// One input and the warning expected for it. The bytes are a std::string and not a C string
// because the binary case holds zero bytes, which would end a C string early.
struct WarningCase {
  const char* name;
  std::string bytes;
  const char* warning;  // part of the one line on standard error; "" for none
};

// The binary case gives its length, or the string would stop at the first zero: 1 byte 7F, 3 of
// ELF, 3 more, 3 zeros, then 19 of text make 29. Its literal is split after 7F because E is a hex
// digit and would join the escape. E5 9B B3 is one well-formed UTF-8 character, so it warns
// without the mark EF BB BF and not with it; 90 7D cannot be UTF-8, as 90 is no lead byte. A point
// alone is enough to avoid the first warning.
const WarningCase kWarningCases[] = {
    {"Empty", "", "holds no indicated point and no line, circle or arc"},
    {"Readme", "Where to put it\r\nCopy the files.\r\n",
     "holds no indicated point and no line, circle or arc"},
    {"Binary",
     std::string("\x7F"
                 "ELF\x02\x01\x01\0\0\0so 1 2 3 4 5 6 7 8\n",
                 29),
     "holds no indicated point and no line, circle or arc"},
    {"Utf8WithoutMark", "hp1 50 1\r\n0 0 100 0\r\nch 0 0 1 0 0 \xE5\x9B\xB3\r\n",
     "no byte-order mark but holds UTF-8 text"},
    {"Utf8WithMark", "\xEF\xBB\xBFhp1 50 1\r\n0 0 100 0\r\nch 0 0 1 0 0 \xE5\x9B\xB3\r\n", ""},
    {"Cp932", "hp1 50 1\r\n0 0 100 0\r\nch 0 0 1 0 0 \x90\x7D\r\n", ""},
    {"OnlyAPoint", "hp1 50 1\r\n", ""},
};

class CliWarnings : public testing::TestWithParam<WarningCase> {};

TEST_P(CliWarnings, OneLineOnceAndTheRunSucceeds) {
  const WarningCase& c = GetParam();
  ScratchDir dir;
  const fs::path in = dir.Path() / "in.txt";
  WriteBytes(in, c.bytes);
  for (const char* command : {"run", "explain"}) {
    const CliResult result = RunCli({command, in.string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // An empty expectation has to be handled apart: find with an empty string succeeds on any
    // text, so the checks below would pass even with an unwanted warning.
    if (std::string(c.warning).empty()) {
      EXPECT_EQ(result.err, "");
      continue;
    }
    EXPECT_EQ(LineCount(result.err), 1u) << result.err;
    EXPECT_NE(result.err.find(c.warning), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(in.string() + ": warning: "), std::string::npos) << result.err;
  }
  // Checked after both commands: neither may change the file it reads, whatever the bytes are.
  EXPECT_EQ(ReadBytes(in), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CliWarnings, testing::ValuesIn(kWarningCases), CaseName());

TEST(CliInput, WarningsNameStandardInputAsSuch) {
  CliStart start;
  start.inputPipe = std::string("Where to put it\n");
  const CliResult result = RunCli({"run", "-"}, start);
  EXPECT_EQ(result.exitCode, 0);
  // Matching from the start shows that the dash is reported by a readable name where a file would
  // have its path, and that nothing is printed before it.
  EXPECT_TRUE(result.err.starts_with("tomarigi-cli: standard input: warning: ")) << result.err;
}

// The slash form is accepted only as the value of --mode. Standing alone it is refused with a
// hint, not taken for an input path, although it looks like an absolute one.
TEST(CliMode, TheHostsArgumentsChooseTheModeAndAreNoInput) {
  const std::string expected = ReadBytes(kData / "engine" / "worked.2.expected.txt");
  EXPECT_EQ(RunCli({"run", "--mode", "/2", kWorked.string()}).out, expected);
  EXPECT_EQ(RunCli({"run", "--mode=/2", kWorked.string()}).out, expected);
  for (const char* argument : {"/2", "/3"}) {
    const CliResult result = RunCli({"run", argument, kWorked.string()});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(LineCount(result.err), 1u) << result.err;
    // Adding 1 skips the slash, so for /2 the hint must read write --mode 2.
    EXPECT_NE(result.err.find(std::string("write --mode ") + (argument + 1)), std::string::npos)
        << result.err;
  }
  EXPECT_EQ(RunCli({"run", "--mode", "/4", kWorked.string()}).exitCode, 2);
}

// The locale decides when --lang is not given, and --lang wins when it is. The rows also put the
// option before the command, after it and after --help, so its place on the line must not matter.
TEST(CliLanguage, TheSystemsLanguageOrLangChooses) {
  const struct {
    const char* lang;
    std::vector<std::string> args;
    const char* starts;
  } cases[] = {
      {"C", {"--help"}, "Usage: tomarigi-cli"},
      {"ja_JP.UTF-8", {"--help"}, "使い方: tomarigi-cli"},
      {"ja", {"run", "--help"}, "使い方: tomarigi-cli run"},
      {"ja_JP.UTF-8", {"--lang", "en", "--help"}, "Usage: tomarigi-cli"},
      {"en_GB.UTF-8", {"explain", "--lang=ja", "--help"}, "使い方: tomarigi-cli explain"},
      {"C", {"render", "--help", "--lang", "ja"}, "使い方: tomarigi-cli render"},
  };
  for (const auto& c : cases) {
    CliStart start;
    start.lang = c.lang;
    const CliResult result = RunCli(c.args, start);
    EXPECT_EQ(result.exitCode, 0) << c.lang;
    EXPECT_TRUE(result.out.starts_with(c.starts)) << c.lang << "\n" << result.out;
  }
  // An unknown language is refused even though --help is asked for as well.
  const CliResult bad = RunCli({"--lang", "fr", "--help"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("--lang must be ja or en, not fr"), std::string::npos) << bad.err;
}

// The words change with the language; the answers and the JSON do not.
TEST(CliLanguage, AnswersAndJsonAreTheSameInEveryLanguage) {
  CliStart japanese;
  japanese.lang = "ja_JP.UTF-8";
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"run", kWorked.string()}, {"explain", "--json", "--mode", "3", kWorked.string()}}) {
    const CliResult en = RunCli(args);
    const CliResult ja = RunCli(args, japanese);
    // With both outputs equal, a failure in both languages could still pass; the exit code rules
    // that out for the first run.
    EXPECT_EQ(en.exitCode, 0);
    EXPECT_EQ(ja.out, en.out);
  }
  const CliResult table = RunCli({"explain", "--mode", "3", kWorked.string()}, japanese);
  for (const char* part :
       {"モード 3", "新しい線色・線種: 線色2、線種1（実線）", "指示点 1  (50, 1)",
        "線（位置 0、ファイルの 8 行目）", "← 新しい線色・線種"}) {
    EXPECT_NE(table.out.find(part), std::string::npos) << part << " missing from\n" << table.out;
  }
  // What was nearly found, in Japanese too.
  const CliResult near =
      RunCli({"explain", (kData / "engine" / "two_points.in.txt").string()}, japanese);
  for (const char* part : {"次に近い 線（位置 1、11 行目）、距離 20", "近い図形    なし",
                           "多重交点 (30, 0): 11 行目, 位置 4 の分かれた図形"}) {
    EXPECT_NE(near.out.find(part), std::string::npos) << part << " missing from\n" << near.out;
  }
  // The picture's tooltips, whose parts are texts of the catalogue themselves.
  const CliResult picture = RunCli({"render", kWorked.string(), "-o", "-"}, japanese);
  EXPECT_NE(picture.out.find("<title>8 行目: 線、線色 5、線種 3"), std::string::npos)
      << picture.out.substr(0, 2000);
  const CliResult missing = RunCli({"run", "/no/such/file.txt"}, japanese);
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err,
            "tomarigi-cli: /no/such/file.txt: ファイルがありません（名前とフォルダを確かめて"
            "ください）\n");
}

// Mode 1 sets the colour only, mode 2 the line type only and mode 3 both, so each sentence must
// name just what changes.
TEST(CliExplainTable, StatesTheNewPenAndRoundsToTenDigits) {
  const struct {
    const char* mode;
    const char* pen;
  } cases[] = {
      {"1", "New pen: colour 2.\n"},
      {"2",
       "New pen: line type 1 (solid); the colours stay as they were (the host's current "
       "colour is 2).\n"},
      {"3", "New pen: colour 2, line type 1 (solid).\n"},
  };
  for (const auto& c : cases) {
    const CliResult result = RunCli({"explain", "--mode", c.mode, kWorked.string()});
    EXPECT_NE(result.out.find(c.pen), std::string::npos) << result.out;
  }
  // The foot at 180 degrees on a circle of radius 10 lies 10 sin(pi) off the axis: every digit
  // in the JSON, ten in the table.
  const fs::path circle = kData / "engine" / "circle_middle.in.txt";
  const CliResult table = RunCli({"explain", circle.string()});
  EXPECT_NE(table.out.find("foot     (-10, 1.224646799e-15)"), std::string::npos) << table.out;
  const CliResult json = RunCli({"explain", "--json", circle.string()});
  EXPECT_NE(json.out.find("[-10, 1.2246467991473533e-15]"), std::string::npos) << json.out;
}

TEST(CliUsage, RefusesWhatItCannotDoBeforeReading) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"render", kWorked.string(), "-o", "picture.png"}, "render draws SVG only"},
      {{"render", kWorked.string(), "-o", "picture.PDF"}, "render draws SVG only"},
      {{"render", kWorked.string(), "-o", "notes.txt"}, "render draws SVG only"},
      {{"run", "--in-place", "-"}, "--in-place needs an input file"},
  };
  for (const auto& c : cases) {
    const CliResult result = RunCli(c.args);
    EXPECT_EQ(result.exitCode, 2) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // The last argument is the output name in the render rows, so this shows that a refusal
    // creates no file. The names are relative: a file of that name already in the working folder
    // would fail the check.
    EXPECT_FALSE(fs::exists(c.args.back())) << c.args.back();
  }
}

namespace outputs {

// What -o points at when the command starts. The last two lead back to the input, by a second
// spelling of its path and through a symbolic link, and are the ones to be refused.
enum class Target {
  kRegular,
  kMissing,
  kLink,
  kLinkToLink,
  kFifo,
  kDevice,
  kInputAgain,
  kInputLink
};

struct OutputCase {
  const char* name;
  Target target;
  int exitCode;
};

const OutputCase kOutputCases[] = {
    {"RegularFile", Target::kRegular, 0},
    {"MissingFile", Target::kMissing, 0},
    {"Link", Target::kLink, 0},
    {"LinkToLink", Target::kLinkToLink, 0},
    {"Fifo", Target::kFifo, 0},
    {"CharacterDevice", Target::kDevice, 0},
    {"InputBySecondPath", Target::kInputAgain, 2},
    {"InputThroughLink", Target::kInputLink, 2},
};

// Looks at the path itself without following links. With fs::status a link that had been replaced
// by a regular file would look the same as one still in place.
fs::file_type TypeOf(const fs::path& path) { return fs::symlink_status(path).type(); }

class CliOutputTargets : public testing::TestWithParam<OutputCase> {};

// What each kind of -o target is afterwards, and what reached it; IN never changes.
TEST_P(CliOutputTargets, WrittenAsItStandsOrReplacedWholeAndNeverTheInput) {
  const OutputCase& c = GetParam();
  ScratchDir dir;
  const fs::path in = dir.Path() / "in.txt";
  fs::copy_file(kWorked, in);
  const std::string inBytes = ReadBytes(in);
  const std::string answer = RunCli({"run", kWorked.string()}).out;
  ASSERT_FALSE(answer.empty());
  const fs::path target = dir.Path() / "target.txt";
  const fs::path file = dir.Path() / "file.txt";  // what a link leads to
  std::string old = "what was there\n";
  switch (c.target) {
    case Target::kRegular:
      WriteBytes(target, old);
      // These bits are 0604, while a new file under the common umask 022 gets 0644. The check
      // further down can thus tell kept permissions from fresh ones.
      fs::permissions(target,
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
      break;
    case Target::kMissing: break;
    case Target::kLink:
      WriteBytes(file, old);
      // A relative link target is resolved from the folder that holds the link, so this leads to
      // file.txt in the scratch folder whatever the working folder is.
      fs::create_symlink("file.txt", target);
      break;
    case Target::kLinkToLink:
      WriteBytes(file, old);
      fs::create_symlink("file.txt", dir.Path() / "middle");
      // The chain is target, middle, file.txt, with an absolute step and then a relative one. Both
      // links must survive the write and only the file at the end may change.
      fs::create_symlink(dir.Path() / "middle", target);
      break;
    case Target::kFifo: ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0); break;
    case Target::kDevice:
      // The null device's numbers, made in the scratch folder.
      if (::mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "mknod refused: " << std::strerror(errno);
      }
      break;
    case Target::kInputAgain: break;
    case Target::kInputLink: fs::create_symlink("in.txt", target); break;
  }
  // Joining paths does not normalize them, so the dot stays in the string. The two spellings
  // differ as text but name one file, which a plain comparison of paths would miss.
  const fs::path out = c.target == Target::kInputAgain ? dir.Path() / "." / "in.txt" : target;

  std::string reached;
  std::thread reader;
  // The command's open for writing waits for a reader, so the reader starts first. The text it
  // collects is looked at only after the join, when the thread is done with it.
  if (c.target == Target::kFifo) reader = std::thread([&] { reached = ReadBytes(target); });
  const CliResult result = RunCli({"run", in.string(), "-o", out.string()});
  if (reader.joinable()) reader.join();

  EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ReadBytes(in), inBytes);
  EXPECT_EQ(TypeOf(in), fs::file_type::regular);
  switch (c.target) {
    case Target::kRegular:
      EXPECT_EQ(TypeOf(target), fs::file_type::regular);
      EXPECT_EQ(ReadBytes(target), answer);
      EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask,
                fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
      break;
    case Target::kMissing:
      EXPECT_EQ(TypeOf(target), fs::file_type::regular);
      EXPECT_EQ(ReadBytes(target), answer);
      break;
    case Target::kLink:
    case Target::kLinkToLink:
      EXPECT_EQ(TypeOf(target), fs::file_type::symlink);
      EXPECT_EQ(TypeOf(file), fs::file_type::regular);
      EXPECT_EQ(ReadBytes(file), answer);
      break;
    case Target::kFifo:
      EXPECT_EQ(TypeOf(target), fs::file_type::fifo);
      EXPECT_EQ(reached, answer);
      break;
    case Target::kDevice: {
      EXPECT_EQ(TypeOf(target), fs::file_type::character);
      struct stat info {};
      ASSERT_EQ(::stat(target.c_str(), &info), 0);
      // A null device gives nothing back to read, so the answer cannot be compared here. The
      // device numbers show instead that the node is still the one made above.
      EXPECT_EQ(info.st_rdev, makedev(1, 3));
      break;
    }
    case Target::kInputAgain:
    case Target::kInputLink:
      EXPECT_EQ(LineCount(result.err), 1u) << result.err;
      EXPECT_NE(result.err.find("--in-place"), std::string::npos) << result.err;
      break;
  }
  // No temporary file is left beside the target.
  for (const auto& entry : fs::directory_iterator(dir.Path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".tomarigi-")) << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CliOutputTargets, testing::ValuesIn(kOutputCases), CaseName());

TEST(CliOutput, EveryCommandRefusesToWriteOverItsInput) {
  ScratchDir dir;
  const fs::path in = dir.Path() / "in.txt";
  fs::copy_file(kWorked, in);
  // The link ends in .svg so that render does not refuse it for its extension, and the refusal
  // tested is the one about writing over the input.
  fs::create_symlink("in.txt", dir.Path() / "in.svg");
  const std::string before = ReadBytes(in);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"run", in.string(), "-o", (dir.Path() / "in.svg").string()},
           {"explain", in.string(), "-o", in.string()},
           {"explain", "--json", in.string(), "-o", (dir.Path() / "in.svg").string()},
           {"render", in.string(), "-o", (dir.Path() / "in.svg").string()}}) {
    const CliResult result = RunCli(args);
    EXPECT_EQ(result.exitCode, 2) << args[0];
    EXPECT_NE(result.err.find("use 'run --in-place'"), std::string::npos) << result.err;
    EXPECT_EQ(ReadBytes(in), before) << args[0];
  }
  // Standard input sent from the file is the same file.
  CliStart start;
  start.inputFile = in;
  EXPECT_EQ(RunCli({"run", "-", "-o", in.string()}, start).exitCode, 2);
  EXPECT_EQ(ReadBytes(in), before);
}

TEST(CliOutput, InPlaceKeepsThePermissionBitsAndFollowsALink) {
  ScratchDir dir;
  const fs::path in = dir.Path() / "drawing.txt";
  fs::copy_file(kWorked, in);
  fs::permissions(in, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("drawing.txt", dir.Path() / "link.txt");
  const std::string expected = RunCli({"run", kWorked.string()}).out;
  const CliResult result = RunCli({"run", "--in-place", (dir.Path() / "link.txt").string()});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(ReadBytes(in), expected);
  // The answer has to go into the file behind the link. Replacing the path as given would turn the
  // link into a regular file and leave the drawing as it was.
  EXPECT_EQ(TypeOf(dir.Path() / "link.txt"), fs::file_type::symlink);
  EXPECT_EQ(fs::status(in).permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(CliOutput, ExplainAndRenderWriteWhereTheyAreTold) {
  ScratchDir dir;
  const fs::path table = dir.Path() / "table.txt";
  const CliResult explain = RunCli({"explain", kWorked.string(), "-o", table.string()});
  EXPECT_EQ(explain.exitCode, 0) << explain.err;
  EXPECT_EQ(explain.out, "");
  EXPECT_EQ(ReadBytes(table), RunCli({"explain", kWorked.string()}).out);
  // Standard output by its name is written, not replaced.
  const CliResult named = RunCli({"run", kWorked.string(), "-o", "/dev/stdout"});
  EXPECT_EQ(named.exitCode, 0) << named.err;
  EXPECT_EQ(named.out, RunCli({"run", kWorked.string()}).out);
  EXPECT_EQ(TypeOf("/dev/stdout"), fs::file_type::symlink);
  // On Linux each write to this device fails as if the disk were full, which tests a failed write
  // without filling one. The exit code is 1, not 2, since the command line itself is valid.
  const CliResult full = RunCli({"render", kWorked.string(), "-o", "/dev/full"});
  EXPECT_EQ(full.exitCode, 1);
  EXPECT_EQ(full.err,
            "tomarigi-cli: /dev/full: cannot be written: No space left on device (make room on "
            "the disk, or write to another disk)\n");
  EXPECT_EQ(TypeOf("/dev/full"), fs::file_type::character);
}

}  // namespace outputs

}  // namespace
}  // namespace tomarigi::test
