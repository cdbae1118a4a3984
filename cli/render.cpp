// The picture: each entity in its colour and line type, the y axis up, every indicated point
// numbered, and the run made visible: the picked entities and their nodes on the left, the
// pieces that took the new pen on the right, then a close-up of each point. Marks are sized
// in pixels and drawn with strokes that do not scale, so they keep their size however far the
// picture is zoomed. Numbers are written from the geometry routines of the command itself, so
// every system draws the same bytes.
#include "cli/render.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/explain.hpp"
#include "cli/messages.hpp"
#include "cli/shapes.hpp"
#include "engine/engine_detail.hpp"
#include "geom/angles.hpp"
#include "geom/text.hpp"
#include "platform/text_codec.hpp"
#include "store/entity_rules.hpp"
#include "store/jgdata.hpp"
#include "store/records.hpp"

namespace tomarigi::cli {
namespace {

constexpr double kMargin = 30.0;        // around the drawing inside a panel
constexpr double kGap = 24.0;           // between panels
constexpr double kPad = 12.0;           // text from the panel's edge
constexpr double kTallest = 1.5;        // the drawing area's height at most this times its width
constexpr double kCloseUpShape = 0.55;  // a close-up's height for its width
constexpr double kTitleSize = 16.0, kPanelTitleSize = 14.0, kLabelSize = 13.0, kSmallSize = 11.0;
constexpr double kLineHeight = 1.3;  // of a text line, for its font size
// Palette reads entries 1 to 356 directly, so the store's RGB table must have at least 357
// elements; entry 0 is not looked at.
constexpr int32_t kColourTableSize = 356;
constexpr double kFullTurn = 360.0;
// The same colour stands again as a number in kNearMissRgb. This string is what gets drawn, the
// number is what the other marks are compared with, so a change to one must be made to both.
constexpr const char* kNearMissColour = "#ff7f00";
constexpr const char* kFont = "sans-serif";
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
// Colours to choose the marks from: the one farthest from every colour of the drawing.
constexpr int32_t kMarkerChoices[] = {0xc80000, 0xf03c00, 0x9a6000, 0x7a00ff, 0x008f6a};
// These lists are written as 0xRRGGBB and go through FromHex before use. On equal distances
// Distinct keeps the earlier choice, so the order in a list is an order of preference.
constexpr int32_t kPickedHaloChoices[] = {0xffa07a, 0xfff03c, 0x3cfff0, 0x9cff3c};
constexpr int32_t kNewPenHaloChoices[] = {0x3cff8c, 0x3cfff0, 0xfff03c, 0xc8b4ff};
constexpr int32_t kNearMissRgb = 0xff7f00;

// The drawing methods ask this before they append the opening of an element. A coordinate that is
// infinite or not a number then drops the whole element instead of leaving half a tag in out_.
bool Finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// A pixel coordinate: at most two decimals, no trailing zeros.
void AppendPx(std::string& out, double value) {
  // The limit also bounds the text: a sign, 13 digits, the point and two decimals make 17
  // characters, well inside the buffer, so the result of to_chars needs no error check. Values
  // beyond it are written as 0.
  if (!std::isfinite(value) || std::fabs(value) > 1e12) value = 0.0;
  char buffer[48];
  // Two decimals are always written here and the zeros cut afterwards: 12.50 becomes 12.5, and
  // 100.00 loses its decimals and then the point to become 100. The point stops the loop, so the
  // zeros of a whole number stay.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  char* end = result.ptr;
  while (end > buffer && end[-1] == '0') --end;
  if (end > buffer && end[-1] == '.') --end;
  // A small negative value rounds to minus zero: -0.001 gives -0.00, which is cut to -0 and
  // written as 0.
  if (end - buffer == 2 && buffer[0] == '-' && buffer[1] == '0') {
    out += '0';
    return;
  }
  out.append(buffer, end);
}

std::string Px(double value) {
  std::string out;
  AppendPx(out, value);
  return out;
}

// The colour as the store holds it: red in the low byte.
void AppendColour(std::string& out, int32_t rgb) {
  constexpr char kHex[] = "0123456789abcdef";
  // Masking keeps each channel within 0 to 255, so both hex digits index inside kHex. The value
  // 0x0000ff is pure red here and comes out as #ff0000.
  const int32_t channels[3] = {rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF};
  out += '#';
  for (const int32_t c : channels) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
}

// A colour written as 0xRRGGBB, in the store's order.
int32_t FromHex(int32_t rrggbb) {
  // Swaps the first and last byte and leaves green in place: 0xc80000 becomes 0x0000c8, a red of
  // 200 in the low byte. Applying it twice gives the input back.
  return ((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16);
}

std::string ColourText(int32_t rgb) {
  std::string out;
  AppendColour(out, rgb);
  return out;
}

// The screen colours: the drawing's own colour table when the file has one, entry k for colour
// number k; otherwise the command's display colours.
class Palette {
 public:
  explicit Palette(const TJGdata& jg) : jg_(jg) {
    for (int32_t k = 1; k <= kColourTableSize; ++k) {
      // A single entry that is not zero makes the whole table count. After that an entry of 0 is
      // black, not a sign to fall back; a table with nothing but zeros counts as absent.
      if (jg.RGB[static_cast<std::size_t>(k)] != 0) own_ = true;
    }
  }
  int32_t Rgb(int32_t colour) const {
    // A number outside 1 to 356 goes to the display colours even when the drawing has its own
    // table, so the table is not read out of range.
    if (own_ && colour >= 1 && colour <= kColourTableSize) {
      return jg_.RGB[static_cast<std::size_t>(colour)] & 0xFFFFFF;
    }
    return TJGdata::GetColorDisp(colour);
  }

 private:
  // Held by reference, so a Palette must not outlive the store it was made from.
  const TJGdata& jg_;
  bool own_ = false;
};

double Luminance(int32_t rgb) {
  // The weights add up to 1, so the result runs from 0 for black to 1 for white. Pure yellow gives
  // 0.886 and passes the 0.85 that ChooseLook asks of a light colour; pure green with 0.587 does
  // not.
  return (0.299 * (rgb & 0xFF) + 0.587 * ((rgb >> 8) & 0xFF) + 0.114 * ((rgb >> 16) & 0xFF)) /
         255.0;
}

double ColourDistance(int32_t a, int32_t b) {
  // The straight-line distance between two colours, from 0 to about 442 for black and white. The
  // channels weigh the same, so the byte order does not matter as long as both arguments use the
  // same one.
  double sum = 0.0;
  for (int shift = 0; shift < 24; shift += 8) {
    const double d = ((a >> shift) & 0xFF) - ((b >> shift) & 0xFF);
    sum += d * d;
  }
  return std::sqrt(sum);
}

// Of the choices, the one farthest from every colour in use.
template <std::size_t N>
int32_t Distinct(const int32_t (&choices)[N], const std::vector<int32_t>& used) {
  int32_t best = FromHex(choices[0]);
  // Starting below zero lets a choice win even if its own colour is in use and its distance is 0.
  // With nothing in use the first choice has infinite distance and stays, since a later one must
  // be strictly farther.
  double bestDistance = -1.0;
  for (const int32_t choice : choices) {
    const int32_t rgb = FromHex(choice);
    double nearest = std::numeric_limits<double>::infinity();
    // What counts is the distance to the closest colour in use, not the sum or the mean: a choice
    // that is far from nine colours but equal to the tenth scores 0.
    for (const int32_t u : used) nearest = std::min(nearest, ColourDistance(rgb, u));
    if (nearest > bestDistance) bestDistance = nearest, best = rgb;
  }
  return best;
}

// How one entity is stroked or filled.
struct Pen {
  // In the store's byte order, red lowest, as AppendColour expects it.
  int32_t rgb = 0;
  int32_t lineType = 1;
  bool fill = false;
};

// Drawing coordinates to a panel's pixels.
struct Frame {
  // The drawing point (minX, maxY) lands on the pixel (left, top). With maxY 100, scale 2 and top
  // 10, y = 100 gives pixel 10 and y = 90 gives pixel 30. Both axes share the scale, which lets
  // Curve and Sector scale the radii of a turned ellipse directly.
  double minX = 0.0, maxY = 0.0, scale = 1.0, left = 0.0, top = 0.0;
  double X(double x) const { return left + (x - minX) * scale; }
  double Y(double y) const { return top + (maxY - y) * scale; }
};

// A rectangle of pixels.
struct Box {
  double x = 0.0, y = 0.0, w = 0.0, h = 0.0;
  bool Overlaps(const Box& o) const {
    // The comparisons are strict, so boxes that merely touch do not overlap.
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
};

// Width of a text in pixels, near enough to keep texts apart: wide characters take a full em.
double TextWidth(std::string_view utf8, double size) {
  double em = 0.0;
  for (const unsigned char c : utf8) {
    // Characters are counted at their first byte; the following bytes, 0x80 to 0xBF, match no
    // branch and add nothing. Two ASCII letters at size 13 come to 1.3 em, or 16.9 pixels.
    if (c < 0x80) {
      em += 0.65;
    } else if (c >= 0xE0) {
      em += 1.0;  // the start of a character of three or four bytes
    } else if (c >= 0xC0) {
      em += 0.7;
    }
  }
  return em * size;
}

// Lines of at most width pixels, broken at spaces; a word longer than a line is broken too.
std::vector<std::string> Wrap(const std::string& text, double width, double size) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t i = 0;
  while (i < text.size()) {
    // Words are cut at single spaces, so two spaces in a row give an empty word between them.
    // Joining it keeps the double space inside a line, while spaces at the start of a line vanish.
    std::size_t end = text.find(' ', i);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(i, end - i);
    i = end + 1;
    const std::string joined = line.empty() ? word : line + " " + word;
    if (TextWidth(joined, size) <= width || (line.empty() && TextWidth(word, size) <= width)) {
      line = joined;
      continue;
    }
    // The word does not fit behind what the line holds. The line is finished, and the word starts
    // afresh with the full width to itself.
    if (!line.empty()) lines.push_back(line);
    line.clear();
    // The word alone, broken between characters where it is still too long.
    while (TextWidth(word, size) > width && word.size() > 1) {
      std::size_t cut = 0, next = 0;
      while (next < word.size()) {
        // Takes the bytes of one UTF-8 character together, by stepping over the following bytes of
        // the form 10xxxxxx, so a cut cannot fall inside a character.
        std::size_t step = 1;
        while (next + step < word.size() &&
               (static_cast<unsigned char>(word[next + step]) & 0xC0) == 0x80)
          ++step;
        // The test on cut lets the first character through even if it is wider than the line.
        // Without it a very small width would give an empty piece, the word would not get shorter
        // and the outer loop would not end.
        if (cut > 0 && TextWidth(word.substr(0, next + step), size) > width) break;
        next += step;
        cut = next;
      }
      lines.push_back(word.substr(0, cut));
      word = word.substr(cut);
    }
    // The rest of a broken word stays open, so the next word can still join it on the same line.
    line = word;
  }
  // An empty text still gives one empty line, so a block measured from the result is at least one
  // line high.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

double TextBlockHeight(std::size_t lines, double size) {
  // Uses the same line step as TextBlock. The size passed here must be the size the text is drawn
  // with, or what follows lands on the text: two lines at 14 take 36.4 pixels.
  return static_cast<double>(lines) * size * kLineHeight;
}

std::string Utf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A high surrogate followed by a low one makes one character beyond U+FFFF: D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The second unit is skipped, as it has been used
    // up.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // Half of a pair standing alone has no valid UTF-8 form, so it is replaced by U+FFFD and the
      // picture stays well-formed.
      c = 0xFFFD;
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
  return out;
}

std::string Number(double value) {
  std::string out;
  AppendJsonNumber(out, value);
  return out;
}

// Four significant digits, for a mark's label.
std::string ShortNumber(double value) {
  // General format drops trailing zeros and changes to an exponent for large or very small values:
  // 0.0123456 gives 0.01235 and 1234567 gives 1.235e+06. Neither form comes near the size of the
  // buffer.
  char buffer[32];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 4);
  return std::string(buffer, result.ptr);
}

std::string PointText(double x, double y) { return "(" + Number(x) + ", " + Number(y) + ")"; }

// Text of the picture (UTF-8, Japanese too) as an argument of the catalogue's texts.
std::u16string Wide(const std::string& utf8) {
  std::u16string text;
  platform::Utf8ToUtf16(utf8, text);
  return text;
}

// The attributes of any entity.
const TJwwEntAttr* AttrOf(const TJGdata& jg, int32_t kind, int32_t no) {
  const auto i = static_cast<std::size_t>(no);
  // The number indexes the array of its kind with no range check, so kind and no must belong to
  // the same entry. A dimension answers with the attributes of its line; a kind without a case
  // gives null, which callers must test.
  switch (kind) {
    case kKindLine: return &jg.EntLine[i].att;
    case kKindCircle: return &jg.EntCirc[i].att;
    case kKindArc: return &jg.EntArc[i].att;
    case kKindText: return &jg.EntText[i].att;
    case kKindPoint: return &jg.EntPnt[i].att;
    case kKindMark: return &jg.EntMark[i].att;
    case kKindDim: return &jg.EntDim[i].lin.att;
    case kKindSolid2: return &jg.EntSld2[i].att;
    case kKindSolid3: return &jg.EntSld3[i].att;
    case kKindSolid4: return &jg.EntSld4[i].att;
    case kKindSolidC: return &jg.EntSldC[i].att;
    case kKindSolidE: return &jg.EntSldE[i].att;
    case kKindSolidO: return &jg.EntSldO[i].att;
    case kKindSolidG: return &jg.EntSldG[i].att;
    default: return nullptr;
  }
}

Bounds EntityBounds(const TJGdata& jg, int32_t kind, int32_t no) {
  Bounds b;
  const auto i = static_cast<std::size_t>(no);
  switch (kind) {
    case kKindLine: {
      const TJwwEntLine& l = jg.EntLine[i];
      b.Add(l.x1, l.y1);
      b.Add(l.x2, l.y2);
      break;
    }
    case kKindCircle: {
      const TJwwEntCircle& c = jg.EntCirc[i];
      b.AddRound(c.cx, c.cy, std::fabs(c.cr));
      break;
    }
    case kKindArc: {
      const TJwwEntArc& a = jg.EntArc[i];
      // Takes the box of a full circle with the larger half axis as radius, so neither the turn of
      // the ellipse nor its angles matter. With cr = 10, he = 0.5 keeps 10 and he = 2 gives 20. It
      // is generous, which suits a test of what a window may show.
      b.AddRound(a.cx, a.cy, std::fabs(a.cr) * std::max(1.0, std::fabs(a.he)));
      break;
    }
    case kKindText: {
      const TJwwEntText& t = jg.EntText[i];
      // The second corner is the first plus the text's vector, so the box spans the base line; the
      // height of the letters is not counted.
      b.Add(t.x1, t.y1);
      b.Add(t.x1 + t.x2, t.y1 + t.y2);
      break;
    }
    case kKindPoint: b.Add(jg.EntPnt[i].px, jg.EntPnt[i].py); break;
    case kKindMark: b.Add(jg.EntMark[i].px, jg.EntMark[i].py); break;
    case kKindDim: {
      const TJwwEntDim& d = jg.EntDim[i];
      b.Add(d.lin.x1, d.lin.y1);
      b.Add(d.lin.x2, d.lin.y2);
      b.Add(d.txt.x1, d.txt.y1);
      break;
    }
    case kKindSolid2: {
      const TJwwEntSld2& s = jg.EntSld2[i];
      b.Add(s.x1, s.y1);
      b.Add(s.x2, s.y2);
      break;
    }
    case kKindSolid3: {
      const TJwwEntSld3& s = jg.EntSld3[i];
      b.Add(s.x1, s.y1);
      b.Add(s.x2, s.y2);
      b.Add(s.x3, s.y3);
      break;
    }
    case kKindSolid4: {
      const TJwwEntSld4& s = jg.EntSld4[i];
      b.Add(s.x1, s.y1);
      b.Add(s.x2, s.y2);
      b.Add(s.x3, s.y3);
      b.Add(s.x4, s.y4);
      break;
    }
    case kKindSolidC:
      b.AddRound(jg.EntSldC[i].cx, jg.EntSldC[i].cy, std::fabs(jg.EntSldC[i].cr));
      break;
    case kKindSolidE:
      b.AddRound(jg.EntSldE[i].cx, jg.EntSldE[i].cy, std::fabs(jg.EntSldE[i].cr));
      break;
    case kKindSolidO:
      b.AddRound(jg.EntSldO[i].cx, jg.EntSldO[i].cy, std::fabs(jg.EntSldO[i].cr));
      break;
    case kKindSolidG:
      b.AddRound(jg.EntSldG[i].cx, jg.EntSldG[i].cy, std::fabs(jg.EntSldG[i].cr));
      break;
    // A kind without a case leaves the box empty.
    default: break;
  }
  return b;
}

// The box of a piece as the record holds it; an arc by points along it.
Bounds PieceBounds(const TTracePiece& piece) {
  Bounds b;
  // Tighter than EntityBounds for an arc: a close-up is framed on this box, and the full circle of
  // a short arc with a large radius would leave the piece itself a speck. Other kinds give an
  // empty box, which the callers allow for.
  if (piece.kind == kKindLine) {
    b.Add(piece.x1, piece.y1);
    b.Add(piece.x2, piece.y2);
  } else if (piece.kind == kKindCircle) {
    b.AddRound(piece.cx, piece.cy, std::fabs(piece.r));
  } else if (piece.kind == kKindArc) {
    TJwwEntArc arc;
    arc.cx = piece.cx, arc.cy = piece.cy, arc.cr = piece.r;
    arc.sa = piece.sa, arc.ea = piece.ea, arc.he = piece.he, arc.ka = piece.ka;
    AddCurveOutline(b, detail::CurveOfArc(arc));
  }
  return b;
}

// What a panel shows: the drawing before or after the run, all of it or a window on it, with
// the marks of every point or of one.
struct PanelLayout {
  double left = 0.0, top = 0.0, width = 0.0, height = 0.0;
  // Lines already wrapped to the panel's width. Panel works out the height of the title from their
  // number, and the caller must have left that room when it set the frame.
  std::vector<std::string> title;
  Frame frame;
  bool after = false;
  bool closeUp = false;
  // Read only when closeUp is set, like the point below; an overview panel leaves both at their
  // defaults.
  Bounds window;          // a close-up's part of the drawing
  std::size_t point = 0;  // a close-up's point (index into the record)
};

// One object makes one picture. Draw calls Prepare first, since the boxes, colours and widths it
// fills are read by everything after. The drawing methods then append to out_ in painting order,
// with frame_ set by Panel and title_ by PanelEntities as the state they share.
class Picture {
 public:
  Picture(const Session& session, const Diagnostics& diagnostics, const RenderOptions& options)
      : session_(session),
        diagnostics_(diagnostics),
        options_(options),
        jg_(session.Store()),
        palette_(jg_),
        record_(session.Record()) {}

  std::string Draw();

 private:
  void Prepare();
  int32_t KindBefore(int32_t pos) const;
  int32_t PieceOwner(int32_t pos) const;
  std::string TitleOf(int32_t pos, int32_t kind, bool after) const;
  std::string PointSummary(std::size_t i) const;
  std::string PointHeading(std::size_t i) const;
  std::string WhereFrom(int32_t pos) const;
  // The arguments are views, so what they point to must live until the call returns. A temporary
  // from Wide written directly in the argument list does; it lasts to the end of the full
  // expression.
  std::string T(Msg id, std::initializer_list<std::u16string_view> args = {}) const {
    return FormatUtf8(options_.lang, id, args);
  }

  // Goes through frame_, so it is for drawing coordinates inside a panel. Titles, the legend and
  // marks already work in pixels and use Px instead.
  void Pt(double x, double y) {
    AppendPx(out_, frame_.X(x));
    out_ += ' ';
    AppendPx(out_, frame_.Y(y));
  }
  void TextBlock(double x, double y, const std::vector<std::string>& lines, double size,
                 const char* colour, bool bold);
  void Legend(double top, double& height);
  void Panel(const PanelLayout& layout);
  void PanelEntities(const PanelLayout& layout);
  void PanelMarks(const PanelLayout& layout);
  double CloseUpRow(std::size_t i, double top);

  // The entity's geometry as an element; halo draws it as a wide emphasis stroke instead.
  void Entity(int32_t kind, int32_t no, const char* halo);
  void PieceHalo(const TTracePiece& piece);
  void Stroke(const Pen& pen, const char* halo);
  void Line(double x1, double y1, double x2, double y2, const Pen& pen, const char* halo);
  void Curve(const TCurve& c, const Pen& pen, const char* halo);
  void Text(const TJwwEntText& text, const char* halo);
  void Sector(double cx, double cy, double r, double he, double ka, double sa, double da,
              const Pen& pen, const char* halo);
  Pen LinePen(const TJwwEntAttr& att) const { return Pen{palette_.Rgb(att.Col), att.Ltp, false}; }
  // An entity whose colour number is kSolidColour carries its colour in the value itself; other
  // numbers are looked up in the palette like those of lines. Solids take line type 1, so their
  // outline is not dashed.
  Pen SolidPen(const TJwwEntAttr& att, int32_t value) const {
    return Pen{att.Col == kSolidColour ? (value & 0xFFFFFF) : palette_.Rgb(att.Col), 1, true};
  }

  const Session& session_;
  const Diagnostics& diagnostics_;
  const RenderOptions& options_;
  // Must stay declared before palette_: members are initialised in the order of declaration, and
  // palette_ is built from this reference.
  const TJGdata& jg_;
  Palette palette_;
  const TRunTrace& record_;
  // Indexed by position in EntNo, so it must cover EntN entries before a close-up asks which
  // entities meet its window.
  std::vector<Bounds> boxes_;  // of every position, before or after
  Bounds all_;
  bool dark_ = false;
  std::string marker_, pickedHalo_, newPenHalo_;
  double width_ = 0.0, panelWidth_ = 0.0;
  Frame frame_;
  // Points at a string local to PanelEntities and is set back to null before that returns. While
  // it is null, elements are written without a tooltip.
  const std::string* title_ = nullptr;  // the tooltip of the element being written
  // Counts through the whole picture, because ids must be unique in one SVG document; a repeated
  // one would clip a panel with the rectangle of another.
  int32_t clips_ = 0;
  std::string out_;
};

int32_t Picture::KindBefore(int32_t pos) const {
  const std::vector<int32_t>& before = session_.KindsBefore();
  // For a position that existed before the run the recorded kind decides, because the entry in the
  // store may have changed since.
  if (pos >= 0 && static_cast<std::size_t>(pos) < before.size()) {
    return before[static_cast<std::size_t>(pos)];
  }
  // A piece: its kind as it was added.
  for (const TTracePoint& point : record_.points) {
    const int32_t k = pos - point.firstPiece;
    // The pieces of a point stand at consecutive positions from firstPiece. With firstPiece 40 and
    // three pieces, position 42 gives k = 2, the third piece. A point without pieces is passed
    // over whatever its firstPiece holds.
    if (!point.pieces.empty() && k >= 0 && k < static_cast<int32_t>(point.pieces.size())) {
      return point.pieces[static_cast<std::size_t>(k)].kind;
    }
  }
  return 0;
}

// The number of the point whose piece is at pos, 0 for an entity of the file.
int32_t Picture::PieceOwner(int32_t pos) const {
  for (const TTracePoint& point : record_.points) {
    const int32_t k = pos - point.firstPiece;
    if (!point.pieces.empty() && k >= 0 && k < static_cast<int32_t>(point.pieces.size())) {
      return point.number;
    }
  }
  return 0;
}

void Picture::Prepare() {
  const auto count = static_cast<std::size_t>(jg_.EntN);
  boxes_.resize(count);
  const std::vector<int32_t>& before = session_.KindsBefore();
  for (std::size_t p = 0; p < count; ++p) {
    const TJwwEntNo& entry = jg_.EntNo[p];
    // Positions known before the run keep the kind they had then; those added by the run take the
    // kind they have now. An entry that has no kind now is looked up in the record, so a piece cut
    // again later still gets a box.
    const int32_t kind = p < before.size() ? before[p] : entry.yn;
    boxes_[p] = EntityBounds(jg_, kind != 0 ? kind : KindBefore(static_cast<int32_t>(p)), entry.no);
    all_.Add(boxes_[p]);
  }
  // The indicated points count too, so one that lies outside the drawing is still in the picture.
  for (const TTracePoint& point : record_.points) all_.Add(point.x, point.y);
  // With nothing to show there are no limits to divide by; a box of 100 by 100 gives FitFrame
  // something finite.
  if (all_.Empty()) all_ = Bounds{0.0, 0.0, 100.0, 100.0};
  const Look look = ChooseLook(session_);
  dark_ = look.dark;
  marker_ = look.marker;
  pickedHalo_ = look.pickedHalo;
  newPenHalo_ = look.newPenHalo;

  const bool both = options_.view == RenderView::kBoth;
  const double fallback = both ? 2.0 * kPanelWidth + kGap : kPanelWidth;
  // A width that was asked for is raised to the narrowest allowed; zero or less means the default,
  // which is twice the panel width plus the gap when both sides are shown.
  width_ = options_.width > 0.0 ? std::max(options_.width, kNarrowestPicture) : fallback;
  // Two panels share what the gap leaves: a width of 904 gives (904 - 24) / 2 = 440 for each.
  panelWidth_ = both ? (width_ - kGap) / 2.0 : width_;
}

std::string Picture::TitleOf(int32_t pos, int32_t kind, bool after) const {
  const TJwwEntNo& entry = jg_.EntNo[static_cast<std::size_t>(pos)];
  std::string from;
  // The origin is tried in order: a line of the input file, then the point whose cut made the
  // piece, then just the words for a piece.
  if (const int32_t line = session_.RecordLine(pos); line > 0) {
    from = T(Msg::kPicLineOfFile, {Wide(std::to_string(line))});
  } else if (const int32_t owner = PieceOwner(pos); owner > 0) {
    from = T(Msg::kPicPieceOf, {Wide(std::to_string(owner))});
  } else {
    from = T(Msg::kPicAPiece);
  }
  // The range test relies on the circle's kind lying between those of line and arc. These three
  // have words in the chosen language; the others take the fixed name of their kind.
  const std::u16string kindWord = kind >= kKindLine && kind <= kKindArc
                                      ? std::u16string(KindWord(options_.lang, kind))
                                      : Wide(KindName(kind));
  std::string text;
  if (const TJwwEntAttr* att = AttrOf(jg_, kind, entry.no)) {
    text = T(Msg::kPicEntity,
             {Wide(from), kindWord, Wide(std::to_string(att->Col)), Wide(std::to_string(att->Ltp)),
              Wide(std::to_string(att->LGrp) + "-" + std::to_string(att->Lay))});
  } else {
    text = from;
  }
  if (after && entry.yn == kKindDeleted) text += " (" + T(Msg::kPicReplaced) + ")";
  return text;
}

// "Point 3 (x, y): line on line 12, stretch 2 of 5", for a heading and a tooltip.
std::string Picture::PointHeading(std::size_t i) const {
  const TTracePoint& point = record_.points[i];
  std::string text =
      T(Msg::kPicPoint, {Wide(std::to_string(point.number)), Wide(PointText(point.x, point.y))}) +
      ": ";
  // A negative position marks a point that picked nothing. The fields about the stretch and the
  // nodes are then left out of the text.
  if (point.pos < 0) return text + T(Msg::kPicNothingPicked);
  // The text counts stretches from 1, and a line's index starts one lower than that of a circle or
  // arc. A line with stretch -1 is therefore shown as 1 and with stretch 1 as 3, while an arc with
  // stretch 1 is shown as 2. With n nodes the total is given as n + 1.
  const int32_t stretch = point.kind == kKindLine ? point.stretch + 1 : point.stretch;
  return text + T(Msg::kPicPicked, {KindWord(options_.lang, point.kind), Wide(WhereFrom(point.pos)),
                                    Wide(std::to_string(stretch + 1)),
                                    Wide(std::to_string(point.nodes.size() + 1))});
}

// Where the entity at pos came from: its line of the file, or the point that cut it.
std::string Picture::WhereFrom(int32_t pos) const {
  const int32_t line = session_.RecordLine(pos);
  if (line > 0) return T(Msg::kPicOnLine, {Wide(std::to_string(line))});
  return T(Msg::kPicAPiece);
}

std::string Picture::PointSummary(std::size_t i) const {
  const TTracePoint& point = record_.points[i];
  std::string text = PointHeading(i);
  if (point.pos < 0) return text;
  text += ", " + T(Msg::kPicNodes, {Wide(std::to_string(point.nodes.size()))});
  // The diagnostics are matched to the record by index. If they hold fewer points, the summary
  // ends with what the record alone can tell.
  if (i >= diagnostics_.points.size()) return text;
  const PointDiagnostics& d = diagnostics_.points[i];
  if (d.runnerUp && d.runnerUp->nearTie) {
    text += "; " + T(Msg::kPicNearTie, {KindWord(options_.lang, d.runnerUp->entity.kind),
                                        Wide(WhereFrom(d.runnerUp->entity.pos))});
  }
  if (!d.nearMisses.empty()) {
    // Safe to start from the first entry, as the list was just found not to be empty.
    double smallest = d.nearMisses[0].gap;
    for (const NearMiss& miss : d.nearMisses) smallest = std::min(smallest, miss.gap);
    text += "; " + T(Msg::kPicNearMisses,
                     {Wide(std::to_string(d.nearMisses.size())), Wide(Number(smallest))});
  }
  if (!d.merged.empty()) {
    text += "; " + T(Msg::kPicMerged, {Wide(std::to_string(d.merged.size()))});
  }
  if (!d.tiny.empty()) text += "; " + T(Msg::kPicTiny, {Wide(std::to_string(d.tiny.size()))});
  return text;
}

// Ends the element that the caller began. Callers leave the last attribute, the path's d, without
// its closing quote, which is why the strings here start with one. The element must be a path,
// since that is the tag closed after a tooltip.
void Picture::Stroke(const Pen& pen, const char* halo) {
  if (halo != nullptr) {
    out_ += "\" fill=\"none\" stroke=\"";
    out_ += halo;
    // Returns before the tooltip part, so a halo does not carry one. It sets its own width, while
    // ordinary strokes inherit theirs from the group around them.
    out_ += "\" stroke-width=\"9\" stroke-opacity=\"0.6\" stroke-linecap=\"round\"/>\n";
    return;
  }
  if (pen.fill) {
    out_ += "\" fill=\"";
    AppendColour(out_, pen.rgb);
    out_ += "\" stroke=\"";
    AppendColour(out_, pen.rgb);
  } else {
    out_ += "\" fill=\"none\" stroke=\"";
    AppendColour(out_, pen.rgb);
    // A number outside the table, or one whose entry is null, gets no dash attribute and is drawn
    // solid.
    if (pen.lineType >= 0 && pen.lineType < static_cast<int32_t>(std::size(kDashes)) &&
        kDashes[pen.lineType] != nullptr) {
      out_ += "\" stroke-dasharray=\"";
      out_ += kDashes[pen.lineType];
    }
  }
  if (title_ == nullptr) {
    out_ += "\"/>\n";
    return;
  }
  // SVG viewers show a title element inside a shape as its tooltip, so the path needs a closing
  // tag here instead of the short form.
  out_ += "\"><title>";
  AppendXmlText(out_, *title_);
  out_ += "</title></path>\n";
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
  // An arc that passes the zero angle has an end below its start: from 350 to 10 gives -340, and
  // adding a full turn makes it 20.
  if (sweep < 0.0) sweep += kFullTurn;
  const bool closed = SameReal(c.ea, kFullTurn) && SameReal(c.sa, 0.0);
  if (closed) sweep = kFullTurn;
  // The radii lose their signs because SVG gives a negative one no meaning of its own. The sign of
  // he is not lost: it has to turn the sweep flag round, as a mirrored ellipse runs the other way.
  const double rx = std::fabs(c.r) * frame_.scale, ry = std::fabs(c.r * c.he) * frame_.scale;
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
    // The turn of the ellipse changes sign for the same reason as the sweep: the pixel axis runs
    // down while the drawing's runs up.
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
    // An SVG arc that ends where it starts is not drawn at all. Two steps of 180 degrees have
    // distinct ends and together close the shape.
    arcTo(c.sa + 180.0, false);
    arcTo(c.sa + kFullTurn, false);
  } else {
    // Two arcs of the ellipse join the same ends; the large flag chooses the longer one, needed
    // for a sweep over 180 degrees such as 270.
    arcTo(c.sa + sweep, sweep > 180.0);
  }
  Stroke(pen, halo);
}

void Picture::Sector(double cx, double cy, double r, double he, double ka, double sa, double da,
                     const Pen& pen, const char* halo) {
  if (!Finite({cx, cy, r, he, ka, sa, da}) || r <= 0.0) return;
  const double sweep = std::min(std::fabs(da), kFullTurn);
  // A sweep of a full turn, or of nothing, is drawn as the whole ellipse, because start and end
  // coincide and the arc command could not show it.
  if (sweep >= kFullTurn || SameReal(sweep, 0.0)) {
    Curve(TCurve{cx, cy, r, he, 0.0, kFullTurn, ka}, pen, halo);
    return;
  }
  // A negative sweep is turned into the same sector run counter-clockwise, so one sweep flag does
  // for both. With sa = 90 and da = -60 it starts at 30 and, 60 degrees on, ends at 90.
  const double from = da < 0.0 ? sa + da : sa;
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
  EllipsePointDeg(cx, cy, r, he, ka, from, x0, y0);
  EllipsePointDeg(cx, cy, r, he, ka, from + sweep, x1, y1);
  out_ += "<path d=\"M";
  Pt(cx, cy);
  out_ += 'L';
  Pt(x0, y0);
  out_ += 'A';
  AppendPx(out_, std::fabs(r) * frame_.scale);
  out_ += ' ';
  AppendPx(out_, std::fabs(r * he) * frame_.scale);
  out_ += ' ';
  AppendPx(out_, -NormalizeDeg(ka));
  out_ += sweep > 180.0 ? " 1 " : " 0 ";
  out_ += he < 0.0 ? "1 " : "0 ";
  Pt(x1, y1);
  // Closing the path draws the second straight edge, back to the centre.
  out_ += 'Z';
  Stroke(pen, halo);
}

void Picture::Text(const TJwwEntText& text, const char* halo) {
  // Texts take no halo, so a dimension in emphasis shows it on its line alone.
  if (halo != nullptr || !Finite({text.x1, text.y1, text.x2, text.y2})) return;
  // A text whose vector is (0, 0) is not written back either.
  if (text.x2 == 0.0 && text.y2 == 0.0) return;
  double height = text.mh;
  int32_t colour = text.att.Col;
  // Numbers 1 to 10 name an entry of the text style table, which then gives both height and
  // colour. Other numbers keep the height and colour of the text itself and must not reach the
  // table.
  if (text.cn >= 1 && text.cn <= 10) {
    height = jg_.Mojisyu[static_cast<std::size_t>(text.cn)].MjsH;
    colour = jg_.Mojisyu[static_cast<std::size_t>(text.cn)].MjsC;
  }
  // The text's vector gives its width as well as its direction. Writing that length makes a viewer
  // squeeze or stretch the glyphs to it, so the text fills its place whatever font the viewer has.
  const double length = std::sqrt(text.x2 * text.x2 + text.y2 * text.y2) * frame_.scale;
  const double angle = VectorAngleDeg(text.x2, text.y2);
  out_ += "<text x=\"";
  AppendPx(out_, frame_.X(text.x1));
  out_ += "\" y=\"";
  AppendPx(out_, frame_.Y(text.y1));
  out_ += "\" font-size=\"";
  // 0.01 is the smallest size that two decimals can hold; anything much smaller would be written
  // as 0.
  AppendPx(out_, std::max(std::fabs(height) * frame_.scale, 0.01));
  // The squares can overflow for very large vectors. The length is then infinite and is left out,
  // and the text keeps its natural width.
  if (std::isfinite(length) && length > 0.0) {
    out_ += "\" textLength=\"";
    AppendPx(out_, length);
    out_ += "\" lengthAdjust=\"spacingAndGlyphs";
  }
  if (!SameReal(angle, 0.0)) {
    out_ += "\" transform=\"rotate(";
    // SVG turns clockwise for positive angles, the drawing counter-clockwise, hence the minus. The
    // turn is about the text's start, so that point stays in place.
    AppendPx(out_, -angle);
    out_ += ' ';
    AppendPx(out_, frame_.X(text.x1));
    out_ += ' ';
    AppendPx(out_, frame_.Y(text.y1));
    out_ += ')';
  }
  out_ += "\" fill=\"";
  AppendColour(out_, palette_.Rgb(colour));
  out_ += "\">";
  if (title_ != nullptr) {
    out_ += "<title>";
    AppendXmlText(out_, *title_);
    out_ += "</title>";
  }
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
      // A point or mark is not given a halo, and the solids below leave the same way; emphasis is
      // drawn for lines, circles, arcs and the lines of dimensions.
      if (halo != nullptr) break;
      const bool mark = kind == kKindMark;
      const double px = mark ? jg_.EntMark[i].px : jg_.EntPnt[i].px;
      const double py = mark ? jg_.EntMark[i].py : jg_.EntPnt[i].py;
      const int32_t colour = mark ? jg_.EntMark[i].att.Col : jg_.EntPnt[i].att.Col;
      if (!Finite({px, py})) break;
      // A circle of the same look as a path, so that it takes the tooltip alike.
      const double x = frame_.X(px), y = frame_.Y(py), r = mark ? 3.0 : 1.5;
      // Starts at the left edge and goes by two relative half circles to the right edge and back.
      // The d attribute stays open for Stroke to close.
      out_ += "<path d=\"M" + Px(x - r) + ' ' + Px(y) + "a" + Px(r) + ' ' + Px(r) + " 0 1 0 " +
              Px(2.0 * r) + " 0a" + Px(r) + ' ' + Px(r) + " 0 1 0 " + Px(-2.0 * r) + " 0";
      // A point is a filled dot of radius 1.5, a mark an open ring of radius 3.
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
      // The width has to come before d, because Stroke closes d and appends its attributes after
      // it. It overrides the width inherited from the group.
      out_ += "<path stroke-width=\"3\" d=\"M";
      Pt(s.x1, s.y1);
      out_ += 'L';
      Pt(s.x2, s.y2);
      Pen pen = SolidPen(s.att, s.Color);
      // A two-point solid has no area to fill, so it is drawn as a thick line in the solid's
      // colour.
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
        // Checked for all corners before the path is opened, so leaving here writes nothing.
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

// Draws from the record and not from the store, so a piece shows even if its entry was changed
// afterwards. The empty Pen is a mere placeholder: Stroke does not read it when a halo is given.
void Picture::PieceHalo(const TTracePiece& piece) {
  const char* halo = newPenHalo_.c_str();
  if (piece.kind == kKindLine) {
    Line(piece.x1, piece.y1, piece.x2, piece.y2, Pen{}, halo);
  } else if (piece.kind == kKindCircle) {
    Curve(TCurve{piece.cx, piece.cy, piece.r, 1.0, 0.0, kFullTurn, 0.0}, Pen{}, halo);
  } else if (piece.kind == kKindArc) {
    TJwwEntArc arc;
    arc.cx = piece.cx, arc.cy = piece.cy, arc.cr = piece.r;
    arc.sa = piece.sa, arc.ea = piece.ea, arc.he = piece.he, arc.ka = piece.ka;
    Curve(detail::CurveOfArc(arc), Pen{}, halo);
  }
}

void Picture::TextBlock(double x, double y, const std::vector<std::string>& lines, double size,
                        const char* colour, bool bold) {
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // y is the top of the block, while SVG places a text by its base line, so the size is added.
    // With y = 6 and size 14 the lines stand at 20 and 38.2.
    out_ += "<text x=\"" + Px(x) + "\" y=\"" +
            Px(y + size + static_cast<double>(k) * size * kLineHeight) + "\" font-size=\"" +
            Px(size) + "\" font-family=\"" + kFont + "\" fill=\"" + colour + "\"";
    if (bold) out_ += " font-weight=\"bold\"";
    out_ += ">";
    AppendXmlText(out_, lines[k]);
    out_ += "</text>\n";
  }
}

// The entities of a panel: the emphasis under them, the pieces in the new pen on top.
void Picture::PanelEntities(const PanelLayout& layout) {
  const std::vector<int32_t>& before = session_.KindsBefore();
  auto shown = [&](int32_t p) {
    // In an overview everything is shown and the window is not read. In a close-up entities off
    // the window are left out, which keeps the output small; the exact edge is cut by the panel's
    // clip.
    return !layout.closeUp || boxes_[static_cast<std::size_t>(p)].Meets(layout.window);
  };
  auto forPoints = [&](auto&& each) {
    for (std::size_t i = 0; i < record_.points.size(); ++i) {
      if (!layout.closeUp || i == layout.point) each(record_.points[i]);
    }
  };
  // Positions of the pieces with the new pen, gathered first because they are drawn a second time
  // at the end. A position beyond the store's count is dropped, as it would be read from EntNo
  // later.
  std::vector<int32_t> newPen;
  forPoints([&](const TTracePoint& point) {
    for (std::size_t k = 0; k < point.pieces.size(); ++k) {
      const auto p = point.firstPiece + static_cast<int32_t>(k);
      if (point.pieces[k].newPen && p < jg_.EntN) newPen.push_back(p);
    }
  });
  // SVG paints in the order of the document, so this group must come first for the halos to lie
  // under the lines.
  out_ += "<g class=\"emphasis\">\n";
  if (layout.after) {
    // From the record: a stretch that a later point cut again keeps its halo.
    forPoints([&](const TTracePoint& point) {
      for (const TTracePiece& piece : point.pieces) {
        if (piece.newPen) PieceHalo(piece);
      }
    });
  } else {
    forPoints([&](const TTracePoint& point) {
      if (point.pos >= 0 && point.pos < jg_.EntN) {
        // Asks for the kind before the run, as the picked entity may have been replaced since. If
        // the point picked a piece that an earlier point made, the kind comes from the record.
        Entity(KindBefore(point.pos), jg_.EntNo[static_cast<std::size_t>(point.pos)].no,
               pickedHalo_.c_str());
      }
    });
  }
  out_ += "</g>\n<g class=\"drawing\" stroke-width=\"1.2\" font-family=\"";
  out_ += kFont;
  out_ += "\">\n";
  std::string title;
  // title is overwritten for each entity and read through title_ when the element is finished, so
  // it must be set before the call of Entity.
  title_ = &title;
  if (layout.after) {
    for (int32_t p = 0; p < jg_.EntN; ++p) {
      const TJwwEntNo& entry = jg_.EntNo[static_cast<std::size_t>(p)];
      if (entry.yn == 0 || !shown(p)) continue;
      title = TitleOf(p, entry.yn, true);
      Entity(entry.yn, entry.no, nullptr);
    }
  } else {
    // Runs over the entities recorded before the run, so pieces added behind them do not appear on
    // this side. The kind is the recorded one, the geometry still comes from the store.
    for (std::size_t p = 0; p < before.size(); ++p) {
      if (before[p] == 0 || !shown(static_cast<int32_t>(p))) continue;
      title = TitleOf(static_cast<int32_t>(p), before[p], false);
      Entity(before[p], jg_.EntNo[p].no, nullptr);
    }
  }
  out_ += "</g>\n";
  // These pieces are already in the group above; drawn again at width 2 they lie over neighbours
  // that cross or cover them.
  if (layout.after && !newPen.empty()) {
    out_ += "<g class=\"new-pen\" stroke-width=\"2\">\n";
    for (const int32_t p : newPen) {
      const TJwwEntNo& entry = jg_.EntNo[static_cast<std::size_t>(p)];
      if (entry.yn == 0) continue;
      title = TitleOf(p, entry.yn, true) + " (" + T(Msg::kPicNewPen) + ")";
      Entity(entry.yn, entry.no, nullptr);
    }
    out_ += "</g>\n";
  }
  // title goes out of scope here, so the pointer to it must not remain.
  title_ = nullptr;
}

// Marks of the points: nodes, near misses and tiny pieces, then each point's cross and its
// number, the numbers placed where they overlap neither another number nor a cross.
void Picture::PanelMarks(const PanelLayout& layout) {
  const Box area{layout.left, layout.top, layout.width, layout.height};
  std::vector<Box> taken;
  std::vector<std::size_t> points;
  for (std::size_t i = 0; i < record_.points.size(); ++i) {
    if (layout.closeUp && i != layout.point) continue;
    const TTracePoint& point = record_.points[i];
    if (!Finite({point.x, point.y})) continue;
    points.push_back(i);
    // The crosses claim their 10 by 10 pixels before any number is placed, so a number keeps clear
    // of the crosses of later points too.
    taken.push_back(Box{frame_.X(point.x) - 5.0, frame_.Y(point.y) - 5.0, 10.0, 10.0});
  }
  // The first free place of the ring of places around (x, y), farther out when all are taken.
  auto place = [&](double x, double y, double w, double h, bool must) -> std::optional<Box> {
    constexpr double kDirections[8][2] = {{1, -1}, {1, 1},  {-1, -1}, {-1, 1},
                                          {1, 0},  {0, -1}, {-1, 0},  {0, 1}};
    // The place of last resort, to the upper right of the point. It is not tested against the
    // other boxes or the panel's edge.
    Box best{x + 7.0, y - 7.0 - h, w, h};
    // Tries up to eight rings, 7 to 56 pixels out, with eight directions in each; the corners are
    // tried before the sides.
    for (int ring = 1; ring <= 8; ++ring) {
      const double reach = 7.0 * ring;
      for (const auto& d : kDirections) {
        // The reach is measured to the near edge of the box: to the left or above, the box is
        // moved back by its own width or height, and on an axis it is centred.
        Box b{x + d[0] * reach -
                  (d[0] < 0    ? w
                   : d[0] == 0 ? w / 2
                               : 0),
              y + d[1] * reach -
                  (d[1] < 0    ? h
                   : d[1] == 0 ? h / 2
                               : 0),
              w, h};
        if (b.x < area.x || b.y < area.y || b.x + b.w > area.x + area.w ||
            b.y + b.h > area.y + area.h) {
          continue;
        }
        if (std::none_of(taken.begin(), taken.end(), [&](const Box& t) { return t.Overlaps(b); })) {
          taken.push_back(b);
          return b;
        }
      }
    }
    // A gap's text may be left out, since the tooltip still tells it; a point's number may not, so
    // it takes the last resort and claims it.
    if (!must) return std::nullopt;
    taken.push_back(best);
    return best;
  };
  // Shared by the points of the panel: a node two points have in common is drawn once, in the
  // group of the first.
  std::set<std::pair<long long, long long>> nodePixels;
  // The numbers first: each point's number has a place, a gap only where there is room.
  std::vector<Box> labels;
  for (const std::size_t i : points) {
    const TTracePoint& point = record_.points[i];
    // Safe to dereference, because a call with must set returns a box in every case. The 2 pixels
    // leave one free on either side of the number.
    labels.push_back(*place(frame_.X(point.x), frame_.Y(point.y),
                            TextWidth(std::to_string(point.number), kLabelSize) + 2.0, kLabelSize,
                            true));
  }
  for (std::size_t n = 0; n < points.size(); ++n) {
    const std::size_t i = points[n];
    const TTracePoint& point = record_.points[i];
    // Null when the diagnostics hold fewer points than the record; the near misses and tiny pieces
    // are then left out, the other marks still drawn.
    const PointDiagnostics* d = i < diagnostics_.points.size() ? &diagnostics_.points[i] : nullptr;
    out_ += "<g class=\"point\" data-point=\"" + std::to_string(point.number) + "\"><title>";
    AppendXmlText(out_, PointSummary(i));
    out_ += "</title>\n";
    out_ +=
        "<g class=\"nodes\" fill=\"#ffffff\" stroke=\"" + marker_ + "\" stroke-width=\"1.5\">\n";
    for (const auto& node : point.nodes) {
      if (!Finite({node[0], node[1]})) continue;
      // A node outside the panel, or on the pixel of one drawn already, adds nothing to see.
      const double x = frame_.X(node[0]), y = frame_.Y(node[1]);
      if (x < area.x - 4.0 || y < area.y - 4.0 || x > area.x + area.w + 4.0 ||
          y > area.y + area.h + 4.0 ||
          !nodePixels.insert({std::llround(x), std::llround(y)}).second) {
        continue;
      }
      out_ += "<circle class=\"node\" vector-effect=\"non-scaling-stroke\" cx=\"" + Px(x) +
              "\" cy=\"" + Px(y) + "\" r=\"3.5\"/>\n";
    }
    out_ += "</g>\n";
    if (d != nullptr) {
      for (const NearMiss& miss : d->nearMisses) {
        const double x = frame_.X(miss.at[0]), y = frame_.Y(miss.at[1]);
        const std::string gap = T(Msg::kPicGap, {Wide(ShortNumber(miss.gap))});
        out_ += "<g class=\"near-miss\"><title>";
        AppendXmlText(
            out_, T(Msg::kPicNearMiss,
                    {KindWord(options_.lang, miss.entity.kind), Wide(WhereFrom(miss.entity.pos)),
                     Wide(Number(miss.gap)), Wide(PointText(miss.at[0], miss.at[1]))}));
        out_ += "</title><circle vector-effect=\"non-scaling-stroke\" fill=\"none\" stroke=\"";
        out_ += kNearMissColour;
        out_ += "\" stroke-width=\"2\" cx=\"" + Px(x) + "\" cy=\"" + Px(y) + "\" r=\"7\"/>\n";
        // The gap beside its ring where there is room; the tooltip has it always.
        if (const auto b = place(x, y, TextWidth(gap, kSmallSize), kSmallSize, false)) {
          // The box gives the top of the text; 0.85 of the size below it is about where the base
          // line lies.
          out_ += "<text x=\"" + Px(b->x) + "\" y=\"" + Px(b->y + kSmallSize * 0.85) +
                  "\" font-size=\"" + Px(kSmallSize) + "\" font-family=\"" + kFont + "\" fill=\"" +
                  kNearMissColour + "\">";
          AppendXmlText(out_, gap);
          out_ += "</text>";
        }
        out_ += "</g>\n";
      }
      for (const int32_t k : d->tiny) {
        // The entry is an index from 0 into the pieces of this same point; the tooltip counts from
        // 1.
        const Bounds b = PieceBounds(point.pieces[static_cast<std::size_t>(k)]);
        if (b.Empty()) continue;
        const double x = frame_.X((b.minX + b.maxX) / 2.0), y = frame_.Y((b.minY + b.maxY) / 2.0);
        out_ +=
            "<path class=\"tiny\" vector-effect=\"non-scaling-stroke\" fill=\"none\" stroke=\"" +
            marker_ + "\" stroke-width=\"1.5\" d=\"M" + Px(x) + ' ' + Px(y - 6.0) +
            "l6 6l-6 6l-6 -6z\"><title>";
        AppendXmlText(out_, T(Msg::kPicTinyPiece, {Wide(std::to_string(k + 1))}));
        out_ += "</title></path>\n";
      }
    }
    const double x = frame_.X(point.x), y = frame_.Y(point.y);
    const std::string label = std::to_string(point.number);
    out_ += "<path class=\"cross\" vector-effect=\"non-scaling-stroke\" fill=\"none\" stroke=\"" +
            marker_ + "\" stroke-width=\"1.5\" d=\"M" + Px(x - 5.0) + ' ' + Px(y - 5.0) +
            "l10 10m0 -10l-10 10\"/>\n";
    // labels runs parallel to points, not to the record, so it is indexed by n. In a close-up the
    // one point has n = 0 whatever its i.
    const Box& b = labels[n];
    const double cx = b.x + b.w / 2.0, cy = b.y + b.h / 2.0;
    if ((cx - x) * (cx - x) + (cy - y) * (cy - y) > 16.0 * 16.0) {
      // A label set apart: a thin leader shows its point.
      out_ += "<path class=\"leader\" vector-effect=\"non-scaling-stroke\" stroke=\"" + marker_ +
              "\" stroke-width=\"0.75\" d=\"M" + Px(x) + ' ' + Px(y) + "L" + Px(cx) + ' ' + Px(cy) +
              "\"/>\n";
    }
    // The outline in the panel's background colour is painted before the fill, so it stands around
    // the digits and keeps them readable over lines.
    out_ += "<text class=\"label\" x=\"" + Px(b.x + 1.0) + "\" y=\"" + Px(b.y + kLabelSize * 0.85) +
            "\" font-size=\"" + Px(kLabelSize) + "\" font-family=\"" + kFont + "\" fill=\"" +
            marker_ + "\" stroke=\"" + (dark_ ? "#1e1e1e" : "#ffffff") +
            "\" stroke-width=\"3\" paint-order=\"stroke\">" + label + "</text>\n</g>\n";
  }
}

void Picture::Panel(const PanelLayout& layout) {
  // Must come before any drawing in the panel, as Pt, Curve and the marks read the frame from the
  // member and not from the layout.
  frame_ = layout.frame;
  const std::string clip = "clip" + std::to_string(++clips_);
  out_ += "<g class=\"panel\"";
  out_ += layout.after ? " data-side=\"after\">\n" : " data-side=\"before\">\n";
  // Moved in by half a pixel, so that the border, one pixel wide and centred on its line, falls
  // inside the panel.
  out_ += "<rect x=\"" + Px(layout.left + 0.5) + "\" y=\"" + Px(layout.top + 0.5) + "\" width=\"" +
          Px(layout.width - 1.0) + "\" height=\"" + Px(layout.height - 1.0) + "\"";
  out_ += dark_ ? " fill=\"#1e1e1e\" stroke=\"#808080\"/>\n"
                : " fill=\"#ffffff\" stroke=\"#c0c0c0\"/>\n";
  TextBlock(layout.left + kPad, layout.top + 6.0, layout.title, kPanelTitleSize,
            dark_ ? "#e0e0e0" : "#404040", false);
  // The callers use the same formula to place the frame. A change to the 10 pixels here has to be
  // made in CloseUpRow and Draw as well, or the drawing moves against its clip.
  const double titleHeight = TextBlockHeight(layout.title.size(), kPanelTitleSize) + 10.0;
  const double top = layout.top + titleHeight;
  // Keeps what reaches beyond the panel, such as long lines in a close-up, out of the title and
  // the neighbouring panel.
  out_ += "<clipPath id=\"" + clip + "\"><rect x=\"" + Px(layout.left + 1.0) + "\" y=\"" + Px(top) +
          "\" width=\"" + Px(layout.width - 2.0) + "\" height=\"" +
          Px(layout.height - titleHeight - 1.0) + "\"/></clipPath>\n";
  out_ += "<g clip-path=\"url(#" + clip + ")\">\n";
  PanelEntities(layout);
  // A copy whose area starts below the title, so that numbers are not placed up where the clip
  // would cut them.
  PanelLayout marks = layout;
  marks.top = top;
  marks.height = layout.height - titleHeight;
  PanelMarks(marks);
  out_ += "</g>\n</g>\n";
}

void Picture::Legend(double top, double& height) {
  struct Item {
    Msg text;
    int kind;  // 0 cross, 1 node, 2 picked halo, 3 new pen, 4 near miss, 5 tiny
  };
  const Item items[] = {{Msg::kPicLegendPoint, 0},    {Msg::kPicLegendNode, 1},
                        {Msg::kPicLegendPicked, 2},   {Msg::kPicLegendNewPen, 3},
                        {Msg::kPicLegendNearMiss, 4}, {Msg::kPicLegendTiny, 5}};
  double x = kPad, y = top;
  out_ += "<g class=\"legend\" font-size=\"" + Px(kSmallSize + 1.0) + "\" font-family=\"" + kFont +
          "\">\n";
  const double row = 20.0;
  for (const Item& item : items) {
    const std::string text = T(item.text);
    const double w = 30.0 + TextWidth(text, kSmallSize + 1.0) + 18.0;
    // Starts a new row when the item would pass the right edge. An item already at the left edge
    // stays, as a new row would give it no more room and leave an empty one.
    if (x + w > width_ - kPad && x > kPad) {
      x = kPad;
      y += row;
    }
    const double cx = x + 12.0, cy = y + row / 2.0;
    switch (item.kind) {
      case 0:
        out_ += "<path vector-effect=\"non-scaling-stroke\" fill=\"none\" stroke=\"" + marker_ +
                "\" stroke-width=\"1.5\" d=\"M" + Px(cx - 5.0) + ' ' + Px(cy - 5.0) +
                "l10 10m0 -10l-10 10\"/>\n";
        break;
      case 1:
        out_ += "<circle vector-effect=\"non-scaling-stroke\" fill=\"#ffffff\" stroke=\"" +
                marker_ + "\" stroke-width=\"1.5\" cx=\"" + Px(cx) + "\" cy=\"" + Px(cy) +
                "\" r=\"3.5\"/>\n";
        break;
      case 2:
      case 3:
        out_ += "<path vector-effect=\"non-scaling-stroke\" stroke=\"" +
                (item.kind == 2 ? pickedHalo_ : newPenHalo_) +
                "\" stroke-width=\"9\" stroke-opacity=\"0.6\" stroke-linecap=\"round\" d=\"M" +
                Px(cx - 9.0) + ' ' + Px(cy) + "h18\"/>\n";
        // The new pen's sample is its halo with a dark line on top, as the pieces appear in the
        // drawing.
        if (item.kind == 3) {
          out_ +=
              "<path vector-effect=\"non-scaling-stroke\" stroke=\"#202020\" stroke-width=\"2\" "
              "d=\"M" +
              Px(cx - 9.0) + ' ' + Px(cy) + "h18\"/>\n";
        }
        break;
      case 4:
        out_ += "<circle vector-effect=\"non-scaling-stroke\" fill=\"none\" stroke=\"";
        out_ += kNearMissColour;
        out_ += "\" stroke-width=\"2\" cx=\"" + Px(cx) + "\" cy=\"" + Px(cy) + "\" r=\"7\"/>\n";
        break;
      default:
        out_ += "<path vector-effect=\"non-scaling-stroke\" fill=\"none\" stroke=\"" + marker_ +
                "\" stroke-width=\"1.5\" d=\"M" + Px(cx) + ' ' + Px(cy - 6.0) +
                "l6 6l-6 6l-6 -6z\"/>\n";
        break;
    }
    out_ += "<text x=\"" + Px(x + 28.0) + "\" y=\"" + Px(cy + 4.5) + "\" fill=\"" +
            (dark_ ? "#e0e0e0" : "#404040") + "\">";
    AppendXmlText(out_, text);
    out_ += "</text>\n";
    x += w;
  }
  out_ += "</g>\n";
  // Told back so that Draw can go on below: items on two rows give 40.
  height = y + row - top;
}

// A frame that shows bounds whole in a w by h area at (left, top), centred.
Frame FitFrame(const Bounds& b, double left, double top, double w, double h) {
  const double bw = b.maxX - b.minX, bh = b.maxY - b.minY;
  double scale = std::numeric_limits<double>::infinity();
  // A box without width sets no limit through its width, and the same holds for its height. If
  // neither sets one, the scale stays infinite and is replaced by 1.
  if (bw > 0.0) scale = std::min(scale, w / bw);
  if (bh > 0.0) scale = std::min(scale, h / bh);
  if (!std::isfinite(scale) || scale <= 0.0) scale = 1.0;
  Frame f;
  f.scale = scale;
  // Shares out the space left over on either side. A box of 100 by 50 in 400 by 300 gets the scale
  // 4; it fills the width, and the height holds 75 units, so maxY is raised by 12.5.
  f.minX = b.minX - (w / scale - bw) / 2.0;
  f.maxY = b.maxY + (h / scale - bh) / 2.0;
  f.left = left;
  f.top = top;
  return f;
}

// A close-up row of point i at top; returns its height.
double Picture::CloseUpRow(std::size_t i, double top) {
  const TTracePoint& point = record_.points[i];
  out_ += "<g class=\"close-up\" data-point=\"" + std::to_string(point.number) + "\">\n";
  const std::string heading = PointHeading(i);
  const std::vector<std::string> lines = Wrap(heading, width_ - 2.0 * kPad, kPanelTitleSize);
  TextBlock(kPad, top, lines, kPanelTitleSize, dark_ ? "#e0e0e0" : "#202020", true);
  // Nothing was picked, so there is nothing to frame: the row is just its heading, and the group
  // has to be closed on this way out as well.
  if (point.pos < 0) {
    out_ += "</g>\n";
    return TextBlockHeight(lines.size(), kPanelTitleSize) + 12.0;
  }
  const double headingHeight = TextBlockHeight(lines.size(), kPanelTitleSize) + 8.0;

  // The stretch that took the new pen, its two nodes and the point, with a margin.
  Bounds window;
  for (const TTracePiece& piece : point.pieces) {
    if (piece.newPen) window.Add(PieceBounds(piece));
  }
  if (window.Empty()) window.Add(point.fx, point.fy);
  window.Add(point.x, point.y);
  double size = std::max(window.maxX - window.minX, window.maxY - window.minY);
  // Written as a negation so that it also catches a size that is not a number. A single spot is
  // shown at a thousandth of the drawing's diagonal, 0.5 for a drawing of 300 by 400, or at 1 if
  // the drawing has no extent either.
  if (!(size > 0.0)) {
    const double w = all_.maxX - all_.minX, h = all_.maxY - all_.minY;
    const double diagonal = std::sqrt(w * w + h * h);
    size = diagonal > 0.0 ? diagonal * 1e-3 : 1.0;
  }
  // Taken before the window grows, so both corners move by the same amount: a size of 10 gives 2
  // on each side.
  const double margin = 0.2 * size;
  window.Add(window.minX - margin, window.minY - margin);
  window.Add(window.maxX + margin, window.maxY + margin);

  const bool both = options_.view == RenderView::kBoth;
  const double areaW = panelWidth_ - 2.0 * kMargin;
  // A panel of 440 leaves 380 for the drawing, which gives a height of 209; the least is 120, so
  // that narrow panels stay readable.
  const double areaH = std::max(areaW * kCloseUpShape, 120.0);
  const std::vector<std::string> noTitle;
  double height = 0.0;
  for (const bool after : {false, true}) {
    if ((after && options_.view == RenderView::kBefore) ||
        (!after && options_.view == RenderView::kAfter)) {
      continue;
    }
    PanelLayout layout;
    layout.left = after && both ? panelWidth_ + kGap : 0.0;
    layout.top = top + headingHeight;
    layout.width = panelWidth_;
    layout.title = Wrap(T(after ? Msg::kPicAfterShort : Msg::kPicBeforeShort),
                        panelWidth_ - 2.0 * kPad, kPanelTitleSize);
    // Repeats the formula of Panel, so that the frame starts where the clipped area does.
    const double titleHeight = TextBlockHeight(layout.title.size(), kPanelTitleSize) + 10.0;
    layout.height = titleHeight + areaH + 2.0 * kMargin;
    layout.frame =
        FitFrame(window, layout.left + kMargin, layout.top + titleHeight + kMargin, areaW, areaH);
    // Everything the panel's area shows, not only the window.
    layout.window.Add(layout.frame.minX - kMargin / layout.frame.scale,
                      layout.frame.maxY + kMargin / layout.frame.scale);
    layout.window.Add(layout.frame.minX + (areaW + kMargin) / layout.frame.scale,
                      layout.frame.maxY - (areaH + kMargin) / layout.frame.scale);
    layout.after = after;
    layout.closeUp = true;
    layout.point = i;
    Panel(layout);
    // The titles of the two sides may wrap to different numbers of lines; the row takes the height
    // of the taller panel.
    height = std::max(height, layout.height);
  }
  out_ += "</g>\n";
  return headingHeight + height + kGap;
}

std::string Picture::Draw() {
  Prepare();
  const bool both = options_.view == RenderView::kBoth;
  std::string body;
  double y = 0.0;
  // 0 stands for no chosen point. With a number, the title, legend and overview panels are left
  // out and the close-up of that point is drawn even if close-ups were not asked for.
  const bool overview = options_.onlyPoint == 0;
  if (overview) {
    // The title: the file and the mode.
    const std::string title =
        T(Msg::kPicMode, {options_.fileName, Wide(std::to_string(session_.Mode())),
                          cli::Text(options_.lang, session_.Mode() == 2   ? Msg::kTakesLineType
                                                   : session_.Mode() == 3 ? Msg::kTakesBoth
                                                                          : Msg::kTakesColour)});
    const std::vector<std::string> lines = Wrap(title, width_ - 2.0 * kPad, kTitleSize);
    TextBlock(kPad, 6.0, lines, kTitleSize, dark_ ? "#f0f0f0" : "#202020", true);
    y = 6.0 + TextBlockHeight(lines.size(), kTitleSize) + 6.0;
    double legend = 0.0;
    Legend(y, legend);
    y += legend + 8.0;

    const double areaW = panelWidth_ - 2.0 * kMargin;
    const double w = all_.maxX - all_.minX, h = all_.maxY - all_.minY;
    // Follows the drawing's proportions up to the limit: at a width of 380 a drawing of 200 by 100
    // gets 190, and one of 100 by 400 is held at 570 instead of 1520.
    double areaH = w > 0.0 ? std::min(areaW * h / w, areaW * kTallest) : areaW * kTallest;
    // A flat drawing needs no tall area. This matters when the width is zero too: the line above
    // then gives the full limit, which is cut to 120 here.
    if (!(h > 0.0)) areaH = std::min(areaH, 120.0);
    areaH = std::max(areaH, 60.0);
    const std::vector<std::string> beforeTitle =
        Wrap(T(Msg::kTitleBefore), panelWidth_ - 2.0 * kPad, kPanelTitleSize);
    const std::vector<std::string> afterTitle =
        Wrap(T(session_.Mode() == 2   ? Msg::kTitleAfterLineType
               : session_.Mode() == 3 ? Msg::kTitleAfterBoth
                                      : Msg::kTitleAfterColour),
             panelWidth_ - 2.0 * kPad, kPanelTitleSize);
    // Both panels reserve room for the longer of the two titles, so the drawings stand level and
    // can be compared across.
    const std::size_t titleLines = std::max(beforeTitle.size(), afterTitle.size());
    const double titleHeight = TextBlockHeight(titleLines, kPanelTitleSize) + 10.0;
    for (const bool after : {false, true}) {
      if ((after && options_.view == RenderView::kBefore) ||
          (!after && options_.view == RenderView::kAfter)) {
        continue;
      }
      PanelLayout layout;
      layout.left = after && both ? panelWidth_ + kGap : 0.0;
      layout.top = y;
      layout.width = panelWidth_;
      layout.height = titleHeight + areaH + 2.0 * kMargin;
      layout.title = after ? afterTitle : beforeTitle;
      layout.frame = FitFrame(all_, layout.left + kMargin, y + titleHeight + kMargin, areaW, areaH);
      layout.after = after;
      Panel(layout);
    }
    y += titleHeight + areaH + 2.0 * kMargin + kGap;
  }
  if (options_.closeUps || !overview) {
    for (std::size_t i = 0; i < record_.points.size(); ++i) {
      if (!overview && record_.points[i].number != options_.onlyPoint) continue;
      y += CloseUpRow(i, y);
    }
  }
  // The header states the full height, known only now that the parts are laid out. What was drawn
  // is set aside, leaving out_ empty, and appended again after the header.
  body.swap(out_);
  out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Px(width_) + "\" height=\"" +
          Px(y) + "\" viewBox=\"0 0 " + Px(width_) + ' ' + Px(y) +
          "\" stroke-linejoin=\"round\">\n";
  out_ += "<title>";
  AppendXmlText(out_, Utf8(options_.fileName));
  out_ += "</title>\n";
  // Strokes keep their width however far the picture is zoomed.
  out_ += "<style>path,circle,rect{vector-effect:non-scaling-stroke}</style>\n";
  out_ += "<rect width=\"100%\" height=\"100%\" fill=\"";
  out_ += dark_ ? "#2a2a2a" : "#f4f4f4";
  out_ += "\"/>\n";
  out_ += body;
  out_ += "</svg>\n";
  // A member is not moved from by itself, so the move is spelled out to save a copy of a long
  // text. It leaves the object used up.
  return std::move(out_);
}

}  // namespace

Look ChooseLook(const Session& session) {
  const TJGdata& jg = session.Store();
  const Palette palette(jg);
  const std::vector<int32_t>& before = session.KindsBefore();
  std::set<int32_t> colours;
  std::size_t light = 0, lines = 0;
  for (std::size_t p = 0; p < static_cast<std::size_t>(jg.EntN); ++p) {
    const TJwwEntNo& entry = jg.EntNo[p];
    const int32_t kind = p < before.size() ? before[p] : entry.yn;
    // Both the kind before the run and the present one are looked up, so the colours of replaced
    // entities count as well. The set takes care of repeats.
    for (const int32_t k : {kind, entry.yn}) {
      if (const TJwwEntAttr* att = AttrOf(jg, k, entry.no)) colours.insert(att->Col);
    }
    // The background is judged by lines alone, in their present state. A drawing without lines
    // gets the light one.
    if (entry.yn == kKindLine) {
      ++lines;
      if (Luminance(palette.Rgb(jg.EntLine[static_cast<std::size_t>(entry.no)].att.Col)) > 0.85)
        ++light;
    }
  }
  Look look;
  // A light background unless most of the drawing's lines are light themselves.
  look.dark = lines > 0 && light * 2 > lines;
  // The marks stand apart from the screen colours and from every colour the drawing uses.
  std::vector<int32_t> used;
  // From here the order matters: each colour chosen is added to the list before the next choice,
  // so the halos keep away from the marker and the second halo from the first.
  for (int32_t k = 0; k <= 9; ++k) used.push_back(TJGdata::GetColorDisp(k));
  for (const int32_t c : colours) used.push_back(palette.Rgb(c));
  // The panel's background, which a mark must not vanish into. Both values have three equal bytes,
  // so they need no FromHex.
  used.push_back(look.dark ? 0x1e1e1e : 0xffffff);
  used.push_back(FromHex(kNearMissRgb));
  const int32_t marker = Distinct(kMarkerChoices, used);
  look.marker = ColourText(marker);
  used.push_back(marker);
  const int32_t picked = Distinct(kPickedHaloChoices, used);
  look.pickedHalo = ColourText(picked);
  used.push_back(picked);
  look.newPenHalo = ColourText(Distinct(kNewPenHaloChoices, used));
  look.nearMiss = kNearMissColour;
  return look;
}

std::string ScreenColour(const Session& session, int32_t colour) {
  // Builds a Palette for the call, which looks through the whole colour table, so a caller with
  // many colours to ask for pays for that each time.
  return ColourText(Palette(session.Store()).Rgb(colour));
}

std::string SolidColour(const Session& session, int32_t colour, int32_t value) {
  // Follows the same rule as SolidPen in the picture, so both give a solid the same colour.
  return colour == kSolidColour ? ColourText(value & 0xFFFFFF) : ScreenColour(session, colour);
}

const char* DashOf(int32_t lineType) {
  // Null stands for solid, both for a number outside the table and for the entries that hold no
  // pattern.
  if (lineType < 0 || lineType >= static_cast<int32_t>(std::size(kDashes))) return nullptr;
  return kDashes[lineType];
}

void AppendXmlText(std::string& out, std::u16string_view text) { AppendXmlText(out, Utf8(text)); }

void AppendXmlText(std::string& out, std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    switch (c) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      case '\'': out += "&apos;"; continue;
      // A raw tab or line break inside an attribute would be read back as a space; written as a
      // character reference it survives, so the result can be used in attributes as well as in
      // text.
      case '\t': out += "&#9;"; continue;
      case '\n': out += "&#10;"; continue;
      case '\r': out += "&#13;"; continue;
      default: break;
    }
    if (c < 0x20) {
      // The three bytes are U+FFFD in UTF-8. XML 1.0 does not allow the other control characters
      // even as references, so one of them would make the whole picture unreadable.
      out += "\xEF\xBF\xBD";  // no character of XML
      continue;
    }
    // U+FFFE and U+FFFF are no characters of XML either.
    if (c == 0xEF && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(utf8[i + 2]) == 0xBE ||
         static_cast<unsigned char>(utf8[i + 2]) == 0xBF)) {
      out += "\xEF\xBF\xBD";
      // Together with the loop's own step this passes over the three bytes just replaced.
      i += 2;
      continue;
    }
    // Other bytes are copied as they are, one at a time, so the input must already be valid UTF-8.
    out += static_cast<char>(c);
  }
}

std::string RenderSvg(const Session& session, const Diagnostics& diagnostics,
                      const RenderOptions& options) {
  return Picture(session, diagnostics, options).Draw();
}

}  // namespace tomarigi::cli
