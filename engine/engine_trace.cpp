// Records of a run for tools that show what it did: the pick, the nodes in order, the stretch
// and the pieces of each indicated point. Only reads the engine's state.
#include <utility>

#include "app/unit1.hpp"
#include "engine/engine_detail.hpp"
#include "geom/angles.hpp"
#include "store/records.hpp"

namespace tomarigi {

void TForm1::TracePick(int32_t number, const TJwwIndPoint& point, int32_t pos, int32_t kind,
                       int32_t index, double fx, double fy) {
  TTracePoint record;
  record.number = number;
  record.x = point.x;
  record.y = point.y;
  record.pos = pos;
  if (pos >= 0) {
    record.kind = kind;
    record.index = index;
    record.fx = fx;
    record.fy = fy;
  }
  Trace->points.push_back(std::move(record));
}

void TForm1::TraceNodes(int32_t kind, int32_t index, int32_t stretch) {
  TTracePoint& record = Trace->points.back();
  record.stretch = stretch;
  record.firstPiece = JG->EntN;
  Trace->newPenFrom = -1;
  Trace->newPenTo = -1;
  const auto count = static_cast<std::size_t>(cn);
  if (ch.size() < count + 2 || index < 0) return;
  if (kind == kKindLine) {
    const TJwwEntLine& line = JG->EntLine[static_cast<std::size_t>(index)];
    const double dir = VectorAngle(line.x2 - line.x1, line.y2 - line.y1);
    for (std::size_t k = 0; k < count; ++k) {
      double x = 0.0, y = 0.0;
      detail::LineNode(line, dir, ch[k], x, y);
      record.nodes.push_back({x, y});
    }
  } else {
    // Entries 0 and cn + 1 are the curve's start and end.
    for (std::size_t k = 1; k <= count; ++k) record.nodes.push_back({ch[k].x, ch[k].y});
  }
}

void TForm1::TracePieces() {
  TTracePoint& record = Trace->points.back();
  const int32_t from = Trace->newPenFrom;
  const int32_t to = Trace->newPenTo >= from ? Trace->newPenTo : JG->EntN;
  for (int32_t p = record.firstPiece; p < JG->EntN; ++p) {
    const TJwwEntNo& entry = JG->EntNo[static_cast<std::size_t>(p)];
    const auto no = static_cast<std::size_t>(entry.no);
    TTracePiece piece;
    piece.kind = entry.yn;
    piece.newPen = from >= 0 && p >= from && p < to;
    if (entry.yn == kKindLine) {
      const TJwwEntLine& l = JG->EntLine[no];
      piece.x1 = l.x1;
      piece.y1 = l.y1;
      piece.x2 = l.x2;
      piece.y2 = l.y2;
    } else if (entry.yn == kKindCircle) {
      const TJwwEntCircle& c = JG->EntCirc[no];
      piece.cx = c.cx;
      piece.cy = c.cy;
      piece.r = c.cr;
    } else if (entry.yn == kKindArc) {
      const TJwwEntArc& a = JG->EntArc[no];
      piece.cx = a.cx;
      piece.cy = a.cy;
      piece.r = a.cr;
      piece.he = a.he;
      piece.sa = a.sa;
      piece.ea = a.ea;
      piece.ka = a.ka;
    }
    record.pieces.push_back(piece);
  }
}

}  // namespace tomarigi
