// The whole command on a big selection, read, recoloured and written back end to end by the
// release executable, on two kinds of file: plain lines (mostly lines, some circles, arcs, texts
// and dimensions) and the drawing mixture of the selection generator (lines, circles, arcs,
// solids, points, texts, dimensions, attribute records every few entities), with no indicated
// point and with 99. Reports input bytes per second and the command's peak memory relative to
// the file size; BM_Copy gives the time of cp on the same file, for scale.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "bench/crossing_cases.hpp"
#include "bench/selection_generator.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A number as the host writes it: up to four decimals, trailing zeros dropped.
void AppendCoord(std::string& out, double v) {
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, "%.4f", v);
  while (n > 0 && buf[n - 1] == '0') --n;
  if (n > 0 && buf[n - 1] == '.') --n;
  if (n == 2 && buf[0] == '-' && buf[1] == '0') n = 1, buf[0] = '0';
  out.append(buf, static_cast<std::size_t>(n));
}

// A CP932 exchange file of plain lines without indicated points, so the run is pure reading and
// writing.
std::string PlainLines(int entities) {
  std::mt19937 rng(20240611u);
  std::uniform_real_distribution<double> coord(-5000.0, 5000.0);
  std::uniform_real_distribution<double> step(-300.0, 300.0);
  std::uniform_int_distribution<int> pick(0, 999);
  std::uniform_int_distribution<int> small(1, 9);

  std::string out;
  out.reserve(static_cast<std::size_t>(entities) * 40);
  out +=
      "file=C:\\CAD\\bench.jww\r\nhk 0\r\nhs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\nhzs 1189 841\r\n"
      "hcw 2 2.5 3 3.5 4 5 6 7 8 10\r\nhch 2 2.5 3 3.5 4 5 6 7 8 10\r\n"
      "hcd 0 0 0 0 0 0 0 0 0 0\r\nhcc 2 2 2 2 2 2 2 2 2 2\r\n"
      "lg0\r\nly0\r\nlc2\r\nlt1\r\ncn0 2.5 2.5 0 2\r\ncn\"$\x82\x6c\x82\x72 "
      "\x83\x53\x83\x56\x83\x62"
      "\x83\x4e\r\n";
  int written = 0;
  while (written < entities) {
    const int r = pick(rng);
    if (r < 30) {  // attribute changes, as a drawing moves between layers and pens
      out += "ly";
      out += "0123456789ABCDEF"[small(rng)];
      out += "\r\nlc";
      out += std::to_string(small(rng));
      out += "\r\n";
      if (r < 10) out += "lt" + std::to_string(small(rng)) + "\r\n";
      continue;
    }
    const double x = coord(rng), y = coord(rng);
    if (r < 830) {  // line
      AppendCoord(out, x), out += ' ', AppendCoord(out, y), out += ' ';
      AppendCoord(out, x + step(rng)), out += ' ', AppendCoord(out, y + step(rng));
      out += "\r\n";
      ++written;
    } else if (r < 870) {  // polyline of four segments
      out += "pl\r\n";
      double px = x, py = y;
      for (int k = 0; k < 4; ++k) {
        const double nx = px + step(rng), ny = py + step(rng);
        AppendCoord(out, px), out += ' ', AppendCoord(out, py), out += ' ';
        AppendCoord(out, nx), out += ' ', AppendCoord(out, ny), out += "\r\n";
        px = nx, py = ny;
      }
      out += "#\r\n";
      written += 4;
    } else if (r < 910) {  // circle
      out += "ci ", AppendCoord(out, x), out += ' ', AppendCoord(out, y), out += ' ';
      AppendCoord(out, 1.0 + std::fabs(step(rng))), out += "\r\n";
      ++written;
    } else if (r < 950) {  // arc, a few elliptic
      out += "ci ", AppendCoord(out, x), out += ' ', AppendCoord(out, y), out += ' ';
      AppendCoord(out, 1.0 + std::fabs(step(rng))), out += ' ';
      AppendCoord(out, small(rng) * 20.0), out += ' ', AppendCoord(out, 180 + small(rng) * 15.0);
      out += r < 940 ? " 1 0\r\n" : " 0.5 30\r\n";
      ++written;
    } else if (r < 985) {  // text, some in Japanese
      out += "ch ", AppendCoord(out, x), out += ' ', AppendCoord(out, y), out += " 25 0 \"";
      out += r < 970 ? "DOOR D-" + std::to_string(r) : std::string("\x90\xa1\x96\x40 W900");
      out += "\r\n";
      ++written;
    } else if (r < 995) {  // dimension
      out += "msg\r\n";
      AppendCoord(out, x), out += ' ', AppendCoord(out, y), out += ' ';
      AppendCoord(out, x + 900), out += ' ', AppendCoord(out, y), out += "\r\ncs ";
      AppendCoord(out, x + 400), out += ' ', AppendCoord(out, y + 50), out += " 12 0 \"900\r\n";
      ++written;
    } else {  // point
      out += "pt ", AppendCoord(out, x), out += ' ', AppendCoord(out, y), out += "\r\n";
      ++written;
    }
  }
  return out;
}

// kCrossing: the crossing case of make_selection whose index is given as the entities.
enum Kind : int64_t {
  kPlainLines = 0,
  kMixture = 1,
  kMixtureUtf8 = 2,
  kMixtureCurves = 3,
  kCrossing = 4
};

const char* KindName(int64_t kind) {
  switch (kind) {
    case kPlainLines: return "plain lines, CP932";
    case kMixture: return "drawing mixture, CP932";
    case kMixtureCurves: return "drawing mixture, points on curves, CP932";
    case kCrossing: return "crossing case";
    default: return "drawing mixture, UTF-8";
  }
}

struct Prepared {
  fs::path folder;
  fs::path input;
  std::uintmax_t bytes = 0;
};

// The file of a kind, entities and indicated points, in a folder of its own beside a copy of the
// command.
const Prepared& Prepare(int64_t kind, int entities, int points) {
  static std::map<std::tuple<int64_t, int, int>, Prepared> cache;
  const auto key = std::make_tuple(kind, entities, points);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  Prepared p;
  p.folder = fs::temp_directory_path() /
             ("tomarigi-bench-" + std::to_string(::getpid()) + "-" + std::to_string(kind) + "-" +
              std::to_string(entities) + "-" + std::to_string(points));
  fs::create_directories(p.folder);
  p.input = p.folder / "input.txt";
  {
    tomarigi::bench::SelectionOptions options;
    options.entities = entities;
    options.points = points;
    options.utf8 = kind == kMixtureUtf8;
    options.pointsOnCurves = kind == kMixtureCurves;
    const std::string text =
        kind == kPlainLines ? PlainLines(entities)
        : kind == kCrossing
            ? tomarigi::bench::GenerateCrossingCase(
                  tomarigi::bench::CrossingCases()[static_cast<std::size_t>(entities)].name)
            : tomarigi::bench::GenerateSelection(options);
    std::ofstream(p.input, std::ios::binary).write(text.data(), static_cast<long>(text.size()));
  }
  p.bytes = fs::file_size(p.input);
  fs::copy_file(TOMARIGI_EXE, p.folder / "tomarigi", fs::copy_options::overwrite_existing);
  return cache.emplace(key, std::move(p)).first->second;
}

// The copy that sets up a run is written out before the run starts: otherwise the system's
// writing back of tens of megabytes competes with the command and the figure measures the
// set-up as much as the command.
void FlushToDisk(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Starts the program with its arguments and waits for it; false when it failed. A fork, not
// posix_spawn: a child that starts in the parent's memory (as posix_spawn's does) reports the
// parent's peak memory as its own, and this process holds the generated files for a while.
bool Spawn(const std::vector<std::string>& args, long& peakKiB) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::execve(argv[0], argv.data(), environ);
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  peakKiB = std::max(peakKiB, usage.ru_maxrss);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Starts the command in folder on the input there and waits for it; false when it failed.
bool RunCommand(const fs::path& folder, long& peakKiB) {
  return Spawn({(folder / "tomarigi").string()}, peakKiB);
}

// The input as the run finds it: flushed to disk, or just written, as the host leaves it when it
// starts the command. Removing the replaced file costs a file system such as ext4 more once its
// blocks are on disk.
void CopyInput(const Prepared& p, bool flushed) {
  fs::copy_file(p.input, p.folder / "JWC_TEMP.TXT", fs::copy_options::overwrite_existing);
  if (flushed) FlushToDisk(p.folder / "JWC_TEMP.TXT");
}

// Arguments: kind, entities, indicated points, whether the input is flushed to disk first.
void BM_RoundTrip(benchmark::State& state) {
  const Prepared& p =
      Prepare(state.range(0), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  const bool flushed = state.range(3) != 0;
  std::string label = KindName(state.range(0));
  if (state.range(0) == kCrossing) {
    label = tomarigi::bench::CrossingCases()[static_cast<std::size_t>(state.range(1))].what;
  }
  state.SetLabel(label + (flushed ? "" : ", just written"));
  long peakKiB = 0;
  // One untimed run first: on a cold machine the first run pays for memory that the system
  // has taken back, and the figure is meant to be the steady state.
  CopyInput(p, flushed);
  if (!RunCommand(p.folder, peakKiB)) state.SkipWithError("the command failed");
  for (auto _ : state) {
    state.PauseTiming();
    CopyInput(p, flushed);
    state.ResumeTiming();
    if (!RunCommand(p.folder, peakKiB)) {
      state.SkipWithError("the command failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.bytes));
  state.counters["file_MB"] = static_cast<double>(p.bytes) / 1e6;
  state.counters["answer_MB"] = static_cast<double>(fs::file_size(p.folder / "JWC_TEMP.TXT")) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(peakKiB) * 1024.0 / 1e6;
  state.counters["peak_per_file_size"] =
      static_cast<double>(peakKiB) * 1024.0 / static_cast<double>(p.bytes);
}

// cp of the same file, to set the figures beside.
void BM_Copy(benchmark::State& state) {
  const Prepared& p =
      Prepare(state.range(0), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  state.SetLabel(KindName(state.range(0)));
  const std::string copy = (p.folder / "copy.txt").string();
  long peakKiB = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(copy);
    state.ResumeTiming();
    if (!Spawn({"/bin/cp", p.input.string(), copy}, peakKiB)) {
      state.SkipWithError("cp failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.bytes));
}

BENCHMARK(BM_RoundTrip)
    ->ArgNames({"kind", "entities", "points", "flushed"})
    ->Args({kPlainLines, 100000, 0, 1})
    ->Args({kPlainLines, 1000000, 0, 1})
    ->Args({kMixture, 1000000, 0, 1})
    ->Args({kMixture, 1000000, 99, 1})
    ->Args({kMixture, 1000000, 99, 0})
    ->Args({kMixtureUtf8, 1000000, 99, 1})
    ->Args({kMixtureCurves, 1000000, 99, 1})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The drawings with many crossings on one curve, or many entities at one place.
BENCHMARK(BM_RoundTrip)
    ->ArgNames({"kind", "case", "points", "flushed"})
    ->Apply([](benchmark::internal::Benchmark* b) {
      const auto n = static_cast<int64_t>(tomarigi::bench::CrossingCases().size());
      for (int64_t c = 0; c < n; ++c) b->Args({kCrossing, c, 0, 1});
    })
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_Copy)
    ->ArgNames({"kind", "entities", "points"})
    ->Args({kPlainLines, 1000000, 0})
    ->Args({kMixture, 1000000, 99})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("tomarigi-bench-" + std::to_string(::getpid()) + "-", 0) == 0) {
      fs::remove_all(entry.path(), ec);
    }
  }
  return 0;
}
