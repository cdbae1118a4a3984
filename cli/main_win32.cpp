// Entry of the companion command on Windows: a console program whose arguments arrive as
// UTF-16, so that any file name can be given.
#include <string>
#include <vector>

#include "cli/companion.hpp"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
  return tomarigi::cli::RunCompanion(args);
}
