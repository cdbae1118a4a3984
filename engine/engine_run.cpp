// The run: walks the indicated points, and for each picks, collects the nodes and replaces the
// picked curve. The Escape key can stop it at any point.
#include <optional>

#include "engine/engine.hpp"
#include "engine/engine_detail.hpp"
#include "engine/engine_index.hpp"

namespace tomarigi {

bool Recolour(TJGdata& jg, const RunOptions& options, EscapeWatch& escape, TRunTrace* trace) {
  CurveNodes nodes;
  return Recolour(jg, options, escape, trace, nodes);
}

bool Recolour(TJGdata& jg, const RunOptions& options, EscapeWatch& escape, TRunTrace* trace,
              CurveNodes& nodes) {
  const auto pointSlots = static_cast<int32_t>(jg.IPoints.size());
  // The index is built only when there is a point to look for.
  std::optional<detail::EngineIndex> index;
  detail::SearchCrew crew;
  // Escape is looked at before each point and within the passes over the store.
  for (int32_t i = 1; i <= 99 && i < pointSlots; ++i) {
    const TJwwIndPoint& point = jg.IPoints[static_cast<std::size_t>(i)];
    // The walk ends at the first empty slot; later points are not looked at.
    if (!point.flg || escape.StopNow()) break;
    if (!index) index.emplace(jg, options.index);
    const PickedEntity picked = detail::PickNearest(jg, *index, point.x, point.y, escape);
    if (escape.Stopped()) break;
    if (trace) TracePick(*trace, i, point, picked);
    if (picked.pos == -1) continue;
    detail::CollectNodes(jg, *index, picked, options.nodes, escape, nodes, &crew);
    if (escape.Stopped()) break;
    if (trace) TraceNodes(*trace, jg, picked, nodes);
    ReplaceEntity(jg, picked, nodes, options.appMode, trace);
    if (trace) TracePieces(*trace, jg);
  }
  return !escape.Stopped();
}

}  // namespace tomarigi
