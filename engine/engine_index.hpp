// The run's spatial index, which narrows each point's two passes over the store without
// changing any answer: it only skips entities that provably could neither be picked nor meet
// the picked curve.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/default_init_allocator.hpp"
#include "engine/engine_detail.hpp"
#include "store/jgdata.hpp"

namespace tomarigi::detail {

// Axis-aligned box grown by a margin that covers every tolerance of the geometry routines and
// their rounding, so that entities whose boxes are apart can neither meet nor be nearer to a
// point than the boxes are.
struct Box {
  double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
};

// A box in single precision that holds the box it was made from: its sides are rounded outwards.
// Every test that drops an entity for its box (too far from a point, apart from a box, beside a
// line's band) drops no more with the bigger box, so such a box can rule an entity out without
// reading the store.
struct FloatBox {
  float minX, minY, maxX, maxY;  // no initialisers: the grid's arrays of them are filled at once
};
FloatBox OutwardFloatBox(const Box& box);

// The level of an entity whose box is size level-0 cells wide: the smallest l with size <= 2^l,
// for a size that is not NaN (above every level for an infinite one).
std::size_t LevelOfSize(double size);

// Positions below n in ascending order without repeats, as std::sort and std::unique leave them;
// many of them for the store go through a bitmap of the positions instead of a sort.
void SortPositions(std::vector<int32_t>& positions, int32_t n);

// A hierarchy of uniform grids over the lines, circles and arcs of the store, built once per
// run. Level 0 has the finest cells; each level above has cells twice as wide. An entity is
// listed once, in the cell of its box's centre at the finest level whose cells are at least as
// wide as its box, so that it reaches at most half a cell beyond that cell: long lines and big
// arcs cost a point no more than small ones. It keeps positions, and above level 0 each entity's
// box in single precision: a point or a picked curve meets the entities of the upper levels' wide
// cells in hundreds, and these boxes alone rule most of them out. Exact boxes are worked out from
// the store for the rest, and for level 0, whose many small entities are few to a cell. Entities
// added later (the pieces), entities without a trustworthy box and those outside the grid are
// kept aside and always looked at.
class BuildParts;

class EngineIndex {
 public:
  EngineIndex(const TJGdata& jg, const IndexOptions& options);

  // A candidate source (engine_detail.hpp). Every entity that may be nearer to the point than
  // the best so far is offered; the rest provably lie beyond it.
  void OfferPicks(Nearest& nearest);
  // Positions other than pos that may meet the entity at pos, ascending.
  void FindCrossCandidates(int32_t pos, CrossCandidates& out, EscapeWatch& escape);
  // The same positions in out; empty when escape stops the pass.
  void NodeCandidates(int32_t pos, std::vector<int32_t>& out, EscapeWatch& escape);

 private:
  // The cells of one level: cell (i, j) covers the level-0 cells (i << shift .. (i + 1) <<
  // shift) by (j << shift ..), and the positions of the entities centred there are
  // items[start[c] .. start[c + 1]), c = j * nx + i, ascending; above level 0 their boxes are at
  // the same places in boxes.
  struct Level {
    int32_t shift = 0;
    int32_t nx = 0, ny = 0;
    std::vector<int32_t> start;
    // One entry per entity: big blocks.
    std::vector<int32_t, DefaultInitAllocator<int32_t>> items;
    std::vector<FloatBox, DefaultInitAllocator<FloatBox>> boxes;  // empty at level 0
  };

  // Where the grid is laid: a box that holds those of the entities it takes, and about how many
  // they are, which shapes the cells.
  struct GridExtent {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    int64_t boxed = 0;
  };
  GridExtent ExactExtent(BuildParts& parts) const;
  GridExtent SampledExtent(int32_t stride) const;
  // Lays the grid over extent and fills it; entities whose boxes cannot be trusted or do not lie
  // within it go aside. False, with the grid left to be laid again, when more than outsideLimit
  // go aside.
  bool Build(const GridExtent& extent, std::size_t outsideLimit, BuildParts& parts);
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
  // 1 / cell_: a grid coordinate is a product. Its rounding moves an entity's cell only where its
  // centre lies on an edge, far within the slack of its reach (kLooseReach).
  double perCell_ = 1.0;
  int32_t nx_ = 0, ny_ = 0;
  std::vector<Level> levels_;
};

}  // namespace tomarigi::detail
