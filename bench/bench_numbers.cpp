// Speed of the number conversions and of the text line reader on big exchange files.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "geom/numbers.hpp"
#include "platform/platform.hpp"
#include "platform/text_codec.hpp"

namespace tomarigi {
namespace {

// The seed is fixed, so runs built with the same library time the same numbers. The count of 4096
// is a rule for the callers: their loops pick a value with i++ & 4095, which wraps from 4095 back
// to 0 and would read past the end of a shorter list.
std::vector<double> SampleReals() {
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> coordinate(-100000.0, 100000.0);
  std::vector<double> values;
  for (int i = 0; i < 4096; ++i) {
    // Every fourth value is its own index (0, 4, 8, up to 4092), which mixes 1024 whole numbers
    // among 3072 random ones.
    values.push_back(i % 4 == 0 ? static_cast<double>(i) : coordinate(random));
  }
  return values;
}

// Coordinates as the host writes them: at most four decimals.
std::vector<double> ShortReals() {
  std::vector<double> values = SampleReals();
  // Scaled, rounded and scaled back: 1234.56789 becomes 12345678.9, then 12345679, then 1234.5679.
  // The whole numbers come through unchanged.
  for (double& value : values) value = std::round(value * 1e4) / 1e4;
  return values;
}

void AppendFloats(benchmark::State& state, const std::vector<double>& values) {
  std::u16string out;
  std::size_t i = 0;
  for (auto _ : state) {
    // Clearing keeps the string's capacity in practice, so after the first few passes the loop
    // times the conversion and not the allocation.
    out.clear();
    AppendFloatText(out, values[i++ & 4095]);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_AppendFloatTextShort(benchmark::State& state) { AppendFloats(state, ShortReals()); }
BENCHMARK(BM_AppendFloatTextShort);

void BM_AppendFloatTextFull(benchmark::State& state) { AppendFloats(state, SampleReals()); }
BENCHMARK(BM_AppendFloatTextFull);

// Values of fifteen significant digits that read back as themselves, as computed coordinates.
std::vector<double> FifteenDigitReals() {
  std::vector<double> values = SampleReals();
  char text[40];
  for (double& value : values) {
    // A double carries any fifteen significant digits through text and back, so printing the value
    // read here with fifteen digits gives the same text again.
    std::snprintf(text, sizeof text, "%.15g", value);
    value = std::strtod(text, nullptr);
  }
  return values;
}

// A drawing's answer: three in four coordinates of at most two decimals from 0.01 to 1e5, some
// negative, the others of fifteen digits, a few integers and zeros, in no order.
std::vector<double> MixedReals() {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> magnitude(0.01, 100000.0);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<double> values;
  char text[40];
  for (int i = 0; i < 4096; ++i) {
    // One draw from 0 to 99 picks the sort of value: 0 to 74 a short decimal, 75 to 95 fifteen
    // digits, 96 and 97 a whole number below 1000. For 98 and 99 no branch applies and value stays
    // 0.0.
    const uint64_t kind = random() % 100;
    double value = 0.0;
    if (kind < 75) {
      // The scale is 1, 10 or 100, for no, one or two decimals: 1234.567 at scale 100 becomes
      // 123457, then 1234.57.
      const double scale = std::pow(10.0, static_cast<double>(random() % 3));
      value = std::round(magnitude(random) * scale) / scale;
      if (random() % 5 == 0) value = -value;
    } else if (kind < 96) {
      std::snprintf(text, sizeof text, "%.15g",
                    unit(random) * std::pow(10.0, static_cast<double>(random() % 6)));
      value = std::strtod(text, nullptr);
    } else if (kind < 98) {
      value = static_cast<double>(random() % 1000);
    }
    values.push_back(value);
  }
  return values;
}

// The writer's numeric records are built as bytes.
void FormatFloats(benchmark::State& state, const std::vector<double>& values) {
  char text[kFloatTextRoom];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatFloatAscii(values[i++ & 4095], text));
    // Makes the compiler take the bytes in text as read, so that it cannot drop the writes being
    // timed.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FormatFloatAsciiShort(benchmark::State& state) { FormatFloats(state, ShortReals()); }
BENCHMARK(BM_FormatFloatAsciiShort);

void BM_FormatFloatAsciiFifteen(benchmark::State& state) {
  FormatFloats(state, FifteenDigitReals());
}
BENCHMARK(BM_FormatFloatAsciiFifteen);

void BM_FormatFloatAsciiMixture(benchmark::State& state) { FormatFloats(state, MixedReals()); }
BENCHMARK(BM_FormatFloatAsciiMixture);

void BM_TextToFloat(benchmark::State& state) {
  // The texts are made before the loop, so that only the reading back is timed.
  std::vector<std::u16string> texts;
  for (double value : SampleReals()) texts.push_back(FloatToText(value));
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(TextToFloat(texts[i++ & 4095]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextToFloat);

void BM_TextToInt(benchmark::State& state) {
  const std::vector<std::u16string> texts = {u"0", u"7", u"$F", u"-120", u"2147483647", u"256"};
  std::size_t i = 0;
  // The list's length is no power of two, so the index wraps by remainder here and not by a mask.
  for (auto _ : state) benchmark::DoNotOptimize(TextToInt(texts[i++ % texts.size()]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextToInt);

// About 100 MB of exchange-file-like lines; a few with Japanese text when japanese is set.
std::string BigFile(const std::string& mark, bool japanese) {
  std::string bytes = mark;
  // The Japanese bytes must suit the mark: UTF-8 after a mark, the code page's bytes without one.
  const std::string jp = mark.empty() ? "\x93\xFA\x96\x7B\x8C\xEA" : "\xE6\x97\xA5\xE6\x9C\xAC";
  std::size_t n = 0;
  // The size is tested before a pass appends, so the result ends on a whole line, slightly over
  // 104857600 bytes.
  while (bytes.size() < 100u << 20) {
    bytes += "lc5\r\n-1234.5678 98765.4321 -1234.5678 1.23456789012345\r\n";
    // The count n advances only when japanese is set; the sixteenth pass is the first to add a
    // text line.
    if (japanese && ++n % 16 == 0) bytes += "ch 10 20 1 0 \"" + jp + "\r\n";
  }
  return bytes;
}

void ReadLines(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    // The move into the reader gives the copy away, so each iteration needs a new one, made while
    // the clock stands. Building the reader, reading the lines and freeing both at the end of the
    // body are timed.
    state.PauseTiming();
    std::string copy = bytes;  // the reader owns its bytes, as after ReadWholeFile
    state.ResumeTiming();
    platform::TextLineReader reader(std::move(copy));
    std::u16string line;
    std::size_t count = 0;
    while (reader.NextLine(line)) ++count;
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes.size()));
}

// The file is built as an argument, before the timed loop starts.
void BM_ReadLinesUtf8(benchmark::State& state) { ReadLines(state, BigFile("\xEF\xBB\xBF", true)); }
BENCHMARK(BM_ReadLinesUtf8)->Unit(benchmark::kMillisecond);

void BM_ReadLinesCp932(benchmark::State& state) { ReadLines(state, BigFile("", true)); }
BENCHMARK(BM_ReadLinesCp932)->Unit(benchmark::kMillisecond);

void BM_Utf16ToAnsiLine(benchmark::State& state) {
  const std::u16string line = u"ch 10 20 1 0 \"\u65E5\u672C\u8A9E";
  std::string out;
  for (auto _ : state) {
    platform::Utf16ToAnsi(line, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Utf16ToAnsiLine);

}  // namespace
}  // namespace tomarigi

BENCHMARK_MAIN();
