// The view's page: the drawing as data (one record per entity, the pens apart), the points with
// their explanations and close-up windows, and the page's own script and style. Nothing is
// fetched: the page holds everything, and its security policy forbids any other source.
#include "cli/view.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "cli/explain.hpp"
#include "cli/render.hpp"
#include "cli/shapes.hpp"
#include "cli/view_page.hpp"
#include "engine/engine_detail.hpp"
#include "geom/angles.hpp"
#include "platform/text_codec.hpp"
#include "store/entity_rules.hpp"
#include "store/jgdata.hpp"
#include "store/records.hpp"

namespace tomarigi::cli {
namespace {

// The script takes a curve for closed when its start is exactly 0 and its end exactly 360, so a
// circle piece has to end on this very value.
constexpr double kFullTurn = 360.0;
// A stretch 10 wide and 4 high gets a margin of 2 on each side, so its window is 14 by 8.
constexpr double kCloseUpMargin = 0.2;  // of the stretch's larger side, all round
// A point's explanation and nodes are cut to this many lines and nodes.
constexpr std::size_t kExplainLines = 80;
constexpr std::size_t kNodesShown = 2000;

std::string Utf8(std::u16string_view text) {
  std::string out;
  platform::Utf16ToUtf8(text, out);
  return out;
}

// Text of the page (UTF-8, Japanese too) as an argument of the catalogue's texts.
std::u16string Wide(const std::string& utf8) {
  std::u16string text;
  platform::Utf8ToUtf16(utf8, text);
  return text;
}

// A JSON string that can stand inside a script element: no "<", ">" or "&" as themselves.
void AppendString(std::string& out, std::string_view utf8) {
  constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : utf8) {
    // Without the cast, a platform with signed char would see UTF-8 bytes from 0x80 up as
    // negative, take them for control characters below 0x20 and break Japanese text.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  out += '"';
}

void AppendNumber(std::string& out, double value) { AppendJsonNumber(out, value); }

// Writes a comma before each value, the first included, so something must already stand in the
// array. Callers that open a bracket therefore write one number with AppendNumber first: "[", then
// 1, then {2, 3} gives "[1,2,3".
void AppendNumbers(std::string& out, std::initializer_list<double> values) {
  for (const double v : values) {
    out += ',';
    AppendNumber(out, v);
  }
}

void AppendInt(std::string& out, int64_t value) {
  // The longest int64_t takes 20 characters with its sign. to_chars writes no terminating zero,
  // hence the append by range.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// The text cut after kExplainLines lines, saying how many more there were.
std::string Shortened(const std::string& text) {
  // Steps past one newline per turn. A text with fewer than 80 newlines comes back whole;
  // otherwise at ends just after the 80th.
  std::size_t at = 0;
  for (std::size_t line = 0; line < kExplainLines; ++line) {
    at = text.find('\n', at);
    if (at == std::string::npos) return text;
    ++at;
  }
  // The newlines left, plus one for the last line, which has none of its own: of 100 lines joined
  // by 99 newlines, 19 newlines remain, so 20 more lines are reported.
  const auto rest = static_cast<std::size_t>(std::count(
                        text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), '\n')) +
                    1;
  return text.substr(0, at) + "... (" + std::to_string(rest) + " more lines: tomarigi-cli explain)";
}

// A circle piece becomes a round curve from 0 to 360. Whatever else comes in is read as an arc and
// goes through the same conversion as the stored arcs, so halos lie exactly over entities. Lines
// have to be sorted out by the caller, as AddPiece and the new-pen loop in Points do.
TCurve PieceCurve(const TTracePiece& piece) {
  if (piece.kind == kKindCircle)
    return TCurve{piece.cx, piece.cy, piece.r, 1.0, 0.0, kFullTurn, 0.0};
  TJwwEntArc arc;
  arc.cx = piece.cx, arc.cy = piece.cy, arc.cr = piece.r;
  arc.sa = piece.sa, arc.ea = piece.ea, arc.he = piece.he, arc.ka = piece.ka;
  return detail::CurveOfArc(arc);
}

// A curve is framed by sampled points of its own sweep rather than by its whole circle, so the
// close-up of a short arc with a large radius stays tight.
void AddPiece(Bounds& window, const TTracePiece& piece) {
  if (piece.kind == kKindLine) {
    window.Add(piece.x1, piece.y1);
    window.Add(piece.x2, piece.y2);
    return;
  }
  AddCurveOutline(window, PieceCurve(piece));
}

// Gathers the parts of the page's JSON and then wraps them in HTML. The pens and the extent are
// by-products of writing the entities and are shared through members, so the order of calls in
// Build matters. The session, diagnostics and options are held by reference and must outlive the
// object.
class Page {
 public:
  Page(const Session& session, const Diagnostics& diagnostics, const ViewOptions& options)
      : session_(session), diagnostics_(diagnostics), options_(options), jg_(session.Store()) {}

  std::string Build();

 private:
  std::string T(Msg id, std::initializer_list<std::u16string_view> args = {}) const {
    return FormatUtf8(options_.lang, id, args);
  }
  // Returns the index of a pen in the page's pen list and adds the pen at its first use.
  int32_t Pen(const std::string& colour, int32_t lineType, bool fill);
  // The geometry of the entity (kind, no) after its kind; false for kinds not drawn.
  bool Geometry(std::string& out, int32_t kind, int32_t no);
  void Entities(std::string& out);
  void Points(std::string& out);
  void Texts(std::string& out);

  const Session& session_;
  const Diagnostics& diagnostics_;
  const ViewOptions& options_;
  const TJGdata& jg_;
  // From colour, line type and fill to the pen's index; its size is also the next free index.
  std::map<std::tuple<std::string, int32_t, bool>, int32_t> penIndex_;
  // The pens as JSON arrays of colour, dash pattern and fill flag, joined by commas. The outer
  // brackets are added in Build.
  std::string pens_;
  // The box the page fits to. Geometry grows it as a side effect, Points reads it for lone points,
  // and Build adds the points themselves last.
  Bounds extent_;
  std::vector<int32_t> owner_;  // the point whose piece each position is, 0 for the file's
};

int32_t Page::Pen(const std::string& colour, int32_t lineType, bool fill) {
  const char* dash = fill ? nullptr : DashOf(lineType);
  // A filled pen has no dashes, so its line type is left out of the key: red fills with line types
  // 3 and 5 share one pen, while red lines with those types get two.
  const auto key = std::make_tuple(colour, fill ? 0 : lineType, fill);
  const auto found = penIndex_.find(key);
  if (found != penIndex_.end()) return found->second;
  // Taken before the insertion, so the first pen is 0 and the index equals the entry's place in
  // pens_, which is how the script looks it up.
  const auto index = static_cast<int32_t>(penIndex_.size());
  penIndex_.emplace(key, index);
  pens_ += index > 0 ? ",[" : "[";
  AppendString(pens_, colour);
  pens_ += ',';
  AppendString(pens_, dash != nullptr ? dash : "");
  pens_ += fill ? ",1]" : ",0]";
  return index;
}

// Appends the numbers with a leading comma each, ready to follow a record's head, and grows
// extent_ for most kinds. The kind comes from the caller because an entity's kind before the run
// may differ from the one stored now; no is the index within that kind's own array, not the
// position in EntNo.
bool Page::Geometry(std::string& out, int32_t kind, int32_t no) {
  const auto i = static_cast<std::size_t>(no);
  // Shared by texts and dimensions, so both give the script the same five fields: position,
  // height, angle and string.
  auto text = [&](const TJwwEntText& t) {
    double height = t.mh;
    // Styles 1 to 10 take their height from the style table, with cn as the direct index: cn 3
    // reads Mojisyu[3]. Other values keep the text's own height.
    if (t.cn >= 1 && t.cn <= 10) height = jg_.Mojisyu[static_cast<std::size_t>(t.cn)].MjsH;
    // The second pair of coordinates is used as a direction, not as an end point: (0, 5) is a text
    // running upwards.
    AppendNumbers(out, {t.x1, t.y1, std::fabs(height), VectorAngleDeg(t.x2, t.y2)});
    out += ',';
    AppendString(out, Utf8(t.st));
    extent_.Add(t.x1, t.y1);
  };
  switch (kind) {
    case kKindLine: {
      const TJwwEntLine& l = jg_.EntLine[i];
      AppendNumbers(out, {l.x1, l.y1, l.x2, l.y2});
      extent_.Add(l.x1, l.y1);
      extent_.Add(l.x2, l.y2);
      return true;
    }
    case kKindCircle:
    case kKindArc: {
      const TCurve c = kind == kKindCircle ? detail::CurveOfCircle(jg_.EntCirc[i])
                                           : detail::CurveOfArc(jg_.EntArc[i]);
      AppendNumbers(out, {c.cx, c.cy, c.r, c.he, c.sa, c.ea, c.ka});
      // Covers the full ellipse at whatever tilt, even for an arc. With r 10, a flatness of 0.5
      // gives a reach of 10 and a flatness of 2 gives 20. Too large a box does no harm here; too
      // small a one would crop the fitted view.
      const double reach = std::fabs(c.r) * std::max(1.0, std::fabs(c.he));
      extent_.Add(c.cx - reach, c.cy - reach);
      extent_.Add(c.cx + reach, c.cy + reach);
      return true;
    }
    case kKindText:
      // A text without a direction is not drawn, and returning false before anything is appended
      // keeps it out of the entity list.
      if (jg_.EntText[i].x2 == 0.0 && jg_.EntText[i].y2 == 0.0) return false;
      text(jg_.EntText[i]);
      return true;
    case kKindPoint:
      AppendNumbers(out, {jg_.EntPnt[i].px, jg_.EntPnt[i].py});
      extent_.Add(jg_.EntPnt[i].px, jg_.EntPnt[i].py);
      return true;
    case kKindMark:
      AppendNumbers(out, {jg_.EntMark[i].px, jg_.EntMark[i].py});
      extent_.Add(jg_.EntMark[i].px, jg_.EntMark[i].py);
      return true;
    // The line's four numbers come first, so the text fields start four places later than in a
    // plain text; the script adds that 4 for kind 7.
    case kKindDim: {
      const TJwwEntDim& d = jg_.EntDim[i];
      AppendNumbers(out, {d.lin.x1, d.lin.y1, d.lin.x2, d.lin.y2});
      extent_.Add(d.lin.x1, d.lin.y1);
      extent_.Add(d.lin.x2, d.lin.y2);
      text(d.txt);
      return true;
    }
    case kKindSolid2:
      AppendNumbers(out,
                    {jg_.EntSld2[i].x1, jg_.EntSld2[i].y1, jg_.EntSld2[i].x2, jg_.EntSld2[i].y2});
      return true;
    case kKindSolid3: {
      const TJwwEntSld3& s = jg_.EntSld3[i];
      AppendNumbers(out, {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3});
      extent_.Add(s.x1, s.y1);
      extent_.Add(s.x2, s.y2);
      return true;
    }
    case kKindSolid4: {
      const TJwwEntSld4& s = jg_.EntSld4[i];
      AppendNumbers(out, {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4});
      extent_.Add(s.x1, s.y1);
      extent_.Add(s.x3, s.y3);
      return true;
    }
    // The order differs from that of circles and arcs: the tilt comes before the angles, and the
    // last number is the sweep, not the end angle. The script's roundSolid reads them in this
    // order.
    case kKindSolidC:
    case kKindSolidE: {
      const TJwwEntSldC& s = kind == kKindSolidC ? jg_.EntSldC[i] : jg_.EntSldE[i];
      AppendNumbers(out, {s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da});
      return true;
    }
    case kKindSolidO:
    case kKindSolidG: {
      const TJwwEntSldD& s = kind == kKindSolidO ? jg_.EntSldO[i] : jg_.EntSldG[i];
      AppendNumbers(out, {s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da});
      return true;
    }
    default: return false;
  }
}

// One record per entity: [side, kind, pen, line, colour, line type, layer group, layer, point
// that cut it, whether it took the new pen, geometry...]; side 1 before the run only, 2 after
// it only, 3 both.
void Page::Entities(std::string& out) {
  const std::vector<int32_t>& before = session_.KindsBefore();
  const TRunTrace& record = session_.Record();
  // One slot for each position of the store as it is after the run; 0 stands for an entity that no
  // point produced.
  owner_.assign(static_cast<std::size_t>(jg_.EntN), 0);
  std::vector<int32_t> newPen(static_cast<std::size_t>(jg_.EntN), 0);
  for (const TTracePoint& point : record.points) {
    for (std::size_t k = 0; k < point.pieces.size(); ++k) {
      // A point's pieces lie one after another from firstPiece: with firstPiece 120, three pieces
      // take positions 120, 121 and 122.
      const auto p = static_cast<std::size_t>(point.firstPiece) + k;
      // A position outside the store is passed over. If two points name the same position, the
      // later one in the record wins.
      if (p < owner_.size()) owner_[p] = point.number, newPen[p] = point.pieces[k].newPen ? 1 : 0;
    }
  }
  out += '[';
  bool first = true;
  for (int32_t p = 0; p < jg_.EntN; ++p) {
    const auto i = static_cast<std::size_t>(p);
    const TJwwEntNo& entry = jg_.EntNo[i];
    // Positions that existed before the run keep the kind they had then, so an entity removed by
    // the run can still be drawn on the "before" side. Positions past the end of the old list take
    // the current kind.
    const int32_t kind = i < before.size() ? before[i] : entry.yn;
    // Two bits: there before gives 1, there now gives 2. An entity cut away gets 1, a piece added
    // gets 2 and an untouched one gets 3; the script tests them against the side it shows.
    const int32_t side = (i < before.size() && before[i] != 0 ? 1 : 0) | (entry.yn != 0 ? 2 : 0);
    if (side == 0 || kind == 0) continue;
    std::string geometry;
    // The geometry is built in a string of its own, so that a kind that is not drawn leaves
    // neither a half record nor a stray comma behind.
    if (!Geometry(geometry, kind, entry.no)) continue;
    TJwwEntAttr att;
    std::string colour;
    bool fill = false;
    switch (kind) {
      case kKindLine: att = jg_.EntLine[static_cast<std::size_t>(entry.no)].att; break;
      case kKindCircle: att = jg_.EntCirc[static_cast<std::size_t>(entry.no)].att; break;
      case kKindArc: att = jg_.EntArc[static_cast<std::size_t>(entry.no)].att; break;
      case kKindText: {
        const TJwwEntText& t = jg_.EntText[static_cast<std::size_t>(entry.no)];
        att = t.att;
        // The same rule as for the height: styles 1 to 10 bring their own colour. The change is
        // made to a local copy of the attributes.
        if (t.cn >= 1 && t.cn <= 10) att.Col = jg_.Mojisyu[static_cast<std::size_t>(t.cn)].MjsC;
        fill = true;
        break;
      }
      case kKindPoint: att = jg_.EntPnt[static_cast<std::size_t>(entry.no)].att, fill = true; break;
      case kKindMark: att = jg_.EntMark[static_cast<std::size_t>(entry.no)].att; break;
      case kKindDim: att = jg_.EntDim[static_cast<std::size_t>(entry.no)].lin.att; break;
      case kKindSolid2: {
        const TJwwEntSld2& s = jg_.EntSld2[static_cast<std::size_t>(entry.no)];
        // This solid is drawn as a line, so fill stays false and its line type still chooses a
        // dash pattern.
        att = s.att, colour = SolidColour(session_, s.att.Col, s.Color);
        break;
      }
      case kKindSolid3: {
        const TJwwEntSld3& s = jg_.EntSld3[static_cast<std::size_t>(entry.no)];
        att = s.att, colour = SolidColour(session_, s.att.Col, s.Color), fill = true;
        break;
      }
      case kKindSolid4: {
        const TJwwEntSld4& s = jg_.EntSld4[static_cast<std::size_t>(entry.no)];
        att = s.att, colour = SolidColour(session_, s.att.Col, s.Color), fill = true;
        break;
      }
      case kKindSolidC:
      case kKindSolidE: {
        const TJwwEntSldC& s = kind == kKindSolidC
                                   ? jg_.EntSldC[static_cast<std::size_t>(entry.no)]
                                   : jg_.EntSldE[static_cast<std::size_t>(entry.no)];
        att = s.att, colour = SolidColour(session_, s.att.Col, s.Color), fill = true;
        break;
      }
      // Geometry has already turned away the unknown kinds, so just the two kinds that share this
      // record type arrive here.
      default: {
        const TJwwEntSldD& s = kind == kKindSolidO
                                   ? jg_.EntSldO[static_cast<std::size_t>(entry.no)]
                                   : jg_.EntSldG[static_cast<std::size_t>(entry.no)];
        att = s.att, colour = SolidColour(session_, s.att.Col, s.Color), fill = true;
        break;
      }
    }
    // The solids have asked SolidColour by now; the other kinds, and a solid that got an empty
    // answer, take the screen colour of their colour number.
    if (colour.empty()) colour = ScreenColour(session_, att.Col);
    out += first ? "\n[" : ",\n[";
    first = false;
    AppendInt(out, side);
    out += ',';
    AppendInt(out, kind);
    out += ',';
    AppendInt(out, Pen(colour, att.Ltp, fill));
    // Side, kind and pen plus these seven make the ten leading values that the script skips as
    // HEAD. It also reads them by index, such as 3 for the file line, 8 for the point and 9 for
    // the new pen, so a change here has to be made there too.
    for (const int32_t v :
         {session_.RecordLine(p), att.Col, att.Ltp, att.LGrp, att.Lay, owner_[i], newPen[i]}) {
      out += ',';
      AppendInt(out, v);
    }
    out += geometry;
    out += ']';
  }
  out += "\n]";
}

// Writes one object per point: its texts, close-up window, nodes, diagnostics and halos. It has to
// run after Entities, because the window of a lone point is sized from extent_.
void Page::Points(std::string& out) {
  const TRunTrace& record = session_.Record();
  // The explain table, one block for each point after the heading.
  const std::string table = ExplainTable(session_, diagnostics_, options_.lang);
  std::vector<std::string> blocks;
  // Splits at blank lines: a heading followed by the blocks A and B gives three entries, so point
  // i finds its text at i + 1. The last block ends at the end of the table, and at then moves past
  // the size and stops the loop.
  for (std::size_t at = 0; at <= table.size();) {
    std::size_t end = table.find("\n\n", at);
    if (end == std::string::npos) end = table.size();
    blocks.push_back(table.substr(at, end - at));
    at = end + 2;
  }
  out += '[';
  for (std::size_t i = 0; i < record.points.size(); ++i) {
    const TTracePoint& point = record.points[i];
    // With fewer diagnostics than points, the rest get null, and their lists of misses and tiny
    // pieces stay empty.
    const PointDiagnostics* d = i < diagnostics_.points.size() ? &diagnostics_.points[i] : nullptr;
    out += i > 0 ? ",\n{\"n\":" : "\n{\"n\":";
    AppendInt(out, point.number);
    out += ",\"x\":";
    AppendNumber(out, point.x);
    out += ",\"y\":";
    AppendNumber(out, point.y);
    // The second argument is empty here, so a space that stood before it would be left at the end;
    // the next line drops it.
    std::string heading = T(Msg::kPicPoint, {Wide(std::to_string(point.number)), u""});
    if (!heading.empty() && heading.back() == ' ') heading.pop_back();
    std::string what;
    if (point.pos < 0) {
      what = T(Msg::kPicNothingPicked);
    } else {
      // A positive number is a line of the file. Otherwise the text calls the picked entity a
      // piece.
      const int32_t line = session_.RecordLine(point.pos);
      // A line's stretch is recorded one lower than a curve's. After this step both count from 0,
      // and the text adds 1: a line's -1 and a curve's 0 both read as stretch 1. The total is the
      // nodes plus one, so three nodes give four stretches.
      const int32_t stretch = point.kind == kKindLine ? point.stretch + 1 : point.stretch;
      what =
          T(Msg::kPicPicked,
            {KindWord(options_.lang, point.kind),
             Wide(line > 0 ? T(Msg::kPicOnLine, {Wide(std::to_string(line))}) : T(Msg::kPicAPiece)),
             Wide(std::to_string(stretch + 1)), Wide(std::to_string(point.nodes.size() + 1))});
    }
    out += ",\"heading\":";
    AppendString(out, heading);
    out += ",\"what\":";
    AppendString(out, what);
    out += ",\"explain\":";
    AppendString(out, Shortened(i + 1 < blocks.size() ? blocks[i + 1] : std::string()));
    // The close-up: the stretch in the new pen, its nodes and the point, with a margin.
    Bounds window;
    if (point.pos >= 0) {
      for (const TTracePiece& piece : point.pieces) {
        // Pieces that kept their old pen are left out; otherwise the window would open on the
        // whole entity instead of the stretch that changed.
        if (piece.newPen) AddPiece(window, piece);
      }
      if (window.Empty()) window.Add(point.fx, point.fy);
    }
    window.Add(point.x, point.y);
    out += ",\"window\":";
    // Bounds drops points that are not finite, so the window can still be empty here. The script
    // answers null by centring on the point without changing the zoom.
    if (!window.Empty()) {
      double size = std::max(window.maxX - window.minX, window.maxY - window.minY);
      // A point alone: a window of a twentieth of the drawing about it.
      if (!(size > 0.0)) {
        size = std::max(extent_.maxX - extent_.minX, extent_.maxY - extent_.minY) * 0.05;
        // An extent still empty gives minus infinity above, and a drawing of a single spot gives
        // 0. Both fall back to 1, so the window keeps a positive size.
        if (!(size > 0.0)) size = 1.0;
      }
      const double margin = kCloseUpMargin * size;
      out += '[';
      AppendNumber(out, window.minX - margin);
      AppendNumbers(out, {window.minY - margin, window.maxX + margin, window.maxY + margin});
      out += ']';
    } else {
      out += "null";
    }
    out += ",\"nodes\":[";
    // Of very many nodes, those about the stretch.
    const auto stretch = static_cast<std::size_t>(
        std::max(0, point.kind == kKindLine ? point.stretch + 1 : point.stretch));
    // Centres the cut on the stretch: for stretch 5000 the nodes from 4000 up to 6000 are written,
    // for stretch 300 the first 2000. A negative stretch was raised to 0 above, before the cast to
    // an unsigned type could make it huge.
    const std::size_t from = stretch > kNodesShown / 2 ? stretch - kNodesShown / 2 : 0;
    const std::size_t to = std::min(point.nodes.size(), from + kNodesShown);
    for (std::size_t k = from; k < to; ++k) {
      out += k > from ? ",[" : "[";
      AppendNumber(out, point.nodes[k][0]);
      AppendNumbers(out, {point.nodes[k][1]});
      out += ']';
    }
    out += "],\"misses\":[";
    if (d != nullptr) {
      // Each miss is written as x, y and gap; the script draws a ring at the first two and labels
      // it with the third.
      for (std::size_t k = 0; k < d->nearMisses.size(); ++k) {
        const NearMiss& miss = d->nearMisses[k];
        out += k > 0 ? ",[" : "[";
        AppendNumber(out, miss.at[0]);
        AppendNumbers(out, {miss.at[1], miss.gap});
        out += ']';
      }
    }
    out += "],\"tiny\":[";
    if (d != nullptr) {
      for (std::size_t k = 0; k < d->tiny.size(); ++k) {
        Bounds w;
        // The diagnostics name tiny pieces by their index in this point's list. The mark goes to
        // the middle of the piece's box, so a piece from (0, 0) to (2, 4) is marked at (1, 2).
        AddPiece(w, point.pieces[static_cast<std::size_t>(d->tiny[k])]);
        out += k > 0 ? ",[" : "[";
        AppendNumber(out, (w.minX + w.maxX) / 2.0);
        AppendNumbers(out, {(w.minY + w.maxY) / 2.0});
        out += ']';
      }
    }
    // The halos: the picked entity as it was, the stretches in the new pen as they were added.
    out += "],\"picked\":";
    const std::vector<int32_t>& before = session_.KindsBefore();
    std::string picked;
    if (point.pos >= 0 && point.pos < jg_.EntN) {
      const auto p = static_cast<std::size_t>(point.pos);
      const int32_t kind = p < before.size() ? before[p] : point.kind;
      // Halos are made for lines, circles and arcs; other picked kinds end as null. Geometry
      // starts with a comma, so its text can directly follow the kind number.
      if (kind >= kKindLine && kind <= kKindArc && Geometry(picked, kind, jg_.EntNo[p].no)) {
        out += '[';
        AppendInt(out, kind);
        out += picked + ']';
      }
    }
    if (picked.empty()) out += "null";
    out += ",\"newPen\":[";
    bool firstPiece = true;
    for (const TTracePiece& piece : point.pieces) {
      if (!piece.newPen) continue;
      out += firstPiece ? "[" : ",[";
      firstPiece = false;
      // The kind comes first and the geometry follows from index 1, laid out as in the entity
      // records, so the script draws both with the same function.
      AppendInt(out, piece.kind);
      if (piece.kind == kKindLine) {
        AppendNumbers(out, {piece.x1, piece.y1, piece.x2, piece.y2});
      } else {
        const TCurve c = PieceCurve(piece);
        AppendNumbers(out, {c.cx, c.cy, c.r, c.he, c.sa, c.ea, c.ka});
      }
      out += ']';
    }
    out += "]}";
  }
  out += "\n]";
}

// The keys are the names under which the script reads these texts, so the two lists must change
// together. Placeholders go out unfilled, because their values depend on what the pointer is over.
void Page::Texts(std::string& out) {
  const struct {
    const char* key;
    Msg id;
  } texts[] = {
      {"before", Msg::kPicBeforeShort},
      {"after", Msg::kPicAfterShort},
      {"points", Msg::kViewPoints},
      {"fit", Msg::kViewFit},
      {"hint", Msg::kViewHint},
      {"legendPoint", Msg::kPicLegendPoint},
      {"legendNode", Msg::kPicLegendNode},
      {"legendPicked", Msg::kPicLegendPicked},
      {"legendNewPen", Msg::kPicLegendNewPen},
      {"legendNearMiss", Msg::kPicLegendNearMiss},
      {"legendTiny", Msg::kPicLegendTiny},
      {"entity", Msg::kPicEntity},
      {"lineOfFile", Msg::kPicLineOfFile},
      {"pieceOf", Msg::kPicPieceOf},
      {"gap", Msg::kPicGap},
      {"kindLine", Msg::kKindLine},
      {"kindCircle", Msg::kKindCircle},
      {"kindArc", Msg::kKindArc},
      {"kindOther", Msg::kKindOther},
  };
  out += '{';
  bool first = true;
  for (const auto& t : texts) {
    if (!first) out += ',';
    first = false;
    AppendString(out, t.key);
    out += ':';
    AppendString(out, Utf8(Text(options_.lang, t.id)));  // the page fills in the arguments
  }
  out += '}';
}

std::string Page::Build() {
  std::string entities, points, texts;
  // This call comes first: it fills pens_ and the extent that Points falls back on.
  Entities(entities);
  Points(points);
  Texts(texts);
  // Points may lie outside the drawing, so they widen the extent to keep them in sight when the
  // page fits everything.
  for (const TTracePoint& point : session_.Record().points) extent_.Add(point.x, point.y);
  // With nothing finite to show the box would hold infinities; a square of 100 gives the script a
  // real size for its first fit and its grid.
  if (extent_.Empty()) extent_ = Bounds{0.0, 0.0, 100.0, 100.0};
  const Look look = ChooseLook(session_);
  const std::string file = Utf8(options_.fileName);
  // Mode 2 is titled as taking the line type and mode 3 as taking both; other modes read as taking
  // the colour.
  const std::string title =
      T(Msg::kPicMode, {options_.fileName, Wide(std::to_string(session_.Mode())),
                        Text(options_.lang, session_.Mode() == 2   ? Msg::kTakesLineType
                                            : session_.Mode() == 3 ? Msg::kTakesBoth
                                                                   : Msg::kTakesColour)});
  std::string data = "{\"title\":";
  AppendString(data, title);
  data += ",\"mode\":";
  AppendInt(data, session_.Mode());
  data += ",\"gap\":";
  AppendNumber(data, diagnostics_.gap);
  data += ",\"dark\":";
  data += look.dark ? "true" : "false";
  data += ",\"colours\":{\"marker\":";
  AppendString(data, look.marker);
  data += ",\"picked\":";
  AppendString(data, look.pickedHalo);
  data += ",\"newPen\":";
  AppendString(data, look.newPenHalo);
  data += ",\"nearMiss\":";
  AppendString(data, look.nearMiss);
  data += "},\"extent\":[";
  AppendNumber(data, extent_.minX);
  AppendNumbers(data, {extent_.minY, extent_.maxX, extent_.maxY});
  // The parts below are finished JSON and go in as they are, except the pens, which still lack
  // their outer brackets.
  data += "],\"texts\":" + texts;
  data += ",\"pens\":[" + pens_ + "]";
  data += ",\"entities\":" + entities;
  data += ",\"points\":" + points + "}";

  std::string page;
  // Reserved up front so that appending the data, by far the largest part of a big drawing, does
  // not copy the page again.
  page.reserve(data.size() + 32768);
  page += "<!DOCTYPE html>\n<html lang=\"";
  page += options_.lang == Lang::kJapanese ? "ja" : "en";
  page += "\">\n<head>\n<meta charset=\"utf-8\">\n";
  // The page holds all it needs: nothing may be fetched.
  page +=
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src data:\">\n";
  page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  // Here the title stands in markup rather than in a JSON string, so it needs the XML form of
  // escaping and not that of AppendString.
  AppendXmlText(page, title);
  page += "</title>\n";
  page += ViewPageHead();
  page += "</head>\n<body>\n";
  page += ViewPageBody();
  // The browser does not run a script element of this type; the page's script finds it by its id
  // and parses the text. It has to come before that script, which reads it as soon as it starts.
  page += "<script type=\"application/json\" id=\"view-data\">";
  page += data;
  page += "</script>\n<script>\n";
  page += ViewPageScript();
  page += "</script>\n</body>\n</html>\n";
  (void)file;
  return page;
}

}  // namespace

// Returns the page as one UTF-8 string and writes no file. The Page is a temporary, so the
// references it holds are used during this call alone.
std::string ViewHtml(const Session& session, const Diagnostics& diagnostics,
                     const ViewOptions& options) {
  return Page(session, diagnostics, options).Build();
}

}  // namespace tomarigi::cli
