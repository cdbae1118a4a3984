// Writes a generated selection to a file, for measuring the command by hand:
//   make_selection [--entities N] [--points P] [--points-on-curves] [--utf8] [--seed S] FILE
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "bench/selection_generator.hpp"

// Turns the arguments into SelectionOptions, generates the whole selection in memory and writes it
// in one go. Options and the file name may come in any order. The exit status is 2 for bad usage
// and 1 when the file can't be opened.
int main(int argc, char** argv) {
  tomarigi::bench::SelectionOptions options;
  const char* path = nullptr;
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    // A value option that comes last matches no branch above the final else, so it ends in the
    // usage message.
    const bool hasValue = k + 1 < argc;
    if (arg == "--entities" && hasValue) {
      options.entities = std::atoi(argv[++k]);
    } else if (arg == "--points" && hasValue) {
      options.points = std::atoi(argv[++k]);
    } else if (arg == "--seed" && hasValue) {
      options.seed = std::strtoull(argv[++k], nullptr, 10);
    } else if (arg == "--points-on-curves") {
      options.pointsOnCurves = true;
    } else if (arg == "--utf8") {
      options.utf8 = true;
    } else if (!arg.starts_with("--") && path == nullptr) {
      path = argv[k];
    } else {
      // Clearing path also discards a name already accepted, so an unknown option or a second name
      // after it still leads to the usage message.
      path = nullptr;
      break;
    }
  }
  if (path == nullptr) {
    std::fprintf(stderr,
                 "usage: make_selection [--entities N] [--points 0..99] [--points-on-curves] "
                 "[--utf8] [--seed S] FILE\n");
    return 2;
  }
  const std::string text = tomarigi::bench::GenerateSelection(options);
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return out ? 0 : 1;
}
