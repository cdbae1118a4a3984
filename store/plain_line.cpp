// The reader's fast path for plain lines: a record of four numbers read straight from the
// bytes of its line, without the general splitting and record table.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/word_bytes.hpp"
#include "geom/numbers.hpp"
#include "geom/numbers_padded.hpp"
#include "store/jgdata.hpp"
#include "store/plain_line.hpp"
#include "store/record_table.hpp"

namespace tomarigi::detail {
namespace {

// Bit i set where byte i of the line (at most 64 bytes) is a blank or a tab. False when a double
// quote or an equals sign is in the line. The line is one from NextRawLine: the bytes after it
// may be read, and are masked off.
bool SeparatorBits(std::string_view line, uint64_t& bits, bool& tabs) {
  const SplitMarks marks = MarkSplitBytes(line.data(), line.size());
  bits = marks.blanks | marks.tabs;
  tabs = marks.tabs != 0;
  return marks.stops == 0;
}

}  // namespace

// Any record of four words. After "msg" it is the pending dimension line, which leaves the
// marks of "z1".."z5" and "hhp" for the "cs" record that completes the dimension. Otherwise
// it is a line, part of the open polyline if there is one, which stays open.
void AddPlainLine(TJGdata& jg, double x1, double y1, double x2, double y2) {
  if (jg.w_DimFl) {
    TJwwEntLine& line = jg.EntSunLine;
    jg.SetEntAttr(line.att);
    line.CrvNo = 0;
    line.x1 = x1;
    line.y1 = y1;
    line.x2 = x2;
    line.y2 = y2;
    return;
  }
  TJwwEntLine& line = jg.AddEntity(kKindLine, jg.EntLine, jg.EntLineN);
  line.CrvNo = jg.w_CrvFl ? jg.w_CrvNo : 0;
  line.x1 = x1;
  line.y1 = y1;
  line.x2 = x2;
  line.y2 = y2;
  jg.w_Attr = 0;
  jg.w_IPNo = 0;
}

// A plain line of four numbers, the bulk of a big selection, read straight from the bytes of an
// ASCII line from NextRawLine (whose slack lets words be read eight or sixteen bytes at a time).
// It is exactly what splitting and the rule table make of a line of four words without a double
// quote or an equals sign, without a blank at its end (which would open a fifth, empty word)
// and whose first word starts no code. False for any other line, which
// then takes the general way.
bool ParsePlainLineBytes(std::string_view line, std::array<double, 4>& values, bool& asWritten) {
  constexpr std::size_t kMaxBytes = 64;
  uint64_t blanks = 0;
  bool tabs = false;
  if (line.empty() || line.size() > kMaxBytes) return false;
  // A line that starts with a code, the commonest of the other records, is told at once.
  if (line[0] != ' ' && line[0] != '\t' && !StartsNoCode(line[0])) return false;
  if (!SeparatorBits(line, blanks, tabs)) return false;
  const uint64_t inLine =
      line.size() == kMaxBytes ? ~uint64_t{0} : (uint64_t{1} << line.size()) - 1;
  const uint64_t inWords = ~blanks & inLine;
  if ((inWords >> (line.size() - 1)) == 0) return false;  // a blank at the end
  uint64_t starts = inWords & ~(inWords << 1);
  // The starts after the first three (clearing the lowest bit of none leaves none): just one,
  // the fourth word's.
  uint64_t fourth = starts & (starts - 1);
  fourth &= fourth - 1;
  fourth &= fourth - 1;
  if (fourth == 0 || (fourth & (fourth - 1)) != 0) return false;
  if (!StartsNoCode(line[std::countr_zero(starts)])) return false;
  // One blank between words and none before the first: three blanks in all.
  uint64_t third = blanks & (blanks - 1);  // the blanks from the third on
  third &= third - 1;
  asWritten = !tabs && third != 0 && (third & (third - 1)) == 0;
  for (double& value : values) {
    const int start = std::countr_zero(starts);
    starts &= starts - 1;
    const int length = std::countr_zero(~(inWords >> start));
    const std::string_view word(line.data() + start, static_cast<std::size_t>(length));
    bool written = false;
    value = PaddedTextToFloat(word, written);
    asWritten = asWritten && written;
  }
  return true;
}

}  // namespace tomarigi::detail
