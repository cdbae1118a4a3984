// Memory for the big arrays of a large selection: plain heap blocks on Windows.
#include <cstdlib>

#include "platform/platform.hpp"

namespace tomarigi::platform {

void* AllocateLarge(std::size_t bytes) { return std::malloc(bytes); }

void FreeLarge(void* memory, std::size_t) { std::free(memory); }

// The heap's blocks are committed as they are allocated; nothing to ask for ahead.
void PrepareLarge(void*, std::size_t) {}

}  // namespace tomarigi::platform
