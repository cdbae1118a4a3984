// Pieces shared by the recolouring engine's files: how a stored circle or arc becomes the
// engine's curve, the pick test of one entity, the run's watch on the Escape key, and the run's
// spatial index, which narrows each point's two passes over the store without changing any
// answer.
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

// A pick candidate must be nearer to the point than this.
inline constexpr double kPickFar = 99999999.0;

// Whether the entity behind entry is a pick candidate for (x, y): a line whose foot falls on
// it, a circle, or an arc whose foot lies within its sweep. Degenerate entities, which the
// writer would drop, are never candidates. dist and the foot are set for a candidate.
bool PickTest(const TJGdata& jg, const TJwwEntNo& entry, double x, double y, double& dist,
              double& fx, double& fy);

// Escape while the engine works. The key is looked at once per kEscapeWork units of work (an
// entity looked at is one unit; an ellipse search, or a node checked against a long list,
// counts more), and once seen every later look agrees: the run stops.
class EscapeWatch {
 public:
  static constexpr int64_t kEscapeWork = 1024;
  // Counts work; looks at the key when kEscapeWork units have been done since the last look.
  bool Stop(int64_t work = 1);
  // Looks at the key now.
  bool StopNow();
  bool Stopped() const { return stopped_; }

 private:
  int64_t credit_ = kEscapeWork;
  bool stopped_ = false;
};

// What the engine asks for the Escape key: EscapePressed, unless a test has put another query
// in its place; nullptr puts EscapePressed back.
using EscapeQuery = bool (*)();
void SetEscapeQuery(EscapeQuery query);

// Axis-aligned box grown by a margin that covers every tolerance of the geometry routines and
// their rounding, so that entities whose boxes are apart can neither meet nor be nearer to a
// point than the boxes are.
struct Box {
  double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
};

// A hierarchy of uniform grids over the lines, circles and arcs of the store, built once per
// run. Level 0 has the finest cells; each level above has cells twice as wide. An entity is
// listed once, in the cell of its box's centre at the finest level whose cells are at least as
// wide as its box, so that it reaches at most half a cell beyond that cell: long lines and big
// arcs cost a point no more than small ones. It keeps only positions; boxes are worked out from the store
// when needed. Entities added later (the pieces) and entities without a trustworthy box are kept
// aside and always looked at.
class EngineIndex {
 public:
  explicit EngineIndex(const TJGdata& jg);

  // The same answer as the plain pass over EntNo: the smallest distance wins, the earlier
  // position on a tie. -1 when escape stops the pass.
  int32_t Pick(double x, double y, int32_t& kind, int32_t& index, double& fx, double& fy,
               EscapeWatch& escape);
  // Positions other than pos that may meet the entity at pos, ascending, in out; empty when
  // escape stops the pass.
  void NodeCandidates(int32_t pos, std::vector<int32_t>& out, EscapeWatch& escape);

 private:
  // The cells of one level: cell (i, j) covers the level-0 cells (i << shift .. (i + 1) <<
  // shift) by (j << shift ..), and the positions of the entities centred there are
  // items[start[c] .. start[c + 1]), c = j * nx + i, ascending.
  struct Level {
    int32_t shift = 0;
    int32_t nx = 0, ny = 0;
    std::vector<int32_t> start;
    // One entry per entity: a big block, backed like the store's arrays.
    std::vector<int32_t, platform::LargeAllocator<int32_t>> items;
  };

  void Sync();
  int32_t CellX(double x) const;
  int32_t CellY(double y) const;
  // Lower bound of the distance from (px, py) to every entity of level that lies outside the
  // block of its cells left..right by bottom..top; infinite when the block covers the level.
  double OutsideBound(const Level& level, double px, double py, int32_t left, int32_t right,
                      int32_t bottom, int32_t top) const;

  const TJGdata& jg_;
  int32_t synced_ = 0;          // positions below this are in the grid or aside
  std::vector<int32_t> aside_;  // ascending
  // Level 0's square cells of size cell_ from (x0_, y0_), nx_ by ny_ (the last row and column
  // take whatever lies beyond).
  double x0_ = 0.0, y0_ = 0.0, x1_ = 0.0, y1_ = 0.0, cell_ = 1.0;
  int32_t nx_ = 0, ny_ = 0;
  std::vector<Level> levels_;
};

// The index and the Escape watch of the run in progress on form, or null outside RunGaibuProc.
EngineIndex* ActiveIndex(const TForm1& form);
EscapeWatch* ActiveEscape(const TForm1& form);

// Makes index and escape the active ones of form for its lifetime.
class ActiveIndexScope {
 public:
  ActiveIndexScope(const TForm1& form, EngineIndex& index, EscapeWatch& escape);
  ~ActiveIndexScope();
  ActiveIndexScope(const ActiveIndexScope&) = delete;
  ActiveIndexScope& operator=(const ActiveIndexScope&) = delete;
};

}  // namespace tomarigi::detail
