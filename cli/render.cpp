// The picture: each entity in its colour and line type, the y axis up, every indicated point
// numbered, and the run made visible: the picked entities and their nodes on the left, the
// pieces that took the new pen on the right. Numbers are written from the geometry routines
// of the command itself, so every system draws the same bytes.
#include "cli/render.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/engine_detail.hpp"
#include "geom/angles.hpp"
#include "geom/text.hpp"
#include "store/entity_rules.hpp"
#include "store/jgdata.hpp"
#include "store/records.hpp"

namespace tomarigi::cli {
namespace {

constexpr double kLongSide = 800.0;  // pixels of a panel's longer side
constexpr double kMargin = 40.0;
constexpr double kTitle = 28.0;
constexpr double kGap = 24.0;
constexpr int32_t kColourTableSize = 356;
constexpr double kFullTurn = 360.0;
constexpr const char* kPickedHalo = "#ffb000";
constexpr const char* kNewPenHalo = "#00b4ff";
constexpr const char* kMarker = "#e0004f";
// Dash patterns of the line types, in pixels; other numbers are drawn solid.
constexpr const char* kDashes[] = {
    nullptr,            // 0
    nullptr,            // 1 solid
    "8 4",              // 2 dashed
    "12 3",             // 3 long dashes
    "1.5 3",            // 4 dotted
    "10 3 1.5 3",       // 5 dash and dot
    "16 3 4 3",         // 6 long and short dash
    "16 3 4 3 4 3",     // 7 long and two short dashes
    "10 3 10 3 1.5 3",  // 8 two dashes and a dot
    "4 4",              // 9 short dashes
};

struct Bounds {
  double minX = std::numeric_limits<double>::infinity();
  double minY = std::numeric_limits<double>::infinity();
  double maxX = -std::numeric_limits<double>::infinity();
  double maxY = -std::numeric_limits<double>::infinity();

  void Add(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  }
  void AddRound(double cx, double cy, double reach) {
    if (!std::isfinite(reach)) return;
    Add(cx - reach, cy - reach);
    Add(cx + reach, cy + reach);
  }
  bool Empty() const { return !(minX <= maxX); }
};

bool Finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// A pixel coordinate: at most two decimals, no trailing zeros.
void AppendPx(std::string& out, double value) {
  if (!std::isfinite(value) || std::fabs(value) > 1e12) value = 0.0;
  char buffer[48];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  char* end = result.ptr;
  while (end > buffer && end[-1] == '0') --end;
  if (end > buffer && end[-1] == '.') --end;
  if (end - buffer == 2 && buffer[0] == '-' && buffer[1] == '0') {
    out += '0';
    return;
  }
  out.append(buffer, end);
}

void AppendColour(std::string& out, int32_t rgb) {
  constexpr char kHex[] = "0123456789abcdef";
  const int32_t channels[3] = {rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF};
  out += '#';
  for (const int32_t c : channels) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
}

// The screen colours: the drawing's own colour table when the file has one, entry k for colour
// number k; otherwise the command's display colours.
class Palette {
 public:
  explicit Palette(const TJGdata& jg) : jg_(jg) {
    for (int32_t k = 1; k <= kColourTableSize; ++k) {
      if (jg.RGB[static_cast<std::size_t>(k)] != 0) own_ = true;
    }
  }
  int32_t Rgb(int32_t colour) const {
    if (own_ && colour >= 1 && colour <= kColourTableSize) {
      return jg_.RGB[static_cast<std::size_t>(colour)] & 0xFFFFFF;
    }
    return TJGdata::GetColorDisp(colour);
  }

 private:
  const TJGdata& jg_;
  bool own_ = false;
};

double Luminance(int32_t rgb) {
  return (0.299 * (rgb & 0xFF) + 0.587 * ((rgb >> 8) & 0xFF) + 0.114 * ((rgb >> 16) & 0xFF)) /
         255.0;
}

// How one entity is stroked or filled.
struct Pen {
  int32_t rgb = 0;
  int32_t lineType = 1;
  bool fill = false;
};

class Picture {
 public:
  Picture(const Session& session, RenderView view)
      : session_(session), jg_(session.Store()), palette_(jg_), view_(view) {}

  std::string Draw();

 private:
  // Drawing coordinates to the panel's pixels.
  double X(double x) const { return kMargin + (x - bounds_.minX) * scale_; }
  double Y(double y) const { return kTitle + kMargin + (bounds_.maxY - y) * scale_; }
  void Pt(double x, double y) {
    AppendPx(out_, X(x));
    out_ += ' ';
    AppendPx(out_, Y(y));
  }

  void Measure();
  void AddToBounds(int32_t kind, int32_t no);
  void ChooseBackground();
  void Panel(bool after, double offset);
  // The entity's geometry as an element; halo draws it as a wide emphasis stroke instead.
  void Entity(int32_t kind, int32_t no, const char* halo);
  void Markers();

  void Stroke(const Pen& pen, const char* halo);
  void Line(double x1, double y1, double x2, double y2, const Pen& pen, const char* halo);
  void Curve(const TCurve& c, const Pen& pen, const char* halo);
  void Text(const TJwwEntText& text, const char* halo);
  void Sector(double cx, double cy, double r, double he, double ka, double sa, double da,
              const Pen& pen, const char* halo);
  Pen LinePen(const TJwwEntAttr& att) const { return Pen{palette_.Rgb(att.Col), att.Ltp, false}; }
  Pen SolidPen(const TJwwEntAttr& att, int32_t value) const {
    return Pen{att.Col == kSolidColour ? (value & 0xFFFFFF) : palette_.Rgb(att.Col), 1, true};
  }

  const Session& session_;
  const TJGdata& jg_;
  Palette palette_;
  RenderView view_;
  Bounds bounds_;
  double scale_ = 1.0;
  double panelWidth_ = 0.0, panelHeight_ = 0.0;
  bool dark_ = false;
  std::string out_;
};

void Picture::AddToBounds(int32_t kind, int32_t no) {
  const auto i = static_cast<std::size_t>(no);
  switch (kind) {
    case kKindLine: {
      const TJwwEntLine& l = jg_.EntLine[i];
      bounds_.Add(l.x1, l.y1);
      bounds_.Add(l.x2, l.y2);
      break;
    }
    case kKindCircle: {
      const TJwwEntCircle& c = jg_.EntCirc[i];
      bounds_.AddRound(c.cx, c.cy, std::fabs(c.cr));
      break;
    }
    case kKindArc: {
      const TJwwEntArc& a = jg_.EntArc[i];
      bounds_.AddRound(a.cx, a.cy, std::fabs(a.cr) * std::max(1.0, std::fabs(a.he)));
      break;
    }
    case kKindText: {
      const TJwwEntText& t = jg_.EntText[i];
      bounds_.Add(t.x1, t.y1);
      bounds_.Add(t.x1 + t.x2, t.y1 + t.y2);
      break;
    }
    case kKindPoint: bounds_.Add(jg_.EntPnt[i].px, jg_.EntPnt[i].py); break;
    case kKindMark: bounds_.Add(jg_.EntMark[i].px, jg_.EntMark[i].py); break;
    case kKindDim: {
      const TJwwEntDim& d = jg_.EntDim[i];
      bounds_.Add(d.lin.x1, d.lin.y1);
      bounds_.Add(d.lin.x2, d.lin.y2);
      bounds_.Add(d.txt.x1, d.txt.y1);
      break;
    }
    case kKindSolid2: {
      const TJwwEntSld2& s = jg_.EntSld2[i];
      bounds_.Add(s.x1, s.y1);
      bounds_.Add(s.x2, s.y2);
      break;
    }
    case kKindSolid3: {
      const TJwwEntSld3& s = jg_.EntSld3[i];
      bounds_.Add(s.x1, s.y1);
      bounds_.Add(s.x2, s.y2);
      bounds_.Add(s.x3, s.y3);
      break;
    }
    case kKindSolid4: {
      const TJwwEntSld4& s = jg_.EntSld4[i];
      bounds_.Add(s.x1, s.y1);
      bounds_.Add(s.x2, s.y2);
      bounds_.Add(s.x3, s.y3);
      bounds_.Add(s.x4, s.y4);
      break;
    }
    case kKindSolidC:
      bounds_.AddRound(jg_.EntSldC[i].cx, jg_.EntSldC[i].cy, std::fabs(jg_.EntSldC[i].cr));
      break;
    case kKindSolidE:
      bounds_.AddRound(jg_.EntSldE[i].cx, jg_.EntSldE[i].cy, std::fabs(jg_.EntSldE[i].cr));
      break;
    case kKindSolidO:
      bounds_.AddRound(jg_.EntSldO[i].cx, jg_.EntSldO[i].cy, std::fabs(jg_.EntSldO[i].cr));
      break;
    case kKindSolidG:
      bounds_.AddRound(jg_.EntSldG[i].cx, jg_.EntSldG[i].cy, std::fabs(jg_.EntSldG[i].cr));
      break;
    default: break;
  }
}

void Picture::Measure() {
  const std::vector<int32_t>& before = session_.KindsBefore();
  for (std::size_t p = 0; p < before.size(); ++p) {
    AddToBounds(before[p], jg_.EntNo[p].no);
  }
  for (int32_t p = 0; p < jg_.EntN; ++p) {
    const TJwwEntNo& entry = jg_.EntNo[static_cast<std::size_t>(p)];
    AddToBounds(entry.yn, entry.no);
  }
  for (const TTracePoint& point : session_.Record().points) bounds_.Add(point.x, point.y);
  if (bounds_.Empty()) {
    bounds_ = Bounds{0.0, 0.0, 100.0, 100.0};
  }
  const double width = bounds_.maxX - bounds_.minX, height = bounds_.maxY - bounds_.minY;
  const double longer = std::max(width, height);
  scale_ = longer > 0.0 && std::isfinite(longer) ? kLongSide / longer : 1.0;
  if (!std::isfinite(scale_) || scale_ <= 0.0) scale_ = 1.0;
  panelWidth_ = width * scale_ + 2.0 * kMargin;
  panelHeight_ = height * scale_ + 2.0 * kMargin + kTitle;
}

// A light background unless most of the drawing's lines are light themselves.
void Picture::ChooseBackground() {
  std::size_t light = 0, all = 0;
  for (int32_t p = 0; p < jg_.EntN; ++p) {
    const TJwwEntNo& entry = jg_.EntNo[static_cast<std::size_t>(p)];
    if (entry.yn != kKindLine) continue;
    ++all;
    if (Luminance(palette_.Rgb(jg_.EntLine[static_cast<std::size_t>(entry.no)].att.Col)) > 0.85) {
      ++light;
    }
  }
  dark_ = all > 0 && light * 2 > all;
}

void Picture::Stroke(const Pen& pen, const char* halo) {
  if (halo != nullptr) {
    out_ += "\" fill=\"none\" stroke=\"";
    out_ += halo;
    out_ += "\" stroke-width=\"9\" stroke-opacity=\"0.55\" stroke-linecap=\"round\"/>\n";
    return;
  }
  if (pen.fill) {
    out_ += "\" fill=\"";
    AppendColour(out_, pen.rgb);
    out_ += "\" stroke=\"";
    AppendColour(out_, pen.rgb);
    out_ += "\"/>\n";
    return;
  }
  out_ += "\" fill=\"none\" stroke=\"";
  AppendColour(out_, pen.rgb);
  if (pen.lineType >= 0 && pen.lineType < static_cast<int32_t>(std::size(kDashes)) &&
      kDashes[pen.lineType] != nullptr) {
    out_ += "\" stroke-dasharray=\"";
    out_ += kDashes[pen.lineType];
  }
  out_ += "\"/>\n";
}

void Picture::Line(double x1, double y1, double x2, double y2, const Pen& pen, const char* halo) {
  if (!Finite({x1, y1, x2, y2})) return;
  out_ += "<path d=\"M";
  Pt(x1, y1);
  out_ += 'L';
  Pt(x2, y2);
  Stroke(pen, halo);
}

// A circle, or a circular or elliptic arc counter-clockwise from its start to its end angle
// (parameter angles); a closed one is drawn as two halves.
void Picture::Curve(const TCurve& c, const Pen& pen, const char* halo) {
  if (!Finite({c.cx, c.cy, c.r, c.he, c.sa, c.ea, c.ka}) || c.r <= 0.0) return;
  double sweep = c.ea - c.sa;
  if (sweep < 0.0) sweep += kFullTurn;
  const bool closed = SameReal(c.ea, kFullTurn) && SameReal(c.sa, 0.0);
  if (closed) sweep = kFullTurn;
  const double rx = std::fabs(c.r) * scale_, ry = std::fabs(c.r * c.he) * scale_;
  // The y axis turns over on the screen: a counter-clockwise arc runs against SVG's sweep.
  const char* sweepFlag = c.he < 0.0 ? "1" : "0";
  auto arcTo = [&](double t, bool large) {
    double x = 0.0, y = 0.0;
    EllipsePointDeg(c.cx, c.cy, c.r, c.he, c.ka, t, x, y);
    out_ += 'A';
    AppendPx(out_, rx);
    out_ += ' ';
    AppendPx(out_, ry);
    out_ += ' ';
    AppendPx(out_, -NormalizeDeg(c.ka));
    out_ += large ? " 1 " : " 0 ";
    out_ += sweepFlag;
    out_ += ' ';
    Pt(x, y);
  };
  double x0 = 0.0, y0 = 0.0;
  EllipsePointDeg(c.cx, c.cy, c.r, c.he, c.ka, c.sa, x0, y0);
  out_ += "<path d=\"M";
  Pt(x0, y0);
  if (sweep >= kFullTurn) {
    arcTo(c.sa + 180.0, false);
    arcTo(c.sa + kFullTurn, false);
  } else {
    arcTo(c.sa + sweep, sweep > 180.0);
  }
  Stroke(pen, halo);
}

void Picture::Sector(double cx, double cy, double r, double he, double ka, double sa, double da,
                     const Pen& pen, const char* halo) {
  if (!Finite({cx, cy, r, he, ka, sa, da}) || r <= 0.0) return;
  const double sweep = std::min(std::fabs(da), kFullTurn);
  if (sweep >= kFullTurn || SameReal(sweep, 0.0)) {
    Curve(TCurve{cx, cy, r, he, 0.0, kFullTurn, ka}, pen, halo);
    return;
  }
  const double from = da < 0.0 ? sa + da : sa;
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
  EllipsePointDeg(cx, cy, r, he, ka, from, x0, y0);
  EllipsePointDeg(cx, cy, r, he, ka, from + sweep, x1, y1);
  out_ += "<path d=\"M";
  Pt(cx, cy);
  out_ += 'L';
  Pt(x0, y0);
  out_ += 'A';
  AppendPx(out_, std::fabs(r) * scale_);
  out_ += ' ';
  AppendPx(out_, std::fabs(r * he) * scale_);
  out_ += ' ';
  AppendPx(out_, -NormalizeDeg(ka));
  out_ += sweep > 180.0 ? " 1 " : " 0 ";
  out_ += he < 0.0 ? "1 " : "0 ";
  Pt(x1, y1);
  out_ += 'Z';
  Stroke(pen, halo);
}

void Picture::Text(const TJwwEntText& text, const char* halo) {
  if (halo != nullptr || !Finite({text.x1, text.y1, text.x2, text.y2})) return;
  // A text whose vector is (0, 0) is not written back either.
  if (text.x2 == 0.0 && text.y2 == 0.0) return;
  double height = text.mh;
  int32_t colour = text.att.Col;
  if (text.cn >= 1 && text.cn <= 10) {
    height = jg_.Mojisyu[static_cast<std::size_t>(text.cn)].MjsH;
    colour = jg_.Mojisyu[static_cast<std::size_t>(text.cn)].MjsC;
  }
  const double length = std::sqrt(text.x2 * text.x2 + text.y2 * text.y2) * scale_;
  const double angle = VectorAngleDeg(text.x2, text.y2);
  out_ += "<text x=\"";
  AppendPx(out_, X(text.x1));
  out_ += "\" y=\"";
  AppendPx(out_, Y(text.y1));
  out_ += "\" font-size=\"";
  AppendPx(out_, std::max(std::fabs(height) * scale_, 0.01));
  if (std::isfinite(length) && length > 0.0) {
    out_ += "\" textLength=\"";
    AppendPx(out_, length);
    out_ += "\" lengthAdjust=\"spacingAndGlyphs";
  }
  if (!SameReal(angle, 0.0)) {
    out_ += "\" transform=\"rotate(";
    AppendPx(out_, -angle);
    out_ += ' ';
    AppendPx(out_, X(text.x1));
    out_ += ' ';
    AppendPx(out_, Y(text.y1));
    out_ += ')';
  }
  out_ += "\" fill=\"";
  AppendColour(out_, palette_.Rgb(colour));
  out_ += "\">";
  AppendXmlText(out_, text.st);
  out_ += "</text>\n";
}

void Picture::Entity(int32_t kind, int32_t no, const char* halo) {
  const auto i = static_cast<std::size_t>(no);
  switch (kind) {
    case kKindLine: {
      const TJwwEntLine& l = jg_.EntLine[i];
      Line(l.x1, l.y1, l.x2, l.y2, LinePen(l.att), halo);
      break;
    }
    case kKindCircle:
      Curve(detail::CurveOfCircle(jg_.EntCirc[i]), LinePen(jg_.EntCirc[i].att), halo);
      break;
    case kKindArc:
      Curve(detail::CurveOfArc(jg_.EntArc[i]), LinePen(jg_.EntArc[i].att), halo);
      break;
    case kKindText: Text(jg_.EntText[i], halo); break;
    case kKindPoint:
    case kKindMark: {
      if (halo != nullptr) break;
      const bool mark = kind == kKindMark;
      const double px = mark ? jg_.EntMark[i].px : jg_.EntPnt[i].px;
      const double py = mark ? jg_.EntMark[i].py : jg_.EntPnt[i].py;
      const int32_t colour = mark ? jg_.EntMark[i].att.Col : jg_.EntPnt[i].att.Col;
      if (!Finite({px, py})) break;
      out_ += "<circle cx=\"";
      AppendPx(out_, X(px));
      out_ += "\" cy=\"";
      AppendPx(out_, Y(py));
      out_ += mark ? "\" r=\"3" : "\" r=\"1.5";
      Stroke(Pen{palette_.Rgb(colour), 1, !mark}, nullptr);
      break;
    }
    case kKindDim: {
      const TJwwEntDim& d = jg_.EntDim[i];
      Line(d.lin.x1, d.lin.y1, d.lin.x2, d.lin.y2, LinePen(d.lin.att), halo);
      Text(d.txt, halo);
      break;
    }
    case kKindSolid2: {
      if (halo != nullptr) break;
      const TJwwEntSld2& s = jg_.EntSld2[i];
      if (!Finite({s.x1, s.y1, s.x2, s.y2})) break;
      out_ += "<path stroke-width=\"3\" d=\"M";
      Pt(s.x1, s.y1);
      out_ += 'L';
      Pt(s.x2, s.y2);
      Pen pen = SolidPen(s.att, s.Color);
      pen.fill = false;
      Stroke(pen, nullptr);
      break;
    }
    case kKindSolid3:
    case kKindSolid4: {
      if (halo != nullptr) break;
      double xs[4] = {}, ys[4] = {};
      int corners = 3;
      Pen pen;
      if (kind == kKindSolid3) {
        const TJwwEntSld3& s = jg_.EntSld3[i];
        xs[0] = s.x1, ys[0] = s.y1, xs[1] = s.x2, ys[1] = s.y2, xs[2] = s.x3, ys[2] = s.y3;
        pen = SolidPen(s.att, s.Color);
      } else {
        const TJwwEntSld4& s = jg_.EntSld4[i];
        xs[0] = s.x1, ys[0] = s.y1, xs[1] = s.x2, ys[1] = s.y2;
        xs[2] = s.x3, ys[2] = s.y3, xs[3] = s.x4, ys[3] = s.y4;
        corners = 4;
        pen = SolidPen(s.att, s.Color);
      }
      for (int k = 0; k < corners; ++k) {
        if (!Finite({xs[k], ys[k]})) return;
      }
      out_ += "<path d=\"M";
      for (int k = 0; k < corners; ++k) {
        if (k > 0) out_ += 'L';
        Pt(xs[k], ys[k]);
      }
      out_ += 'Z';
      Stroke(pen, nullptr);
      break;
    }
    case kKindSolidC:
    case kKindSolidE: {
      if (halo != nullptr) break;
      const TJwwEntSldC& s = kind == kKindSolidC ? jg_.EntSldC[i] : jg_.EntSldE[i];
      Sector(s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da, SolidPen(s.att, s.Color), nullptr);
      break;
    }
    case kKindSolidO:
    case kKindSolidG: {
      if (halo != nullptr) break;
      const TJwwEntSldD& s = kind == kKindSolidO ? jg_.EntSldO[i] : jg_.EntSldG[i];
      Sector(s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da, SolidPen(s.att, s.Color), nullptr);
      break;
    }
    default: break;  // block inserts are not written back either
  }
}

// Indicated points with their numbers, and the nodes of each picked curve.
void Picture::Markers() {
  out_ += "<g fill=\"#ffffff\" stroke=\"";
  out_ += kMarker;
  out_ += "\" stroke-width=\"1.5\">\n";
  for (const TTracePoint& point : session_.Record().points) {
    for (const auto& node : point.nodes) {
      if (!Finite({node[0], node[1]})) continue;
      out_ += "<circle cx=\"";
      AppendPx(out_, X(node[0]));
      out_ += "\" cy=\"";
      AppendPx(out_, Y(node[1]));
      out_ += "\" r=\"3.5\"/>\n";
    }
  }
  out_ += "</g>\n<g fill=\"";
  out_ += kMarker;
  out_ += "\" stroke=\"";
  out_ += kMarker;
  out_ += "\" font-size=\"13\" font-family=\"sans-serif\">\n";
  for (const TTracePoint& point : session_.Record().points) {
    if (!Finite({point.x, point.y})) continue;
    const double x = X(point.x), y = Y(point.y);
    out_ += "<path stroke-width=\"1.5\" d=\"M";
    AppendPx(out_, x - 5.0);
    out_ += ' ';
    AppendPx(out_, y - 5.0);
    out_ += "l10 10m0 -10l-10 10\"/>\n<text stroke=\"none\" x=\"";
    AppendPx(out_, x + 6.0);
    out_ += "\" y=\"";
    AppendPx(out_, y - 6.0);
    out_ += "\">";
    out_ += std::to_string(point.number);
    out_ += "</text>\n";
  }
  out_ += "</g>\n";
}

void Picture::Panel(bool after, double offset) {
  out_ += "<g transform=\"translate(";
  AppendPx(out_, offset);
  out_ += " 0)\">\n<rect x=\"0.5\" y=\"0.5\" width=\"";
  AppendPx(out_, panelWidth_ - 1.0);
  out_ += "\" height=\"";
  AppendPx(out_, panelHeight_ - 1.0);
  out_ += dark_ ? "\" fill=\"#1e1e1e\" stroke=\"#808080\"/>\n"
                : "\" fill=\"#ffffff\" stroke=\"#c0c0c0\"/>\n";
  out_ += "<text x=\"12\" y=\"20\" font-size=\"14\" font-family=\"sans-serif\" fill=\"";
  out_ += dark_ ? "#e0e0e0" : "#404040";
  out_ += "\">";
  if (after) {
    out_ += "After: ";
    out_ += session_.Mode() == 2   ? "the stretch takes the current line type"
            : session_.Mode() == 3 ? "the stretch takes the current colour and line type"
                                   : "the stretch takes the current colour";
  } else {
    out_ += "Before: picked entities and their nodes";
  }
  out_ += "</text>\n";

  const std::vector<int32_t>& before = session_.KindsBefore();
  const TRunTrace& record = session_.Record();
  // The emphasis goes under the entities.
  out_ += "<g>\n";
  if (after) {
    for (const TTracePoint& point : record.points) {
      for (std::size_t k = 0; k < point.pieces.size(); ++k) {
        const auto p = static_cast<std::size_t>(point.firstPiece) + k;
        if (!point.pieces[k].newPen || p >= static_cast<std::size_t>(jg_.EntN)) continue;
        const TJwwEntNo& entry = jg_.EntNo[p];
        if (entry.yn != 0) Entity(entry.yn, entry.no, kNewPenHalo);
      }
    }
  } else {
    for (const TTracePoint& point : record.points) {
      if (point.pos >= 0 && static_cast<std::size_t>(point.pos) < before.size()) {
        Entity(before[static_cast<std::size_t>(point.pos)],
               jg_.EntNo[static_cast<std::size_t>(point.pos)].no, kPickedHalo);
      }
    }
  }
  out_ += "</g>\n<g stroke-width=\"1.2\" font-family=\"sans-serif\">\n";
  if (after) {
    for (int32_t p = 0; p < jg_.EntN; ++p) {
      const TJwwEntNo& entry = jg_.EntNo[static_cast<std::size_t>(p)];
      Entity(entry.yn, entry.no, nullptr);
    }
  } else {
    for (std::size_t p = 0; p < before.size(); ++p) Entity(before[p], jg_.EntNo[p].no, nullptr);
  }
  out_ += "</g>\n";
  Markers();
  out_ += "</g>\n";
}

std::string Picture::Draw() {
  Measure();
  ChooseBackground();
  const bool both = view_ == RenderView::kBoth;
  const double width = both ? 2.0 * panelWidth_ + kGap : panelWidth_;
  out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
  AppendPx(out_, width);
  out_ += "\" height=\"";
  AppendPx(out_, panelHeight_);
  out_ += "\" viewBox=\"0 0 ";
  AppendPx(out_, width);
  out_ += ' ';
  AppendPx(out_, panelHeight_);
  out_ += "\" stroke-linejoin=\"round\">\n";
  if (view_ != RenderView::kAfter) Panel(false, 0.0);
  if (view_ != RenderView::kBefore) Panel(true, both ? panelWidth_ + kGap : 0.0);
  out_ += "</svg>\n";
  return std::move(out_);
}

}  // namespace

void AppendXmlText(std::string& out, std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF ||
               (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')) {
      c = 0xFFFD;  // no character of XML
    }
    switch (c) {
      case U'&': out += "&amp;"; continue;
      case U'<': out += "&lt;"; continue;
      case U'>': out += "&gt;"; continue;
      case U'"': out += "&quot;"; continue;
      case U'\'': out += "&apos;"; continue;
      case U'\t': out += "&#9;"; continue;
      case U'\n': out += "&#10;"; continue;
      case U'\r': out += "&#13;"; continue;
      default: break;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
}

std::string RenderSvg(const Session& session, RenderView view) {
  return Picture(session, view).Draw();
}

}  // namespace tomarigi::cli
