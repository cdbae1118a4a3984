// The companion command as a user runs it: its answers against the host-facing command's on
// every input of the test data, its explain JSON against answers worked out from the rules,
// its SVG read by an XML parser, and its failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_cli.hpp"
#include "support/run_command.hpp"
#include "support/test_support.hpp"

namespace tomarigi::test {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(TOMARIGI_TEST_DATA);
const fs::path kCli = fs::path(TOMARIGI_CLI_EXE);
const fs::path kXmlLint = "/usr/bin/xmllint";

// The companion in English, its two streams together.
CommandResult Cli(const std::vector<std::string>& args) {
  const CliResult result = RunCli(args);
  return CommandResult{result.exitCode, result.out + result.err};
}

// The host-facing command's answer for input, started with args.
std::string HostAnswer(const fs::path& input, const std::vector<std::string>& args) {
  ScratchDir dir;
  const fs::path exe = InstallCommand(dir.Path());
  fs::copy_file(input, dir.Path() / "JWC_TEMP.TXT");
  const CommandResult result = RunCommand(exe, args);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  return ReadBytes(dir.Path() / "JWC_TEMP.TXT");
}

std::vector<fs::path> TestInputs() {
  std::vector<fs::path> inputs;
  for (const auto& entry : fs::recursive_directory_iterator(kData)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name.ends_with(".in.txt")) inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

std::vector<std::string> FolderNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The number of lines of text.
std::size_t LineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(CliRun, AnswersAsTheHostFacingCommandOnEveryTestInputInEveryMode) {
  const std::vector<fs::path> inputs = TestInputs();
  ASSERT_GT(inputs.size(), 20u);
  const struct {
    const char* mode;
    std::vector<std::string> hostArgs;
  } modes[] = {{"1", {}}, {"2", {"/2"}}, {"3", {"/3"}}};
  for (const fs::path& input : inputs) {
    const std::string before = ReadBytes(input);
    for (const auto& m : modes) {
      ScratchDir dir;
      const fs::path out = dir.Path() / "answer.txt";
      const CommandResult result =
          Cli({"run", "--mode", m.mode, input.string(), "-o", out.string()});
      ASSERT_EQ(result.exitCode, 0) << input << result.output;
      EXPECT_EQ(ReadBytes(out), HostAnswer(input, m.hostArgs)) << input << " mode " << m.mode;
      EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"answer.txt"}) << input;
    }
    EXPECT_EQ(ReadBytes(input), before) << input << " was changed";
  }
}

// The companion reads its input whole and runs the bytes; the host-facing command reads its file
// and copies lines back from it. Both give the same answer on every drawing of the corpus, also
// when the bytes come through a pipe.
TEST(CliRun, AnswersAsTheHostFacingCommandOnTheCorpusFromAFileAndFromAPipe) {
  std::size_t drawings = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(TOMARIGI_CORPUS))) {
    const fs::path input = entry.path();
    if (input.extension() != ".txt") continue;
    ++drawings;
    const struct {
      const char* mode;
      std::vector<std::string> hostArgs;
    } modes[] = {{"1", {}}, {"2", {"/2"}}, {"3", {"/3"}}};
    for (const auto& m : modes) {
      const std::string host = HostAnswer(input, m.hostArgs);
      EXPECT_EQ(RunCli({"run", "--mode", m.mode, input.string()}).out, host) << input;
      CliStart pipe;
      pipe.inputPipe = ReadBytes(input);
      EXPECT_EQ(RunCli({"run", "--mode", m.mode, "-"}, pipe).out, host) << input << " (pipe)";
    }
  }
  EXPECT_GT(drawings, 5u);
}

TEST(CliRun, WritesStandardOutputByDefaultAndReplacesTheInputInPlace) {
  const fs::path input = kData / "engine" / "worked.in.txt";
  const std::string expected = ReadBytes(kData / "engine" / "worked.2.expected.txt");
  EXPECT_EQ(Cli({"run", "--mode=2", input.string()}).output, expected);
  EXPECT_EQ(Cli({"run", input.string(), "--mode", "2", "-o", "-"}).output, expected);

  ScratchDir dir;
  const fs::path copy = dir.Path() / "drawing.txt";
  fs::copy_file(input, copy);
  const CommandResult result = Cli({"run", "--in-place", "--mode", "2", copy.string()});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(ReadBytes(copy), expected);
  EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"drawing.txt"});
}

struct ExplainCase {
  const char* name;
  const char* input;  // under the test data
  std::vector<std::string> options;
  const char* golden;  // under the test data's cli folder
};

// Each golden was worked out from the rules:
// - worked: the line crossed at 30 and 70, foot (50, 0): stretch 1 counted from the line's
//   start, pieces 0-30 own, 30-70 new pen, 70-100 own; the same in mode 3 but for the mode.
// - circle_middle: the circle of radius 10 crossed by x = 0, point (-10.5, 0): the foot is the
//   circle point at 180 degrees, (-10, 10 sin pi); the nodes (0, 10) and (0, -10), each off
//   the axis by rounding only, lie at 90 and 270 degrees; stretch 1; own arc from 270 to 90,
//   new pen from 90 to 270.
// - ellipse_ellipse: the upper half of the ellipse 20 by 10 crossed by the ellipse 10 by 20:
//   nodes at (sqrt 80, sqrt 80) and (-sqrt 80, sqrt 80), parameters atan 2 = 63.43 and
//   180 - 63.43 degrees; the point (0, 10.5) has its foot at parameter 90, stretch 1: own arc
//   from 0, new pen between the nodes, own arc to 180.
// - line_alone_and_miss: point 1 beyond the line's end picks nothing (nulls, empty lists);
//   point 2 takes the line without nodes whole with the new pen, stretch 0.
// - two_points: point 2 picks the piece 0-30 of point 1 (position 3, no line of the file);
//   its one node (30, 0); stretch 0; the empty rest 30-30 is dropped by the store.
// The diagnostics of each: the gap is 1e-4 of the extent's diagonal (worked sqrt(100^2 +
// 20^2), circle_middle sqrt(20^2 + 40^2), ellipse_ellipse sqrt(40^2 + 40^2), line 100); the
// runner-up is the first of the crossing lines at the least distance (worked: x = 30 and
// x = 70 both 20 away, the earlier wins; ellipse_ellipse: the ellipse 10 by 20 seen from
// (0, 10.5) is nearest where sin t = 0.7, sqrt(63.25) away); no near misses; at point 2 of
// two_points x = 30 and the new-pen piece 30-70 of point 1 meet at the node (30, 0).
const ExplainCase kExplainCases[] = {
    {"Line", "engine/worked.in.txt", {}, "worked.explain.json"},
    {"LineMode3", "engine/worked.in.txt", {"--mode", "3"}, "worked.3.explain.json"},
    {"Circle", "engine/circle_middle.in.txt", {}, "circle_middle.explain.json"},
    {"EllipticArcCrossedByEllipse",
     "cli/ellipse_ellipse.in.txt",
     {},
     "ellipse_ellipse.explain.json"},
    {"PointPicksNothing",
     "engine/line_alone_and_miss.in.txt",
     {},
     "line_alone_and_miss.explain.json"},
    {"LaterPointPicksPiece", "engine/two_points.in.txt", {}, "two_points.explain.json"},
};

class CliExplain : public testing::TestWithParam<ExplainCase> {};

TEST_P(CliExplain, JsonAsWorkedOut) {
  const ExplainCase& c = GetParam();
  std::vector<std::string> args{"explain", "--json"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  args.push_back((kData / c.input).string());
  const CommandResult result = Cli(args);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, ReadBytes(kData / "cli" / c.golden));
}

INSTANTIATE_TEST_SUITE_P(Goldens, CliExplain, testing::ValuesIn(kExplainCases), CaseName());

TEST(CliExplainTable, NamesEveryPointThePickTheNodesAndThePieces) {
  const CommandResult result = Cli({"explain", (kData / "engine" / "two_points.in.txt").string()});
  EXPECT_EQ(result.exitCode, 0);
  const std::string& text = result.output;
  for (const char* part : {"Point 1 at (50, 1)", "Point 2 at (10, 1)", "line 9 of the file",
                           "a piece of an earlier point", "(30, 0)", "<- new pen"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << " missing from\n" << text;
  }
}

// The picture holds a text with every character XML treats specially.
TEST(CliRender, EveryViewIsWellFormedXmlWithTheTextEscaped) {
  ASSERT_TRUE(fs::exists(kXmlLint)) << "scripts/install-deps installs libxml2-utils";
  const fs::path input = kData / "cli" / "text_escape.in.txt";
  for (const char* view : {"--both", "--before", "--after"}) {
    ScratchDir dir;
    const fs::path svg = dir.Path() / "picture.svg";
    const CommandResult result =
        Cli({"render", input.string(), "-o", svg.string(), view, "--no-close-ups"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const CommandResult lint = RunCommand(kXmlLint, {"--noout", svg.string()});
    EXPECT_EQ(lint.exitCode, 0) << view << ": " << lint.output;
    const std::string picture = ReadBytes(svg);
    EXPECT_NE(picture.find("a&lt;b &amp; c=&quot;d&quot; \xE5\x9B\xB3"), std::string::npos) << view;
    // One panel per view side, each marking point 1.
    const std::size_t panels = std::string(view) == "--both" ? 2 : 1;
    std::size_t marks = 0;
    for (std::size_t at = picture.find(">1</text>"); at != std::string::npos;
         at = picture.find(">1</text>", at + 1))
      ++marks;
    EXPECT_EQ(marks, panels) << view;
  }
}

struct ErrorCase {
  const char* name;
  std::vector<std::string> args;  // "IN" stands for a missing input, "DIR" for a folder
  int exitCode;
  const char* message;  // part of the one line on standard error
};

const ErrorCase kErrorCases[] = {
    {"RunMissingInput", {"run", "IN", "-o", "DIR/out.txt"}, 1, "IN: no such file"},
    {"ExplainMissingInput", {"explain", "IN"}, 1, "IN: no such file"},
    {"RenderMissingInput", {"render", "IN", "-o", "DIR/out.svg"}, 1, "IN: no such file"},
    {"InputIsFolder", {"run", "DIR"}, 1, "DIR: is a folder"},
    {"OutputFolderMissing",
     {"run", "GOOD", "-o", "DIR/no/out.txt"},
     1,
     "out.txt: cannot be written"},
    {"PictureFolderMissing",
     {"render", "GOOD", "-o", "DIR/no/out.svg"},
     1,
     "out.svg: cannot be written"},
    {"NoArguments", {}, 2, "Usage: tomarigi-cli"},
    {"UnknownCommand", {"paint", "GOOD"}, 2, "unknown command paint"},
    {"NoInput", {"run"}, 2, "the input file IN is missing"},
    {"BadMode", {"run", "--mode", "4", "GOOD"}, 2, "--mode must be 1, 2 or 3"},
    {"ModeWithoutValue", {"explain", "GOOD", "--mode"}, 2, "--mode needs 1, 2 or 3"},
    {"UnknownOption", {"explain", "--svg", "GOOD"}, 2, "unknown option --svg"},
    {"TwoInputs", {"run", "GOOD", "GOOD"}, 2, "more than one input file"},
    {"InPlaceAndOutput",
     {"run", "--in-place", "GOOD", "-o", "DIR/out.txt"},
     2,
     "exclude each other"},
    {"RenderWithoutOutput", {"render", "GOOD"}, 2, "-o OUT.svg is missing"},
    {"TwoViews",
     {"render", "GOOD", "-o", "DIR/out.svg", "--before", "--after"},
     2,
     "choose one of"},
    {"JsonOnRun", {"run", "--json", "GOOD"}, 2, "unknown option --json"},
};

class CliErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(CliErrors, ExitCodeOneLineAndNothingLeftBehind) {
  const ErrorCase& c = GetParam();
  ScratchDir dir;
  const fs::path good = dir.Path() / "good.txt";
  fs::copy_file(kData / "engine" / "worked.in.txt", good);
  std::vector<std::string> args;
  for (std::string arg : c.args) {
    if (arg == "IN") arg = (dir.Path() / "missing.txt").string();
    if (arg == "GOOD") arg = good.string();
    if (arg.starts_with("DIR")) arg = dir.Path().string() + arg.substr(3);
    args.push_back(arg);
  }
  const CommandResult result = Cli(args);
  EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
  std::string message = c.message;
  if (message.starts_with("IN"))
    message = (dir.Path() / "missing.txt").string() + message.substr(2);
  if (message.starts_with("DIR")) message = dir.Path().string() + message.substr(3);
  EXPECT_NE(result.output.find(message), std::string::npos) << result.output;
  if (c.exitCode == 1) {
    EXPECT_EQ(LineCount(result.output), 1u) << result.output;
  }
  EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"good.txt"});
  EXPECT_EQ(ReadBytes(good), ReadBytes(kData / "engine" / "worked.in.txt"));
}

INSTANTIATE_TEST_SUITE_P(Table, CliErrors, testing::ValuesIn(kErrorCases), CaseName());

TEST(CliHelp, EveryCommandExplainsItselfAndTheVersionIsShown) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"run", "--help"}, {"explain", "-h"}, {"render", "--help"}}) {
    const CommandResult result = Cli(args);
    EXPECT_EQ(result.exitCode, 0) << args[0];
    EXPECT_TRUE(result.output.starts_with("Usage: tomarigi-cli")) << result.output;
    if (args.size() > 1) {
      EXPECT_NE(result.output.find("tomarigi-cli " + args[0]), std::string::npos);
    }
  }
  const CommandResult version = Cli({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.output, std::string("tomarigi-cli ") + TOMARIGI_PROJECT_VERSION + "\n");
}

}  // namespace
}  // namespace tomarigi::test
