// The run driver, and the spatial index that lets each indicated point look only at the
// entities near it. The index never decides an answer: it only skips entities that provably
// could neither be picked nor meet the picked curve.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "app/engine_detail.hpp"
#include "app/unit1.hpp"
#include "geom/angles.hpp"
#include "geom/tolerances.hpp"

namespace tomarigi {
namespace detail {
namespace {

// Margins of an entity's box. The widest tolerance of the intersection routines is the
// touching test of a line and a circle: a point found there lies within sqrt(r^2 + 1.5e-10),
// that is r + 1.3e-5, of the centre, scaled by the flatness for an ellipse. kBoxMargin stays
// well above it and above the 1e-8 grids; kBoxRelMargin covers rounding, including the
// cancellation in the chord half-length of a nearly touching line.
constexpr double kBoxMargin = 1e-3;
constexpr double kBoxRelMargin = 1e-6;
// Flatness beyond these bounds divides coordinates too strongly to trust a box.
constexpr double kMinBoxedFlatness = 1e-2;
constexpr double kMaxBoxedFlatness = 1e2;
// Slack of a distance bound against the rounding of the pick's own distance.
constexpr double kPickRelSlack = 1e-9;
// A candidate must be nearer than this (as in the plain pass).
constexpr double kPickFar = 99999999.0;
// Grid shape: about one cell per eight entities (few points are looked for, so a coarse grid
// that is cheap to build wins), at most this many cells along a side, and an entity
// spanning more cells than kMaxCellsPerEntity is kept aside.
constexpr double kCellsPerEntity = 0.125;
constexpr int32_t kMaxCellsPerSide = 4096;
constexpr int64_t kMaxCellsPerEntity = 64;

bool IsCurveKind(int32_t kind) {
  return kind == kKindLine || kind == kKindCircle || kind == kKindArc;
}

bool AllFinite(std::initializer_list<double> values) {
  for (double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

Box Around(double minX, double minY, double maxX, double maxY, double margin) {
  return Box{minX - margin, minY - margin, maxX + margin, maxY + margin};
}

// The box of the entity at entry, false when it cannot be trusted.
bool EntityBox(const TJGdata& jg, const TJwwEntNo& entry, Box& box) {
  const auto no = static_cast<std::size_t>(entry.no);
  switch (entry.yn) {
    case kKindLine: {
      const TJwwEntLine& l = jg.EntLine[no];
      if (!AllFinite({l.x1, l.y1, l.x2, l.y2})) return false;
      const double scale = std::max({std::fabs(l.x1), std::fabs(l.y1), std::fabs(l.x2),
                                     std::fabs(l.y2)});
      box = Around(std::min(l.x1, l.x2), std::min(l.y1, l.y2), std::max(l.x1, l.x2),
                   std::max(l.y1, l.y2), kBoxMargin + kBoxRelMargin * scale);
      return std::isfinite(box.minX) && std::isfinite(box.maxX) && std::isfinite(box.minY) &&
             std::isfinite(box.maxY);
    }
    case kKindCircle:
    case kKindArc: {
      double cx = 0.0, cy = 0.0, r = 0.0, he = 1.0;
      if (entry.yn == kKindCircle) {
        const TJwwEntCircle& c = jg.EntCirc[no];
        cx = c.cx;
        cy = c.cy;
        r = c.cr;
      } else {
        const TJwwEntArc& a = jg.EntArc[no];
        if (!AllFinite({a.sa, a.ea, a.ka})) return false;
        cx = a.cx;
        cy = a.cy;
        r = a.cr;
        he = a.he;
      }
      if (!AllFinite({cx, cy, r, he})) return false;
      const double flat = std::fabs(he);
      if (flat < kMinBoxedFlatness || flat > kMaxBoxedFlatness) return false;
      const double stretch = std::max(1.0, flat);
      const double reach = std::fabs(r) * stretch;
      const double scale = std::max(std::fabs(cx), std::fabs(cy)) + reach;
      const double margin = kBoxMargin * stretch + kBoxRelMargin * scale;
      box = Around(cx - reach, cy - reach, cx + reach, cy + reach, margin);
      return std::isfinite(box.minX) && std::isfinite(box.maxX) && std::isfinite(box.minY) &&
             std::isfinite(box.maxY);
    }
    default:
      return false;
  }
}

double BoxDistance(double x, double y, const Box& b) {
  const double dx = x < b.minX ? b.minX - x : (x > b.maxX ? x - b.maxX : 0.0);
  const double dy = y < b.minY ? b.minY - y : (y > b.maxY ? y - b.maxY : 0.0);
  return std::sqrt(dx * dx + dy * dy);
}

bool Overlap(const Box& a, const Box& b) {
  return !(a.maxX < b.minX || b.maxX < a.minX || a.maxY < b.minY || b.maxY < a.minY);
}

struct ActiveRun {
  const TForm1* form = nullptr;
  EngineIndex* index = nullptr;
};
ActiveRun activeRun;

}  // namespace

EngineIndex::EngineIndex(const TJGdata& jg) : jg_(jg) {
  const int32_t n = jg.EntN;
  synced_ = n;
  // First pass: the extent of the trusted boxes; untrusted ones go aside.
  x0_ = y0_ = std::numeric_limits<double>::infinity();
  x1_ = y1_ = -std::numeric_limits<double>::infinity();
  int64_t boxed = 0;
  for (int32_t pos = 0; pos < n; ++pos) {
    const TJwwEntNo& entry = jg.EntNo[static_cast<std::size_t>(pos)];
    if (!IsCurveKind(entry.yn)) continue;
    Box b;
    if (!EntityBox(jg, entry, b)) {
      aside_.push_back(pos);
      continue;
    }
    ++boxed;
    x0_ = std::min(x0_, b.minX);
    y0_ = std::min(y0_, b.minY);
    x1_ = std::max(x1_, b.maxX);
    y1_ = std::max(y1_, b.maxY);
  }
  const double width = x1_ - x0_, height = y1_ - y0_;
  if (boxed == 0 || !std::isfinite(width) || !std::isfinite(height)) {
    aside_.clear();
    for (int32_t pos = 0; pos < n; ++pos) {
      if (IsCurveKind(jg.EntNo[static_cast<std::size_t>(pos)].yn)) aside_.push_back(pos);
    }
    return;
  }
  const double longSide = std::max(width, height);
  const double shortSide = std::max(std::min(width, height), longSide / kMaxCellsPerSide);
  const double targetCells = std::max(1.0, kCellsPerEntity * static_cast<double>(boxed));
  cell_ = std::max(std::sqrt(longSide * shortSide / targetCells), longSide / kMaxCellsPerSide);
  if (!(cell_ > 0.0) || !std::isfinite(cell_)) cell_ = 1.0;
  nx_ = std::min<int32_t>(kMaxCellsPerSide, static_cast<int32_t>(width / cell_) + 1);
  ny_ = std::min<int32_t>(kMaxCellsPerSide, static_cast<int32_t>(height / cell_) + 1);

  // Second pass counts the entries of each cell, the third fills them (backwards from each
  // cell's end, so that every cell lists its positions in ascending order). Boxes are cheap to
  // work out again; memory to keep them is not.
  const std::size_t cellCount = static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_);
  cellStart_.assign(cellCount + 1, 0);
  std::vector<int32_t> oversized;
  auto cellsOf = [&](int32_t pos, int32_t& ax, int32_t& bx, int32_t& ay, int32_t& by) {
    const TJwwEntNo& entry = jg.EntNo[static_cast<std::size_t>(pos)];
    Box b;
    if (!IsCurveKind(entry.yn) || !EntityBox(jg, entry, b)) return false;
    ax = CellX(b.minX);
    bx = CellX(b.maxX);
    ay = CellY(b.minY);
    by = CellY(b.maxY);
    return true;
  };
  for (int32_t pos = 0; pos < n; ++pos) {
    int32_t ax = 0, bx = 0, ay = 0, by = 0;
    if (!cellsOf(pos, ax, bx, ay, by)) continue;
    if (int64_t{bx - ax + 1} * int64_t{by - ay + 1} > kMaxCellsPerEntity) {
      oversized.push_back(pos);
      continue;
    }
    for (int32_t j = ay; j <= by; ++j) {
      for (int32_t i = ax; i <= bx; ++i) ++cellStart_[static_cast<std::size_t>(j) * nx_ + i + 1];
    }
  }
  for (std::size_t c = 0; c < cellCount; ++c) cellStart_[c + 1] += cellStart_[c];
  cellItems_.resize(static_cast<std::size_t>(cellStart_[cellCount]));
  std::vector<int32_t> cellEnd(cellStart_.begin() + 1, cellStart_.end());
  for (int32_t pos = n - 1; pos >= 0; --pos) {
    int32_t ax = 0, bx = 0, ay = 0, by = 0;
    if (!cellsOf(pos, ax, bx, ay, by)) continue;
    if (int64_t{bx - ax + 1} * int64_t{by - ay + 1} > kMaxCellsPerEntity) continue;
    for (int32_t j = ay; j <= by; ++j) {
      for (int32_t i = ax; i <= bx; ++i) {
        int32_t& end = cellEnd[static_cast<std::size_t>(j) * nx_ + i];
        cellItems_[static_cast<std::size_t>(--end)] = pos;
      }
    }
  }
  std::vector<int32_t> merged(aside_.size() + oversized.size());
  std::merge(aside_.begin(), aside_.end(), oversized.begin(), oversized.end(), merged.begin());
  aside_ = std::move(merged);
}

// Entities added since the last query (the pieces of earlier points) are kept aside.
void EngineIndex::Sync() {
  const int32_t n = jg_.EntN;
  for (int32_t pos = synced_; pos < n; ++pos) {
    if (IsCurveKind(jg_.EntNo[static_cast<std::size_t>(pos)].yn)) aside_.push_back(pos);
  }
  synced_ = std::max(synced_, n);
}

namespace {

// The cell of a grid coordinate q, clamped to 0..last. Truncating is flooring here: q is not
// negative once it passes the first test (a NaN fails it).
int32_t ClampedCell(double q, int32_t last) {
  if (!(q >= 0.0)) return 0;
  return q >= last ? last : static_cast<int32_t>(q);
}

}  // namespace

int32_t EngineIndex::CellX(double x) const { return ClampedCell((x - x0_) / cell_, nx_ - 1); }

int32_t EngineIndex::CellY(double y) const { return ClampedCell((y - y0_) / cell_, ny_ - 1); }

int32_t EngineIndex::Pick(double x, double y, int32_t& kind, int32_t& index, double& fx,
                          double& fy) {
  Sync();
  double best = kPickFar;
  int32_t result = -1;
  const double pointScale = std::fabs(x) + std::fabs(y);
  auto beyond = [&](double bound) {
    return bound - kPickRelSlack * (pointScale + bound) > best;
  };
  // An entity listed in several cells is looked at again; that changes nothing, since only a
  // nearer entity or an equally near earlier one replaces the best.
  auto consider = [&](int32_t pos) {
    const TJwwEntNo& entry = jg_.EntNo[static_cast<std::size_t>(pos)];
    if (!IsCurveKind(entry.yn)) return;
    Box b;
    if (EntityBox(jg_, entry, b) && beyond(BoxDistance(x, y, b))) return;
    double dist = 0.0, footX = 0.0, footY = 0.0;
    if (!PickTest(jg_, entry, x, y, dist, footX, footY)) return;
    if (dist < best || (dist == best && pos < result)) {
      best = dist;
      result = pos;
      kind = entry.yn;
      index = entry.no;
      fx = footX;
      fy = footY;
    }
  };

  if (!std::isfinite(x) || !std::isfinite(y)) {
    for (int32_t pos = 0; pos < jg_.EntN; ++pos) consider(pos);
    return result;
  }
  for (int32_t pos : aside_) consider(pos);
  if (nx_ == 0) return result;

  // Rings of cells around the point's cell (the point clamped into the grid: no entity of the
  // grid lies outside it, so distances to the clamped point are lower bounds as well).
  const double px = std::clamp(x, x0_, x1_), py = std::clamp(y, y0_, y1_);
  const int32_t cx = CellX(px), cy = CellY(py);
  auto visitCell = [&](int32_t i, int32_t j) {
    const std::size_t c = static_cast<std::size_t>(j) * nx_ + i;
    for (int32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k) {
      consider(cellItems_[static_cast<std::size_t>(k)]);
    }
  };
  constexpr double kOpen = std::numeric_limits<double>::infinity();
  for (int32_t k = 0;; ++k) {
    const int32_t left = cx - k, right = cx + k, bottom = cy - k, top = cy + k;
    for (int32_t i = std::max(left, 0); i <= std::min(right, nx_ - 1); ++i) {
      if (bottom >= 0) visitCell(i, bottom);
      if (top < ny_ && top != bottom) visitCell(i, top);
    }
    for (int32_t j = std::max(bottom + 1, 0); j <= std::min(top - 1, ny_ - 1); ++j) {
      if (left >= 0) visitCell(left, j);
      if (right < nx_ && right != left) visitCell(right, j);
    }
    // Every entity not yet seen lies beyond the block of rings 0..k.
    double bound = kOpen;
    if (left > 0) bound = std::min(bound, px - (x0_ + left * cell_));
    if (right < nx_ - 1) bound = std::min(bound, x0_ + (right + 1) * cell_ - px);
    if (bottom > 0) bound = std::min(bound, py - (y0_ + bottom * cell_));
    if (top < ny_ - 1) bound = std::min(bound, y0_ + (top + 1) * cell_ - py);
    if (bound == kOpen || beyond(std::max(bound, 0.0))) break;
  }
  return result;
}

void EngineIndex::NodeCandidates(int32_t pos, std::vector<int32_t>& out) {
  Sync();
  out.clear();
  Box picked;
  if (!EntityBox(jg_, jg_.EntNo[static_cast<std::size_t>(pos)], picked)) {
    for (int32_t i = 0; i < jg_.EntN; ++i) {
      if (i != pos && IsCurveKind(jg_.EntNo[static_cast<std::size_t>(i)].yn)) out.push_back(i);
    }
    return;
  }
  auto consider = [&](int32_t i) {
    const TJwwEntNo& entry = jg_.EntNo[static_cast<std::size_t>(i)];
    if (i == pos || !IsCurveKind(entry.yn)) return;
    Box b;
    if (!EntityBox(jg_, entry, b) || Overlap(b, picked)) out.push_back(i);
  };
  for (int32_t i : aside_) consider(i);
  if (nx_ > 0) {
    const int32_t ax = CellX(picked.minX), bx = CellX(picked.maxX);
    const int32_t ay = CellY(picked.minY), by = CellY(picked.maxY);
    for (int32_t j = ay; j <= by; ++j) {
      for (int32_t i = ax; i <= bx; ++i) {
        const std::size_t c = static_cast<std::size_t>(j) * nx_ + i;
        for (int32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k) {
          consider(cellItems_[static_cast<std::size_t>(k)]);
        }
      }
    }
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

EngineIndex* ActiveIndex(const TForm1& form) {
  return activeRun.form == &form ? activeRun.index : nullptr;
}

ActiveIndexScope::ActiveIndexScope(const TForm1& form, EngineIndex& index) {
  activeRun = ActiveRun{&form, &index};
}

ActiveIndexScope::~ActiveIndexScope() { activeRun = ActiveRun{}; }

}  // namespace detail

void TForm1::RunGaibuProc() { RunGaibuProc(ExeFolder + u"JWC_TEMP.TXT"); }

void TForm1::RunGaibuProc(const std::u16string& fn) {
  if (!JG) return;
  const auto pointSlots = static_cast<int32_t>(JG->IPoints.size());
  {
    // The index is built only when there is a point to look for.
    std::unique_ptr<detail::EngineIndex> engineIndex;
    std::optional<detail::ActiveIndexScope> scope;
    for (int32_t i = 1; i <= 99 && i < pointSlots; ++i) {
      const TJwwIndPoint& point = JG->IPoints[static_cast<std::size_t>(i)];
      // The walk ends at the first empty slot; later points are not looked at.
      if (!point.flg) break;
      if (!engineIndex) {
        engineIndex = std::make_unique<detail::EngineIndex>(*JG);
        scope.emplace(*this, *engineIndex);
      }
      int32_t kind = 0, index = -1;
      double fx = 0.0, fy = 0.0;
      const int32_t pos = PickNearestEntity(kind, index, point.x, point.y, fx, fy);
      if (Trace) TracePick(i, point, pos, kind, index, fx, fy);
      if (pos == -1) continue;
      const int32_t stretch = CollectNodes(pos, kind, index, fx, fy);
      if (Trace) TraceNodes(kind, index, stretch);
      ReplaceEntity(pos, kind, index, stretch);
      if (Trace) TracePieces();
    }
  }
  cp = {};
  ch = {};
  // A big answer goes on to its file while it is built instead of being held whole.
  JG->BeginAnswer(fn);
  JG->SendMem(u"hd");
  JG->S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  JG->SaveTempFile(fn);
}

}  // namespace tomarigi
