// What a run did at each indicated point, recorded only when a tool asks for it (the form's
// Trace pointer is set). The run itself never reads the record, so its answer is the same
// with or without one.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tomarigi {

// One piece that replaced a picked entity, as the store holds it.
struct TTracePiece {
  int32_t kind = 0;                                 // 1 line, 2 circle, 3 arc
  bool newPen = false;                              // the piece took the host's current pen
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;    // a line
  double cx = 0.0, cy = 0.0, r = 0.0;               // a circle or an arc
  double he = 1.0, sa = 0.0, ea = 360.0, ka = 0.0;  // an arc

  bool operator==(const TTracePiece&) const = default;
};

struct TTracePoint {
  int32_t number = 0;  // slot of IPoints
  double x = 0.0, y = 0.0;
  int32_t pos = -1;  // position in EntNo of the picked entity, -1 when nothing was picked
  int32_t kind = 0;  // 1 line, 2 circle, 3 arc
  int32_t index = -1;
  double fx = 0.0, fy = 0.0;
  // The nodes in order along the picked curve: a line's as its pieces take them, from its
  // first end; a curve's from its start angle.
  std::vector<std::array<double, 2>> nodes;
  // As CollectNodes returns it: for a line -1 is the stretch before the first node.
  int32_t stretch = 0;
  int32_t firstPiece = 0;  // position in EntNo of the first piece added
  std::vector<TTracePiece> pieces;

  bool operator==(const TTracePoint&) const = default;
};

struct TRunTrace {
  std::vector<TTracePoint> points;
  // Positions in EntNo where the new pen was taken up and laid down again during the
  // replacement in progress (-1 when it was not).
  int32_t newPenFrom = -1;
  int32_t newPenTo = -1;
};

}  // namespace tomarigi
