// The picture as an XML parser reads it: a close-up for every point (or for the one asked
// for), every mark with strokes that do not scale, a tooltip on every entity, the near misses
// ringed, and the options that size and trim it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_command.hpp"
#include "support/test_support.hpp"

namespace tomarigi::test {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(TOMARIGI_TEST_DATA);
const fs::path kCli = fs::path(TOMARIGI_CLI_EXE);
const fs::path kXmlLint = "/usr/bin/xmllint";

// The picture of input drawn with options, checked well-formed; its path.
fs::path Render(const ScratchDir& dir, const fs::path& input, std::vector<std::string> options) {
  const fs::path svg = dir.Path() / "picture.svg";
  std::vector<std::string> args{"--lang", "en", "render", input.string(), "-o", svg.string()};
  args.insert(args.end(), options.begin(), options.end());
  const CommandResult result = RunCommand(kCli, args);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  const CommandResult lint = RunCommand(kXmlLint, {"--noout", svg.string()});
  EXPECT_EQ(lint.exitCode, 0) << lint.output;
  return svg;
}

// What an XPath expression gives for the picture (numbers and strings as text).
std::string XPath(const fs::path& svg, const std::string& expression) {
  const CommandResult result = RunCommand(kXmlLint, {"--xpath", expression, svg.string()});
  EXPECT_EQ(result.exitCode, 0) << expression << ": " << result.output;
  std::string value = result.output;
  if (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

// Elements named as SVG names them, whatever the namespace.
std::string Any(const std::string& name) { return "//*[local-name()='" + name + "']"; }

struct CloseUpCase {
  const char* name;
  const char* input;  // under the test data
  std::vector<std::string> points;
};

const CloseUpCase kCloseUpCases[] = {
    {"OnePoint", "engine/worked.in.txt", {"1"}},
    {"TwoPoints", "engine/two_points.in.txt", {"1", "2"}},
    {"PointThatPicksNothing", "engine/line_alone_and_miss.in.txt", {"1", "2"}},
    {"NearMiss", "cli/diagnostics/short_of_line.in.txt", {"1"}},
    {"Text", "cli/text_escape.in.txt", {"1"}},
};

class CliRenderCloseUps : public testing::TestWithParam<CloseUpCase> {};

TEST_P(CliRenderCloseUps, OneForEveryPointInOrder) {
  ASSERT_TRUE(fs::exists(kXmlLint)) << "scripts/install-deps installs libxml2-utils";
  const CloseUpCase& c = GetParam();
  ScratchDir dir;
  const fs::path svg = Render(dir, kData / c.input, {});
  const std::string closeUps = Any("g") + "[@class='close-up']";
  EXPECT_EQ(XPath(svg, "count(" + closeUps + ")"), std::to_string(c.points.size()));
  for (std::size_t k = 0; k < c.points.size(); ++k) {
    EXPECT_EQ(XPath(svg, "string((" + closeUps + ")[" + std::to_string(k + 1) + "]/@data-point)"),
              c.points[k]);
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, CliRenderCloseUps, testing::ValuesIn(kCloseUpCases), CaseName());

TEST(CliRender, MarksDoNotScaleAndEveryEntityHasATooltip) {
  ScratchDir dir;
  const fs::path svg = Render(dir, kData / "cli" / "diagnostics" / "short_of_line.in.txt", {});
  // The crosses, nodes, rings, tiny marks and leaders of every panel.
  const std::string marks =
      "(" + Any("g") + "[@class='point']//*[local-name()='path' or " + "local-name()='circle'])";
  EXPECT_NE(XPath(svg, "count" + marks), "0");
  EXPECT_EQ(XPath(svg, "count(" + marks + "[not(@vector-effect='non-scaling-stroke')])"), "0");
  // Two overview panels and two close-up panels, a cross and a ring in each.
  EXPECT_EQ(XPath(svg, "count(" + Any("path") + "[@class='cross'])"), "4");
  EXPECT_EQ(XPath(svg, "count(" + Any("g") + "[@class='near-miss'])"), "4");
  EXPECT_NE(XPath(svg, "string((" + Any("g") + "[@class='near-miss'])[1]/*[local-name()='title'])")
                .find("gap 0.002 at (20, 0)"),
            std::string::npos);
  // Every entity drawn, each with its record line, kind and attributes.
  const std::string drawn = Any("g") + "[@class='drawing']/*";
  EXPECT_NE(XPath(svg, "count(" + drawn + ")"), "0");
  EXPECT_EQ(XPath(svg, "count(" + drawn + "[not(*[local-name()='title'])])"), "0");
  EXPECT_EQ(XPath(svg, "string((" + drawn + ")[1]/*[local-name()='title'])"),
            "line 8: line, colour 5, line type 3, layer 0-0");
  // The point's own tooltip says what was picked and what was nearly found.
  EXPECT_NE(
      XPath(svg, "string((" + Any("g") + "[@class='point'])[1]/*[local-name()='title'])")
          .find("line on line 8, stretch 1 of 2, nodes: 1; near misses: 1, smallest gap 0.002"),
      std::string::npos);
  // The legend and the title with the file's name and the mode.
  EXPECT_EQ(XPath(svg, "count(" + Any("g") + "[@class='legend']/*[local-name()='text'])"), "6");
  EXPECT_NE(
      XPath(svg, "string((" + Any("text") + ")[1])").find("short_of_line.in.txt \xC2\xB7 mode 1"),
      std::string::npos);
}

TEST(CliRender, TheTextWithMarkupCharactersIsEscapedInTextAndTooltip) {
  ScratchDir dir;
  const fs::path svg = Render(dir, kData / "cli" / "text_escape.in.txt", {});
  const std::string picture = ReadBytes(svg);
  EXPECT_NE(picture.find("a&lt;b &amp; c=&quot;d&quot; \xE5\x9B\xB3"), std::string::npos);
  // Read back by the parser, the text is the file's own.
  EXPECT_NE(XPath(svg, "string((" + Any("g") + "[@class='drawing']/*[local-name()='text'])[1])")
                .find("a<b & c=\"d\""),
            std::string::npos);
}

TEST(CliRender, OptionsTrimAndSizeThePicture) {
  const fs::path input = kData / "engine" / "two_points.in.txt";
  const std::string closeUps = "count(" + Any("g") + "[@class='close-up'])";
  const std::string panels = "count(" + Any("g") + "[@class='panel'])";
  {
    ScratchDir dir;
    const fs::path svg = Render(dir, input, {"--no-close-ups"});
    EXPECT_EQ(XPath(svg, closeUps), "0");
    EXPECT_EQ(XPath(svg, panels), "2");
  }
  {
    ScratchDir dir;
    const fs::path svg = Render(dir, input, {"--point", "2"});
    EXPECT_EQ(XPath(svg, closeUps), "1");
    EXPECT_EQ(XPath(svg, "string(" + Any("g") + "[@class='close-up']/@data-point)"), "2");
    EXPECT_EQ(XPath(svg, panels), "2");  // its before and after, no overview
  }
  {
    ScratchDir dir;
    const fs::path svg = Render(dir, input, {"--width", "600", "--after"});
    EXPECT_EQ(XPath(svg, "string(/*/@width)"), "600");
    EXPECT_EQ(XPath(svg, panels), "3");  // the overview and two close-ups, after only
  }
  ScratchDir dir;
  const fs::path out = dir.Path() / "picture.svg";
  const CommandResult missing = RunCommand(
      kCli, {"--lang", "en", "render", input.string(), "-o", out.string(), "--point", "7"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.output.find("no indicated point 7"), std::string::npos) << missing.output;
  EXPECT_FALSE(fs::exists(out));
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--width", "10"},
                                              {"--width", "wide"},
                                              {"--point", "0"},
                                              {"--point", "1.5"},
                                              {"--no-close-ups", "--point", "1"}}) {
    std::vector<std::string> args{"render", input.string(), "-o", out.string()};
    args.insert(args.end(), bad.begin(), bad.end());
    const CommandResult result = RunCommand(kCli, args);
    EXPECT_EQ(result.exitCode, 2) << bad[0] << ": " << result.output;
  }
}

// The marks take a colour that the drawing does not use: here the drawing's own colour table
// gives its lines the first four colours the marks would choose from.
TEST(CliRender, MarksStandApartFromTheDrawingsColours) {
  ScratchDir dir;
  const fs::path input = dir.Path() / "colours.txt";
  // r + 256 g + 65536 b: c80000, f03c00, 9a6000 and 7a00ff.
  WriteBytes(input,
             "hrgb 200 15600 24730 16711802 0 0 0 0\nlg0\nly0\nlc2\nlt1\nhp1 50 1\nlc1\n"
             "0 0 100 0\nlc2\n30 -10 30 10\nlc3\n70 -10 70 10\nlc4\n0 5 100 5\n");
  const fs::path svg = Render(dir, input, {"--no-close-ups"});
  const std::string marker = XPath(svg, "string((" + Any("path") + "[@class='cross'])[1]/@stroke)");
  for (const char* used : {"#c80000", "#f03c00", "#9a6000", "#7a00ff"}) {
    EXPECT_NE(marker, used);
  }
  EXPECT_EQ(marker.size(), 7u) << marker;
}

// The view's page holds everything it needs (the browser test in tests/browser drives it).
TEST(CliView, ThePageFetchesNothingAndHoldsEveryPoint) {
  ScratchDir dir;
  const fs::path html = dir.Path() / "view.html";
  const fs::path input = kData / "cli" / "text_escape.in.txt";
  const CommandResult result = RunCommand(kCli, {"view", input.string(), "-o", html.string()});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const std::string page = ReadBytes(html);
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
  for (const char* outside : {"src=", "href=", "http:", "https:", "@import", "url("}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
  // The text with markup characters stays data: no "<" of it reaches the markup.
  EXPECT_NE(page.find("a\\u003cb \\u0026 c=\\\"d\\\""), std::string::npos);
  EXPECT_EQ(page.find("a<b"), std::string::npos);
  EXPECT_NE(page.find("{\"n\":1,"), std::string::npos);
  // In Japanese the words that go into another text arrive whole.
  const fs::path ja = dir.Path() / "view-ja.html";
  const CommandResult japanese = RunCommand(
      kCli,
      {"--lang", "ja", "view", (kData / "engine" / "worked.in.txt").string(), "-o", ja.string()});
  ASSERT_EQ(japanese.exitCode, 0) << japanese.output;
  EXPECT_NE(ReadBytes(ja).find("\"what\":\"\xE7\xB7\x9A\xEF\xBC\x88"
                               "8 \xE8\xA1\x8C\xE7\x9B\xAE\xEF\xBC\x89"),
            std::string::npos);  // 線（8 行目）
  const CommandResult missing = RunCommand(kCli, {"--lang", "en", "view", input.string()});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.output.find("-o OUT.html"), std::string::npos) << missing.output;
}

}  // namespace
}  // namespace tomarigi::test
