// What the companion's outputs share about the entities they name and the room they take: one
// name for each kind, and one way to frame a curve.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/engine.hpp"

namespace tomarigi::cli {

// The name of an entity kind in the JSON, the tables and the pictures: "line", "circle", "arc",
// "text", "point", "mark", "dimension", "block"; any other kind is a solid.
const char* KindName(int32_t kind);

// The smallest box that holds the finite points added; empty (and inverted) before the first.
struct Bounds {
  double minX = std::numeric_limits<double>::infinity();
  double minY = std::numeric_limits<double>::infinity();
  double maxX = -std::numeric_limits<double>::infinity();
  double maxY = -std::numeric_limits<double>::infinity();

  void Add(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  }
  void AddRound(double cx, double cy, double reach) {
    if (!std::isfinite(reach)) return;
    Add(cx - reach, cy - reach);
    Add(cx + reach, cy + reach);
  }
  void Add(const Bounds& other) {
    if (other.Empty()) return;
    Add(other.minX, other.minY);
    Add(other.maxX, other.maxY);
  }
  bool Empty() const { return !(minX <= maxX); }
  bool Meets(const Bounds& other) const {
    return !Empty() && !other.Empty() && minX <= other.maxX && other.minX <= maxX &&
           minY <= other.maxY && other.minY <= maxY;
  }
};

// Points along curve from its start angle to its end, 64 steps of its sweep, into bounds.
void AddCurveOutline(Bounds& bounds, const TCurve& curve);

}  // namespace tomarigi::cli
