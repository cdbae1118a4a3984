// Memory for the big arrays of a large selection: plain heap blocks on Windows.
#include <cstdlib>

#include "platform/platform.hpp"

namespace tomarigi::platform {

void* AllocateLarge(std::size_t bytes) { return std::malloc(bytes); }

void FreeLarge(void* memory, std::size_t) { std::free(memory); }

bool ReadWholeFile(const std::u16string& path, LargeBytes& bytes) {
  std::string plain;
  const bool ok = ReadWholeFile(path, plain);
  bytes.assign(plain.data(), plain.size());
  return ok;
}

}  // namespace tomarigi::platform
