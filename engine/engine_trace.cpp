// Records of a run for tools that show what it did: the pick, the nodes in order, the stretch
// and the pieces of each indicated point. Only reads the engine's state.
#include <utility>

#include "engine/engine_detail.hpp"
#include "geom/angles.hpp"
#include "store/records.hpp"

namespace tomarigi {

// Starts the record that TraceNodes and TracePieces then fill through points.back(), so it has to
// run first for each indicated point.
void TracePick(TRunTrace& trace, int32_t number, const TJwwIndPoint& point,
               const PickedEntity& picked) {
  TTracePoint record;
  record.number = number;
  record.x = point.x;
  record.y = point.y;
  record.pos = picked.pos;
  // With nothing picked, kind stays 0 and index -1, and that index makes TraceNodes leave the node
  // list empty.
  if (picked.pos >= 0) {
    record.kind = picked.kind;
    record.index = picked.index;
    record.fx = picked.fx;
    record.fy = picked.fy;
  }
  trace.points.push_back(std::move(record));
}

// Must run before the replacement appends its pieces: the EntN stored here is where TracePieces
// starts reading. It also clears the pen marks left by the previous point.
void TraceNodes(TRunTrace& trace, const TJGdata& jg, const PickedEntity& picked,
                const CurveNodes& nodes) {
  const int32_t kind = picked.kind, index = picked.index;
  const std::vector<T1paField>& ch = nodes.ordered;
  TTracePoint& record = trace.points.back();
  record.stretch = nodes.stretch;
  record.firstPiece = jg.EntN;
  trace.newPenFrom = -1;
  trace.newPenTo = -1;
  const auto count = static_cast<std::size_t>(nodes.count);
  // Both ways of reading fit in count + 2 entries: with 3 nodes a line reads 0 to 2 and a curve 1
  // to 3. The stretch and first piece are already stored by then.
  if (ch.size() < count + 2 || index < 0) return;
  if (kind == kKindLine) {
    const TJwwEntLine& line = jg.EntLine[static_cast<std::size_t>(index)];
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

// Runs after the replacement, when the entries from firstPiece up to EntN are the ones it added.
void TracePieces(TRunTrace& trace, const TJGdata& jg) {
  TTracePoint& record = trace.points.back();
  const int32_t from = trace.newPenFrom;
  // The end is exclusive. A pen taken up but not laid down runs to the last piece: from 12, to -1
  // and EntN 14 mark pieces 12 and 13.
  const int32_t to = trace.newPenTo >= from ? trace.newPenTo : jg.EntN;
  for (int32_t p = record.firstPiece; p < jg.EntN; ++p) {
    const TJwwEntNo& entry = jg.EntNo[static_cast<std::size_t>(p)];
    const auto no = static_cast<std::size_t>(entry.no);
    // Fields that the kind does not set keep their defaults, so a circle reads as flatness 1 from
    // 0 to 360.
    TTracePiece piece;
    piece.kind = entry.yn;
    piece.newPen = from >= 0 && p >= from && p < to;
    if (entry.yn == kKindLine) {
      const TJwwEntLine& l = jg.EntLine[no];
      piece.x1 = l.x1;
      piece.y1 = l.y1;
      piece.x2 = l.x2;
      piece.y2 = l.y2;
    } else if (entry.yn == kKindCircle) {
      const TJwwEntCircle& c = jg.EntCirc[no];
      piece.cx = c.cx;
      piece.cy = c.cy;
      piece.r = c.cr;
    } else if (entry.yn == kKindArc) {
      const TJwwEntArc& a = jg.EntArc[no];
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
