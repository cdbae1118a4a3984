// Fast forms of the two steps of a picked curve's nodes that compare every pair: dropping a node
// equal to one kept before, and the order of the selection sort. Each has its plain form beside
// it, which is the rule as stated and what the tests hold the fast form to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tomarigi {

// Points kept so far, asked whether a point equals one of them by SamePoint.
//
// Cells: a coordinate below 2^20 in magnitude falls in cell floor(v * 2^30); one at or above
// 2^20 is a cell of its own. SamePoint-equal coordinates below 2^20 are less than 2^-32 apart
// (the rounded difference is at most kEps < 2^-32 and rounding keeps order), so a point's
// partners lie in the cells of v - 2^-32 .. v + 2^-32, both rounded; at or above 2^20 doubles are
// at least 2^-32 apart, so only equal values are equal; one of each is at least 2^-33 > kEps
// apart. A point with a NaN or infinite coordinate equals nothing: it is never kept here, and is
// never found. Every candidate of those cells is checked by SamePoint itself.
class NodeCells {
 public:
  // Whether some point added since the last Clear equals (x, y) by SamePoint.
  bool HoldsSame(double x, double y) const;
  void Add(double x, double y);
  void Clear();

 private:
  struct Cell {
    int64_t x = 0, y = 0;
    bool exactX = false, exactY = false;
    bool operator==(const Cell&) const = default;
  };
  struct Slot {
    Cell cell;
    int32_t head = -1;  // -1: unused
  };
  struct Member {
    double x = 0.0, y = 0.0;
    int32_t next = -1;
  };
  static Cell CellOf(double x, double y);
  std::size_t Find(const Cell& cell) const;  // the slot of cell, or the unused one it would take
  void Grow();

  std::vector<Slot> slots_;  // open addressing, a power of two long
  std::vector<Member> members_;
  std::size_t usedSlots_ = 0;
};

// Plain form of NodeCells::HoldsSame: whether one of the n points (xs[k], ys[k]) equals (x, y).
bool HoldsSamePlain(const double* xs, const double* ys, std::size_t n, double x, double y);

// The choices of a selection sort on keys compared with `<`: step i scans positions i+1 .. on
// for a key below that of the smallest so far (starting at i) and exchanges the one found into
// place. Equal keys do not keep their order, and a NaN at i stays there (nothing is below it)
// while NaNs further on are never chosen. A tree over the positions gives the first position of
// the smallest key that is not NaN, so that each step costs log n.
class SelectionScan {
 public:
  explicit SelectionScan(std::vector<double> keys);
  // Step i's choice, the keys exchanged as the sort exchanges them. Steps go 0, 1, 2 ... in turn.
  std::size_t Step(std::size_t i);

 private:
  // A position still to be placed and its key; at < 0 for none.
  struct Entry {
    double key = 0.0;
    int32_t at = -1;
  };
  void Set(std::size_t position, Entry entry);
  void Join(std::size_t v);

  std::vector<double> keys_;
  std::size_t leaves_ = 1;
  // tree_[leaves_ + p] is p while p is still to be placed and its key is not NaN; above, the
  // first smallest of the two below.
  std::vector<Entry> tree_;
};

// Plain form of SelectionScan::Step: the scan of step i over keys, and the exchange.
std::size_t SelectionScanPlain(std::vector<double>& keys, std::size_t i);

}  // namespace tomarigi
