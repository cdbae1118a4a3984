// The recolouring engine's entry: for every indicated point of a store, the pick of the nearest
// line, circle or arc, the nodes where it meets the other curves, and its replacement by pieces,
// the stretch that holds the point with the host's pen. Only the store changes; writing the
// answer is the caller's.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/run_trace.hpp"
#include "geom/ellipse_cross.hpp"
#include "store/jgdata.hpp"

namespace tomarigi {

// One node of the picked curve, in the order found.
struct T1pField {
  double x = 0.0;
  double y = 0.0;
  int32_t mode = 0;
};

// One ordered node: a line's node turned onto the line's axis, or a curve's node with its
// parameter angle a counted from the start angle, in degrees.
struct T1paField {
  double x = 0.0;
  double y = 0.0;
  double a = 0.0;
  double l = 0.0;
  int32_t mode = 0;
};

// A curve as the engine handles it: circle, circular or elliptic arc, angles in degrees.
struct TCurve {
  double cx = 0.0, cy = 0.0, r = 0.0, he = 1.0, sa = 0.0, ea = 360.0, ka = 0.0;
};

// How the run's spatial index is built (tests lower the thresholds to reach every path).
struct IndexOptions {
  // From this many entries of the store on, the index's passes run in parts at once on helper
  // threads: `parts` of them, or with 0 one per processor the process may run on (at most 8).
  int32_t partsFrom = 1 << 16;
  int32_t parts = 0;
  // The grid of a big store is laid over the extent of about this many of its entities, spread
  // over it, grown by a sixteenth on every side; entities outside it are kept aside. When more
  // than outsideLimit are, the grid is laid again over the extent of all.
  int32_t extentSamples = 1 << 14;
  int32_t outsideLimit = 1024;
};

// How a picked curve's crossings are worked out.
struct NodeOptions {
  // From this many elliptic searches among a picked curve's crossing candidates on, helper
  // threads work them out ahead of the pass that takes their results.
  int32_t searchesAheadFrom = 2;
  // Called before each search worked out ahead, on any thread (tests pause there).
  void (*searchPause)() = nullptr;
  // Threads that help with the searches: -1 for one per processor the process may run on but
  // the pass's own (at least one).
  int32_t searchHelpers = -1;
  // The node drop and the two selection sorts in their plain forms, which compare every pair
  // (tests hold the fast forms to them).
  bool plainNodes = false;
};

struct RunOptions {
  // What the chosen stretch takes from the host: 1 its colour, 2 its line type, 3 both.
  int32_t appMode = 1;
  IndexOptions index;
  NodeOptions nodes;
};

// Escape while the engine works. The key is looked at once per kEscapeWork units of work (an
// entity looked at is one unit; an ellipse search, or a node checked against a long list,
// counts more), and once seen every later look agrees: the run stops.
class EscapeWatch {
 public:
  // Whether the key is down now.
  using Query = bool (*)();
  static constexpr int64_t kEscapeWork = 1024;

  // Without a query the key is never seen.
  explicit EscapeWatch(Query query = nullptr) : query_(query) {}

  // Counts work; looks at the key when kEscapeWork units have been done since the last look.
  // Inline: the passes count every entity they look at.
  bool Stop(int64_t work = 1) {
    if (stopped_) return true;
    credit_ -= work;
    return credit_ > 0 ? false : StopNow();
  }
  // Looks at the key now.
  bool StopNow() {
    credit_ = kEscapeWork;
    if (!stopped_) stopped_ = query_ != nullptr && query_();
    return stopped_;
  }
  bool Stopped() const { return stopped_; }

 private:
  Query query_;
  int64_t credit_ = kEscapeWork;
  bool stopped_ = false;
};

// The entity a point picks, at position pos of EntNo (-1: none), and the foot of the point on it.
struct PickedEntity {
  int32_t pos = -1;
  int32_t kind = 0;
  int32_t index = -1;
  double fx = 0.0, fy = 0.0;
};

// The nodes of a picked curve and the stretch between two of them that holds the foot. found
// holds count nodes in the order found (it grows in blocks, and what lies beyond count is left
// over); ordered holds count + 2 entries: a line's nodes along it, or a curve's start, nodes by
// angle and end. stretch: for a line -1 is the stretch before the first node; -2 when none was
// chosen (a kind that is no curve, or Escape).
struct CurveNodes {
  int32_t count = 0;
  std::vector<T1pField> found;
  std::vector<T1paField> ordered;
  int32_t stretch = -2;
};

// Runs every indicated point of jg (slots 1..99, up to the first empty one), each picking from
// the store as the earlier ones left it. The trace, when given, records what each point did.
// False when Escape stopped the run; the store then holds what the points before it did.
bool Recolour(TJGdata& jg, const RunOptions& options, EscapeWatch& escape, TRunTrace* trace);
// The same, with nodes as the collection's buffers, left as the last point's collection left
// them.
bool Recolour(TJGdata& jg, const RunOptions& options, EscapeWatch& escape, TRunTrace* trace,
              CurveNodes& nodes);

// ---- The steps of one point, each over the whole store in order ------------------------------

// The nearest line, circle or arc to (x, y); none when Escape stops the pass.
PickedEntity PickNearest(const TJGdata& jg, double x, double y, EscapeWatch& escape);
// The nodes of the picked entity and the stretch that holds its foot, into nodes.
void CollectNodes(const TJGdata& jg, const PickedEntity& picked, const NodeOptions& options,
                  EscapeWatch& escape, CurveNodes& nodes);
// Replaces the picked entity by its pieces, the stretch nodes.stretch with the host's pen. A
// stretch that CollectNodes would not give leaves the entity as it is.
void ReplaceEntity(TJGdata& jg, const PickedEntity& picked, const CurveNodes& nodes,
                   int32_t appMode, TRunTrace* trace);
// The host's pen for the pieces added from now on, as appMode says.
void ApplyNewPen(TJGdata& jg, int32_t appMode, TRunTrace* trace);

// Adds (x, y) to the count nodes of found unless one of them is the same point.
void AddNode(std::vector<T1pField>& found, int32_t& count, double x, double y);
// Where a segment meets a curve within its sweep: 0, 1 or 2 points.
int32_t CrossLineWithCurve(double& ox1, double& oy1, double lx1, double ly1, double lx2, double ly2,
                           double cx, double cy, double r, double he, double sa, double ea,
                           double ka, double& ox2, double& oy2);
// Where two curves meet within both sweeps: up to 4 points. options are the ellipse search's.
int32_t CrossCurves(double& ox1, double& oy1, const TCurve& A, const TCurve& B, double& ox2,
                    double& oy2, double& ox3, double& oy3, double& ox4, double& oy4,
                    const EllipseCrossOptions& options = {});

// Records of a point for the trace.
void TracePick(TRunTrace& trace, int32_t number, const TJwwIndPoint& point,
               const PickedEntity& picked);
void TraceNodes(TRunTrace& trace, const TJGdata& jg, const PickedEntity& picked,
                const CurveNodes& nodes);
void TracePieces(TRunTrace& trace, const TJGdata& jg);

}  // namespace tomarigi
