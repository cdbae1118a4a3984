// What the reader's record table and its fast path for plain lines share.
#pragma once

#include <string_view>

#include "store/jgdata.hpp"

namespace tomarigi::detail {

// Any record of four words: the pending dimension line after "msg", otherwise a line.
void AddPlainLine(TJGdata& jg, double x1, double y1, double x2, double y2);
// Whether an ASCII character starts no record code, so that four words starting with it make a
// plain line.
bool StartsNoCode(char c);
// A plain line read straight from the bytes of an ASCII line from NextRawLine; false, having
// changed nothing, for any line that must take the general way.
bool ReadPlainLineBytes(TJGdata& jg, std::string_view line);

}  // namespace tomarigi::detail
