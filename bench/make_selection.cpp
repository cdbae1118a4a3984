// Writes a generated selection to a file, for measuring the command by hand:
//   make_selection [--entities N] [--points P] [--points-on-curves] [--utf8] [--seed S] FILE
//   make_selection --case NAME FILE    one of the drawings with many crossings on one curve
//   make_selection --cases             lists them
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "bench/crossing_cases.hpp"
#include "bench/selection_generator.hpp"

// Parses the words in one pass, builds the whole text in memory and only then opens FILE, so a
// usage error or an unknown case leaves an existing file untouched. Exit status is 0 when written,
// 1 when the stream failed, 2 for a bad command line.
int main(int argc, char** argv) {
  tomarigi::bench::SelectionOptions options;
  const char* path = nullptr;
  const char* crossingCase = nullptr;
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    // An option given last without its value matches no branch below and ends in the usage text.
    const bool hasValue = k + 1 < argc;
    if (arg == "--entities" && hasValue) {
      options.entities = std::atoi(argv[++k]);
    } else if (arg == "--points" && hasValue) {
      options.points = std::atoi(argv[++k]);
    } else if (arg == "--seed" && hasValue) {
      options.seed = std::strtoull(argv[++k], nullptr, 10);
    } else if (arg == "--case" && hasValue) {
      crossingCase = argv[++k];
    } else if (arg == "--cases") {
      for (const auto& c : tomarigi::bench::CrossingCases()) {
        std::printf("%-18s %s\n", std::string(c.name).c_str(), std::string(c.what).c_str());
      }
      return 0;
    } else if (arg == "--points-on-curves") {
      options.pointsOnCurves = true;
    } else if (arg == "--utf8") {
      options.utf8 = true;
    } else if (!arg.starts_with("--") && path == nullptr) {
      path = argv[k];
    } else {
      // Stop here, or a later plain word would set path again and hide the error.
      path = nullptr;
      break;
    }
  }
  if (path == nullptr) {
    std::fprintf(stderr,
                 "usage: make_selection [--entities N] [--points 0..99] [--points-on-curves] "
                 "[--utf8] [--seed S] FILE\n"
                 "       make_selection --case NAME FILE | --cases\n");
    return 2;
  }
  // A named case wins: the other options are then ignored.
  const std::string text = crossingCase != nullptr
                               ? tomarigi::bench::GenerateCrossingCase(crossingCase)
                               : tomarigi::bench::GenerateSelection(options);
  // GenerateSelection writes its settings block even for 0 entities, so only an unknown case gets
  // here and crossingCase is not null.
  if (text.empty()) {
    std::fprintf(stderr, "make_selection: no case %s (see --cases)\n", crossingCase);
    return 2;
  }
  // Binary, because records already end in CR LF and Windows text mode would add another CR.
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return out ? 0 : 1;
}
