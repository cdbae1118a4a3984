// The reader's fast path for plain lines (store/plain_line.cpp): a record of four numbers read
// straight from the bytes of its line, without the word splitter and the record table. Held to
// the general way by Reader.FileReadsLikeLineByLine (tests/test_reader.cpp).
#pragma once

#include <array>
#include <string_view>

namespace tomarigi {

class TJGdata;

namespace detail {

// Any record of four words: the pending dimension line after "msg", otherwise a line.
void AddPlainLine(TJGdata& jg, double x1, double y1, double x2, double y2);
// The four numbers of a plain line read straight from the bytes of an ASCII line from
// NextRawLine; false for any line that must take the general way. asWritten tells whether the
// line is its numbers one blank apart, each as the writer writes it.
bool ParsePlainLineBytes(std::string_view line, std::array<double, 4>& values, bool& asWritten);

}  // namespace detail
}  // namespace tomarigi
