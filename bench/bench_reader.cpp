// The exchange-file reader alone: records cut into words and applied to a fresh store, from
// decoded lines in memory and from a file in each encoding. Reports input bytes per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/text_codec.hpp"
#include "store/jgdata.hpp"

namespace {

namespace fs = std::filesystem;

// Times two ways of loading a TJGdata store from one text of a million generated entities. The
// text is built once and kept; BM_ReadLines feeds it line by line from UTF-16 strings cut
// beforehand, while BM_OpenTempFile puts it in a temporary file that the store opens by name. Both
// make a new store for each pass, so its construction and destruction are timed too.
constexpr int kEntities = 1000000;

std::u16string Utf8ToText(std::string_view utf8) {
  std::u16string out;
  tomarigi::platform::Utf8ToUtf16(utf8, out);
  return out;
}

// snprintf returns the length without the terminating null, so exactly the digits are appended.
// The value has to print in at most 31 characters; -5000.0000, the longest here, takes 10.
void AppendCoord(std::string& out, double v) {
  char buf[32];
  const int n = std::snprintf(buf, sizeof buf, "%.4f", v);
  out.append(buf, static_cast<std::size_t>(n));
}

// Mostly lines, with circles, arcs, texts, points and attribute records between them.
std::string GenerateRecords(int entities) {
  std::mt19937 rng(7u);
  std::uniform_real_distribution<double> coord(-5000.0, 5000.0);
  std::uniform_int_distribution<int> pick(0, 99);
  std::uniform_int_distribution<int> small(1, 9);
  std::string out = "lg0\r\nly0\r\nlc2\r\nlt1\r\ncn0 2.5 2.5 0 2\r\n";
  for (int written = 0; written < entities;) {
    const int r = pick(rng);
    if (r < 3) {
      out += "ly" + std::to_string(small(rng)) + "\r\nlc" + std::to_string(small(rng)) + "\r\n";
      // Attribute records are not counted in written, so the total of drawn entities stays exact.
      continue;
    }
    if (r < 83) {
      for (int k = 0; k < 4; ++k) AppendCoord(out, coord(rng)), out += k < 3 ? " " : "\r\n";
    } else if (r < 90) {
      out += "ci ";
      for (int k = 0; k < 3; ++k) AppendCoord(out, coord(rng)), out += k < 2 ? " " : "\r\n";
    } else if (r < 95) {
      out += "ci ";
      for (int k = 0; k < 7; ++k) AppendCoord(out, coord(rng)), out += k < 6 ? " " : "\r\n";
    } else if (r < 98) {
      out += "ch ";
      for (int k = 0; k < 4; ++k) AppendCoord(out, coord(rng)), out += ' ';
      out += "\"Room " + std::to_string(written) + "\r\n";
    } else {
      out += "pt ";
      AppendCoord(out, coord(rng)), out += ' ', AppendCoord(out, coord(rng)), out += "\r\n";
    }
    ++written;
  }
  return out;
}

// Text after the last CR LF would be dropped; GenerateRecords ends each record with one. For lg0
// and ly0, end is 3, then 8, and start goes 0, 5, 10.
std::vector<std::u16string> SplitLines(const std::string& text) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(Utf8ToText(std::string_view(text).substr(start, end - start)));
  }
  return lines;
}

const std::string& Records() {
  static const std::string records = GenerateRecords(kEntities);
  return records;
}

void BM_ReadLines(benchmark::State& state) {
  // Static, because the library may call this function several times while it settles the
  // iteration count.
  static const std::vector<std::u16string> lines = SplitLines(Records());
  for (auto _ : state) {
    tomarigi::TJGdata jg;
    for (const std::u16string& line : lines) jg.ReadTempLine(line);
    benchmark::DoNotOptimize(jg.EntN);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Records().size()));
}
BENCHMARK(BM_ReadLines)->Unit(benchmark::kMillisecond);

// arg 0: UTF-8 with mark; arg 1: no mark (the ANSI code page).
void BM_OpenTempFile(benchmark::State& state) {
  const bool withMark = state.range(0) == 0;
  const fs::path path = fs::temp_directory_path() /
                        ("tomarigi-bench-reader-" + std::to_string(state.range(0)) + ".txt");
  {
    // The records are pure ASCII, so the same bytes serve both encodings and only the mark
    // differs. Leaving the block closes the stream, which completes the file before the first
    // read.
    std::ofstream file(path, std::ios::binary);
    if (withMark) file << "\xEF\xBB\xBF";
    file << Records();
  }
  const std::u16string name = Utf8ToText(path.string());
  for (auto _ : state) {
    tomarigi::TJGdata jg;
    jg.OpenTempFile(name);
    benchmark::DoNotOptimize(jg.EntN);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Records().size()));
  fs::remove(path);
}
BENCHMARK(BM_OpenTempFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
