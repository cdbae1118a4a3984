// A picked curve's node collection with its fast paths against the plain forms: the node drop
// and the selection sorts through cells and a tree, and the elliptic searches on many helpers
// at random paces, each against the same collection done pair by pair and in turn, bit for bit,
// with Escape looked at as often and wherever it is seen the same state left.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.hpp"
#include "engine/engine_index.hpp"
#include "store/jgdata.hpp"

namespace tomarigi {
namespace {

constexpr double kPi = 3.141592653589793;

uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

// Every field of both collections, the buffers' leftovers included.
void ExpectSameNodes(const CurveNodes& plain, const CurveNodes& fast, const std::string& label) {
  ASSERT_EQ(plain.count, fast.count) << label;
  ASSERT_EQ(plain.stretch, fast.stretch) << label;
  ASSERT_EQ(plain.found.size(), fast.found.size()) << label;
  for (std::size_t k = 0; k < plain.found.size(); ++k) {
    ASSERT_EQ(Bits(plain.found[k].x), Bits(fast.found[k].x)) << label << " found " << k;
    ASSERT_EQ(Bits(plain.found[k].y), Bits(fast.found[k].y)) << label << " found " << k;
    ASSERT_EQ(plain.found[k].mode, fast.found[k].mode) << label << " found " << k;
  }
  ASSERT_EQ(plain.ordered.size(), fast.ordered.size()) << label;
  for (std::size_t k = 0; k < plain.ordered.size(); ++k) {
    const T1paField &p = plain.ordered[k], &f = fast.ordered[k];
    ASSERT_EQ(Bits(p.x), Bits(f.x)) << label << " ordered " << k;
    ASSERT_EQ(Bits(p.y), Bits(f.y)) << label << " ordered " << k;
    ASSERT_EQ(Bits(p.a), Bits(f.a)) << label << " ordered " << k;
    ASSERT_EQ(Bits(p.l), Bits(f.l)) << label << " ordered " << k;
    ASSERT_EQ(p.mode, f.mode) << label << " ordered " << k;
  }
}

// Entities straight into the store, degenerate ones too.
void Line(TJGdata& jg, double x1, double y1, double x2, double y2) {
  TJwwEntLine& l = jg.AddEntity(kKindLine, jg.EntLine, jg.EntLineN);
  l.x1 = x1;
  l.y1 = y1;
  l.x2 = x2;
  l.y2 = y2;
}
void Circle(TJGdata& jg, double cx, double cy, double r) {
  TJwwEntCircle& c = jg.AddEntity(kKindCircle, jg.EntCirc, jg.EntCircN);
  c.cx = cx;
  c.cy = cy;
  c.cr = r;
}
void Arc(TJGdata& jg, double cx, double cy, double r, double sa, double ea, double he, double ka) {
  TJwwEntArc& a = jg.AddEntity(kKindArc, jg.EntArc, jg.EntArcN);
  a.cx = cx;
  a.cy = cy;
  a.cr = r;
  a.sa = sa;
  a.ea = ea;
  a.he = he;
  a.ka = ka;
}

PickedEntity PickedAt(const TJGdata& jg, int32_t pos, double fx, double fy) {
  const TJwwEntNo& entry = jg.EntNo[static_cast<std::size_t>(pos)];
  return PickedEntity{pos, entry.yn, entry.no, fx, fy};
}

// Escape seen at the look given (counted from 1), or never; counts every look.
int escapeLooks = 0;
int escapeAtLook = 1 << 30;
bool CountedEscape() { return ++escapeLooks >= escapeAtLook; }

// Collects with the options given, Escape seen at look stopAt; the looks made in looks.
void Collect(const TJGdata& jg, const PickedEntity& picked, const NodeOptions& options, int stopAt,
             CurveNodes& nodes, int& looks) {
  escapeLooks = 0;
  escapeAtLook = stopAt;
  EscapeWatch escape(CountedEscape);
  CollectNodes(jg, picked, options, escape, nodes);
  looks = escapeLooks;
}

// Parameters along a stretch from 0 to 1 that hold ties and near-ties: the same place twice (two
// crossings through one point), places a few kEps apart, and the rest spread out.
std::vector<double> Places(std::mt19937& random, std::size_t n) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> places;
  while (places.size() < n) {
    const double roll = unit(random);
    if (!places.empty() && roll < 0.3) {
      places.push_back(places[random() % places.size()]);
    } else if (!places.empty() && roll < 0.6) {
      static const double kNudges[] = {0.5e-10, 1e-10, 1.5e-10, 2e-10, 3e-10, 1e-9, 1e-12};
      places.push_back(places[random() % places.size()] +
                       kNudges[random() % (sizeof(kNudges) / sizeof(kNudges[0]))] *
                           (unit(random) < 0.5 ? -1.0 : 1.0));
    } else {
      places.push_back(std::floor(unit(random) * 4096.0) / 4096.0 +
                       (roll < 0.8 ? 0.0 : unit(random)));
    }
  }
  return places;
}

// A picked line at a random place (far from the origin, some of the time: where 1e-10 is below
// the spacing of doubles), crossed by short lines at the places; the foot at a random place.
void FillCrossedLine(TJGdata& jg, std::mt19937& random, std::size_t crossings,
                     PickedEntity& picked) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  static const double kOrigins[] = {0.0, 1.0, 1e8, -1e8, 1e15};
  const double ox = kOrigins[random() % 5] + unit(random), oy = kOrigins[random() % 5];
  const double dir = unit(random) < 0.3 ? 0.0 : unit(random) * 2.0 * kPi;
  const double length = unit(random) < 0.5 ? 100.0 : 1e-3;
  const double dx = length * std::cos(dir), dy = length * std::sin(dir);
  for (double t : Places(random, crossings)) {
    const double cx = ox + t * dx, cy = oy + t * dy;
    const double across = dir + 0.5 * kPi + (unit(random) - 0.5);
    const double hx = 0.01 * length * std::cos(across), hy = 0.01 * length * std::sin(across);
    Line(jg, cx - hx, cy - hy, cx + hx, cy + hy);
  }
  Line(jg, ox, oy, ox + dx, oy + dy);
  const double foot = unit(random);
  picked = PickedAt(jg, jg.EntN - 1, ox + foot * dx, oy + foot * dy);
}

// A picked circle or arc (some elliptic) crossed by radial lines at angles that hold ties and
// near-ties, some at the start of the arc, where an angle within kEps of the start counts as 0.
void FillCrossedCurve(TJGdata& jg, std::mt19937& random, std::size_t crossings,
                      PickedEntity& picked) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double cx = std::floor(unit(random) * 100.0), cy = unit(random) < 0.2 ? 1e8 : 0.0;
  const double r = unit(random) < 0.5 ? 10.0 : 1000.0;
  const bool circle = unit(random) < 0.4;
  const double he = unit(random) < 0.3 ? 0.5 : 1.0;
  const double sa = std::floor(unit(random) * 360.0), ka = unit(random) < 0.5 ? 0.0 : 30.0;
  for (double t : Places(random, crossings)) {
    // The start angle and nearly it, more often than elsewhere.
    const double deg = (unit(random) < 0.2 ? sa + (t - std::floor(t)) * 1e-9 : sa + t * 360.0);
    const double a = (deg + ka) / 180.0 * kPi;
    const double far = 2.0 * r;
    Line(jg, cx + 0.2 * r * std::cos(a), cy + 0.2 * r * std::sin(a), cx + far * std::cos(a),
         cy + far * std::sin(a));
  }
  if (circle && he == 1.0) {
    Circle(jg, cx, cy, r);
  } else {
    Arc(jg, cx, cy, r, sa, sa + 10.0 + unit(random) * 340.0, he, ka);
  }
  const double foot = (sa + unit(random) * 360.0 + ka) / 180.0 * kPi;
  picked = PickedAt(jg, jg.EntN - 1, cx + r * std::cos(foot), cy + r * std::sin(foot));
}

// Many random crossings, plain against fast; each way reuses its buffers from case to case, as a
// run does from point to point.
TEST(NodeCollection, FastNodesAreThePlainOnes) {
  std::mt19937 random(2027);
  CurveNodes plain, fast;
  NodeOptions plainOptions;
  plainOptions.plainNodes = true;
  const NodeOptions fastOptions;
  for (int round = 0; round < 600; ++round) {
    auto store = std::make_unique<TJGdata>();  // too big for the stack
    TJGdata& jg = *store;
    PickedEntity picked;
    const std::size_t crossings = 1 + random() % 400;
    if (round % 2 == 0) {
      FillCrossedLine(jg, random, crossings, picked);
    } else {
      FillCrossedCurve(jg, random, crossings, picked);
    }
    int plainLooks = 0, fastLooks = 0;
    Collect(jg, picked, plainOptions, 1 << 30, plain, plainLooks);
    Collect(jg, picked, fastOptions, 1 << 30, fast, fastLooks);
    const std::string label = "round " + std::to_string(round);
    ExpectSameNodes(plain, fast, label);
    ASSERT_EQ(plainLooks, fastLooks) << label;
    if (HasFatalFailure()) return;
  }
}

// Wherever Escape is seen within the pass or the sorts, both ways stop at the same look and leave
// the same buffers.
TEST(NodeCollection, EscapeSeesTheFastNodesWhereThePlainOnes) {
  std::mt19937 random(77);
  NodeOptions plainOptions;
  plainOptions.plainNodes = true;
  const NodeOptions fastOptions;
  for (int round = 0; round < 6; ++round) {
    auto store = std::make_unique<TJGdata>();  // too big for the stack
    TJGdata& jg = *store;
    PickedEntity picked;
    if (round % 2 == 0) {
      FillCrossedLine(jg, random, 3000, picked);
    } else {
      FillCrossedCurve(jg, random, 3000, picked);
    }
    CurveNodes whole;
    int looks = 0;
    Collect(jg, picked, plainOptions, 1 << 30, whole, looks);
    ASSERT_GT(looks, 4);
    ASSERT_GT(whole.count, 500);
    for (int at = 1; at <= looks; ++at) {
      CurveNodes plain, fast;
      int plainLooks = 0, fastLooks = 0;
      Collect(jg, picked, plainOptions, at, plain, plainLooks);
      Collect(jg, picked, fastOptions, at, fast, fastLooks);
      const std::string label = "round " + std::to_string(round) + " look " + std::to_string(at);
      EXPECT_EQ(plain.stretch, -2) << label;
      ExpectSameNodes(plain, fast, label);
      ASSERT_EQ(plainLooks, fastLooks) << label;
      if (HasFatalFailure()) return;
    }
  }
}

// A pause of up to 50 microseconds, on whichever thread calls it.
void RandomPause() {
  thread_local std::mt19937 random(
      static_cast<uint32_t>(std::hash<std::thread::id>{}(std::this_thread::get_id())));
  std::this_thread::sleep_for(std::chrono::microseconds(random() % 50));
}

// Ellipses and circles about one place, nearly coincident and not, and a picked ellipse among
// them: a pass of many elliptic searches, most of which find crossings.
void FillEllipses(TJGdata& jg, std::mt19937& random, PickedEntity& picked) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int k = 0; k < 40; ++k) {
    const double roll = unit(random);
    if (roll < 0.3) {
      Arc(jg, 0.0, 0.0, 2.0, 0.0, 360.0, 0.5, 30.0 + k * 2e-9);
    } else if (roll < 0.5) {
      Circle(jg, unit(random), unit(random), 1.0 + unit(random));
    } else {
      Arc(jg, unit(random) - 0.5, unit(random) - 0.5, 1.5 + unit(random), unit(random) * 360.0,
          unit(random) * 360.0, 0.3 + 0.6 * unit(random), unit(random) * 180.0);
    }
  }
  Arc(jg, 0.0, 0.0, 2.0, 0.0, 360.0, 0.5, 30.0);
  picked = PickedAt(jg, jg.EntN - 1, 2.0 * std::cos(kPi / 6.0), 2.0 * std::sin(kPi / 6.0));
}

// Ellipses far from the origin crossing a picked circle there: their searches refine far minima
// of the distance into rounding noise, long enough that their windows are handed out to the
// helpers (the circle and the first ellipse are a pair met in a generated drawing).
void FillFarEllipses(TJGdata& jg, std::mt19937& random, PickedEntity& picked) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double cx = 11645.0, cy = 33607.0, r = 757.2;
  Arc(jg, 11845.299999999999, 33264.498016270998, 568.79999999999995, 0.0, 360.0,
      0.56482427578203798, 5.0789081233034992 * 180.0 / kPi);
  for (int k = 0; k < 11; ++k) {
    const double radius = 300.0 + 1200.0 * unit(random);
    const double away = (0.3 + 0.9 * unit(random)) * (r + radius), angle = 6.3 * unit(random);
    Arc(jg, cx + away * std::cos(angle), cy + away * std::sin(angle), radius, 0.0, 360.0,
        0.2 + 0.8 * unit(random), 360.0 * unit(random));
  }
  Circle(jg, cx, cy, r);
  picked = PickedAt(jg, jg.EntN - 1, cx + r, cy);
}

// The searches on 1, 3 or 15 helpers at random paces, their windows too, or in turn in the
// pass: the same nodes, Escape looked at as often, and wherever it is seen the same state.
TEST(NodeCollection, PooledSearchesAreTheSearchesInTurn) {
  std::mt19937 random(11);
  NodeOptions inTurn;
  inTurn.searchHelpers = 0;
  for (int round = 0; round < 4; ++round) {
    auto store = std::make_unique<TJGdata>();  // too big for the stack
    TJGdata& jg = *store;
    PickedEntity picked;
    if (round < 3) {
      FillEllipses(jg, random, picked);
    } else {
      FillFarEllipses(jg, random, picked);
    }
    CurveNodes alone;
    int looks = 0;
    Collect(jg, picked, inTurn, 1 << 30, alone, looks);
    ASSERT_GT(alone.count, 8);
    for (int32_t helpers : {1, 3, 15}) {
      NodeOptions pooled;
      pooled.searchHelpers = helpers;
      pooled.searchesAheadFrom = 1;
      pooled.searchPause = RandomPause;
      const std::string label =
          "round " + std::to_string(round) + " helpers " + std::to_string(helpers);
      CurveNodes nodes;
      int pooledLooks = 0;
      Collect(jg, picked, pooled, 1 << 30, nodes, pooledLooks);
      ExpectSameNodes(alone, nodes, label);
      ASSERT_EQ(pooledLooks, looks) << label;
      for (int at = 1; at <= looks; ++at) {
        CurveNodes plain, ahead;
        int plainLooks = 0, aheadLooks = 0;
        Collect(jg, picked, inTurn, at, plain, plainLooks);
        Collect(jg, picked, pooled, at, ahead, aheadLooks);
        ExpectSameNodes(plain, ahead, label + " look " + std::to_string(at));
        ASSERT_EQ(plainLooks, aheadLooks) << label << " look " << at;
      }
      if (HasFatalFailure()) return;
    }
  }
}

// A pass's candidates through the bitmap or the sort: what std::sort and std::unique give, for
// few positions of a big store and for many of a small one, repeats included.
TEST(NodeCollection, CandidatePositionsAreSortedAndUnique) {
  std::mt19937 random(5);
  for (int round = 0; round < 2000; ++round) {
    const int32_t n = 1 + static_cast<int32_t>(random() % (round % 2 == 0 ? 3000 : 200000));
    std::vector<int32_t> positions(random() % (round % 3 == 0 ? 8 : 4000));
    for (int32_t& p : positions) p = static_cast<int32_t>(random() % static_cast<uint32_t>(n));
    std::vector<int32_t> expected = positions;
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    detail::SortPositions(positions, n);
    ASSERT_EQ(positions, expected) << "round " << round << " n " << n;
  }
}

}  // namespace
}  // namespace tomarigi
