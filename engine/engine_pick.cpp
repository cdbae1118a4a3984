// The pick: the line, circle or arc nearest to an indicated point, and the foot on it.
#include <cmath>

#include "app/unit1.hpp"
#include "engine/engine_detail.hpp"
#include "engine/engine_index.hpp"
#include "geom/angles.hpp"
#include "geom/intersect.hpp"
#include "store/entity_rules.hpp"

namespace tomarigi {
namespace detail {

bool PickTest(const TJGdata& jg, const TJwwEntNo& entry, double x, double y, double& dist,
              double& fx, double& fy) {
  const auto no = static_cast<std::size_t>(entry.no);
  switch (entry.yn) {
    case kKindLine: {
      const TJwwEntLine& line = jg.EntLine[no];
      if (!LineIsSent(line.x1, line.y1, line.x2, line.y2)) return false;
      // A foot beyond either end never picks the line, however near that end is.
      return FootOnSegment(line.x1, line.y1, line.x2, line.y2, x, y, fx, fy, dist) > 0;
    }
    case kKindCircle: {
      const TJwwEntCircle& circle = jg.EntCirc[no];
      if (!CircleIsSent(circle.cr)) return false;
      double t = 0.0;
      dist = NearestOnEllipse(x, y, circle.cx, circle.cy, circle.cr, 1.0, 0.0, fx, fy, t);
      return true;
    }
    case kKindArc: {
      const TJwwEntArc& arc = jg.EntArc[no];
      if (!ArcIsSent(arc.cr, arc.he)) return false;
      double t = 0.0;
      dist = NearestOnEllipseDeg(x, y, arc.cx, arc.cy, arc.cr, arc.he, arc.ka, fx, fy, t);
      const TCurve c = CurveOfArc(arc);
      return AngleInArc(t, c.sa, c.ea);
    }
    default: return false;
  }
}

}  // namespace detail

int32_t TForm1::PickNearestEntity(int32_t& kind, int32_t& index, double x, double y, double& fx,
                                  double& fy) {
  kind = 0;
  index = -1;
  fx = 0.0;
  fy = 0.0;
  if (!JG) return -1;
  detail::EscapeWatch* escape = runEscape_;
  // Stopped by Escape: nothing is picked.
  auto stopped = [&] {
    kind = 0;
    index = -1;
    fx = 0.0;
    fy = 0.0;
    return -1;
  };
  detail::EngineIndex* engineIndex = runIndex_;
  if (engineIndex && escape) {
    const int32_t result = engineIndex->Pick(x, y, kind, index, fx, fy, *escape);
    return escape->Stopped() ? stopped() : result;
  }
  int32_t result = -1;
  double best = detail::kPickFar;
  for (int32_t i = 0; i < JG->EntN; ++i) {
    if (escape && escape->Stop()) return stopped();
    const TJwwEntNo& entry = JG->EntNo[static_cast<std::size_t>(i)];
    double dist = 0.0, footX = 0.0, footY = 0.0;
    // Strictly nearer only: on a tie the entity earlier in EntNo keeps the pick.
    if (detail::PickTest(*JG, entry, x, y, dist, footX, footY) && dist < best) {
      kind = entry.yn;
      index = entry.no;
      best = dist;
      fx = footX;
      fy = footY;
      result = i;
    }
  }
  return result;
}

}  // namespace tomarigi
