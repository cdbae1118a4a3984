// The explain output. The stretch is counted from the curve's start for every kind: stretch 0
// runs from a line's first end, or a curve's start angle, to the first node (the engine counts
// a line's stretches from -1).
#include "cli/explain.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "cli/diagnostics.hpp"
#include "store/records.hpp"

namespace tomarigi::cli {
namespace {

const char* KindName(int32_t kind) {
  switch (kind) {
    case kKindLine: return "line";
    case kKindCircle: return "circle";
    case kKindArc: return "arc";
    default: return "other";
  }
}

const char* ModeName(int32_t mode) {
  switch (mode) {
    case 2: return "line type";
    case 3: return "colour and line type";
    default: return "colour";
  }
}

int32_t StretchFromStart(const TTracePoint& point) {
  return point.kind == kKindLine ? point.stretch + 1 : point.stretch;
}

void AppendInt(std::string& out, int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void AppendPair(std::string& out, double x, double y) {
  out += '[';
  AppendJsonNumber(out, x);
  out += ", ";
  AppendJsonNumber(out, y);
  out += ']';
}

// "name": value, with the separator before it.
void AppendField(std::string& out, const char* name, double value) {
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
    if (piece.kind == kKindArc) {
      AppendField(out, "flatness", piece.he);
      AppendField(out, "start", piece.sa);
      AppendField(out, "end", piece.ea);
      AppendField(out, "tilt", piece.ka);
    }
  }
  out += '}';
}

void AppendJsonPoint(std::string& out, const Session& session, const TTracePoint& point,
                     const PointDiagnostics& diagnostics) {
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
  if (!point.pieces.empty()) out += "\n      ";
  out += "],\n";
  AppendJsonDiagnostics(out, diagnostics);
  out += "\n    }";
}

// A real for people: the same shortest text.
std::string Number(double value) {
  std::string out;
  AppendJsonNumber(out, value);
  return out;
}

std::string Point(double x, double y) { return "(" + Number(x) + ", " + Number(y) + ")"; }

std::string PieceText(const TTracePiece& piece) {
  std::string text = KindName(piece.kind);
  if (piece.kind == kKindLine) {
    text += " " + Point(piece.x1, piece.y1) + " to " + Point(piece.x2, piece.y2);
  } else {
    text += " about " + Point(piece.cx, piece.cy) + " radius " + Number(piece.r);
    if (piece.kind == kKindArc) {
      text += " from " + Number(piece.sa) + " to " + Number(piece.ea) + " degrees";
      if (piece.he != 1.0) text += ", flatness " + Number(piece.he);
      if (piece.ka != 0.0) text += ", tilt " + Number(piece.ka);
    }
  }
  return text;
}

}  // namespace

void AppendJsonNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

std::string ExplainJson(const Session& session, const Diagnostics& diagnostics) {
  const TRunTrace& record = session.Record();
  std::string out = "{\n  \"mode\": ";
  AppendInt(out, session.Mode());
  out += ",\n  \"gap\": ";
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

std::string ExplainTable(const Session& session, const Diagnostics& diagnostics) {
  const TRunTrace& record = session.Record();
  std::string out = "Mode ";
  AppendInt(out, session.Mode());
  out += ": the chosen stretch takes the host's current ";
  out += ModeName(session.Mode());
  out += ".\n";
  if (record.points.empty()) out += "No indicated point: nothing is recoloured.\n";
  for (std::size_t i = 0; i < record.points.size(); ++i) {
    const TTracePoint& point = record.points[i];
    out += "\nPoint " + std::to_string(point.number) + " at " + Point(point.x, point.y) + "\n";
    if (point.pos < 0) {
      out += "  picked   nothing (no line, circle or arc qualifies)\n";
      continue;
    }
    out += "  picked   ";
    out += KindName(point.kind);
    out += " at position " + std::to_string(point.pos);
    const int32_t line = session.RecordLine(point.pos);
    out += line > 0 ? ", line " + std::to_string(line) + " of the file"
                    : ", a piece of an earlier point";
    out += "\n  foot     " + Point(point.fx, point.fy) + "\n";
    out += "  nodes    ";
    if (point.nodes.empty()) out += "none";
    for (std::size_t k = 0; k < point.nodes.size(); ++k) {
      if (k > 0) out += "\n           ";
      out += std::to_string(k + 1) + ". " + Point(point.nodes[k][0], point.nodes[k][1]);
    }
    const int32_t stretch = StretchFromStart(point);
    const auto nodeCount = static_cast<int32_t>(point.nodes.size());
    out += "\n  stretch  " + std::to_string(stretch) + ": from ";
    out += stretch == 0 ? std::string("the start") : "node " + std::to_string(stretch);
    out += " to ";
    out += stretch >= nodeCount ? std::string("the end") : "node " + std::to_string(stretch + 1);
    out += "\n  pieces   ";
    if (point.pieces.empty()) out += "none";
    for (std::size_t k = 0; k < point.pieces.size(); ++k) {
      if (k > 0) out += "\n           ";
      out += PieceText(point.pieces[k]);
      if (point.pieces[k].newPen) out += "   <- new pen";
    }
    out += "\n";
    AppendTableDiagnostics(out, diagnostics.points[i]);
  }
  return out;
}

}  // namespace tomarigi::cli
