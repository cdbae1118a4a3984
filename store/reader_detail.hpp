// The reader's switches that tests set.
#pragma once

#include <cstdint>

namespace tomarigi::detail {

// A file of at least this many bytes is cut into words on a second thread (tests lower it).
extern std::uint64_t readerThreadFrom;
// Called by that thread after each batch it cut, when set (tests make it wait).
extern void (*readerPause)();

}  // namespace tomarigi::detail
