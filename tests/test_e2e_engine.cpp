// The built command recolouring small drawings, compared byte for byte with answers worked out
// from the rules, and on real drawings checked for what a reader of the answer can see.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/run_command.hpp"
#include "support/test_support.hpp"

namespace tomarigi::test {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(TOMARIGI_TEST_DATA) / "engine";

// Runs the command in a folder of its own on input; returns the rewritten exchange file.
std::string RunOn(const std::string& input, const std::vector<std::string>& args) {
  ScratchDir dir;
  const fs::path exe = InstallCommand(dir.Path());
  WriteBytes(dir.Path() / "JWC_TEMP.TXT", input);
  const CommandResult result = RunCommand(exe, args);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  return ReadBytes(dir.Path() / "JWC_TEMP.TXT");
}

// Every input holds the host's current pen "lc2", "lt1" first, then the entities with their own
// pen "lc5", "lt3" (crossing lines "lc3"). Each answer is "hd", the untouched entities, then the
// pieces in the order added, each preceded by the attribute records that change; the closing
// layer group and layer records are not sent since they equal the entities' 0 and 0.
// - worked: the line (0,0)-(100,0) crossed at x = 30 and 70, point (50, 1): stretch 0, pieces
//   0-30 own, 30-70 new pen, 70-100 own; mode 1 colour 2, mode 2 line type 1, mode 3 both.
// - line_before_first / line_after_last: foot at 10 (stretch -1: 0-30 new, 30-100 own) and at
//   90 (stretch 1: 0-70 own, 70-100 new).
// - line_on_node: the first crossing line ends on the line at x = 30 (a node); point (30, 1)
//   has its foot exactly on that node and takes the stretch after it, 30-70.
// - line_alone_and_miss: point 1 lies beyond the line's end and picks nothing; point 2 takes
//   the line, which has no node, whole with the new pen.
// - point_gap: points 1 and 3; the walk ends at the empty slot 2.
// - two_points: point 1 as in worked; point 2 (10, 1) picks the piece 0-30, whose only node is
//   the crossing at its end (the collinear piece beside it gives none): stretch -1, 0-30 new,
//   and the empty rest 30-30 is dropped.
// - no_curves: a point and a solid only; the point picks nothing, both come back unchanged.
// - circle_*: the circle of radius 10 crossed by the line x = 0 at 90 and 270 degrees (90 is
//   written 90.0000000000001: the node's direction in degrees, see derive_angles.py). Foot at
//   180: own 270 to 90, new 90 to 270. Feet just above and just below 0 degrees both lie in the
//   stretch across the start: own 90 to 270, new 270 to 90. A circle without nodes stays a
//   circle with the new pen.
// - arc_open: the arc 30..120 crossed by y = 7 at 44.4270040008058 (the crossing at 135.6 lies
//   outside); foot at 90 lies after the node: own 30 to the node, new from the node to 120.
// - arc_across_zero: the arc 350..10 with a node at 0; foot at 354.6: own 0 to 10, new 350 to 0.
// - arc_node_on_start: the arc 0..90 with a node on its start; foot at 45: the own piece before
//   the node is empty and skipped, the new pen takes 0 to 90.
// - ellipse_line: the upper half of the ellipse of radius 20, flatness 0.5, crossed by x = 10 at
//   parameter 60.0000000000001 (derive_angles.py); foot at 118.6: own 0 to 60, new 60 to 180.
// Mirrored ellipses (negative flatness) are the same curves as their twins, with parameter
// angles counted the other way round (angles from derive_angles.py):
// - mirrored_over_arc: the arc 0..90 of radius 50, flatness 0.5, under the mirrored ellipse of
//   flatness -0.5 and tilt 30; they meet on the arc at 28.1867854320135 (the twin of flatness
//   0.5 gives 28.1867854320138: the search rounds differently); foot at 76: own 0 to the node,
//   new from the node to 90, in each mode.
// - mirrored_picked: the mirrored ellipse itself picked, crossed by a circle and two lines; the
//   foot lies between the nodes at 85.1 and 228.5: own 228.5 to 85.1, new 85.1 to 228.5, both
//   pieces mirrored like the ellipse.
// - mirrored_across_start: a closed mirrored ellipse written from 70 to 430, foot in the stretch
//   across its start: own 38.7 to 333.3, new 333.3 to 38.7.
// - mirrored_arc_across_zero: the mirrored arc 330..100 with nodes at 333.3 and 38.7 (a line)
//   and 77.5 and 88.4 (a circle), foot between the first two: own, new across 0, own.
struct GoldenCase {
  const char* name;
  const char* input;
  std::vector<std::string> args;
  const char* expected;
};

const GoldenCase kGoldenCases[] = {
    {"WorkedMode1", "worked", {}, "worked.1"},
    {"WorkedMode2", "worked", {"/2"}, "worked.2"},
    {"WorkedMode3", "worked", {"/3"}, "worked.3"},
    {"WorkedOtherArgument", "worked", {"/4"}, "worked.1"},
    {"LineBeforeFirstNode", "line_before_first", {}, "line_before_first"},
    {"LineAfterLastNode", "line_after_last", {}, "line_after_last"},
    {"LineFootOnNode", "line_on_node", {}, "line_on_node"},
    {"LineAloneAndMiss", "line_alone_and_miss", {}, "line_alone_and_miss"},
    {"PointGap", "point_gap", {}, "point_gap"},
    {"TwoPointsOnOneLine", "two_points", {}, "two_points"},
    {"NoCurves", "no_curves", {}, "no_curves"},
    {"CircleMiddleStretch", "circle_middle", {}, "circle_middle"},
    {"CircleFirstStretch", "circle_first", {}, "circle_first"},
    {"CircleLastStretch", "circle_last", {}, "circle_last"},
    {"CircleAlone", "circle_alone", {}, "circle_alone"},
    {"ArcOpen", "arc_open", {}, "arc_open"},
    {"ArcAcrossZero", "arc_across_zero", {}, "arc_across_zero"},
    {"ArcNodeOnStart", "arc_node_on_start", {}, "arc_node_on_start"},
    {"EllipseCrossedByLine", "ellipse_line", {}, "ellipse_line"},
    {"MirroredOverArcMode1", "mirrored_over_arc", {}, "mirrored_over_arc.1"},
    {"MirroredOverArcMode2", "mirrored_over_arc", {"/2"}, "mirrored_over_arc.2"},
    {"MirroredOverArcMode3", "mirrored_over_arc", {"/3"}, "mirrored_over_arc.3"},
    {"MirroredEllipsePicked", "mirrored_picked", {}, "mirrored_picked"},
    {"MirroredEllipseAcrossStart", "mirrored_across_start", {}, "mirrored_across_start"},
    {"MirroredArcAcrossZero", "mirrored_arc_across_zero", {}, "mirrored_arc_across_zero"},
};

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, AnswerMatches) {
  const GoldenCase& c = GetParam();
  const std::string input = ReadBytes(kData / (std::string(c.input) + ".in.txt"));
  const std::string expected = ReadBytes(kData / (std::string(c.expected) + ".expected.txt"));
  ASSERT_FALSE(input.empty());
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(RunOn(input, c.args), expected);
}

struct GoldenName {
  std::string operator()(const ::testing::TestParamInfo<GoldenCase>& param) const {
    return param.param.name;
  }
};

INSTANTIATE_TEST_SUITE_P(Engine, Golden, ::testing::ValuesIn(kGoldenCases), GoldenName());

// ---- Real drawings -------------------------------------------------------------------------

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool IsAttributeRecord(const std::string& s) {
  for (const char* p : {"lg", "ly", "lc", "lt", "lw", "cn", "cc", "pn"}) {
    if (StartsWith(s, p)) return true;
  }
  return false;
}

// One written entity: its records and the attribute state it was written under.
struct Written {
  std::string colour, lineType, layer, state, records;
  bool operator==(const Written&) const = default;
};

// The entities of an answer in order, with the attribute records folded into a state.
std::vector<Written> Entities(const std::string& answer) {
  const std::vector<std::string> lines = Lines(answer);
  std::vector<Written> out;
  std::map<std::string, std::string> others;  // the last text kind, base point, font, ...
  std::string colour, lineType, group, layer, bits;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& s = lines[i];
    if (s == "hd" || s == "bz" || s == "pl" || s == "#") continue;
    if (IsAttributeRecord(s)) {
      if (StartsWith(s, "lc")) colour = s;
      if (StartsWith(s, "lt")) lineType = s;
      if (StartsWith(s, "lg")) group = s;
      if (StartsWith(s, "ly")) layer = s;
      if (StartsWith(s, "cn\"$")) {
        others["font"] = s;
      } else if (!StartsWith(s, "lc") && !StartsWith(s, "lt") && !StartsWith(s, "lg") &&
                 !StartsWith(s, "ly")) {
        others[s.substr(0, 2)] = s;
      }
      continue;
    }
    if (s.size() == 2 && s[0] == 'z') {
      bits += s;
      continue;
    }
    std::string records = s;
    if (s == "msg") {
      for (int k = 1; k <= 2 && i + 1 < lines.size(); ++k) records += "|" + lines[++i];
    }
    std::string state;
    for (const auto& [key, value] : others) state += value + "|";
    // Texts and points carry no line colour or type, solids no line type: the last such
    // record before them depends on what was written before, not on them.
    const bool text = s.size() > 2 && s[0] == 'c' && s[2] == ' ' && !StartsWith(s, "ci ");
    const bool point = StartsWith(s, "pt ");
    const bool solid = s.size() > 2 && s[0] == 's' && s[2] == ' ';
    out.push_back(Written{text || point ? "" : colour, text || point || solid ? "" : lineType,
                          group + " " + layer, state, bits + records});
    bits.clear();
  }
  return out;
}

bool ParseLine(const std::string& record, double v[4]) {
  char* end = nullptr;
  const char* p = record.c_str();
  for (int k = 0; k < 4; ++k) {
    v[k] = std::strtod(p, &end);
    if (end == p) return false;
    p = end;
  }
  return *p == '\0';
}

std::string WithoutPoints(const std::string& input) {
  std::string out;
  for (const std::string& line : Lines(input)) {
    if (!StartsWith(line, "hp")) out += line + "\r\n";
  }
  return out;
}

// The first record of input that starts with prefix: the host's current setting.
std::string FirstRecord(const std::string& input, const char* prefix) {
  for (const std::string& line : Lines(input)) {
    if (StartsWith(line, prefix)) return line;
  }
  return {};
}

int PointCount(const std::string& input) {
  int n = 0;
  for (const std::string& line : Lines(input)) n += StartsWith(line, "hp") ? 1 : 0;
  return n;
}

struct CorpusMode {
  const char* name;
  std::vector<std::string> args;
  bool colour, lineType;  // what the chosen stretch takes
};

class Corpus : public ::testing::TestWithParam<CorpusMode> {};

struct CorpusName {
  std::string operator()(const ::testing::TestParamInfo<CorpusMode>& param) const {
    return param.param.name;
  }
};

// Against the answer without points: the entities not picked come back unchanged and in order,
// at most one entity per point is gone (always a line, circle or arc), and the pieces follow.
// The pieces of a picked line lie on it and join up from its first end to its second, and one
// of them carries the new pen.
TEST_P(Corpus, UnpickedEntitiesStayAndLinePiecesJoinUp) {
  const CorpusMode& mode = GetParam();
  int files = 0;
  for (const auto& entry : fs::directory_iterator(TOMARIGI_CORPUS)) {
    if (entry.path().extension() != ".txt") continue;
    ++files;
    SCOPED_TRACE(entry.path().filename().string());
    const std::string input = ReadBytes(entry.path());
    const std::vector<Written> before = Entities(RunOn(WithoutPoints(input), mode.args));
    const std::vector<Written> after = Entities(RunOn(input, mode.args));
    std::vector<Written> removed;
    std::size_t j = 0;
    for (const Written& w : before) {
      if (j < after.size() && after[j] == w) {
        ++j;
      } else {
        removed.push_back(w);
      }
    }
    EXPECT_LE(static_cast<int>(removed.size()), PointCount(input));
    EXPECT_GT(removed.size(), 0u);
    const std::vector<Written> pieces(after.begin() + static_cast<std::ptrdiff_t>(j), after.end());
    const std::string curColour = FirstRecord(input, "lc");
    const std::string curLineType = FirstRecord(input, "lt");
    for (const Written& r : removed) {
      double l[4];
      if (StartsWith(r.records, "ci ")) continue;
      ASSERT_TRUE(ParseLine(r.records, l)) << r.records;
      const double dx = l[2] - l[0], dy = l[3] - l[1], length = std::hypot(dx, dy);
      // Nodes may lie up to 1e-8 beyond an end (the crossing test's margin), and ends within
      // 1e-10 of a node give pieces the store drops; 15 digits are written.
      const double near = 1e-7 * (1.0 + std::fabs(l[0]) + std::fabs(l[1]) + length);
      const double same = 1e-9 * (1.0 + std::fabs(l[0]) + std::fabs(l[1]) + length);
      auto across = [&](double x, double y) {
        return ((x - l[0]) * dy - (y - l[1]) * dx) / length;
      };
      auto along = [&](double x, double y) { return ((x - l[0]) * dx + (y - l[1]) * dy) / length; };
      // The pieces lying on the line, chained from its first end to its second.
      std::vector<std::vector<double>> onLine;
      std::vector<const Written*> onLineRecord;
      for (const Written& p : pieces) {
        double q[4];
        if (!ParseLine(p.records, q)) continue;
        bool on = true;
        for (int e = 0; e < 4; e += 2) {
          const double t = along(q[e], q[e + 1]);
          on = on && std::fabs(across(q[e], q[e + 1])) <= near && t >= -near && t <= length + near;
        }
        if (!on) continue;
        onLine.push_back({q[0], q[1], q[2], q[3]});
        onLineRecord.push_back(&p);
      }
      auto meets = [&](double x1, double y1, double x2, double y2) {
        return std::fabs(x1 - x2) <= same && std::fabs(y1 - y2) <= same;
      };
      double cx = l[0], cy = l[1];
      std::vector<bool> used(onLine.size(), false);
      bool newPen = false;
      for (bool moved = true; moved;) {
        moved = false;
        for (std::size_t k = 0; k < onLine.size(); ++k) {
          if (used[k] || !meets(onLine[k][0], onLine[k][1], cx, cy)) continue;
          used[k] = true;
          moved = true;
          cx = onLine[k][2];
          cy = onLine[k][3];
          const Written& p = *onLineRecord[k];
          EXPECT_EQ(p.layer, r.layer);
          if (p.colour == (mode.colour ? curColour : r.colour) &&
              p.lineType == (mode.lineType ? curLineType : r.lineType)) {
            newPen = true;
          }
          break;
        }
      }
      EXPECT_TRUE(meets(cx, cy, l[2], l[3])) << r.records << " chain ends at " << cx << " " << cy;
      EXPECT_TRUE(newPen) << r.records;
    }
  }
  EXPECT_GT(files, 0);
}

INSTANTIATE_TEST_SUITE_P(Engine, Corpus,
                         ::testing::Values(CorpusMode{"Colour", {}, true, false},
                                           CorpusMode{"LineType", {"/2"}, false, true},
                                           CorpusMode{"Both", {"/3"}, true, true}),
                         CorpusName());

// ---- Huge coordinates ----------------------------------------------------------------------

// Coordinates far beyond any drawing's, where the index's extent no longer fits a grid of the
// usual arithmetic: each answer is whole, silent and the same as the rules give. Inputs open
// with the current pen "lc2", "lt1"; the entities carry "lc5", "lt3" (crossing ones "lc3").
struct HugeCase {
  const char* name;
  const char* entities;
  const char* expected;  // empty: the answer to the same input without its point
};

const HugeCase kHugeCases[] = {
    // Too far from the point to be picked (1e160 and 1e154 away): no change.
    {"FarLine", "hp1 0 0\r\n0 1e160 1 1e160\r\n", ""},
    {"FarCircle", "hp1 0 0\r\nci 0 0 1e154\r\n", ""},
    // Picked without a node: the whole curve takes the new colour.
    {"PickedCircle", "hp1 1e154 0\r\nlc5\r\nlt3\r\nci 0 0 1e154\r\n",
     "hd\r\nlg0\r\nly0\r\nlc2\r\nlt3\r\nci 0 0 1E154\r\n"},
    {"PickedLine", "hp1 0.5 1e160\r\nlc5\r\nlt3\r\n0 1e160 1 1e160\r\n",
     "hd\r\nlg0\r\nly0\r\nlc2\r\nlt3\r\n0 1E160 1 1E160\r\n"},
    // Crossed at the origin; the foot at 5e159 lies after the node.
    {"CrossedLine", "hp1 5e159 1\r\nlc5\r\nlt3\r\n-1e160 0 1e160 0\r\nlc3\r\n0 -1e160 0 1e160\r\n",
     "hd\r\nlg0\r\nly0\r\nlc3\r\nlt3\r\n0 -1E160 0 1E160\r\nlc5\r\n-1E160 0 0 0\r\nlc2\r\n"
     "0 0 1E160 0\r\n"},
    // An extent wider than the largest double: the foot (0, 0) lies on both lines and on their
    // node; the earlier line is picked and the stretch after the node takes the new pen. The
    // circle's box overflows; it meets neither line.
    {"ExtentBeyondTheLargestDouble",
     "hp1 0 0\r\nlc5\r\nlt3\r\n-1e308 0 1e308 0\r\nlc3\r\n0 -1e308 0 1.7e308\r\n"
     "ci 1e308 1e308 1e308\r\n",
     "hd\r\nlg0\r\nly0\r\nlc3\r\nlt3\r\n0 -1E308 0 1.7E308\r\nci 1E308 1E308 1E308\r\n"
     "lc5\r\n-1E308 0 0 0\r\nlc2\r\n0 0 1E308 0\r\n"},
};

class Huge : public ::testing::TestWithParam<HugeCase> {};

TEST_P(Huge, AnswerIsWholeAndSilent) {
  const HugeCase& c = GetParam();
  const std::string input = std::string("lg0\r\nly0\r\nlc2\r\nlt1\r\n") + c.entities;
  ScratchDir dir;
  const fs::path exe = InstallCommand(dir.Path());
  WriteBytes(dir.Path() / "JWC_TEMP.TXT", input);
  const CommandResult result = RunCommand(exe, {});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "");
  const std::string expected = *c.expected ? c.expected : RunOn(WithoutPoints(input), {});
  EXPECT_EQ(ReadBytes(dir.Path() / "JWC_TEMP.TXT"), expected);
}

struct HugeName {
  std::string operator()(const ::testing::TestParamInfo<HugeCase>& param) const {
    return param.param.name;
  }
};

INSTANTIATE_TEST_SUITE_P(Engine, Huge, ::testing::ValuesIn(kHugeCases), HugeName());

}  // namespace
}  // namespace tomarigi::test
