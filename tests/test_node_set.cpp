// The fast forms of the node steps against their plain forms: the cells of kept nodes against
// the scan of every kept node, the selection sort's tree against its scan, bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "geom/node_set.hpp"
#include "geom/tolerances.hpp"

namespace tomarigi {
namespace {

// Feeds the same input to a plain scan and to its faster counterpart and requires the same answer
// at each step, so the first difference is reported where it arises. NodeCells is checked against
// HoldsSamePlain while a list of kept points grows, and SelectionScan against SelectionScanPlain
// while keys are being sorted. Small tables with results worked out by hand pin down the rule
// itself; random rounds from CoordinateSource then look for disagreements near the tolerance, at
// cell boundaries and at special values.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMinSub = std::numeric_limits<double>::denorm_min();
// For floating types min() is the smallest positive normal value, not the most negative one.
constexpr double kMinNormal = std::numeric_limits<double>::min();

struct Point {
  double x = 0.0, y = 0.0;
};

// Comparing bits tells 0.0 from -0.0, which == takes as equal, and lets a NaN match its own copy,
// which == never does.
uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

// Keeps each point unless a kept one equals it, the plain way and through the cells; both keep
// lists must be the same bits, and every answer on the way the same.
void ExpectSameKept(const std::vector<Point>& points, const std::string& label) {
  std::vector<double> xs, ys;
  NodeCells cells;
  std::vector<Point> fast;
  for (std::size_t k = 0; k < points.size(); ++k) {
    const Point p = points[k];
    // Both ways are asked before either adds the point, so they answer about the same kept set.
    const bool plain = HoldsSamePlain(xs.data(), ys.data(), xs.size(), p.x, p.y);
    const bool quick = cells.HoldsSame(p.x, p.y);
    // ASSERT leaves only this function. Callers that loop must look at HasFatalFailure to stop as
    // well.
    ASSERT_EQ(plain, quick) << label << " point " << k << " (" << p.x << ", " << p.y << ")";
    if (!plain) {
      xs.push_back(p.x);
      ys.push_back(p.y);
    }
    if (!quick) {
      cells.Add(p.x, p.y);
      fast.push_back(p);
    }
  }
  ASSERT_EQ(xs.size(), fast.size()) << label;
  for (std::size_t k = 0; k < fast.size(); ++k) {
    ASSERT_EQ(Bits(xs[k]), Bits(fast[k].x)) << label << " kept " << k;
    ASSERT_EQ(Bits(ys[k]), Bits(fast[k].y)) << label << " kept " << k;
  }
}

struct KeptCase {
  const char* name;
  std::vector<Point> points;
  std::size_t kept;  // how many the rule keeps, worked out by hand
};

TEST(NodeCells, KeepsWhatTheScanKeeps) {
  // 2^-30 is about 9.3e-10, several times the tolerance of 1e-10.
  const double fine = 1.0 / 1073741824.0;  // a cell's width below 2^20
  // From here on neighbouring doubles are at least 2^-32, about 2.3e-10, apart. That is more than
  // the tolerance, so only equal values can match.
  const double big = 1048576.0;            // 2^20, where cells become single values
  // A point is compared with kept points only, and a difference of exactly 1e-10 still counts as
  // equal. In the chain, 1e-10 is dropped against 0, so 2e-10 has only 0 to meet and is kept,
  // giving 2. Just below 2^20 the gap to the next double is 2^-33, about 1.16e-10, so both points
  // stay. Infinity minus infinity is NaN, so an infinite point does not equal even its own repeat.
  const std::vector<KeptCase> cases = {
      {"empty", {}, 0},
      {"duplicate", {{1, 2}, {1, 2}}, 1},
      {"chainKeepsThird", {{0, 0}, {1e-10, 0}, {2e-10, 0}}, 2},
      {"chainInY", {{5, 0}, {5, 1e-10}, {5, 2e-10}}, 2},
      {"nearInXOnlyFarInY", {{0, 0}, {1e-10, 1}}, 2},
      {"justAbove", {{0, 0}, {std::nextafter(1e-10, 1.0), 0}}, 2},
      {"acrossCellEdge", {{fine * 7 - 0.4e-10, 0}, {fine * 7 + 0.5e-10, 0}}, 1},
      {"signedZeros", {{0.0, -0.0}, {-0.0, 0.0}}, 1},
      {"subnormals", {{kMinSub, -kMinSub}, {-kMinSub, kMinNormal}}, 1},
      {"belowAndAt2To20", {{std::nextafter(big, 0.0), 0}, {big, 0}}, 2},
      {"at2To20Twice", {{big, 3}, {big, 3}}, 1},
      {"hugeNeighbours", {{1e15, 1}, {std::nextafter(1e15, kInf), 1}, {1e15, 1}}, 2},
      {"huge", {{1e300, -1e300}, {1e300, -1e300}, {-1e300, 1e300}}, 2},
      {"infinities", {{kInf, 0}, {kInf, 0}, {-kInf, -kInf}}, 3},
      {"nanNeverEqual", {{kNaN, 0}, {kNaN, 0}, {0, kNaN}, {0, 0}, {0, 0}}, 4},
  };
  for (const KeptCase& c : cases) {
    ExpectSameKept(c.points, c.name);
    // A second pass counts against the hand-worked number, since the comparison above would not
    // notice both ways being wrong alike.
    NodeCells cells;
    std::size_t kept = 0;
    for (const Point& p : c.points) {
      if (!cells.HoldsSame(p.x, p.y)) {
        cells.Add(p.x, p.y);
        ++kept;
      }
    }
    EXPECT_EQ(kept, c.kept) << c.name;
  }
}

// Coordinates that meet every boundary of the cells and of SamePoint.
class CoordinateSource {
 public:
  // A fixed seed makes the rounds repeat, though only under the same standard library: the
  // engine's numbers are standardised, the distributions' are not.
  explicit CoordinateSource(uint32_t seed) : random_(seed) {}

  double Base() {
    static const double kBases[] = {0.0,
                                    -0.0,
                                    1.0,
                                    -3.5,
                                    123.456,
                                    1e8,
                                    -1e8,
                                    1e15,
                                    -1e15,
                                    1e300,
                                    -1e300,
                                    1048576.0,
                                    -1048576.0,
                                    std::nextafter(1048576.0, 0.0),
                                    1048576.0 - 1e-10,
                                    524288.0,
                                    kMinSub,
                                    -kMinSub,
                                    kMinNormal,
                                    1e-300,
                                    3.0 / 1073741824.0,
                                    -5.0 / 1073741824.0,
                                    7.0 / 4294967296.0,
                                    kInf,
                                    -kInf,
                                    kNaN};
    const std::size_t n = sizeof(kBases) / sizeof(kBases[0]);
    // One call in five gives an ordinary value between -10 and 10; the others take a boundary
    // value from the table.
    if (Below(0.2)) return std::uniform_real_distribution<double>(-10.0, 10.0)(random_);
    return kBases[Pick(n)];
  }

  // v moved by nothing, a step near kEps, a few ulps or a random amount of some kEps.
  double Near(double v) {
    static const double kSteps[] = {0.0,
                                    1e-10,
                                    -1e-10,
                                    0.5e-10,
                                    -0.5e-10,
                                    1.5e-10,
                                    -1.5e-10,
                                    2e-10,
                                    -2e-10,
                                    0.99999e-10,
                                    1.00001e-10,
                                    1.0 / 4294967296.0,
                                    1.0 / 1073741824.0,
                                    -1.0 / 1073741824.0,
                                    1.0 / 8589934592.0,
                                    -1.0 / 8589934592.0};
    switch (Pick(4)) {
      case 0: return v;
      case 1: return v + kSteps[Pick(sizeof(kSteps) / sizeof(kSteps[0]))];
      case 2: {
        double w = v;
        // Up to three steps, each with its own random direction, so they may cancel out. A NaN
        // stays NaN, and an infinity can step back to the largest finite value.
        for (std::size_t k = Pick(4); k > 0; --k) w = std::nextafter(w, Below(0.5) ? kInf : -kInf);
        return w;
      }
      default: return v + std::uniform_real_distribution<double>(-3e-10, 3e-10)(random_);
    }
  }

  // n must be at least 1: with 0, n - 1 wraps to the largest size_t and the result is no valid
  // index.
  std::size_t Pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }
  // True with probability p, so Below(0.6) holds about six times in ten.
  bool Below(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < p; }

 private:
  std::mt19937 random_;
};

TEST(NodeCells, RandomSetsKeepWhatTheScanKeeps) {
  CoordinateSource source(20270101);
  for (int round = 0; round < 4000; ++round) {
    std::vector<Point> points;
    // From 0 to 159 points, so empty sets occur too.
    const std::size_t n = source.Pick(160);
    for (std::size_t k = 0; k < n; ++k) {
      // The emptiness check comes first because Pick must not be given 0.
      if (!points.empty() && source.Below(0.6)) {
        // Near an earlier point: in one coordinate only, in both, or the same point again.
        Point p = points[source.Pick(points.size())];
        switch (source.Pick(3)) {
          case 0: p.x = source.Near(p.x); break;
          case 1: p.y = source.Near(p.y); break;
          default: p.x = source.Near(p.x); p.y = source.Near(p.y);
        }
        points.push_back(p);
      } else {
        // Braces evaluate from left to right, so x is drawn before y and the sequence does not
        // depend on the compiler's argument order.
        points.push_back({source.Near(source.Base()), source.Near(source.Base())});
      }
    }
    ExpectSameKept(points, "round " + std::to_string(round));
    if (HasFatalFailure()) return;
  }
}

TEST(NodeCells, ClearForgetsEveryPoint) {
  NodeCells cells;
  // The points run from x = 0 to 0.499 in steps of 0.001, so both places asked about below were
  // held before Clear.
  for (int k = 0; k < 500; ++k) cells.Add(k * 1e-3, 1.0);
  cells.Clear();
  EXPECT_FALSE(cells.HoldsSame(0.0, 1.0));
  EXPECT_FALSE(cells.HoldsSame(0.25, 1.0));
  cells.Add(0.25, 1.0);
  // The set must still work after Clear: a point half the tolerance away in both coordinates finds
  // the one just added.
  EXPECT_TRUE(cells.HoldsSame(0.25 + 0.5e-10, 1.0 - 0.5e-10));
}

// Runs the sort's steps 0 .. n-2 both ways: the choices and the keys after each step must agree
// bit for bit.
void ExpectSameSort(const std::vector<double>& keys, const std::string& label) {
  std::vector<double> plain = keys;
  SelectionScan scan(keys);
  std::vector<double> fast = keys;
  // Written as i + 1 < size because size - 1 would wrap for an empty list. The last key needs no
  // step of its own.
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
    // The plain scan also swaps the chosen key into place in plain. Step only reports its choice,
    // so fast repeats the swap by hand below.
    const std::size_t expected = SelectionScanPlain(plain, i);
    const std::size_t chosen = scan.Step(i);
    ASSERT_EQ(expected, chosen) << label << " step " << i;
    std::swap(fast[i], fast[chosen]);
    for (std::size_t k = 0; k < keys.size(); ++k) {
      ASSERT_EQ(Bits(plain[k]), Bits(fast[k])) << label << " step " << i << " key " << k;
    }
  }
}

struct SortCase {
  const char* name;
  std::vector<double> keys;
  // Each choice is an index into the keys as the earlier swaps have left them, not into the
  // original list.
  std::vector<std::size_t> choices;  // the scan's choice at each step, worked out by hand
};

TEST(SelectionScan, ChoosesWhatTheScanChooses) {
  // A step starts from its own position and moves only to a strictly smaller key, so ties take the
  // first and a NaN at the start stays put. With 3, NaN, 1, 2, step 0 picks 2 and leaves 1, NaN,
  // 3, 2; step 1 finds nothing below NaN and picks 1; step 2 picks 3. With 1, 1, 0, the swap
  // carries the first 1 behind the second, so equal keys may change order.
  const std::vector<SortCase> cases = {
      {"ordered", {1, 2, 3}, {0, 1}},
      {"reversed", {3, 2, 1}, {2, 1}},
      {"tiesTakeTheFirst", {2, 1, 1, 1}, {1, 2, 3}},
      {"tieOrderNotKept", {1, 1, 0}, {2, 1}},
      {"zerosAreEqual", {0.0, -0.0, 0.0}, {0, 1}},
      {"nanAtTheStartStays", {kNaN, 3, 1, 2}, {0, 2, 3}},
      {"nanFurtherOnIsSkipped", {3, kNaN, 1, 2}, {2, 1, 3}},
      {"infinities", {kInf, -kInf, 0, kInf}, {1, 2, 2}},
  };
  for (const SortCase& c : cases) {
    ExpectSameSort(c.keys, c.name);
    // A fresh scan is needed, as the steps must run in order from 0 and each builds on the swaps
    // before it.
    SelectionScan scan(c.keys);
    for (std::size_t i = 0; i < c.choices.size(); ++i) {
      EXPECT_EQ(scan.Step(i), c.choices[i]) << c.name << " step " << i;
    }
  }
}

TEST(SelectionScan, RandomKeysSortAsTheScanSorts) {
  CoordinateSource source(424242);
  for (int round = 0; round < 4000; ++round) {
    std::vector<double> keys;
    const std::size_t n = source.Pick(200);
    // Few distinct values make many ties; near values make near-ties.
    const std::size_t palette = 1 + source.Pick(12);
    std::vector<double> values;
    for (std::size_t k = 0; k < palette; ++k) values.push_back(source.Near(source.Base()));
    for (std::size_t k = 0; k < n; ++k) {
      // About seven keys in ten repeat a palette value exactly; the rest are drawn anew.
      keys.push_back(source.Below(0.7) ? values[source.Pick(palette)] : source.Near(source.Base()));
    }
    ExpectSameSort(keys, "round " + std::to_string(round));
    // Stops at the first failing round, whose number is in the label, instead of repeating the
    // failure thousands of times.
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace tomarigi
