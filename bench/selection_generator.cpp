// A selection cut from an imagined building plan: walls and fittings as lines and polylines,
// columns and door swings as circles and arcs, hatched areas as solids, survey points, room
// names and notes as texts, dimensions; pens and layers change every few entities. The random
// numbers come from a generator of our own, so a seed gives the same file everywhere.
#include "bench/selection_generator.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

namespace tomarigi::bench {
namespace {

class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {  // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 <= value < 1
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  double Between(double low, double high) { return low + (high - low) * Unit(); }
  // 0 <= value < n
  int32_t Below(int32_t n) { return static_cast<int32_t>(Next() % static_cast<uint64_t>(n)); }
  bool Chance(double p) { return Unit() < p; }
  // Spread evenly over the orders of magnitude between low and high: sizes in a drawing.
  double Scale(double low, double high) { return low * std::pow(high / low, Unit()); }

 private:
  uint64_t state_;
};

// One text in both encodings the host writes.
struct Phrase {
  std::string_view cp932;
  std::string_view utf8;
};

// Room names and notes; some hold half-width katakana, full-width forms, an ideographic space
// or a second byte that is a backslash in CP932.
constexpr Phrase kPhrases[] = {
    {"\x88\xEA\x8A\x4B\x95\xBD\x96\xCA\x90\x7D",
     "\xE4\xB8\x80\xE9\x9A\x8E\xE5\xB9\xB3\xE9\x9D\xA2\xE5\x9B\xB3"},      // first-floor plan
    {"\x89\xEF\x8B\x63\x8E\xBA", "\xE4\xBC\x9A\xE8\xAD\xB0\xE5\xAE\xA4"},  // meeting room
    {"\x90\xF4\x96\xCA\x8F\x8A", "\xE6\xB4\x97\xE9\x9D\xA2\xE6\x89\x80"},  // washroom
    {"\x8C\xBA\x8A\xD6\x83\x7A\x81\x5B\x83\x8B",
     "\xE7\x8E\x84\xE9\x96\xA2\xE3\x83\x9B\xE3\x83\xBC\xE3\x83\xAB"},      // entrance hall
    {"\x8A\x4B\x92\x69", "\xE9\x9A\x8E\xE6\xAE\xB5"},                      // stairs
    {"\x92\xCA\x82\xE8\x90\x63", "\xE9\x80\x9A\xE3\x82\x8A\xE8\x8A\xAF"},  // grid line
    {"\x8A\x4A\x8C\xFB\x95\x94", "\xE9\x96\x8B\xE5\x8F\xA3\xE9\x83\xA8"},  // opening
    {"\x93\x53\x8B\xD8\x83\x52\x83\x93\x83\x4E\x83\x8A\x81\x5B\x83\x67\x91\xA2",
     "\xE9\x89\x84\xE7\xAD\x8B\xE3\x82\xB3\xE3\x83\xB3\xE3\x82\xAF\xE3\x83\xAA\xE3\x83\xBC\xE3"
     "\x83\x88\xE9\x80\xA0"},  // reinforced concrete
    {"\x82\x65\x82\x6B\x81\x7B\x82\x50\x82\x54\x82\x4F",
     "\xEF\xBC\xA6\xEF\xBC\xAC\xEF\xBC\x8B\xEF\xBC\x91\xEF\xBC\x95\xEF\xBC\x90"},  // FL+150
    {"W900\x81\x7EH2000", "W900\xC3\x97H2000"},
    {"\x91\x71\x8C\xC9\x81\x40\x41", "\xE5\x80\x89\xE5\xBA\xAB\xE3\x80\x80\x41"},  // store A
    {"\x8E\x96\x96\xB1\x8E\xBA", "\xE4\xBA\x8B\xE5\x8B\x99\xE5\xAE\xA4"},          // office
    {"\xD2\xB0\xC0\xB0\x8E\xBA",
     "\xEF\xBE\x92\xEF\xBD\xB0\xEF\xBE\x80\xEF\xBD\xB0\xE5\xAE\xA4"},  // meter room
    {"\x91\xCF\x89\xCE\x94\xED\x95\xA2", "\xE8\x80\x90\xE7\x81\xAB\xE8\xA2\xAB\xE8\xA6\x86"},
    {"\x83\x5C\x83\x74\x83\x40\x81\x5B", "\xE3\x82\xBD\xE3\x83\x95\xE3\x82\xA1\xE3\x83\xBC"},
    {"\x95\x5C\x8E\xA6\x93\x94", "\xE8\xA1\xA8\xE7\xA4\xBA\xE7\x81\xAF"},  // sign light
    {"\xB6\xDE\xD7\xBD\x8C\xCB",
     "\xEF\xBD\xB6\xEF\xBE\x9E\xEF\xBE\x97\xEF\xBD\xBD\xE6\x88\xB8"},      // glass door
    {"\x82\x64\x82\x75", "\xEF\xBC\xA5\xEF\xBC\xB6"},                      // EV
    {"\x82\x6F\x82\x72", "\xEF\xBC\xB0\xEF\xBC\xB3"},                      // PS
    {"\x8B\x8B\x94\x72\x90\x85", "\xE7\xB5\xA6\xE6\x8E\x92\xE6\xB0\xB4"},  // plumbing
    {"DOOR D-12", "DOOR D-12"},
    {"WINDOW AW-3 (FIX)", "WINDOW AW-3 (FIX)"},
    {"PS 600x400", "PS 600x400"},
};
constexpr int32_t kPhraseCount = static_cast<int32_t>(std::size(kPhrases));

// The font of the header: "ＭＳ ゴシック".
constexpr Phrase kFont = {"\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E",
                          "\xEF\xBC\xAD\xEF\xBC\xB3\x20\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3"
                          "\x82\xAF"};

// The extent of the plan, in drawing units: an A1 sheet at 1:100.
constexpr double kWidth = 84100.0;
constexpr double kHeight = 59400.0;
constexpr double kFullTurn = 6.283185307179586;

class Writer {
 public:
  Writer(Random& random, bool utf8) : random_(random), utf8_(utf8) {}

  std::string& Out() { return out_; }

  void Record(std::string_view text) {
    out_ += text;
    out_ += "\r\n";
  }

  // A coordinate as the host writes it: most are short decimals (a grid of millimetres or
  // tenths), some are computed and carry all fifteen significant digits.
  void Number(double v) {
    char buf[40];
    int n = 0;
    if (random_.Chance(0.25)) {
      n = std::snprintf(buf, sizeof buf, "%.15g", v);
      if (std::string_view(buf, static_cast<std::size_t>(n)).find('e') != std::string_view::npos) {
        n = 0;
      }
    }
    if (n == 0) {
      n = std::snprintf(buf, sizeof buf, "%.*f", random_.Below(3), v);
      if (std::string_view(buf, static_cast<std::size_t>(n)).find('.') != std::string_view::npos) {
        while (buf[n - 1] == '0') --n;
        if (buf[n - 1] == '.') --n;
      }
      if (n == 2 && buf[0] == '-' && buf[1] == '0') buf[0] = '0', n = 1;
    }
    out_.append(buf, static_cast<std::size_t>(n));
  }

  // A ratio such as a flatness, which the host keeps to fifteen significant digits: rounded
  // like a coordinate, an elliptic arc would come out flat or circular.
  void Ratio(double v) {
    char buf[40];
    const int n = std::snprintf(buf, sizeof buf, "%.15g", v);
    out_.append(buf, static_cast<std::size_t>(n));
  }

  // Keyword, then the values separated by blanks.
  void Numbers(std::string_view keyword, std::initializer_list<double> values) {
    out_ += keyword;
    bool first = true;
    for (const double v : values) {
      if (!first) out_ += ' ';
      Number(v);
      first = false;
    }
    out_ += "\r\n";
  }

  void Text(const Phrase& phrase) { out_ += utf8_ ? phrase.utf8 : phrase.cp932; }

  void Integer(std::string_view keyword, int32_t v) {
    out_ += keyword;
    out_ += std::to_string(v);
    out_ += "\r\n";
  }

  void Hex(std::string_view keyword, int32_t v) {
    out_ += keyword;
    out_ += "0123456789ABCDEF"[v & 15];
    out_ += "\r\n";
  }

 private:
  Random& random_;
  bool utf8_;
  std::string out_;
};

struct Spot {
  double x = 0.0, y = 0.0;
};

// The settings block at the top of the file: drawing, scales, text kinds, layer names.
void WriteSettings(Writer& w) {
  w.Record("file=C:\\CAD\\plan-1F.jww");
  w.Record("hk 0");
  w.Record("hs 50 50 50 50 100 100 100 100 1 1 1 1 1 1 1 1");
  w.Record("hzs 841 594");
  w.Record("hcw 2 2.5 3 3.5 4 5 6 7 8 10");
  w.Record("hch 2 2.5 3 3.5 4 5 6 7 8 10");
  w.Record("hcd 0 0 0 0 0.5 0.5 0.5 1 1 1");
  w.Record("hcc 2 2 2 3 3 4 4 5 6 7");
  w.Numbers("hn ", {0.0, 0.0, kWidth, kHeight});
  for (int32_t g = 0; g < 4; ++g) {
    w.Out() += "lg";
    w.Out() += "0123"[g];
    w.Out() += " 2\r\nlgn ";
    w.Text(kPhrases[g]);
    w.Out() += "\r\n";
    for (int32_t l = 0; l < 16; ++l) {
      w.Out() += "ly";
      w.Out() += "0123456789ABCDEF"[l];
      w.Out() += l < 12 ? " 2\r\n" : " 1\r\n";
      if (l < 6) {
        w.Out() += "lyn ";
        w.Text(kPhrases[(g * 6 + l) % kPhraseCount]);
        w.Out() += "\r\n";
      }
    }
  }
}

// The pen the host starts from, then the indicated points near the spots given.
void WriteCurrentAndPoints(Writer& w, Random& random, const std::vector<Spot>& spots,
                           int32_t points) {
  w.Record("lg0");
  w.Record("ly0");
  w.Record("lc2");
  w.Record("lt1");
  w.Record("lw0");
  w.Record("cn3");
  w.Record("cc0");
  w.Out() += "cn\"$";
  w.Text(kFont);
  w.Out() += "\r\n";
  for (int32_t k = 1; k <= points && !spots.empty(); ++k) {
    const Spot& s =
        spots[static_cast<std::size_t>(random.Below(static_cast<int32_t>(spots.size())))];
    w.Out() += "hp" + std::to_string(k) + " ";
    w.Numbers("", {s.x + random.Between(-0.4, 0.4), s.y + random.Between(-0.4, 0.4)});
  }
}

class Body {
 public:
  Body(Writer& w, Random& random) : w_(w), random_(random) {}

  const std::vector<Spot>& LineMiddles() const { return lineMiddles_; }
  const std::vector<Spot>& CurveSpots() const { return curveSpots_; }

  // A record or two of layer, colour, line type or width, as a drawing moves between pens.
  void ChangeAttributes() {
    const int32_t r = random_.Below(100);
    if (r < 10) {
      w_.Hex("lg", random_.Below(4));
      w_.Hex("ly", random_.Below(16));
    } else if (r < 40) {
      w_.Hex("ly", random_.Below(16));
    } else if (r < 70) {
      w_.Integer("lc", 1 + random_.Below(9));
    } else if (r < 88) {
      w_.Integer("lt", 1 + random_.Below(9));
    } else {
      w_.Integer("lw", random_.Below(4));
    }
    if (random_.Chance(0.01)) w_.Record(random_.Chance(0.5) ? "z1" : "z5");
  }

  // Mostly short and square to the sheet, as walls, fittings and hatching are.
  void Line(double x, double y) {
    const double a =
        random_.Chance(0.7) ? 0.25 * kFullTurn * random_.Below(4) : random_.Between(0.0, kFullTurn);
    const double len = random_.Scale(10.0, 2000.0);
    w_.Numbers("", {x, y, x + len * std::cos(a), y + len * std::sin(a)});
    lineMiddles_.push_back({x + 0.5 * len * std::cos(a), y + 0.5 * len * std::sin(a)});
  }

  // A wall outline: segments that turn at right angles, each its own entity.
  int32_t Polyline(double x, double y) {
    const int32_t segments = 3 + random_.Below(6);
    w_.Record("pl");
    for (int32_t k = 0; k < segments; ++k) {
      const double len = random_.Scale(100.0, 3000.0);
      double nx = x, ny = y;
      (k % 2 == 0 ? nx : ny) += random_.Chance(0.5) ? len : -len;
      w_.Numbers("", {x, y, nx, ny});
      x = nx, y = ny;
    }
    w_.Record("#");
    return segments;
  }

  void Circle(double x, double y) {
    const double r = random_.Scale(10.0, 600.0);
    w_.Numbers("ci ", {x, y, r});
    curveSpots_.push_back({x + r, y});
  }

  // Door swings are quarter arcs; some fittings are elliptic arcs with a tilt.
  void Arc(double x, double y, bool elliptic) {
    const double r = elliptic ? random_.Scale(50.0, 1500.0)
                              : (random_.Chance(0.5) ? random_.Between(600.0, 1000.0)
                                                     : random_.Scale(20.0, 2000.0));
    const double start = 90.0 * random_.Below(4);
    if (elliptic) {
      const double from = start + random_.Between(0.0, 90.0);
      const double to = start + random_.Between(120.0, 330.0);
      w_.Numbers("ci ", {x, y, r, from, to});
      w_.Out().resize(w_.Out().size() - 2);
      w_.Out() += ' ';
      const double flatness = random_.Between(0.2, 0.9);
      w_.Ratio(flatness);
      w_.Out() += ' ';
      const double tilt = random_.Between(-90.0, 90.0);
      w_.Numbers("", {tilt});
      // Halfway along.
      const double t = (from + to) / 2.0 * kFullTurn / 360.0, k = tilt * kFullTurn / 360.0;
      const double u = r * std::cos(t), v = r * flatness * std::sin(t);
      curveSpots_.push_back(
          {x + u * std::cos(k) - v * std::sin(k), y + u * std::sin(k) + v * std::cos(k)});
    } else {
      w_.Numbers("ci ", {x, y, r, start, start + 90.0, 1.0, 0.0});
      const double t = (start + 45.0) * kFullTurn / 360.0;
      curveSpots_.push_back({x + r * std::cos(t), y + r * std::sin(t)});
    }
  }

  // Filled areas, mostly of colour 10 with their own 24-bit value; a few round and ring solids.
  void Solid(double x, double y) {
    if (random_.Chance(0.3)) {
      w_.Out() += "lc10 ";
      w_.Out() += std::to_string(random_.Below(0x1000000));
      w_.Out() += "\r\n";
    }
    const double dx = random_.Scale(20.0, 2000.0), dy = random_.Scale(20.0, 2000.0);
    const int32_t r = random_.Below(100);
    if (r < 55) {
      w_.Numbers("sl ", {x, y, x + dx, y, x + dx, y + dy, x, y + dy});
    } else if (r < 85) {
      w_.Numbers("sl ", {x, y, x + dx, y, x + 0.5 * dx, y + dy});
    } else if (r < 90) {
      w_.Numbers("sl ", {x, y, x + dx, y + dy});
    } else {
      static constexpr std::string_view kRound[] = {"sc ", "se ", "so ", "sg "};
      const int32_t form = random_.Below(4);
      w_.Out() += kRound[form];
      w_.Numbers("", {x, y, dx, random_.Chance(0.7) ? 1.0 : random_.Between(0.3, 0.9),
                      random_.Between(0.0, 90.0), 0.0, 360.0});
      w_.Out().resize(w_.Out().size() - 2);  // the last field follows
      w_.Out() += ' ';
      if (form < 2) {
        w_.Out() += form == 0 ? "-1" : "100";
      } else {
        w_.Number(dx * random_.Between(0.3, 0.8));
      }
      w_.Out() += "\r\n";
    }
  }

  void Point(double x, double y) {
    if (random_.Chance(0.02)) w_.Integer("pn", 1 + random_.Below(9));
    if (random_.Chance(0.08)) {
      w_.Numbers("pt ", {x, y, random_.Between(0.5, 2.0), 15.0 * random_.Below(24)});
      w_.Out().resize(w_.Out().size() - 2);
      w_.Out() += ' ';
      w_.Out() += std::to_string(random_.Below(19) - 7);
      w_.Out() += "\r\n";
    } else {
      w_.Numbers("pt ", {x, y});
    }
  }

  // Room names and notes on text kinds 1..10 or a free size; mostly horizontal.
  void Text(double x, double y) {
    if (random_.Chance(0.2)) {
      if (random_.Chance(0.2)) {
        w_.Numbers("cn0 ", {random_.Between(2.0, 6.0), random_.Between(2.0, 6.0), 0.5,
                            static_cast<double>(1 + random_.Below(9))});
      } else {
        w_.Integer("cn", 1 + random_.Below(10));
      }
    }
    if (random_.Chance(0.1)) w_.Integer("cc", random_.Below(9));
    static constexpr std::string_view kKeywords[] = {"ch ", "ch ", "ch ", "ch ", "cs ",
                                                     "cv ", "cr ", "co ", "cp ", "c2 "};
    const double angle = random_.Chance(0.8) ? 0.0 : random_.Between(0.0, kFullTurn);
    const double size = random_.Between(200.0, 2500.0);
    w_.Out() += kKeywords[random_.Below(10)];
    w_.Numbers("", {x, y, size * std::cos(angle), size * std::sin(angle)});
    w_.Out().resize(w_.Out().size() - 2);
    w_.Out() += " \"";
    w_.Text(kPhrases[random_.Below(kPhraseCount)]);
    w_.Out() += "\r\n";
  }

  // A horizontal or vertical dimension with its measure; a few leave the text to the length.
  void Dimension(double x, double y) {
    const double len = static_cast<double>(100 * (1 + random_.Below(90)));
    const bool vertical = random_.Chance(0.4);
    w_.Record("msg");
    if (vertical) {
      w_.Numbers("", {x, y, x, y + len});
      w_.Numbers("cs ", {x - 150.0, y + 0.5 * len, 0.0, 700.0});
    } else {
      w_.Numbers("", {x, y, x + len, y});
      w_.Numbers("cs ", {x + 0.5 * len, y + 150.0, 700.0, 0.0});
    }
    w_.Out().resize(w_.Out().size() - 2);
    w_.Out() += " \"";
    if (!random_.Chance(0.05)) w_.Out() += std::to_string(static_cast<int>(len));
    w_.Out() += "\r\n";
  }

 private:
  Writer& w_;
  Random& random_;
  std::vector<Spot> lineMiddles_;
  std::vector<Spot> curveSpots_;
};

}  // namespace

std::string GenerateSelection(const SelectionOptions& options) {
  Random random(options.seed);
  Writer body(random, options.utf8);
  body.Out().reserve(static_cast<std::size_t>(std::max(options.entities, 0)) * 52);
  Body entities(body, random);
  int32_t written = 0;
  while (written < options.entities) {
    if (random.Chance(0.2)) entities.ChangeAttributes();
    const double x = random.Between(0.0, kWidth), y = random.Between(0.0, kHeight);
    const int32_t r = random.Below(1000);
    if (r < 514) {
      entities.Line(x, y);
    } else if (r < 520) {  // a polyline brings about 5.5 lines
      written += entities.Polyline(x, y) - 1;
    } else if (r < 580) {
      entities.Circle(x, y);
    } else if (r < 680) {
      entities.Arc(x, y, false);
    } else if (r < 715) {
      entities.Arc(x, y, true);
    } else if (r < 818) {
      entities.Solid(x, y);
    } else if (r < 880) {
      entities.Point(x, y);
    } else if (r < 920) {
      entities.Text(x, y);
    } else if (r < 946) {
      entities.Dimension(x, y);
    } else {
      entities.Line(x, y);
    }
    ++written;
  }

  Writer head(random, options.utf8);
  if (options.utf8) head.Out() += "\xEF\xBB\xBF";
  WriteSettings(head);
  WriteCurrentAndPoints(head, random,
                        options.pointsOnCurves ? entities.CurveSpots() : entities.LineMiddles(),
                        std::clamp(options.points, 0, 99));
  std::string file = std::move(head.Out());
  file += body.Out();
  return file;
}

}  // namespace tomarigi::bench
