// Entry of the companion command on POSIX: arguments arrive as UTF-8 bytes.
#include <string>
#include <vector>

#include "cli/companion.hpp"
#include "platform/text_codec.hpp"

int main(int argc, char** argv) {
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) {
    std::u16string arg;
    tomarigi::platform::Utf8ToUtf16(argv[i], arg);
    args.push_back(arg);
  }
  return tomarigi::cli::RunCompanion(args);
}
