// Pieces shared by the recolouring engine's files: how a stored circle or arc becomes the
// engine's curve, the pick test of one entity and the run's watch on the Escape key. The run's
// spatial index has a header of its own (engine_index.hpp).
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

// From this many elliptic searches among a picked curve's crossing candidates on, a helper thread
// works them out ahead of the pass that takes their results (tests change it).
extern int32_t nodeSearchesAheadFrom;
// Called before each search worked out ahead, on either thread (tests pause there).
extern void (*nodeSearchPause)();

// Escape while the engine works. The key is looked at once per kEscapeWork units of work (an
// entity looked at is one unit; an ellipse search, or a node checked against a long list,
// counts more), and once seen every later look agrees: the run stops.
class EscapeWatch {
 public:
  static constexpr int64_t kEscapeWork = 1024;
  // Counts work; looks at the key when kEscapeWork units have been done since the last look.
  // Inline: the passes count every entity they look at.
  bool Stop(int64_t work = 1) {
    if (stopped_) return true;
    credit_ -= work;
    return credit_ > 0 ? false : StopNow();
  }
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

}  // namespace tomarigi::detail
