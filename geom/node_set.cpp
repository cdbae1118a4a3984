// Cells of kept nodes and the selection sort's tree of first smallest keys.
#include "geom/node_set.hpp"

#include <bit>
#include <cmath>
#include <utility>

#include "geom/angles.hpp"
#include "geom/tolerances.hpp"

namespace tomarigi {
namespace {

// Coordinates below this in magnitude fall in cells of width 1 / kCellsPerUnit; from it on, the
// spacing of doubles is at least kReach, and each value is a cell of its own.
constexpr double kFineLimit = 1048576.0;        // 2^20
constexpr double kCellsPerUnit = 1073741824.0;  // 2^30
// Two SamePoint-equal coordinates are less than this apart (exactly, not rounded).
constexpr double kReach = 1.0 / 4294967296.0;  // 2^-32
static_assert(kEps < kReach / 2.0, "a fine and a single-value coordinate are never equal");

// SplitMix64's finaliser: cells of neighbouring coordinates spread over the table.
uint64_t Mix(uint64_t v) {
  v ^= v >> 30;
  v *= 0xbf58476d1ce4e5b9ULL;
  v ^= v >> 27;
  v *= 0x94d049bb133111ebULL;
  v ^= v >> 31;
  return v;
}

// floor is exact, and so is the product: a power of two, far below overflow.
int64_t FineCell(double v) { return static_cast<int64_t>(std::floor(v * kCellsPerUnit)); }

bool Fine(double v) { return std::fabs(v) < kFineLimit; }

// The cells that may hold a coordinate SamePoint-equal to v (a fine one): an equal coordinate w
// lies within kReach of v, so fl(v - kReach) <= w <= fl(v + kReach), rounding keeping order.
void FineRange(double v, int64_t& low, int64_t& high) {
  low = FineCell(v - kReach);
  high = FineCell(v + kReach);
}

}  // namespace

NodeCells::Cell NodeCells::CellOf(double x, double y) {
  Cell cell;
  cell.exactX = !Fine(x);
  cell.exactY = !Fine(y);
  cell.x = cell.exactX ? std::bit_cast<int64_t>(x) : FineCell(x);
  cell.y = cell.exactY ? std::bit_cast<int64_t>(y) : FineCell(y);
  return cell;
}

std::size_t NodeCells::Find(const Cell& cell) const {
  const std::size_t mask = slots_.size() - 1;
  const uint64_t h =
      Mix(static_cast<uint64_t>(cell.x) * 0x9e3779b97f4a7c15ULL ^
          Mix(static_cast<uint64_t>(cell.y) + (cell.exactX ? 1u : 0u) + (cell.exactY ? 2u : 0u)));
  for (std::size_t s = static_cast<std::size_t>(h) & mask;; s = (s + 1) & mask) {
    if (slots_[s].head < 0 || slots_[s].cell == cell) return s;
  }
}

bool NodeCells::HoldsSame(double x, double y) const {
  if (!std::isfinite(x) || !std::isfinite(y) || usedSlots_ == 0) return false;
  Cell near = CellOf(x, y);
  int64_t lowX = near.x, highX = near.x, lowY = near.y, highY = near.y;
  if (!near.exactX) FineRange(x, lowX, highX);
  if (!near.exactY) FineRange(y, lowY, highY);
  for (near.x = lowX; near.x <= highX; ++near.x) {
    for (near.y = lowY; near.y <= highY; ++near.y) {
      for (int32_t m = slots_[Find(near)].head; m >= 0;) {
        const Member& member = members_[static_cast<std::size_t>(m)];
        if (SamePoint(member.x, member.y, x, y)) return true;
        m = member.next;
      }
    }
  }
  return false;
}

void NodeCells::Add(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  if (2 * (usedSlots_ + 1) > slots_.size()) Grow();
  const Cell cell = CellOf(x, y);
  Slot& slot = slots_[Find(cell)];
  if (slot.head < 0) {
    slot.cell = cell;
    ++usedSlots_;
  }
  members_.push_back({x, y, slot.head});
  slot.head = static_cast<int32_t>(members_.size() - 1);
}

void NodeCells::Clear() {
  slots_.clear();
  members_.clear();
  usedSlots_ = 0;
}

void NodeCells::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  for (const Slot& slot : old) {
    if (slot.head >= 0) slots_[Find(slot.cell)] = slot;
  }
}

bool HoldsSamePlain(const double* xs, const double* ys, std::size_t n, double x, double y) {
  for (std::size_t k = 0; k < n; ++k) {
    if (SamePoint(xs[k], ys[k], x, y)) return true;
  }
  return false;
}

SelectionScan::SelectionScan(std::vector<double> keys) : keys_(std::move(keys)) {
  while (leaves_ < keys_.size()) leaves_ *= 2;
  tree_.assign(2 * leaves_, Entry{});
  for (std::size_t p = 0; p < keys_.size(); ++p) {
    if (!std::isnan(keys_[p])) tree_[leaves_ + p] = Entry{keys_[p], static_cast<int32_t>(p)};
  }
  for (std::size_t v = leaves_ - 1; v >= 1; --v) Join(v);
}

void SelectionScan::Join(std::size_t v) {
  const Entry& a = tree_[2 * v];
  const Entry& b = tree_[2 * v + 1];
  // Ties go to the left: the scan moves only for a key strictly below.
  tree_[v] = a.at < 0 || (b.at >= 0 && b.key < a.key) ? b : a;
}

void SelectionScan::Set(std::size_t position, Entry entry) {
  std::size_t v = leaves_ + position;
  tree_[v] = entry;
  for (v /= 2; v >= 1; v /= 2) Join(v);
}

std::size_t SelectionScan::Step(std::size_t i) {
  // Positions before i are placed and out of the tree. A NaN at i stays; otherwise the scan
  // ends at the first smallest key that is not NaN.
  std::size_t smallest = i;
  if (!std::isnan(keys_[i])) smallest = static_cast<std::size_t>(tree_[1].at);
  if (smallest != i) {
    keys_[smallest] = keys_[i];  // not NaN
    Set(smallest, Entry{keys_[smallest], static_cast<int32_t>(smallest)});
  }
  Set(i, Entry{});
  return smallest;
}

std::size_t SelectionScanPlain(std::vector<double>& keys, std::size_t i) {
  std::size_t smallest = i;
  for (std::size_t j = i + 1; j < keys.size(); ++j) {
    if (keys[j] < keys[smallest]) smallest = j;
  }
  if (smallest != i) std::swap(keys[i], keys[smallest]);
  return smallest;
}

}  // namespace tomarigi
