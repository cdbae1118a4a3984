// Each case is laid out so that every point picks the curve meant, a few hundredths off it and a
// tenth or more from everything else, and the files are the same bytes on every machine.
#include "bench/crossing_cases.hpp"

#include <cmath>
#include <cstdio>
#include <string>

namespace tomarigi::bench {
namespace {

constexpr double kPi = 3.141592653589793;

void Num(std::string& out, double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  out += buf;
}

void Record(std::string& out, std::initializer_list<double> values, const char* head = "") {
  out += head;
  bool first = true;
  for (double v : values) {
    if (!first) out += ' ';
    first = false;
    Num(out, v);
  }
  out += "\r\n";
}

// The host's pen is colour 2; the curves the points pick are colour 7.
std::string Header() { return "hk 0\r\nlg0\r\nly0\r\nlc2\r\nlt1\r\n"; }

void Point(std::string& out, int k, double x, double y) {
  out += "hp" + std::to_string(k) + " ";
  Record(out, {x, y});
}

// One line along the x axis, one unit long per crossing, crossed by short lines one unit apart;
// the points lie along it, between two crossings.
std::string CrossedLine(int crossings, int points) {
  std::string out = Header();
  const double length = crossings;
  for (int k = 1; k <= points; ++k) {
    const double x = std::floor(length * (k - 0.5) / points) + 0.25;
    Point(out, k, x, 0.01);
  }
  out += "lc5\r\n";
  for (int k = 0; k < crossings; ++k) Record(out, {k + 0.5, -1.0, k + 0.5, 1.0});
  out += "lc7\r\n";
  Record(out, {0.0, 0.0, length, 0.0});
  return out;
}

// A circle of radius 1000 crossed by radial lines; the points lie on it halfway between two.
std::string CrossedCircle(int crossings, int points) {
  std::string out = Header();
  const double r = 1000.0;
  const double step = 360.0 / crossings;
  for (int k = 1; k <= points; ++k) {
    const double a = std::floor(crossings * (k - 0.5) / points) * step / 180.0 * kPi;
    Point(out, k, (r + 0.01) * std::cos(a), (r + 0.01) * std::sin(a));
  }
  out += "lc5\r\n";
  for (int k = 0; k < crossings; ++k) {
    const double a = (k + 0.5) * step / 180.0 * kPi;
    Record(out,
           {990.0 * std::cos(a), 990.0 * std::sin(a), 1010.0 * std::cos(a), 1010.0 * std::sin(a)});
  }
  out += "lc7\r\n";
  Record(out, {0.0, 0.0, r}, "ci ");
  return out;
}

// Ellipses of radius 2 and flatness 0.5 about one centre, their tilts 2e-9 degrees apart; the
// points lie on the first.
std::string NearEllipses(int ellipses, int points) {
  std::string out = Header();
  const double tilt = 30.0 / 180.0 * kPi;
  for (int k = 1; k <= points; ++k) {
    const double t = (k - 0.5) * 2.0 * kPi / points;
    const double ex = 2.0 * std::cos(t), ey = 1.0 * std::sin(t);
    Point(out, k, ex * std::cos(tilt) - ey * std::sin(tilt),
          ex * std::sin(tilt) + ey * std::cos(tilt));
  }
  out += "lc7\r\n";
  for (int k = 0; k < ellipses; ++k)
    Record(out, {0.0, 0.0, 2.0, 0.0, 360.0, 0.5, 30.0 + k * 2e-9}, "ci ");
  return out;
}

// Lines of length 20 through the origin at many directions; the points near their far ends.
std::string Star(int lines, int points) {
  std::string out = Header();
  for (int k = 1; k <= points; ++k) {
    const double a = (std::floor(lines * (k - 0.5) / points)) * kPi / lines;
    Point(out, k, 9.0 * std::cos(a) + 2e-4 * std::sin(a), 9.0 * std::sin(a) - 2e-4 * std::cos(a));
  }
  out += "lc7\r\n";
  for (int k = 0; k < lines; ++k) {
    const double a = k * kPi / lines;
    Record(out, {-10.0 * std::cos(a), -10.0 * std::sin(a), 10.0 * std::cos(a), 10.0 * std::sin(a)});
  }
  return out;
}

// The same line again and again, and a few lines across it; the points along it.
std::string Stack(int copies, int points) {
  std::string out = Header();
  for (int k = 1; k <= points; ++k) Point(out, k, (k - 0.5) * 100.0 / points, 0.01);
  out += "lc7\r\n";
  for (int k = 0; k < copies; ++k) Record(out, {0.0, 0.0, 100.0, 0.0});
  for (int k = 0; k < 10; ++k) Record(out, {k * 10.0 + 5.0, -1.0, k * 10.0 + 5.0, 1.0});
  return out;
}

// Texts and solids by the hundred thousand over the lines of a small grid, the points on them.
std::string Texts(int count, int points) {
  std::string out = Header();
  for (int k = 1; k <= points; ++k) Point(out, k, (k % 10) * 10.0 + 5.0, (k / 10) * 10.0 + 0.01);
  out += "lc7\r\n";
  for (int k = 0; k <= 10; ++k) {
    Record(out, {0.0, k * 10.0, 100.0, k * 10.0});
    Record(out, {k * 10.0, 0.0, k * 10.0, 100.0});
  }
  for (int k = 0; k < count / 2; ++k) {
    const double x = (k % 1000) * 0.1, y = (k / 1000) * 0.5;
    Record(out, {x, y, 0.05, 0.0}, "ch ");
    out.pop_back();
    out.pop_back();
    out += " \"A-" + std::to_string(k) + "\r\n";
    Record(out, {x, y, x + 0.05, y, x + 0.05, y + 0.05, x, y + 0.05}, "sl ");
  }
  return out;
}

}  // namespace

const std::vector<CrossingCase>& CrossingCases() {
  static const std::vector<CrossingCase> cases = {
      {"line-10000-1", "one line crossed by 10,000 short lines, 1 point on it"},
      {"line-30000-1", "one line crossed by 30,000 short lines, 1 point on it"},
      {"line-30000-0", "one line crossed by 30,000 short lines, no point"},
      {"line-10000-99", "one line crossed by 10,000 lines, 99 points along it"},
      {"line-10000-0", "one line crossed by 10,000 lines, no point"},
      {"circle-20000-99", "a circle crossed by 20,000 radial lines, 99 points on it"},
      {"circle-20000-0", "a circle crossed by 20,000 radial lines, no point"},
      {"ellipses-2000-99", "2,000 nearly coincident ellipses, 99 points on them"},
      {"ellipses-2000-0", "2,000 nearly coincident ellipses, no point"},
      {"star-20000-99", "20,000 lines through one place, 99 points on them"},
      {"stack-20000-99", "20,000 copies of one line, 99 points on it"},
      {"texts-200000-99", "200,000 texts and solids over a grid of lines, 99 points on the lines"},
  };
  return cases;
}

std::string GenerateCrossingCase(std::string_view name) {
  if (name == "line-10000-1") return CrossedLine(10000, 1);
  if (name == "line-30000-1") return CrossedLine(30000, 1);
  if (name == "line-30000-0") return CrossedLine(30000, 0);
  if (name == "line-10000-99") return CrossedLine(10000, 99);
  if (name == "line-10000-0") return CrossedLine(10000, 0);
  if (name == "circle-20000-99") return CrossedCircle(20000, 99);
  if (name == "circle-20000-0") return CrossedCircle(20000, 0);
  if (name == "ellipses-2000-99") return NearEllipses(2000, 99);
  if (name == "ellipses-2000-0") return NearEllipses(2000, 0);
  if (name == "star-20000-99") return Star(20000, 99);
  if (name == "stack-20000-99") return Stack(20000, 99);
  if (name == "texts-200000-99") return Texts(200000, 99);
  return {};
}

}  // namespace tomarigi::bench
