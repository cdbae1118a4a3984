// The pick: the line, circle or arc nearest to an indicated point, and the foot on it.
#include <cmath>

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

namespace {

// The one pick: every candidate the source offers, by the one tie rule.
template <class Source>
PickedEntity PickFrom(const TJGdata& jg, Source& source, double x, double y, EscapeWatch& escape) {
  Nearest nearest(jg, x, y, escape);
  source.OfferPicks(nearest);
  return nearest.Result();
}

}  // namespace

PickedEntity PickNearest(const TJGdata& jg, EveryEntity& source, double x, double y,
                         EscapeWatch& escape) {
  return PickFrom(jg, source, x, y, escape);
}

PickedEntity PickNearest(const TJGdata& jg, EngineIndex& source, double x, double y,
                         EscapeWatch& escape) {
  return PickFrom(jg, source, x, y, escape);
}

}  // namespace detail

PickedEntity PickNearest(const TJGdata& jg, double x, double y, EscapeWatch& escape) {
  detail::EveryEntity every(jg);
  return detail::PickNearest(jg, every, x, y, escape);
}

}  // namespace tomarigi
