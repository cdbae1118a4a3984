// What the reader's record table and its fast path for plain lines share.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "store/jgdata.hpp"

namespace tomarigi::detail {

// Any record of four words: the pending dimension line after "msg", otherwise a line.
void AddPlainLine(TJGdata& jg, double x1, double y1, double x2, double y2);
// Whether an ASCII character starts no record code, so that four words starting with it make a
// plain line.
bool StartsNoCode(char c);
// The four numbers of a plain line read straight from the bytes of an ASCII line from
// NextRawLine; false for any line that must take the general way. asWritten tells whether the
// line is its numbers one blank apart, each as the writer writes it.
bool ParsePlainLineBytes(std::string_view line, std::array<double, 4>& values, bool& asWritten);

// A file of at least this many bytes is cut into words on a second thread (tests lower it).
extern std::uint64_t readerThreadFrom;
// Called by that thread after each batch it cut, when set (tests make it wait).
extern void (*readerPause)();

}  // namespace tomarigi::detail
