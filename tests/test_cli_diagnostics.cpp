// What explain says was nearly found, on drawings made to show each case, against values
// worked out by hand; and the gap as the command line sets it and the JSON echoes it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/diagnostics.hpp"
#include "cli/session.hpp"
#include "support/run_command.hpp"
#include "support/test_support.hpp"

namespace tomarigi::test {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(TOMARIGI_TEST_DATA) / "cli" / "diagnostics";
const fs::path kCli = fs::path(TOMARIGI_CLI_EXE);

// Geometry in doubles parsed from text: a hand value holds to this.
constexpr double kClose = 1e-12;

struct ExpectedMiss {
  int32_t pos;
  int32_t line;
  double gap;
  double x, y;
};

struct ExpectedMerge {
  double x, y;
  std::vector<int32_t> lines;
};

struct DiagnosticCase {
  const char* name;
  const char* input;  // under the diagnostics folder
  double diagonal;
  int32_t runnerUpLine;  // 0: none
  double runnerUpDistance;
  bool nearTie;
  std::vector<ExpectedMiss> misses;
  std::vector<ExpectedMerge> merged;
  std::vector<int32_t> tiny;
  double atClose = kClose;  // a place found by search rather than in closed form
};

// Every drawing's picked entity is its first, on line 8 of the file.
const DiagnosticCase kCases[] = {
    // The line 0-100 on y = 0, the point (50, 1); x = 20 stops at y = 0.002, above the picked
    // line, so no node: a miss of 0.002 at (20, 0). Extent 100 by 20 (x = 70 runs -10 to 10):
    // the diagonal sqrt(10400), the gap 1e-4 of it, about 0.0102. Runner-up x = 70, 20 away.
    {"LineEndsShort",
     "short_of_line.in.txt",
     std::sqrt(10400.0),
     11,
     20.0,
     false,
     {{1, 10, 0.002, 20.0, 0.0}},
     {},
     {}},
    // The circle of radius 10, the point (-10.5, 0); x = 10.0005 passes 0.0005 outside it, at
    // the circle's point (10, 0); the extent 20.0005 by 40 gives a gap of about 0.0045. The
    // runner-up is x = 0, 10.5 away.
    {"LinePassesOutsideCircle",
     "outside_circle.in.txt",
     std::hypot(20.0005, 40.0),
     10,
     10.5,
     false,
     {{2, 11, 0.0005, 10.0, 0.0}},
     {},
     {}},
    // x = 10 touches the circle at (10, 0). The crossing routine takes the touch as a node, so
    // it is no near miss.
    {"TangentIsANode",
     "tangent_circle.in.txt",
     std::hypot(20.0, 40.0),
     10,
     10.5,
     false,
     {},
     {},
     {}},
    // y = 10 from -20 to 20 touches the circle of radius 10 at (0, 10): a node too. The point
    // (15, 10.5): the extent 40 by 30 (x = 5 runs up to 20); the circle is sqrt(15^2 + 10.5^2) - 10
    // away.
    {"LineTangentToCircle",
     "tangent_line.in.txt",
     std::hypot(40.0, 30.0),
     10,
     std::hypot(15.0, 10.5) - 10.0,
     false,
     {},
     {},
     {}},
    // y = 0 and y = 2 are both 1 from (50, 1): the first is picked, the second is the
    // runner-up at the same distance, a near tie.
    {"TwoLinesAtTheSameDistance",
     "equal_distance.in.txt",
     std::hypot(100.0, 20.0),
     9,
     1.0,
     true,
     {},
     {},
     {}},
    // x = 30 and the two diagonals through (30, 0) make one node of three lines. The runner-up
    // is the diagonal from (40, -10) to (20, 10): |50 + 1 - 30| / sqrt 2 from the point.
    {"ThreeLinesMeetAtOneNode",
     "three_at_one.in.txt",
     std::hypot(100.0, 20.0),
     12,
     21.0 / std::sqrt(2.0),
     false,
     {},
     {{30.0, 0.0, {10, 11, 12}}},
     {}},
    // The ellipse 10 by 5 about the origin, crossed by y = 0 at (+-10, 0); y = 5.001 passes
    // 0.001 above its top (0, 5), found by the search along the ellipse. The extent is 40 by
    // 10.001; the point (5, 4) is 1.001 below that line.
    {"LinePassesAboveEllipse",
     "ellipse_line_above.in.txt",
     std::hypot(40.0, 10.001),
     11,
     1.001,
     false,
     {{2, 11, 0.001, 0.0, 5.0}},
     {},
     {},
     1e-9},
    // x = 1e-7 cuts off the piece 0 to 1e-7, below 1e-6 of the diagonal (about 1.02e-4). The
    // line's start lies 1e-7 from x = 1e-7 but at its node: no near miss.
    {"SliverPiece", "sliver.in.txt", std::hypot(100.0, 20.0), 11, 20.0, false, {}, {}, {0}},
};

class CliDiagnostics : public testing::TestWithParam<DiagnosticCase> {};

TEST_P(CliDiagnostics, AsWorkedOutByHand) {
  const DiagnosticCase& c = GetParam();
  cli::Session session;
  cli::Failure failure;
  const std::u16string in = U((kData / c.input).string());
  ASSERT_TRUE(session.Load(in, 1, failure, true));
  ASSERT_TRUE(session.RunForRecord(failure));
  const cli::Diagnostics d = cli::Diagnose(session, std::nullopt);
  EXPECT_NEAR(d.diagonal, c.diagonal, kClose);
  EXPECT_NEAR(d.gap, 1e-4 * c.diagonal, kClose);
  ASSERT_EQ(d.points.size(), 1u);
  const cli::PointDiagnostics& p = d.points[0];
  ASSERT_EQ(p.runnerUp.has_value(), c.runnerUpLine != 0);
  if (p.runnerUp) {
    EXPECT_EQ(p.runnerUp->entity.line, c.runnerUpLine);
    EXPECT_NEAR(p.runnerUp->distance, c.runnerUpDistance, kClose);
    EXPECT_EQ(p.runnerUp->nearTie, c.nearTie);
  }
  ASSERT_EQ(p.nearMisses.size(), c.misses.size());
  for (std::size_t k = 0; k < c.misses.size(); ++k) {
    EXPECT_EQ(p.nearMisses[k].entity.pos, c.misses[k].pos) << k;
    EXPECT_EQ(p.nearMisses[k].entity.line, c.misses[k].line) << k;
    EXPECT_NEAR(p.nearMisses[k].gap, c.misses[k].gap, kClose) << k;
    EXPECT_NEAR(p.nearMisses[k].at[0], c.misses[k].x, c.atClose) << k;
    EXPECT_NEAR(p.nearMisses[k].at[1], c.misses[k].y, c.atClose) << k;
  }
  ASSERT_EQ(p.merged.size(), c.merged.size());
  for (std::size_t k = 0; k < c.merged.size(); ++k) {
    EXPECT_NEAR(p.merged[k].at[0], c.merged[k].x, kClose) << k;
    EXPECT_NEAR(p.merged[k].at[1], c.merged[k].y, kClose) << k;
    std::vector<int32_t> lines;
    for (const cli::EntityRef& e : p.merged[k].entities) lines.push_back(e.line);
    EXPECT_EQ(lines, c.merged[k].lines) << k;
  }
  EXPECT_EQ(p.tiny, c.tiny);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CliDiagnostics, testing::ValuesIn(kCases), CaseName());

// Near misses of several curves come in order along the picked curve, each once.
TEST(CliDiagnosticsOrder, NearMissesFollowThePickedCurve) {
  ScratchDir dir;
  const fs::path in = dir.Path() / "order.txt";
  // Three lines end short of y = 0 at x = 80, 10 and 45 (0.001, 0.003 and 0.002 away).
  WriteBytes(in,
             "lg0\nly0\nlc2\nlt1\nhp1 50 1\nlc5\n0 0 100 0\nlc3\n80 0.001 80 10\n"
             "10 -0.003 10 -10\n45 0.002 45 10\n");
  cli::Session session;
  cli::Failure failure;
  ASSERT_TRUE(session.Load(U(in.string()), 1, failure));
  ASSERT_TRUE(session.RunForRecord(failure));
  const cli::Diagnostics d = cli::Diagnose(session, 0.01);
  ASSERT_EQ(d.points.size(), 1u);
  const auto& misses = d.points[0].nearMisses;
  ASSERT_EQ(misses.size(), 3u);
  const double xs[] = {10.0, 45.0, 80.0}, gaps[] = {0.003, 0.002, 0.001};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(misses[k].at[0], xs[k], kClose) << k;
    EXPECT_NEAR(misses[k].gap, gaps[k], kClose) << k;
  }
}

TEST(CliDiagnosticsGap, TheOptionSetsTheGapAndTheJsonEchoesIt) {
  const std::string in = (kData / "short_of_line.in.txt").string();
  const CommandResult wide =
      RunCommand(kCli, {"--lang", "en", "explain", "--json", "--gap", "0.0025", in});
  ASSERT_EQ(wide.exitCode, 0) << wide.output;
  EXPECT_NE(wide.output.find("\"gap\": 0.0025,"), std::string::npos) << wide.output;
  EXPECT_NE(wide.output.find("\"near_misses\": [\n        {\"position\": 1, \"kind\": \"line\", "
                             "\"line\": 10, \"gap\": 0.002, \"at\": [20, 0]}\n      ]"),
            std::string::npos)
      << wide.output;
  const CommandResult narrow =
      RunCommand(kCli, {"--lang", "en", "explain", "--json", "--gap=0.001", in});
  ASSERT_EQ(narrow.exitCode, 0) << narrow.output;
  EXPECT_NE(narrow.output.find("\"gap\": 0.001,"), std::string::npos);
  EXPECT_NE(narrow.output.find("\"near_misses\": [],"), std::string::npos) << narrow.output;
  const CommandResult table = RunCommand(kCli, {"--lang", "en", "explain", in});
  EXPECT_NE(table.output.find("near misses line at position 1, line 10: gap 0.002 at (20, 0)"),
            std::string::npos)
      << table.output;
  for (const char* bad : {"-1", "x", "inf", ""}) {
    const CommandResult result = RunCommand(kCli, {"--lang", "en", "explain", "--gap", bad, in});
    EXPECT_EQ(result.exitCode, 2) << bad;
    EXPECT_NE(result.output.find("--gap"), std::string::npos) << result.output;
  }
}

}  // namespace
}  // namespace tomarigi::test
