// The explain output. The stretch is counted from the curve's start for every kind: stretch 0
// runs from a line's first end, or a curve's start angle, to the first node (the engine counts
// a line's stretches from -1).
#include "cli/explain.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "cli/diagnostics.hpp"
#include "cli/shapes.hpp"
#include "platform/text_codec.hpp"
#include "store/jgdata.hpp"
#include "store/records.hpp"

namespace tomarigi::cli {
namespace {

// The table's reals; the JSON keeps every digit.
constexpr int kTableDigits = 10;
// Before the next item of a list in the table, under the first.
constexpr std::u16string_view kTableIndent = u"\n           ";

// Adds one for a line and leaves a circle or an arc as it is, so a line's -1 comes out as 0 and
// its 2 as 3. The table and the JSON both take their stretch number from here and so agree. The
// result is also the number, counted from 1, of the node where the stretch begins.
int32_t StretchFromStart(const TTracePoint& point) {
  return point.kind == kKindLine ? point.stretch + 1 : point.stretch;
}

void AppendInt(std::string& out, int64_t value) {
  // The longest 64-bit integer, -9223372036854775808, takes 20 characters, so to_chars cannot run
  // out of room here. It writes no terminating zero, which is why the text is appended up to
  // result.ptr.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// Both numbers go through AppendJsonNumber, so a coordinate that is not finite becomes null and
// the array still has two elements.
void AppendPair(std::string& out, double x, double y) {
  out += '[';
  AppendJsonNumber(out, x);
  out += ", ";
  AppendJsonNumber(out, y);
  out += ']';
}

// "name": value, with the separator before it.
void AppendField(std::string& out, const char* name, double value) {
  // The name goes out unescaped, so it must hold no quote or backslash. The leading comma means
  // that a field cannot come first in its object; AppendJsonPiece writes kind and new_pen before
  // any of them.
  out += ", \"";
  out += name;
  out += "\": ";
  AppendJsonNumber(out, value);
}

void AppendJsonPiece(std::string& out, const TTracePiece& piece) {
  out += "{\"kind\": \"";
  out += KindName(piece.kind);
  out += "\", \"new_pen\": ";
  out += piece.newPen ? "true" : "false";
  if (piece.kind == kKindLine) {
    AppendField(out, "x1", piece.x1);
    AppendField(out, "y1", piece.y1);
    AppendField(out, "x2", piece.x2);
    AppendField(out, "y2", piece.y2);
  } else {
    AppendField(out, "cx", piece.cx);
    AppendField(out, "cy", piece.cy);
    AppendField(out, "r", piece.r);
    // A circle ends at its radius. Flatness, angles and tilt are keys of an arc alone, so a reader
    // has to look at the kind before asking for them.
    if (piece.kind == kKindArc) {
      AppendField(out, "flatness", piece.he);
      AppendField(out, "start", piece.sa);
      AppendField(out, "end", piece.ea);
      AppendField(out, "tilt", piece.ka);
    }
  }
  out += '}';
}

// The keys written here are the same for every point. Where nothing was picked, picked, foot and
// stretch hold null instead of being left out, so programs can read them without testing whether
// they exist.
void AppendJsonPoint(std::string& out, const Session& session, const TTracePoint& point,
                     const PointDiagnostics& diagnostics) {
  // A negative position means that no entity was picked; the foot and the stretch are then not
  // read from the record.
  const bool picked = point.pos >= 0;
  out += "    {\n      \"number\": ";
  AppendInt(out, point.number);
  out += ",\n      \"x\": ";
  AppendJsonNumber(out, point.x);
  out += ", \"y\": ";
  AppendJsonNumber(out, point.y);
  out += ",\n      \"picked\": ";
  if (picked) {
    out += "{\"position\": ";
    AppendInt(out, point.pos);
    out += ", \"kind\": \"";
    out += KindName(point.kind);
    out += "\", \"line\": ";
    // The record line is above 0 just for an entity that stands in the file. A piece made at an
    // earlier point has none and gets null, where the table says so in words.
    const int32_t line = session.RecordLine(point.pos);
    if (line > 0) {
      AppendInt(out, line);
    } else {
      out += "null";
    }
    out += '}';
  } else {
    out += "null";
  }
  out += ",\n      \"foot\": ";
  if (picked) {
    AppendPair(out, point.fx, point.fy);
  } else {
    out += "null";
  }
  out += ",\n      \"nodes\": [";
  for (std::size_t k = 0; k < point.nodes.size(); ++k) {
    if (k > 0) out += ", ";
    AppendPair(out, point.nodes[k][0], point.nodes[k][1]);
  }
  out += "],\n      \"stretch\": ";
  if (picked) {
    AppendInt(out, StretchFromStart(point));
  } else {
    out += "null";
  }
  out += ",\n      \"pieces\": [";
  for (std::size_t k = 0; k < point.pieces.size(); ++k) {
    out += k > 0 ? ",\n        " : "\n        ";
    AppendJsonPiece(out, point.pieces[k]);
  }
  // Brings the closing bracket onto its own line after the last piece; an empty list stays "[]" on
  // one line.
  if (!point.pieces.empty()) out += "\n      ";
  out += "],\n";
  AppendJsonDiagnostics(out, diagnostics);
  out += "\n    }";
}

// A real for people: at most kTableDigits significant digits, trailing zeros dropped.
std::u16string Number(double value) {
  // Tested first because to_chars would write inf or nan. With ten significant digits, 0.1 + 0.2
  // comes out as 0.3 and 12345678901 as 1.23456789e+10.
  if (!std::isfinite(value)) return u"null";
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::general, kTableDigits);
  // The characters are all ASCII, so each one widens to the same UTF-16 unit without a decoder.
  return std::u16string(buffer, result.ptr);
}

std::u16string Count(int64_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string Point(double x, double y) { return u"(" + Number(x) + u", " + Number(y) + u")"; }

std::u16string PieceText(Lang lang, const TTracePiece& piece) {
  const std::u16string_view kind = KindWord(lang, piece.kind);
  if (piece.kind == kKindLine) {
    // The views in the list look into temporary strings, which live until the end of the full
    // expression; Format has copied them into its result by then.
    return Format(lang, Msg::kPieceLine,
                  {kind, Point(piece.x1, piece.y1), Point(piece.x2, piece.y2)});
  }
  std::u16string text =
      Format(lang, Msg::kPieceRound, {kind, Point(piece.cx, piece.cy), Number(piece.r)});
  if (piece.kind == kKindArc) {
    text += u" " + Format(lang, Msg::kPieceArcAngles, {Number(piece.sa), Number(piece.ea)});
    // Flatness 1 and tilt 0 describe a plain circular arc and are left out. The comparison is
    // exact, so a flatness of 0.9999999999999 is still printed, rounded to 1.
    if (piece.he != 1.0) text += u", " + Format(lang, Msg::kPieceFlatness, {Number(piece.he)});
    if (piece.ka != 0.0) text += u", " + Format(lang, Msg::kPieceTilt, {Number(piece.ka)});
  }
  return text;
}

// The line that states the new pen: what the mode gives the stretch.
std::u16string PenLine(Lang lang, const Session& session) {
  const int32_t colour = session.Store().CurCol, lineType = session.Store().CurLtp;
  // The arguments follow the numbering of each text: the line type comes first for mode 2 and the
  // colour first for mode 3. Mode 2 still names the host's colour, to say that it is not applied.
  switch (session.Mode()) {
    case 2:
      return Format(lang, Msg::kTablePenLineType,
                    {Count(lineType), LineTypeName(lang, lineType), Count(colour)});
    case 3:
      return Format(lang, Msg::kTablePenBoth,
                    {Count(colour), Count(lineType), LineTypeName(lang, lineType)});
    default: return Format(lang, Msg::kTablePenColour, {Count(colour)});
  }
}

// Has to agree with PenLine, since ExplainTable prints the two one under the other: in both, a
// mode other than 2 or 3 counts as colour.
Msg TakesOf(int32_t mode) {
  switch (mode) {
    case 2: return Msg::kTakesLineType;
    case 3: return Msg::kTakesBoth;
    default: return Msg::kTakesColour;
  }
}

std::u16string PointText(Lang lang, const Session& session, const TTracePoint& point) {
  std::u16string out =
      u"\n" + Format(lang, Msg::kTablePoint, {Count(point.number), Point(point.x, point.y)}) +
      u"\n";
  // Without a picked entity the block ends here, before the foot, the nodes and the stretch are
  // read.
  if (point.pos < 0) return out + Format(lang, Msg::kTablePickedNothing) + u"\n";
  const int32_t line = session.RecordLine(point.pos);
  const std::u16string where = line > 0 ? Format(lang, Msg::kTableLineOfFile, {Count(line)})
                                        : Format(lang, Msg::kTablePieceOfEarlier);
  out += Format(lang, Msg::kTablePicked, {KindWord(lang, point.kind), Count(point.pos), where});
  out += u"\n" + Format(lang, Msg::kTableFoot, {Point(point.fx, point.fy)}) + u"\n";
  out += Text(lang, Msg::kTableNodes);
  if (point.nodes.empty()) out += Text(lang, Msg::kTableNone);
  for (std::size_t k = 0; k < point.nodes.size(); ++k) {
    if (k > 0) out += kTableIndent;
    // Nodes are numbered from 1, the numbering that the stretch line below uses for its two ends.
    out += Count(static_cast<int64_t>(k) + 1) + u". " + Point(point.nodes[k][0], point.nodes[k][1]);
  }
  const int32_t stretch = StretchFromStart(point);
  const auto nodeCount = static_cast<int32_t>(point.nodes.size());
  // With 3 nodes, stretch 0 runs from the start to node 1, stretch 2 from node 2 to node 3, and
  // stretch 3 from node 3 to the end. With no nodes, stretch 0 runs from the start to the end.
  const std::u16string from = stretch == 0 ? std::u16string(Text(lang, Msg::kTableTheStart))
                                           : Format(lang, Msg::kTableNodeNumber, {Count(stretch)});
  const std::u16string to = stretch >= nodeCount
                                ? std::u16string(Text(lang, Msg::kTableTheEnd))
                                : Format(lang, Msg::kTableNodeNumber, {Count(stretch + 1)});
  out += u"\n" + Format(lang, Msg::kTableStretch, {Count(stretch), from, to}) + u"\n";
  out += Text(lang, Msg::kTablePieces);
  if (point.pieces.empty()) out += Text(lang, Msg::kTableNone);
  for (std::size_t k = 0; k < point.pieces.size(); ++k) {
    if (k > 0) out += kTableIndent;
    out += PieceText(lang, point.pieces[k]);
    if (point.pieces[k].newPen) out += Text(lang, Msg::kTableNewPenMark);
  }
  return out + u"\n";
}

}  // namespace

std::u16string TableNumber(double value) {
  if (!std::isfinite(value)) return u"null";
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::general, kTableDigits);
  return std::u16string(buffer, result.ptr);
}

// Without a precision, to_chars writes the fewest digits that still give the same double back, 24
// characters at most. JSON has no notation for infinity or NaN, hence the null.
void AppendJsonNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// The diagnostics must come from this same session: point i of the record is paired with point i
// of the diagnostics by index, with no check of the sizes.
std::string ExplainJson(const Session& session, const Diagnostics& diagnostics) {
  const TRunTrace& record = session.Record();
  std::string out = "{\n  \"mode\": ";
  AppendInt(out, session.Mode());
  // The host's current pen whatever the mode, and what of it the mode gives the stretch.
  out += ",\n  \"pen\": {\"colour\": ";
  AppendInt(out, session.Store().CurCol);
  out += ", \"line_type\": ";
  AppendInt(out, session.Store().CurLtp);
  out += "},\n  \"mode_takes\": [";
  // The three tests give ["colour"] for mode 1, ["line_type"] for mode 2 and both, with the comma
  // between them, for mode 3.
  if (session.Mode() != 2) out += "\"colour\"";
  if (session.Mode() == 3) out += ", ";
  if (session.Mode() != 1) out += "\"line_type\"";
  out += "],\n  \"gap\": ";
  AppendJsonNumber(out, diagnostics.gap);
  out += ",\n  \"points\": [";
  for (std::size_t i = 0; i < record.points.size(); ++i) {
    out += i > 0 ? ",\n" : "\n";
    AppendJsonPoint(out, session, record.points[i], diagnostics.points[i]);
  }
  if (!record.points.empty()) out += "\n  ";
  out += "]\n}\n";
  return out;
}

std::string ExplainTable(const Session& session, const Diagnostics& diagnostics, Lang lang) {
  const TRunTrace& record = session.Record();
  const int32_t mode = session.Mode();
  std::u16string out = Format(lang, Msg::kTableMode, {Count(mode), Text(lang, TakesOf(mode))});
  out += u"\n" + PenLine(lang, session) + u"\n";
  if (record.points.empty()) out += Format(lang, Msg::kTableNoPoint) + u"\n";
  std::string bytes;
  platform::Utf16ToUtf8(out, bytes);
  for (std::size_t i = 0; i < record.points.size(); ++i) {
    const TTracePoint& point = record.points[i];
    std::string text;
    // Each point is encoded by itself because AppendTableDiagnostics appends UTF-8 bytes, which
    // have to land directly after the text of their own point.
    platform::Utf16ToUtf8(PointText(lang, session, point), text);
    bytes += text;
    // A point that picked nothing gets no diagnostic lines in the table, though its JSON object
    // still has the fields.
    if (point.pos >= 0) AppendTableDiagnostics(bytes, diagnostics.points[i], lang);
  }
  return bytes;
}

}  // namespace tomarigi::cli
