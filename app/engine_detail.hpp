// Pieces shared by the recolouring engine's files: how a stored circle or arc becomes the
// engine's curve, the pick test of one entity, and the run's spatial index, which narrows each
// point's two passes over the store without changing any answer.
#pragma once

#include <cstdint>
#include <vector>

#include "app/unit1.hpp"
#include "platform/large_allocator.hpp"
#include "store/jgdata.hpp"

namespace tomarigi::detail {

// A circle as a curve: flatness 1, start 0, end 360, no tilt.
TCurve CurveOfCircle(const TJwwEntCircle& circle);
// An arc with start, end and tilt folded into [0, 360); ends that are equal or 360 apart
// make it the closed curve from 0 to 360.
TCurve CurveOfArc(const TJwwEntArc& arc);

// Ordered node of a line (from ch) in drawing coordinates: the turn of the node ordering
// undone, dir being the line's direction in radians.
void LineNode(const TJwwEntLine& line, double dir, const T1paField& node, double& x, double& y);

// Whether the entity behind entry is a pick candidate for (x, y): a line whose foot falls on
// it, a circle, or an arc whose foot lies within its sweep. Degenerate entities, which the
// writer would drop, are never candidates. dist and the foot are set for a candidate.
bool PickTest(const TJGdata& jg, const TJwwEntNo& entry, double x, double y, double& dist,
              double& fx, double& fy);

// Axis-aligned box grown by a margin that covers every tolerance of the geometry routines and
// their rounding, so that entities whose boxes are apart can neither meet nor be nearer to a
// point than the boxes are.
struct Box {
  double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
};

// A uniform grid over the lines, circles and arcs of the store, built once per run. It keeps
// only positions; boxes are worked out from the store when needed. Entities added later (the
// pieces), entities without a trustworthy box and those spanning many cells are kept aside and
// always looked at.
class EngineIndex {
 public:
  explicit EngineIndex(const TJGdata& jg);

  // The same answer as the plain pass over EntNo: the smallest distance wins, the earlier
  // position on a tie.
  int32_t Pick(double x, double y, int32_t& kind, int32_t& index, double& fx, double& fy);
  // Positions other than pos that may meet the entity at pos, ascending, in out.
  void NodeCandidates(int32_t pos, std::vector<int32_t>& out);

 private:
  void Sync();
  int32_t CellX(double x) const;
  int32_t CellY(double y) const;

  const TJGdata& jg_;
  int32_t synced_ = 0;          // positions below this are in the grid or aside
  std::vector<int32_t> aside_;  // ascending
  // The grid: square cells of size cell_ from (x0_, y0_), nx_ by ny_; the positions of cell c
  // are cellItems_[cellStart_[c] .. cellStart_[c + 1]).
  double x0_ = 0.0, y0_ = 0.0, x1_ = 0.0, y1_ = 0.0, cell_ = 1.0;
  int32_t nx_ = 0, ny_ = 0;
  std::vector<int32_t> cellStart_;
  // About as many entries as entities: a big block, backed like the store's arrays.
  std::vector<int32_t, platform::LargeAllocator<int32_t>> cellItems_;
};

// The index of the run in progress on form, or null outside RunGaibuProc.
EngineIndex* ActiveIndex(const TForm1& form);

// Makes index the active one of form for its lifetime.
class ActiveIndexScope {
 public:
  ActiveIndexScope(const TForm1& form, EngineIndex& index);
  ~ActiveIndexScope();
  ActiveIndexScope(const ActiveIndexScope&) = delete;
  ActiveIndexScope& operator=(const ActiveIndexScope&) = delete;
};

}  // namespace tomarigi::detail
