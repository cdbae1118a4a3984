// The diagnostics work on their own copy of each curve's geometry: a line from its first end, a
// circle or arc by the angle from its start, with exact nearest points for lines and circles
// and a sampled, refined search where an ellipse takes part. Only the pick's candidacy and
// distance are the engine's own (the runner-up is the entity that would have been picked).
#include "cli/diagnostics.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "cli/explain.hpp"
#include "cli/shapes.hpp"
#include "engine/engine_detail.hpp"
#include "geom/angles.hpp"
#include "geom/tolerances.hpp"
#include "geom/trig.hpp"
#include "platform/text_codec.hpp"
#include "store/jgdata.hpp"
#include "store/records.hpp"

namespace tomarigi::cli {
namespace {

// Entities whose distance to a node is at most this meet there: above the 1e-8 grid of the
// crossings, the ellipse search's own tolerance for one place.
constexpr double kMeetTolerance = TolOfLevel(kDuplicateLevel);
constexpr double kNearTieShare = 0.01;
// Samples along a curve for the searches where an ellipse takes part, and the refinement.
constexpr int32_t kSamples = 720;
constexpr int32_t kRefineSteps = 80;
constexpr int32_t kLengthSteps = 512;
constexpr double kDegree = kPi / 180.0;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Box {
  double minX = kInfinity, minY = kInfinity, maxX = -kInfinity, maxY = -kInfinity;
  void Add(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  }
  bool Meets(const Box& other, double margin) const {
    return minX - margin <= other.maxX && other.minX <= maxX + margin &&
           minY - margin <= other.maxY && other.minY <= maxY + margin;
  }
  bool Holds(double x, double y, double margin) const {
    return minX - margin <= x && x <= maxX + margin && minY - margin <= y && y <= maxY + margin;
  }
};

// A line, circle or arc. A curve's parameter s runs in degrees from its start angle over its
// sweep; a line's from 0 at its first end to 1 at its second.
struct Shape {
  bool isLine = true;
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
  TCurve c;
  double sweep = 0.0;
  bool closed = false;
  Box box;
};

// A place on one shape: where, its parameter, and its distance to another shape.
struct Place {
  double x = 0.0, y = 0.0, s = 0.0, d = 0.0;
};

double End(const Shape& shape) { return shape.isLine ? 1.0 : shape.sweep; }

bool Circular(const Shape& shape) { return !shape.isLine && SameReal(std::fabs(shape.c.he), 1.0); }

void PointAt(const Shape& shape, double s, double& x, double& y) {
  if (shape.isLine) {
    x = shape.x1 + s * (shape.x2 - shape.x1);
    y = shape.y1 + s * (shape.y2 - shape.y1);
    return;
  }
  const TCurve& c = shape.c;
  const double a = (c.sa + s) * kDegree, k = c.ka * kDegree;
  const double u = c.r * Cos(a), v = c.r * c.he * Sin(a);
  x = c.cx + u * Cos(k) - v * Sin(k);
  y = c.cy + u * Sin(k) + v * Cos(k);
}

// The direction in which the shape's parameter grows at s (not of unit length).
void Tangent(const Shape& shape, double s, double& dx, double& dy) {
  if (shape.isLine) {
    dx = shape.x2 - shape.x1;
    dy = shape.y2 - shape.y1;
    return;
  }
  const TCurve& c = shape.c;
  const double a = (c.sa + s) * kDegree, k = c.ka * kDegree;
  const double du = -c.r * Sin(a), dv = c.r * c.he * Cos(a);
  dx = du * Cos(k) - dv * Sin(k);
  dy = du * Sin(k) + dv * Cos(k);
}

// Degrees folded into [0, 360).
double Fold(double degrees) {
  double d = std::fmod(degrees, 360.0);
  if (d < 0.0) d += 360.0;
  return d >= 360.0 ? 0.0 : d;
}

// The parameter of the point of a circular shape in the direction of (x, y) from its centre.
double CircularParam(const Shape& shape, double x, double y) {
  const TCurve& c = shape.c;
  const double k = c.ka * kDegree;
  const double dx = x - c.cx, dy = y - c.cy;
  const double u = dx * Cos(k) + dy * Sin(k);
  const double v = (-dx * Sin(k) + dy * Cos(k)) / c.he;
  return Fold(Atan2(v, u) / kDegree - c.sa);
}

bool InSweep(const Shape& shape, double s) { return shape.closed || s <= shape.sweep; }

// Square root of the sum of squares, which every system rounds alike (hypot does not).
double Distance(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1;
  return std::sqrt(dx * dx + dy * dy);
}

Place PlaceAt(const Shape& shape, double s, double px, double py) {
  Place place;
  place.s = s;
  PointAt(shape, s, place.x, place.y);
  place.d = Distance(place.x, place.y, px, py);
  return place;
}

// The minimum of f on [a, b] by golden sections.
template <typename F>
double GoldenMinimum(double a, double b, F f) {
  constexpr double kShare = 0.6180339887498949;
  double c = b - kShare * (b - a), d = a + kShare * (b - a);
  double fc = f(c), fd = f(d);
  for (int32_t k = 0; k < kRefineSteps; ++k) {
    if (fc < fd) {
      b = d, d = c, fd = fc;
      c = b - kShare * (b - a);
      fc = f(c);
    } else {
      a = c, c = d, fc = fd;
      d = a + kShare * (b - a);
      fd = f(d);
    }
  }
  return fc < fd ? c : d;
}

// The nearest place of shape to (px, py).
Place NearestOn(const Shape& shape, double px, double py) {
  if (shape.isLine) {
    const double dx = shape.x2 - shape.x1, dy = shape.y2 - shape.y1;
    const double length2 = dx * dx + dy * dy;
    double s = length2 > 0.0 ? ((px - shape.x1) * dx + (py - shape.y1) * dy) / length2 : 0.0;
    s = std::clamp(s, 0.0, 1.0);
    return PlaceAt(shape, s, px, py);
  }
  if (Circular(shape)) {
    const double s = CircularParam(shape, px, py);
    if (InSweep(shape, s)) return PlaceAt(shape, s, px, py);
    const Place a = PlaceAt(shape, 0.0, px, py), b = PlaceAt(shape, shape.sweep, px, py);
    return a.d <= b.d ? a : b;
  }
  const double step = shape.sweep / kSamples;
  double best = 0.0, bestD = kInfinity;
  for (int32_t k = 0; k <= kSamples; ++k) {
    const Place p = PlaceAt(shape, k * step, px, py);
    if (p.d < bestD) bestD = p.d, best = p.s;
  }
  const double lo = shape.closed ? best - step : std::max(0.0, best - step);
  const double hi = shape.closed ? best + step : std::min(shape.sweep, best + step);
  const double s = GoldenMinimum(lo, hi, [&](double t) { return PlaceAt(shape, t, px, py).d; });
  Place place = PlaceAt(shape, s, px, py);
  if (shape.closed) place.s = Fold(place.s);
  return place;
}

Shape LineShape(double x1, double y1, double x2, double y2) {
  Shape shape;
  shape.isLine = true;
  shape.x1 = x1, shape.y1 = y1, shape.x2 = x2, shape.y2 = y2;
  shape.box.Add(x1, y1);
  shape.box.Add(x2, y2);
  return shape;
}

Shape CurveShape(const TCurve& c) {
  Shape shape;
  shape.isLine = false;
  shape.c = c;
  shape.closed = c.sa == 0.0 && c.ea == 360.0;
  shape.sweep = shape.closed ? 360.0 : c.ea - c.sa;
  if (shape.sweep < 0.0) shape.sweep += 360.0;
  const double reach = std::fabs(c.r) * std::max(1.0, std::fabs(c.he));
  shape.box.Add(c.cx - reach, c.cy - reach);
  shape.box.Add(c.cx + reach, c.cy + reach);
  return shape;
}

// The line, circle or arc at entry; false for other kinds and for curves without a radius.
bool LoadShape(const TJGdata& jg, int32_t kind, int32_t no, Shape& shape) {
  const auto i = static_cast<std::size_t>(no);
  switch (kind) {
    case kKindLine: {
      const TJwwEntLine& l = jg.EntLine[i];
      shape = LineShape(l.x1, l.y1, l.x2, l.y2);
      return true;
    }
    case kKindCircle: shape = CurveShape(detail::CurveOfCircle(jg.EntCirc[i])); break;
    case kKindArc: shape = CurveShape(detail::CurveOfArc(jg.EntArc[i])); break;
    default: return false;
  }
  return std::isfinite(shape.c.r) && shape.c.r > 0.0 && shape.c.he != 0.0;
}

// The ends of a shape, none for a closed curve.
std::vector<std::array<double, 2>> Ends(const Shape& shape) {
  if (!shape.isLine && shape.closed) return {};
  std::array<double, 2> a{}, b{};
  PointAt(shape, 0.0, a[0], a[1]);
  PointAt(shape, End(shape), b[0], b[1]);
  return {a, b};
}

// Places of the line where it crosses the circular shape, and the place nearest to the
// circle's centre with the circle point it faces, when that point lies in the sweep.
struct LineCircle {
  std::vector<Place> onLine;   // crossings, d 0
  std::vector<Place> onCurve;  // the same crossings on the curve
  bool faced = false;
  Place lineFoot, curveFoot;  // d the distance between them
};

LineCircle MeetLineCircle(const Shape& line, const Shape& circle) {
  LineCircle result;
  const double dx = line.x2 - line.x1, dy = line.y2 - line.y1;
  const double cx = circle.c.cx, cy = circle.c.cy, r = std::fabs(circle.c.r);
  const double a = dx * dx + dy * dy;
  if (!(a > 0.0)) return result;
  const double ex = line.x1 - cx, ey = line.y1 - cy;
  const double b = 2.0 * (dx * ex + dy * ey), c = ex * ex + ey * ey - r * r;
  const double disc = b * b - 4.0 * a * c;
  if (disc >= 0.0) {
    const double root = std::sqrt(disc);
    for (const double s : {(-b - root) / (2.0 * a), (-b + root) / (2.0 * a)}) {
      if (s < 0.0 || s > 1.0) continue;
      Place on = PlaceAt(line, s, cx, cy);
      const double t = CircularParam(circle, on.x, on.y);
      if (!InSweep(circle, t)) continue;
      on.d = 0.0;
      result.onLine.push_back(on);
      Place onCurve = on;
      onCurve.s = t;
      result.onCurve.push_back(onCurve);
      if (disc == 0.0) break;
    }
  }
  const Place foot = NearestOn(line, cx, cy);
  if (foot.d > 0.0) {
    const double t = CircularParam(circle, foot.x, foot.y);
    if (InSweep(circle, t)) {
      result.faced = true;
      result.lineFoot = foot;
      result.curveFoot = PlaceAt(circle, t, foot.x, foot.y);
      result.lineFoot.d = result.curveFoot.d;
    }
  }
  return result;
}

// Places on picked where other comes closest to it, besides the ends of either.
std::vector<Place> InnerPlaces(const Shape& picked, const Shape& other, double gap) {
  std::vector<Place> places;
  if (picked.isLine && other.isLine) {
    const double rx = picked.x2 - picked.x1, ry = picked.y2 - picked.y1;
    const double qx = other.x2 - other.x1, qy = other.y2 - other.y1;
    const double den = rx * qy - ry * qx;
    if (den == 0.0) return places;
    const double ax = other.x1 - picked.x1, ay = other.y1 - picked.y1;
    const double s = (ax * qy - ay * qx) / den, u = (ax * ry - ay * rx) / den;
    if (s >= 0.0 && s <= 1.0 && u >= 0.0 && u <= 1.0) {
      Place p = PlaceAt(picked, s, 0.0, 0.0);
      p.d = 0.0;
      places.push_back(p);
    }
    return places;
  }
  if (picked.isLine && Circular(other)) {
    LineCircle meet = MeetLineCircle(picked, other);
    places = meet.onLine;
    if (meet.faced) places.push_back(meet.lineFoot);
    return places;
  }
  if (other.isLine && Circular(picked)) {
    LineCircle meet = MeetLineCircle(other, picked);
    places = meet.onCurve;
    if (meet.faced) places.push_back(meet.curveFoot);
    return places;
  }
  if (Circular(picked) && Circular(other)) {
    const double vx = other.c.cx - picked.c.cx, vy = other.c.cy - picked.c.cy;
    const double dist = std::sqrt(vx * vx + vy * vy);
    if (!(dist > 0.0)) return places;  // concentric: only the ends come nearest
    const double ux = vx / dist, uy = vy / dist;
    const double r1 = std::fabs(picked.c.r), r2 = std::fabs(other.c.r);
    for (const double sign : {1.0, -1.0}) {
      const double px = picked.c.cx + sign * r1 * ux, py = picked.c.cy + sign * r1 * uy;
      const double s = CircularParam(picked, px, py);
      if (!InSweep(picked, s)) continue;
      Place p = PlaceAt(picked, s, 0.0, 0.0);
      p.d = NearestOn(other, p.x, p.y).d;
      places.push_back(p);
    }
    const double a = (r1 * r1 - r2 * r2 + dist * dist) / (2.0 * dist);
    const double h2 = r1 * r1 - a * a;
    if (h2 >= 0.0) {
      const double h = std::sqrt(h2);
      for (const double sign : {1.0, -1.0}) {
        const double px = picked.c.cx + a * ux - sign * h * uy;
        const double py = picked.c.cy + a * uy + sign * h * ux;
        const double s = CircularParam(picked, px, py);
        if (!InSweep(picked, s) || !InSweep(other, CircularParam(other, px, py))) continue;
        Place p = PlaceAt(picked, s, 0.0, 0.0);
        p.d = 0.0;
        places.push_back(p);
        if (h2 == 0.0) break;
      }
    }
    return places;
  }
  // An ellipse takes part: the picked curve sampled where it is near the other's box, each
  // local minimum of the distance refined.
  double from = 0.0, to = End(picked);
  if (picked.isLine) {
    // The part of the line inside the other's box grown by the gap.
    const Box& b = other.box;
    const double dx = picked.x2 - picked.x1, dy = picked.y2 - picked.y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {picked.x1 - (b.minX - gap), (b.maxX + gap) - picked.x1,
                         picked.y1 - (b.minY - gap), (b.maxY + gap) - picked.y1};
    for (int k = 0; k < 4; ++k) {
      if (p[k] == 0.0) {
        if (q[k] < 0.0) return places;
        continue;
      }
      const double t = q[k] / p[k];
      if (p[k] < 0.0) from = std::max(from, t);
      if (p[k] > 0.0) to = std::min(to, t);
    }
    if (from > to) return places;
  }
  auto distance = [&](double s) {
    double x = 0.0, y = 0.0;
    PointAt(picked, s, x, y);
    return NearestOn(other, x, y).d;
  };
  const double step = (to - from) / kSamples;
  if (!(step > 0.0)) return places;
  std::vector<double> f(kSamples + 1);
  for (int32_t k = 0; k <= kSamples; ++k)
    f[static_cast<std::size_t>(k)] = distance(from + k * step);
  for (int32_t k = 1; k < kSamples; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (!(f[i] <= f[i - 1] && f[i] < f[i + 1])) continue;
    double s = GoldenMinimum(from + (k - 1) * step, from + (k + 1) * step, distance);
    // The distance is flat at its minimum, where its slope is not: the slope's sign change
    // places the minimum to the last bits where the golden sections leave it.
    auto slope = [&](double t) {
      double x = 0.0, y = 0.0, dx = 0.0, dy = 0.0;
      PointAt(picked, t, x, y);
      Tangent(picked, t, dx, dy);
      const Place q = NearestOn(other, x, y);
      return (x - q.x) * dx + (y - q.y) * dy;
    };
    double lo = from + (k - 1) * step, hi = from + (k + 1) * step;
    if (slope(lo) < 0.0 && slope(hi) > 0.0) {
      for (int32_t n = 0; n < kRefineSteps && lo < hi; ++n) {
        const double mid = lo + (hi - lo) / 2.0;
        if (mid <= lo || mid >= hi) break;
        (slope(mid) < 0.0 ? lo : hi) = mid;
      }
      const double t = lo + (hi - lo) / 2.0;
      if (distance(t) <= distance(s)) s = t;
    }
    Place p = PlaceAt(picked, s, 0.0, 0.0);
    p.d = distance(s);
    places.push_back(p);
  }
  return places;
}

// Every place where other comes closest to picked: its ends seen from picked, picked's ends
// seen from other, and the places between.
std::vector<Place> ClosePlaces(const Shape& picked, const Shape& other, double gap) {
  std::vector<Place> places = InnerPlaces(picked, other, gap);
  for (const auto& end : Ends(other)) {
    Place p = NearestOn(picked, end[0], end[1]);
    places.push_back(p);
  }
  const std::vector<std::array<double, 2>> ends = Ends(picked);
  for (std::size_t k = 0; k < ends.size(); ++k) {
    Place p;
    p.x = ends[k][0], p.y = ends[k][1];
    p.s = k == 0 ? 0.0 : End(picked);
    p.d = NearestOn(other, p.x, p.y).d;
    places.push_back(p);
  }
  return places;
}

double ShapeLength(const Shape& shape) {
  if (shape.isLine) return Distance(shape.x1, shape.y1, shape.x2, shape.y2);
  const double r = std::fabs(shape.c.r);
  if (Circular(shape)) return r * shape.sweep * kDegree;
  // Simpson's rule on the speed r sqrt(sin^2 + he^2 cos^2), tilt aside.
  const double he = shape.c.he, h = shape.sweep * kDegree / kLengthSteps;
  auto speed = [&](double t) {
    const double s = Sin(t), c = Cos(t);
    return r * std::sqrt(s * s + he * he * c * c);
  };
  const double start = shape.c.sa * kDegree;
  double sum = speed(start) + speed(start + kLengthSteps * h);
  for (int32_t k = 1; k < kLengthSteps; ++k) sum += (k % 2 == 1 ? 4.0 : 2.0) * speed(start + k * h);
  return sum * h / 3.0;
}

double PieceLength(const TTracePiece& piece) {
  switch (piece.kind) {
    case kKindLine: return Distance(piece.x1, piece.y1, piece.x2, piece.y2);
    case kKindCircle: return 2.0 * kPi * std::fabs(piece.r);
    case kKindArc: {
      TJwwEntArc arc;
      arc.cx = piece.cx, arc.cy = piece.cy, arc.cr = piece.r;
      arc.sa = piece.sa, arc.ea = piece.ea, arc.he = piece.he, arc.ka = piece.ka;
      return ShapeLength(CurveShape(detail::CurveOfArc(arc)));
    }
    default: return kInfinity;
  }
}

// The extremes of a curve within its sweep: its ends and where x or y turns.
void AddCurve(Box& box, const Shape& shape) {
  const TCurve& c = shape.c;
  const double k = c.ka * kDegree;
  std::vector<double> at = {0.0, shape.sweep};
  for (const double t : {Atan2(-c.he * Sin(k), Cos(k)), Atan2(c.he * Cos(k), Sin(k))}) {
    at.push_back(Fold(t / kDegree - c.sa));
    at.push_back(Fold(t / kDegree + 180.0 - c.sa));
  }
  for (const double s : at) {
    if (!InSweep(shape, s)) continue;
    double x = 0.0, y = 0.0;
    PointAt(shape, s, x, y);
    box.Add(x, y);
  }
}

// The extent of everything the file held, as it was read.
Box Extent(const Session& session) {
  const TJGdata& jg = session.Store();
  const std::vector<int32_t>& kinds = session.KindsBefore();
  Box box;
  for (std::size_t p = 0; p < kinds.size(); ++p) {
    const auto i = static_cast<std::size_t>(jg.EntNo[p].no);
    switch (kinds[p]) {
      case kKindLine:
      case kKindCircle:
      case kKindArc: {
        Shape shape;
        if (!LoadShape(jg, kinds[p], jg.EntNo[p].no, shape)) {
          if (kinds[p] != kKindLine) break;
        }
        if (shape.isLine) {
          box.Add(shape.x1, shape.y1);
          box.Add(shape.x2, shape.y2);
        } else {
          AddCurve(box, shape);
        }
        break;
      }
      case kKindText:
        box.Add(jg.EntText[i].x1, jg.EntText[i].y1);
        box.Add(jg.EntText[i].x1 + jg.EntText[i].x2, jg.EntText[i].y1 + jg.EntText[i].y2);
        break;
      case kKindPoint: box.Add(jg.EntPnt[i].px, jg.EntPnt[i].py); break;
      case kKindMark: box.Add(jg.EntMark[i].px, jg.EntMark[i].py); break;
      case kKindDim:
        box.Add(jg.EntDim[i].lin.x1, jg.EntDim[i].lin.y1);
        box.Add(jg.EntDim[i].lin.x2, jg.EntDim[i].lin.y2);
        break;
      case kKindSolid2:
        box.Add(jg.EntSld2[i].x1, jg.EntSld2[i].y1);
        box.Add(jg.EntSld2[i].x2, jg.EntSld2[i].y2);
        break;
      case kKindSolid3:
        box.Add(jg.EntSld3[i].x1, jg.EntSld3[i].y1);
        box.Add(jg.EntSld3[i].x2, jg.EntSld3[i].y2);
        box.Add(jg.EntSld3[i].x3, jg.EntSld3[i].y3);
        break;
      case kKindSolid4:
        box.Add(jg.EntSld4[i].x1, jg.EntSld4[i].y1);
        box.Add(jg.EntSld4[i].x2, jg.EntSld4[i].y2);
        box.Add(jg.EntSld4[i].x3, jg.EntSld4[i].y3);
        box.Add(jg.EntSld4[i].x4, jg.EntSld4[i].y4);
        break;
      default: break;
    }
  }
  return box;
}

// The nodes of the picked curve by their parameter along it, to find those near a place
// without looking at every one.
class NodeIndex {
 public:
  NodeIndex(const Shape& picked, const std::vector<std::array<double, 2>>& nodes)
      : picked_(picked), nodes_(nodes) {
    for (std::size_t n = 0; n < nodes.size(); ++n) {
      order_.push_back({ParamOf(nodes[n][0], nodes[n][1]), n});
    }
    std::sort(order_.begin(), order_.end());
  }

  // The nodes within reach of (x, y).
  std::vector<std::size_t> Near(double x, double y, double reach) const {
    std::vector<std::size_t> found;
    if (order_.empty()) return found;
    const double s = ParamOf(x, y), ds = ParamReach(reach);
    auto scan = [&](double from, double to) {
      auto it =
          std::lower_bound(order_.begin(), order_.end(), std::pair<double, std::size_t>{from, 0});
      for (; it != order_.end() && it->first <= to; ++it) {
        const auto& node = nodes_[it->second];
        if (Distance(node[0], node[1], x, y) <= reach) found.push_back(it->second);
      }
    };
    if (!std::isfinite(ds)) {
      scan(-kInfinity, kInfinity);
      return found;
    }
    scan(s - ds, s + ds);
    if (!picked_.isLine) {  // across the start of the turn
      if (s - ds < 0.0) scan(s - ds + 360.0, 360.0);
      if (s + ds > 360.0) scan(0.0, s + ds - 360.0);
    }
    return found;
  }

 private:
  // A point's parameter: along a line its share of the length (not clamped), on a curve the
  // angle of the point it stands for.
  double ParamOf(double x, double y) const {
    if (picked_.isLine) {
      const double dx = picked_.x2 - picked_.x1, dy = picked_.y2 - picked_.y1;
      const double length2 = dx * dx + dy * dy;
      return length2 > 0.0 ? ((x - picked_.x1) * dx + (y - picked_.y1) * dy) / length2 : 0.0;
    }
    return CircularParam(picked_, x, y);
  }
  // How far the parameter moves at most along a given distance.
  double ParamReach(double reach) const {
    if (picked_.isLine) {
      const double length = Distance(picked_.x1, picked_.y1, picked_.x2, picked_.y2);
      return length > 0.0 ? 1.01 * reach / length : kInfinity;
    }
    const double least = std::fabs(picked_.c.r) * std::min(1.0, std::fabs(picked_.c.he));
    // Near the centre every angle is near: look at all.
    return least > 0.0 && reach < least ? 2.02 * std::asin(std::min(1.0, reach / least)) / kDegree
                                        : kInfinity;
  }

  const Shape& picked_;
  const std::vector<std::array<double, 2>>& nodes_;
  std::vector<std::pair<double, std::size_t>> order_;
};

EntityRef Ref(const Session& session, int32_t pos, int32_t kind) {
  return EntityRef{pos, kind, session.RecordLine(pos)};
}

// The store as one point found it: the kind at each position, 0 where deleted.
PointDiagnostics DiagnosePoint(const Session& session, const TTracePoint& point,
                               const std::vector<int32_t>& kinds, double gap, double diagonal) {
  const TJGdata& jg = session.Store();
  PointDiagnostics result;
  for (std::size_t k = 0; k < point.pieces.size(); ++k) {
    if (PieceLength(point.pieces[k]) < kTinyShare * diagonal) {
      result.tiny.push_back(static_cast<int32_t>(k));
    }
  }
  const auto count = static_cast<int32_t>(kinds.size());
  if (point.pos < 0 || point.pos >= count) return result;
  auto noAt = [&](int32_t p) { return jg.EntNo[static_cast<std::size_t>(p)].no; };

  // The runner-up among the pick's candidates, by the exact distance to each; an earlier
  // position wins a tie, as in the pick.
  Shape picked;
  if (!LoadShape(jg, point.kind, noAt(point.pos), picked)) return result;
  const double pickedDistance = NearestOn(picked, point.x, point.y).d;
  for (int32_t p = 0; p < count; ++p) {
    const int32_t kind = kinds[static_cast<std::size_t>(p)];
    if (p == point.pos || kind < kKindLine || kind > kKindArc) continue;
    double pickDistance = 0.0, fx = 0.0, fy = 0.0;
    Shape other;
    if (!detail::PickTest(jg, TJwwEntNo{kind, noAt(p)}, point.x, point.y, pickDistance, fx, fy) ||
        !(pickDistance < detail::kPickFar) || !LoadShape(jg, kind, noAt(p), other)) {
      continue;
    }
    const double dist = NearestOn(other, point.x, point.y).d;
    if (!result.runnerUp || dist < result.runnerUp->distance) {
      result.runnerUp = RunnerUp{Ref(session, p, kind), dist, false};
    }
  }
  if (result.runnerUp) {
    result.runnerUp->nearTie =
        result.runnerUp->distance - pickedDistance <= kNearTieShare * result.runnerUp->distance;
  }

  const double near = std::max(gap, kMeetTolerance);
  const NodeIndex nodes(picked, point.nodes);
  auto atNode = [&](double x, double y) { return !nodes.Near(x, y, near).empty(); };
  struct Found {
    NearMiss miss;
    double s = 0.0;
  };
  std::vector<Found> found;
  std::vector<std::vector<EntityRef>> meeting(point.nodes.size());
  for (int32_t p = 0; p < count; ++p) {
    const int32_t kind = kinds[static_cast<std::size_t>(p)];
    if (p == point.pos || kind < kKindLine || kind > kKindArc) continue;
    Shape other;
    if (!LoadShape(jg, kind, noAt(p), other) || !picked.box.Meets(other.box, near)) continue;
    const std::vector<Place> places = ClosePlaces(picked, other, gap);
    // The nodes it meets: near a place where it comes closest to the picked curve.
    for (const Place& place : places) {
      if (!(place.d <= near)) continue;
      for (const std::size_t n : nodes.Near(place.x, place.y, near)) {
        const auto& node = point.nodes[n];
        if ((meeting[n].empty() || meeting[n].back().pos != p) &&
            NearestOn(other, node[0], node[1]).d <= kMeetTolerance) {
          meeting[n].push_back(Ref(session, p, kind));
        }
      }
    }
    // One near miss for each place, the nearest of the candidates there.
    std::vector<Place> kept;
    for (const Place& place : places) {
      if (!(place.d <= gap) || atNode(place.x, place.y)) continue;
      auto same = std::find_if(kept.begin(), kept.end(), [&](const Place& k) {
        return Distance(k.x, k.y, place.x, place.y) <= near;
      });
      if (same == kept.end()) {
        kept.push_back(place);
      } else if (place.d < same->d) {
        *same = place;
      }
    }
    for (const Place& place : kept) {
      found.push_back({NearMiss{Ref(session, p, kind), place.d, {place.x, place.y}}, place.s});
    }
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& a, const Found& b) { return a.s < b.s; });
  for (const Found& f : found) result.nearMisses.push_back(f.miss);
  for (std::size_t n = 0; n < point.nodes.size(); ++n) {
    if (meeting[n].size() > 1) result.merged.push_back({point.nodes[n], std::move(meeting[n])});
  }
  return result;
}

void AppendInt(std::string& out, int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void AppendLine(std::string& out, int32_t line) {
  if (line > 0) {
    AppendInt(out, line);
  } else {
    out += "null";
  }
}

void AppendJsonEntity(std::string& out, const EntityRef& entity) {
  out += "\"position\": ";
  AppendInt(out, entity.pos);
  out += ", \"kind\": \"";
  out += KindName(entity.kind);
  out += "\", \"line\": ";
  AppendLine(out, entity.line);
}

void AppendJsonPair(std::string& out, const std::array<double, 2>& at) {
  out += '[';
  AppendJsonNumber(out, at[0]);
  out += ", ";
  AppendJsonNumber(out, at[1]);
  out += ']';
}

}  // namespace

Diagnostics Diagnose(const Session& session, std::optional<double> gap) {
  Diagnostics result;
  const Box extent = Extent(session);
  result.diagonal = extent.minX <= extent.maxX
                        ? Distance(extent.minX, extent.minY, extent.maxX, extent.maxY)
                        : 0.0;
  result.gap = gap ? *gap : kDefaultGapShare * result.diagonal;
  const TJGdata& jg = session.Store();
  std::vector<int32_t> kinds = session.KindsBefore();
  for (const TTracePoint& point : session.Record().points) {
    result.points.push_back(DiagnosePoint(session, point, kinds, result.gap, result.diagonal));
    if (point.pos < 0 || point.pos >= static_cast<int32_t>(kinds.size())) continue;
    if (jg.EntNo[static_cast<std::size_t>(point.pos)].yn == kKindDeleted) {
      kinds[static_cast<std::size_t>(point.pos)] = kKindDeleted;
    }
    if (point.pieces.empty()) continue;
    kinds.resize(static_cast<std::size_t>(std::max(point.firstPiece, 0)), kKindDeleted);
    for (const TTracePiece& piece : point.pieces) kinds.push_back(piece.kind);
  }
  return result;
}

void AppendJsonDiagnostics(std::string& out, const PointDiagnostics& point) {
  out += "      \"runner_up\": ";
  if (point.runnerUp) {
    out += '{';
    AppendJsonEntity(out, point.runnerUp->entity);
    out += ", \"distance\": ";
    AppendJsonNumber(out, point.runnerUp->distance);
    out += '}';
  } else {
    out += "null";
  }
  out += ",\n      \"near_misses\": [";
  for (std::size_t k = 0; k < point.nearMisses.size(); ++k) {
    const NearMiss& miss = point.nearMisses[k];
    out += k > 0 ? ",\n        {" : "\n        {";
    AppendJsonEntity(out, miss.entity);
    out += ", \"gap\": ";
    AppendJsonNumber(out, miss.gap);
    out += ", \"at\": ";
    AppendJsonPair(out, miss.at);
    out += '}';
  }
  if (!point.nearMisses.empty()) out += "\n      ";
  out += "],\n      \"merged\": [";
  for (std::size_t k = 0; k < point.merged.size(); ++k) {
    if (k > 0) out += ", ";
    out += "{\"at\": ";
    AppendJsonPair(out, point.merged[k].at);
    out += ", \"lines\": [";
    for (std::size_t e = 0; e < point.merged[k].entities.size(); ++e) {
      if (e > 0) out += ", ";
      AppendLine(out, point.merged[k].entities[e].line);
    }
    out += "]}";
  }
  out += "],\n      \"tiny\": [";
  for (std::size_t k = 0; k < point.tiny.size(); ++k) {
    if (k > 0) out += ", ";
    AppendInt(out, point.tiny[k]);
  }
  out += ']';
}

void AppendTableDiagnostics(std::string& out, const PointDiagnostics& point, Lang lang) {
  auto number = [](double value) { return TableNumber(value); };
  auto place = [&](const std::array<double, 2>& at) {
    return u"(" + number(at[0]) + u", " + number(at[1]) + u")";
  };
  auto count = [](int64_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
  };
  auto entity = [&](const EntityRef& e) {
    return e.line > 0 ? Format(lang, Msg::kDiagEntityLine,
                               {KindWord(lang, e.kind), count(e.pos), count(e.line)})
                      : Format(lang, Msg::kDiagEntityPiece, {KindWord(lang, e.kind), count(e.pos)});
  };
  std::u16string text;
  if (point.runnerUp) {
    text += Format(lang, Msg::kDiagRunnerUp,
                   {entity(point.runnerUp->entity), number(point.runnerUp->distance)});
    if (point.runnerUp->nearTie) text += Text(lang, Msg::kDiagNearTie);
    text += u"\n";
  }
  text += Text(lang, Msg::kDiagNearMisses);
  if (point.nearMisses.empty()) text += Text(lang, Msg::kTableNone);
  for (std::size_t k = 0; k < point.nearMisses.size(); ++k) {
    const NearMiss& miss = point.nearMisses[k];
    if (k > 0) text += u"\n              ";
    text +=
        Format(lang, Msg::kDiagNearMiss, {entity(miss.entity), number(miss.gap), place(miss.at)});
  }
  text += u"\n";
  for (const MergedNode& node : point.merged) {
    text += Format(lang, Msg::kDiagMerged, {place(node.at)});
    for (std::size_t e = 0; e < node.entities.size(); ++e) {
      text += e > 0 ? u", " : u" ";
      text += node.entities[e].line > 0
                  ? Format(lang, Msg::kDiagMergedLine, {count(node.entities[e].line)})
                  : Format(lang, Msg::kDiagMergedPiece, {count(node.entities[e].pos)});
    }
    text += u"\n";
  }
  for (const int32_t k : point.tiny) text += Format(lang, Msg::kDiagTiny, {count(k + 1)}) + u"\n";
  std::string bytes;
  platform::Utf16ToUtf8(text, bytes);
  out += bytes;
}

}  // namespace tomarigi::cli
