// The command line, as the program entry of either system hands it over.
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace tomarigi::platform {

namespace {

std::vector<std::u16string>& Arguments() {
  static std::vector<std::u16string> arguments;
  return arguments;
}

}  // namespace

void SetArguments(int argc, const char16_t* const* argv) {
  auto& arguments = Arguments();
  arguments.clear();
  for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] != nullptr ? argv[i] : u"");
}

std::optional<std::u16string> FirstArgument() {
  const auto& arguments = Arguments();
  if (arguments.size() < 2) return std::nullopt;
  return arguments[1];
}

}  // namespace tomarigi::platform
