// The whole run (read, recolour, write) in process, with no indicated point and with 99 of them,
// on two kinds of generated drawing: plain lines (rooms of lines, circles, arcs and ellipses) and
// the drawing mixture of the selection generator, its points near lines or on circles and arcs.
// Bytes processed are the input's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <utility>

#include "app/unit1.hpp"
#include "bench/crossing_cases.hpp"
#include "bench/selection_generator.hpp"
#include "platform/null_window.hpp"
#include "platform/platform.hpp"
#include "store/jgdata.hpp"

namespace tomarigi {
namespace {

namespace fs = std::filesystem;

std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

// A drawing laid out as a floor of rooms 10 units wide: walls, a door swing (arc), a column
// (circle), a fitting (ellipse or elliptic arc), with colours and layers changing now and then.
// Points aim at the middle of walls, slightly off them.
std::string MakeDrawing(int entities, int points) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int rooms = entities / 8;
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(rooms))));
  std::string out = "hk 0\r\nlg0\r\nly0\r\nlc9\r\nlt1\r\n";
  {
    for (int k = 1; k <= points; ++k) {
      const int room = static_cast<int>(unit(rng) * rooms);
      const double x = (room % side) * 10.0 + 2.0 + 6.0 * unit(rng);
      const double y = (room / side) * 10.0 + 0.05;
      out += "hp" + std::to_string(k) + " " + Num(x) + " " + Num(y) + "\r\n";
    }
  }
  int written = 0;
  for (int room = 0; room < rooms && written < entities; ++room) {
    const double x = (room % side) * 10.0, y = (room / side) * 10.0;
    if (room % 50 == 0) out += "ly" + std::to_string(room / 50 % 16) + "\r\n";
    if (room % 7 == 0) out += "lc" + std::to_string(1 + room / 7 % 8) + "\r\n";
    out += Num(x) + " " + Num(y) + " " + Num(x + 10) + " " + Num(y) + "\r\n";
    out += Num(x) + " " + Num(y) + " " + Num(x) + " " + Num(y + 10) + "\r\n";
    out += Num(x + 2) + " " + Num(y - 0.5) + " " + Num(x + 2) + " " + Num(y + 3) + "\r\n";
    out += Num(x + 6.5) + " " + Num(y - 0.5) + " " + Num(x + 6.5) + " " + Num(y + 3) + "\r\n";
    out += Num(x + 5) + " " + Num(y + 5) + " " + Num(x + 9) + " " + Num(y + 9) + "\r\n";
    out += "ci " + Num(x + 8) + " " + Num(y + 2) + " 0.75\r\n";
    out += "ci " + Num(x + 2) + " " + Num(y) + " 1.5 0 90 1 0\r\n";
    out += "ci " + Num(x + 5) + " " + Num(y + 7) + " 2 " + Num(std::floor(unit(rng) * 360)) + " " +
           Num(std::floor(unit(rng) * 360)) + " 0.5 " + Num(std::floor(unit(rng) * 90)) + "\r\n";
    written += 8;
  }
  return out;
}

// The mixture's points near lines, or on circles and arcs; kCrossing: the crossing case of
// make_selection whose index is given as the entities.
enum Kind : int64_t { kPlainLines = 0, kMixture = 1, kMixtureCurves = 2, kCrossing = 3 };

struct Drawing {
  fs::path input;
  std::size_t bytes = 0;
};

const Drawing& DrawingFile(int64_t kind, int entities, int points) {
  static std::map<std::tuple<int64_t, int, int>, Drawing> cache;
  Drawing& d = cache[{kind, entities, points}];
  if (d.bytes == 0) {
    const fs::path dir =
        fs::temp_directory_path() / ("tomarigi_bench_" + std::to_string(kind) + "_" +
                                     std::to_string(entities) + "_" + std::to_string(points));
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "out");
    tomarigi::bench::SelectionOptions options;
    options.entities = entities;
    options.points = points;
    options.pointsOnCurves = kind == kMixtureCurves;
    const std::string text =
        kind == kPlainLines ? MakeDrawing(entities, points)
        : kind == kCrossing ? bench::GenerateCrossingCase(
                                  bench::CrossingCases()[static_cast<std::size_t>(entities)].name)
                            : bench::GenerateSelection(options);
    std::ofstream(dir / "in" / "JWC_TEMP.TXT", std::ios::binary) << text;
    d.input = dir / "in" / "JWC_TEMP.TXT";
    d.bytes = text.size();
  }
  return d;
}

std::u16string Text(const fs::path& p) {
  const std::string s = p.string();
  return std::u16string(s.begin(), s.end());
}

void BM_Run(benchmark::State& state) {
  const int entities = static_cast<int>(state.range(1));
  const int points = static_cast<int>(state.range(2));
  const Drawing& d = DrawingFile(state.range(0), entities, points);
  state.SetLabel(state.range(0) == kPlainLines ? "plain lines"
                 : state.range(0) == kMixture  ? "drawing mixture"
                 : state.range(0) == kCrossing
                     ? std::string(bench::CrossingCases()[static_cast<std::size_t>(entities)].what)
                     : "drawing mixture, points on curves");
  const std::u16string out = Text(d.input.parent_path().parent_path() / "out") + u"/";
  for (auto _ : state) {
    platform::NullWindow window;
    TForm1 form(window);
    form.ExeFolder = out;
    form.JG = std::make_unique<TJGdata>();
    form.JG->OpenTempFile(Text(d.input));
    form.JG->S_Init();
    form.AppMode = 1;
    form.RunGaibuProc();
    benchmark::DoNotOptimize(form.JG->EntN);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.bytes));
  if (state.range(0) != kCrossing) state.counters["entities"] = entities;
}

BENCHMARK(BM_Run)
    ->ArgNames({"kind", "entities", "points"})
    ->Args({kPlainLines, 100000, 0})
    ->Args({kPlainLines, 100000, 99})
    ->Args({kPlainLines, 1000000, 0})
    ->Args({kPlainLines, 1000000, 1})
    ->Args({kPlainLines, 1000000, 99})
    ->Args({kMixture, 1000000, 0})
    ->Args({kMixture, 1000000, 99})
    ->Args({kMixtureCurves, 1000000, 99})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The drawings with many crossings on one curve, or many entities at one place.
BENCHMARK(BM_Run)
    ->ArgNames({"kind", "case", "points"})
    ->Apply([](benchmark::internal::Benchmark* b) {
      const auto n = static_cast<int64_t>(bench::CrossingCases().size());
      for (int64_t c = 0; c < n; ++c) b->Args({kCrossing, c, 0});
    })
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

}  // namespace
}  // namespace tomarigi

BENCHMARK_MAIN();
