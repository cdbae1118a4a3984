// What holds of every run whatever the drawing, checked on generated drawings (lines, circles,
// circular, elliptic and mirrored arcs, some too small to draw, with points on and near them)
// and on the corpus in every mode: see support/run_invariants.hpp. The fuzz target
// fuzz_invariants checks the same on arbitrary input.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>

#include "support/run_invariants.hpp"
#include "support/test_support.hpp"

namespace tomarigi::test {
namespace {

std::string Num(double v) {
  char room[kFloatTextRoom];
  return std::string(room, FormatFloatAscii(v, room));
}

// A drawing of about n entities in a square of side 100, crowded enough that picked curves meet
// many others, with up to 99 points, each on or beside an entity, and pens changing between
// entities.
std::string GeneratedDrawing(uint64_t seed, int n) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> at(0, 100), size(0.5, 40), angle(-400, 400);
  std::string out;
  std::string points;
  int pointCount = 0;
  const auto point = [&](double x, double y) {
    if (pointCount >= 99) return;
    ++pointCount;
    points += "hp" + std::to_string(pointCount) + " " + Num(x) + " " + Num(y) + "\r\n";
  };
  for (int k = 0; k < n; ++k) {
    const double x = at(rng), y = at(rng);
    if (rng() % 5 == 0) {
      static const char* const kPens[] = {"lc3", "lc7", "lt2", "lt5", "ly4", "lyB", "lg2"};
      out += std::string(kPens[rng() % std::size(kPens)]) + "\r\n";
    }
    const uint64_t kind = rng() % 10;
    if (kind < 4) {
      const double x2 = rng() % 7 == 0 ? x : at(rng), y2 = rng() % 7 == 0 ? y : at(rng);
      out += Num(x) + " " + Num(y) + " " + Num(x2) + " " + Num(y2) + "\r\n";
      if (rng() % 3 == 0) point((x + x2) / 2 + 0.01, (y + y2) / 2);
    } else if (kind < 6) {
      const double r = rng() % 11 == 0 ? 0.0 : size(rng);
      out += "ci " + Num(x) + " " + Num(y) + " " + Num(r) + "\r\n";
      if (rng() % 3 == 0) point(x + r, y + 0.01);
    } else {
      const double r = rng() % 13 == 0 ? -size(rng) : size(rng);
      const double he = rng() % 3 == 0 ? 1.0 : (rng() % 2 == 0 ? 1 : -1) * (0.05 + at(rng) / 40);
      const double sa = angle(rng), ea = rng() % 9 == 0 ? sa + 360 : angle(rng);
      out += "ci " + Num(x) + " " + Num(y) + " " + Num(r) + " " + Num(sa) + " " + Num(ea) + " " +
             Num(rng() % 17 == 0 ? 0.0 : he) + " " + Num(angle(rng)) + "\r\n";
      if (rng() % 3 == 0) point(x + r, y);
    }
  }
  return points + out;
}

TEST(RunInvariants, GeneratedDrawings) {
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    const std::string drawing = GeneratedDrawing(seed, 20 + static_cast<int>(seed % 5) * 30);
    const int32_t mode = static_cast<int32_t>(seed % 3) + 1;
    EXPECT_EQ(RunAndCheck(drawing, mode), "") << "seed " << seed;
  }
}

TEST(RunInvariants, Corpus) {
  for (const auto& entry : std::filesystem::directory_iterator(TOMARIGI_CORPUS)) {
    if (entry.path().extension() != ".txt" || entry.path().filename() == "SOURCES.md") continue;
    const std::string bytes = ReadBytes(entry.path());
    for (int32_t mode = 1; mode <= 3; ++mode) {
      EXPECT_EQ(RunAndCheck(bytes, mode), "") << entry.path().filename() << " mode " << mode;
    }
  }
}

}  // namespace
}  // namespace tomarigi::test
