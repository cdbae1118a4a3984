// Speed of the ellipse-ellipse search on typical, four-crossing, far and worst-case pairs, with
// its shortcuts (shortcuts:1), without them (shortcuts:0) and, for the long ones, with its long
// levels spread over a pool (shortcuts:2), and of one evaluation of its distance function. The
// number of evaluations of the search without shortcuts is counted by replaying its scan and
// refinement here with the public distance function.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "base/pipeline.hpp"
#include "geom/ellipse_cross.hpp"
#include "geom/tolerances.hpp"

namespace tomarigi {
namespace {

struct Ellipse {
  double cx, cy, r, he, tilt;
};

struct Pair {
  Ellipse a;
  Ellipse b;
};

// Pairs that leave by an early exit are not replayed: their count is 0.
struct Replay {
  int64_t evaluations = 0;
  int64_t entries = 0;
};

Replay CountEvaluations(Pair p, bool searched) {
  Replay out;
  if (!searched) return out;
  if (p.a.r < p.b.r) std::swap(p.a, p.b);
  const auto f = [&](double t) {
    ++out.evaluations;
    return EllipsePointDistance(t, p.a.cx, p.a.cy, p.a.r, p.a.he, p.a.tilt, p.b.cx, p.b.cy, p.b.r,
                                p.b.he, p.b.tilt);
  };
  std::vector<TAngleBetween> list;
  const double h = 0.08726646259971647;
  double t = -h;
  double d0 = 0.0, d1 = 0.0, d2 = 0.0;
  for (int i = -1; i <= 72; ++i) {
    d0 = d1;
    d1 = d2;
    d2 = f(t);
    if (i >= 1 && d0 > d1 && d1 < d2) list.push_back({true, 0, t - h, d1});
    t = t + h;
  }
  for (size_t idx = 0; idx < list.size() && idx <= 5000; ++idx) {
    const TAngleBetween e = list[idx];
    if (!e.fl || e.Lv >= 14) continue;
    double s = 0.17453292519943295;
    for (int k = 0; k <= e.Lv; ++k) s = s * 0.1;
    t = e.an - 6 * s;
    d1 = 0.0;
    d2 = 0.0;
    for (int j = 0; j < 13; ++j) {
      d0 = d1;
      d1 = d2;
      d2 = f(t);
      if (j >= 2 && d0 > d1 && d1 < d2) {
        list.push_back({true, e.Lv + 1, t - s, d1});
        list[idx].fl = false;
      }
      t = t + s;
    }
  }
  out.entries = static_cast<int64_t>(list.size());
  return out;
}

// shortcuts: 0 the search alone, 1 with its shortcuts, 2 with them and its long levels spread
// over a pool of one helper per core but one, the search being a task of the pool as in a pass.
void RunPair(benchmark::State& state, Pair p, bool searched) {
  double o[8];
  int n = 0;
  EllipseCrossOptions options{.shortcuts = state.range(0) != 0, .spread = {}};
  std::optional<AheadPool> pool;
  if (state.range(0) == 2) {
    pool.emplace(AheadPool::HelpersForMachine());
    options.spread = [&](std::size_t count, const std::function<void(std::size_t)>& work) {
      pool->Share(count, work);
    };
  }
  const auto search = [&] {
    n = EllipseEllipseCross(p.a.cx, p.a.cy, p.a.r, p.a.he, p.a.tilt, p.b.cx, p.b.cy, p.b.r, p.b.he,
                            p.b.tilt, o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], options);
  };
  for (auto _ : state) {
    if (pool) {
      pool->Begin(1, [&](std::size_t) { search(); });
      pool->Await(0);
      pool->End();
    } else {
      search();
    }
    benchmark::DoNotOptimize(o);
  }
  const Replay replay = CountEvaluations(p, searched);
  state.counters["points"] = n;
  state.counters["evaluations"] = static_cast<double>(replay.evaluations);
  state.counters["candidates"] = static_cast<double>(replay.entries);
}

// A flattened, tilted ellipse and a circle crossing it twice.
void BM_TypicalPair(benchmark::State& state) {
  RunPair(state, {{0, 0, 3, 0.6, 0.4}, {2, 1, 1.5, 1, 0}}, true);
}
BENCHMARK(BM_TypicalPair)->ArgName("shortcuts")->Arg(0)->Arg(1);

// Two unit circles whose centres are 1 apart.
void BM_UnitCircles(benchmark::State& state) {
  RunPair(state, {{0, 0, 1, 1, 0}, {1, 0, 1, 1, 0}}, true);
}
BENCHMARK(BM_UnitCircles)->ArgName("shortcuts")->Arg(0)->Arg(1);

// The same ellipse crossed with itself turned by a quarter turn: four points.
void BM_FourCrossings(benchmark::State& state) {
  RunPair(state, {{0, 0, 2, 0.5, 0}, {0, 0, 2, 0.5, kPi / 2.0}}, true);
}
BENCHMARK(BM_FourCrossings)->ArgName("shortcuts")->Arg(0)->Arg(1);

// Too far apart: the first early exit.
void BM_FarPair(benchmark::State& state) {
  RunPair(state, {{0, 0, 2, 0.5, 0.3}, {10, 0, 1, 1, 0}}, false);
}
BENCHMARK(BM_FarPair)->ArgName("shortcuts")->Arg(0)->Arg(1);

// Nested, but not caught by the first exits: the search alone walks the whole list and finds
// nothing; shown apart, it is not searched.
void BM_NestedSearched(benchmark::State& state) {
  RunPair(state, {{0, 0, 3, 0.5, 0}, {0.5, 0, 1, 0.5, 0}}, true);
}
BENCHMARK(BM_NestedSearched)->ArgName("shortcuts")->Arg(0)->Arg(1);

// Worst cases: nearly the same curve, so the distance is rounding noise all along and every
// window holds several strict minima until the walk reaches its cap of 5000 entries.
void BM_WorstHalfTurnOffByGrid(benchmark::State& state) {
  RunPair(state, {{0, 0, 2, 0.5, 0.3}, {0, 0, 2, 0.5, 0.3 + kPi + 2e-8}}, true);
}
BENCHMARK(BM_WorstHalfTurnOffByGrid)->ArgName("shortcuts")->Arg(0)->Arg(1);

void BM_WorstCirclesOffByGrid(benchmark::State& state) {
  RunPair(state, {{0, 0, 1, 1, 0}, {2e-8, 0, 1, 1, 0}}, true);
}
BENCHMARK(BM_WorstCirclesOffByGrid)->ArgName("shortcuts")->Arg(0)->Arg(1);

void BM_WorstLargeEllipsesOffByGrid(benchmark::State& state) {
  RunPair(state, {{1000, 2000, 5000, 0.3, 1.0}, {1000, 2000, 5000, 0.3, 1.0 + 2e-8}}, true);
}
BENCHMARK(BM_WorstLargeEllipsesOffByGrid)
    ->ArgName("shortcuts")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseRealTime();

// Far from the origin, with crossings: a minimum of the distance that stays far from the other
// curve refines into rounding noise until the list passes index 5000 (a pair of a generated
// drawing). Windows that can change nothing taken are left out with the shortcuts.
void BM_FarMinimumIntoNoise(benchmark::State& state) {
  RunPair(state,
          {{78896.899999999994, 12353, 436.57999999999998, 0.221461698728844, 6.2657320146596431},
           {78056.649999999994, 12505.41, 510.06742178912498, 1, 0}},
          true);
}
BENCHMARK(BM_FarMinimumIntoNoise)->ArgName("shortcuts")->Arg(0)->Arg(1)->Arg(2)->UseRealTime();

// One evaluation of the distance function, both ellipses tilted.
void BM_DistanceEvaluation(benchmark::State& state) {
  double t = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(EllipsePointDistance(t, 0, 0, 3, 0.6, 0.4, 2, 1, 1.5, 0.8, 1.1));
    t = t + 0.001;
  }
}
BENCHMARK(BM_DistanceEvaluation);

}  // namespace
}  // namespace tomarigi

BENCHMARK_MAIN();
