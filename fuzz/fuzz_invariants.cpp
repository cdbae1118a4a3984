// Runs the engine and the writer on arbitrary input, in the mode its length gives, and checks
// what must hold of every run (tests/support/run_invariants.hpp): the pieces of each picked
// curve re-cover it, the new pen's piece holds the foot of its point, every entity not picked
// keeps its values, and the answer read back gives the store that was written.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/support/run_invariants.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string broken = tomarigi::test::RunAndCheck(bytes, static_cast<int32_t>(size % 3) + 1);
  if (!broken.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", broken.c_str());
    __builtin_trap();
  }
  return 0;
}
