// Pieces shared by the recolouring engine's files: how a stored circle or arc becomes the
// engine's curve, the pick test of one entity, and the run's spatial index, which narrows each
// point's two passes over the store without changing any answer.
#pragma once

#include <cstdint>
#include <vector>

#include "app/unit1.hpp"
#include "store/jgdata.hpp"

namespace tomarigi::detail {

// A circle as a curve: flatness 1, start 0, end 360, no tilt.
TCurve CurveOfCircle(const TJwwEntCircle& circle);
// An arc with start, end and tilt folded into [0, 360); ends that are equal or 360 apart
// make it the closed curve from 0 to 360.
TCurve CurveOfArc(const TJwwEntArc& arc);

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

// A uniform grid over the lines, circles and arcs of the store, built once per run. Entities
// added later (the pieces) and entities without a trustworthy box are kept aside and always
// tested exactly.
class EngineIndex {
 public:
  explicit EngineIndex(const TJGdata& jg);

  // The same answer as the plain pass over EntNo: the smallest distance wins, the earlier
  // position on a tie.
  int32_t Pick(double x, double y, int32_t& kind, int32_t& index, double& fx, double& fy);
  // Positions other than pos that may meet the entity at pos, ascending, in out.
  void NodeCandidates(int32_t pos, std::vector<int32_t>& out);

 private:
  struct Entry {
    Box box;
    bool boxed = false;  // false: the box is not trusted and the entity is always tested
  };
  void Sync();
  void NextQuery();
  int32_t CellX(double x) const;
  int32_t CellY(double y) const;
  bool Visit(int32_t pos);

  const TJGdata& jg_;
  int32_t synced_ = 0;                // positions below this have their entry
  std::vector<Entry> entries_;        // by EntNo position
  std::vector<int32_t> aside_;        // always tested: unboxed, oversized, added later
  std::vector<uint32_t> stamp_;       // by EntNo position: last query that saw it
  uint32_t query_ = 0;
  // The grid: cells of size cell_ from (x0_, y0_), nx_ by ny_, positions per cell in CSR form.
  double x0_ = 0.0, y0_ = 0.0, x1_ = 0.0, y1_ = 0.0, cell_ = 1.0;
  int32_t nx_ = 0, ny_ = 0;
  std::vector<int32_t> cellStart_;
  std::vector<int32_t> cellItems_;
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
