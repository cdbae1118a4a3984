// Pieces shared by the recolouring engine's files: how a stored circle or arc becomes the
// engine's curve, the pick test of one entity, and where each point's two passes find their
// candidates. The run's spatial index has a header of its own (engine_index.hpp).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/pipeline.hpp"

#include "engine/engine.hpp"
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
// Slack of a distance bound against the rounding of the pick's own distance.
inline constexpr double kPickRelSlack = 1e-9;

// Whether the entity behind entry is a pick candidate for (x, y): a line whose foot falls on
// it, a circle, or an arc whose foot lies within its sweep. Degenerate entities, which the
// writer would drop, are never candidates. dist and the foot are set for a candidate.
bool PickTest(const TJGdata& jg, const TJwwEntNo& entry, double x, double y, double& dist,
              double& fx, double& fy);

// The pick in progress, which every candidate source offers its candidates to, in any order.
class Nearest {
 public:
  Nearest(const TJGdata& jg, double x, double y, EscapeWatch& escape)
      : jg_(jg), x_(x), y_(y), pointScale_(std::fabs(x) + std::fabs(y)), escape_(escape) {}

  double X() const { return x_; }
  double Y() const { return y_; }
  // Counts a candidate's work towards the next look at Escape; true once Escape is seen.
  bool Stop() { return escape_.Stop(); }
  bool Stopped() const { return escape_.Stopped(); }
  // Whether an entity at least bound away from the point can no longer be picked, with slack
  // for the rounding of the distances.
  bool Beyond(double bound) const { return bound - kPickRelSlack * (pointScale_ + bound) > best_; }
  // The one tie rule: a strictly nearer candidate wins; at an equal distance the earlier
  // position keeps the pick, so that the order of offers never matters (an entity offered twice
  // changes nothing).
  void Offer(int32_t pos) {
    const TJwwEntNo& entry = jg_.EntNo[static_cast<std::size_t>(pos)];
    double dist = 0.0, footX = 0.0, footY = 0.0;
    if (!PickTest(jg_, entry, x_, y_, dist, footX, footY)) return;
    if (dist < best_ || (dist == best_ && pos < picked_.pos)) {
      best_ = dist;
      picked_ = PickedEntity{pos, entry.yn, entry.no, footX, footY};
    }
  }
  // What was picked; nothing when Escape stopped the pass.
  PickedEntity Result() const { return escape_.Stopped() ? PickedEntity{} : picked_; }

 private:
  const TJGdata& jg_;
  double x_, y_;
  double pointScale_;
  EscapeWatch& escape_;
  double best_ = kPickFar;
  PickedEntity picked_;
};

// The positions a picked curve's pass looks at, ascending: every position of the store, or a
// list.
struct CrossCandidates {
  bool every = true;
  int32_t size = 0;
  std::vector<int32_t> list;
  int32_t At(int32_t k) const { return every ? k : list[static_cast<std::size_t>(k)]; }
};

// The candidate sources: every entity in order (below), and the run's spatial index
// (engine_index.hpp), which skips entities that provably could neither be picked nor meet the
// picked curve.
//   void OfferPicks(Nearest& nearest);  every candidate for the point, until Escape
//   void FindCrossCandidates(int32_t pos, CrossCandidates& out, EscapeWatch& escape);
//       every entity that may meet the one at pos; what out holds once Escape stops it is
//       never used
class EveryEntity {
 public:
  explicit EveryEntity(const TJGdata& jg) : jg_(jg) {}
  void OfferPicks(Nearest& nearest) {
    for (int32_t i = 0; i < jg_.EntN; ++i) {
      if (nearest.Stop()) return;
      nearest.Offer(i);
    }
  }
  void FindCrossCandidates(int32_t, CrossCandidates& out, EscapeWatch&) {
    out.every = true;
    out.size = jg_.EntN;
  }

 private:
  const TJGdata& jg_;
};

class EngineIndex;

// The helper threads of the elliptic searches, kept from one pass to the next of a run: starting
// them costs more than many a pass does. Started by the first pass that has use for them.
class SearchCrew {
 public:
  // How many helpers the crew has: count() the first time it is asked.
  template <class Count>
  std::size_t Helpers(Count count) {
    if (!helpers_) helpers_ = count();
    return *helpers_;
  }
  // The crew's pool, started the first time, after Helpers.
  AheadPool& Pool() {
    if (!pool_) pool_.emplace(helpers_.value_or(0));
    return *pool_;
  }

 private:
  std::optional<std::size_t> helpers_;
  std::optional<AheadPool> pool_;
};

// The steps of engine.hpp over a candidate source. A collection without a crew starts helpers
// of its own.
PickedEntity PickNearest(const TJGdata& jg, EveryEntity& source, double x, double y,
                         EscapeWatch& escape);
PickedEntity PickNearest(const TJGdata& jg, EngineIndex& source, double x, double y,
                         EscapeWatch& escape);
void CollectNodes(const TJGdata& jg, EveryEntity& source, const PickedEntity& picked,
                  const NodeOptions& options, EscapeWatch& escape, CurveNodes& nodes,
                  SearchCrew* crew = nullptr);
void CollectNodes(const TJGdata& jg, EngineIndex& source, const PickedEntity& picked,
                  const NodeOptions& options, EscapeWatch& escape, CurveNodes& nodes,
                  SearchCrew* crew = nullptr);

}  // namespace tomarigi::detail
