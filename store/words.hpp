// The words of one record as the record table reads them: cut by the word splitter (its
// bit-mask form first for a line of bytes, else its general form), and read as numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "geom/numbers.hpp"
#include "geom/numbers_padded.hpp"
#include "store/word_split.hpp"
#include "store/word_split_masks.hpp"

namespace tomarigi::detail {

class Words {
 public:
  int32_t Count() const { return s_.n; }
  // The empty word for an index at or past the count.
  std::u16string_view operator[](int32_t k) const {
    return k < s_.n ? s_.words[static_cast<std::size_t>(k)] : std::u16string_view();
  }
  // A word cut from the bytes of a line is read from them, many digits at a time.
  // Each word read so is marked when it is a number as the writer writes it.
  double Real(int32_t k) const {
    if (k >= s_.rawCount) return TextToFloat((*this)[k]);
    bool written = false;
    const double value = PaddedTextToFloat(s_.raw[static_cast<std::size_t>(k)], written);
    if (written && k < 64) written_ |= uint64_t{1} << k;
    return value;
  }
  int32_t Int(int32_t k) const { return TextToInt((*this)[k]); }
  // Whether splitting ended at an equals sign: no word holds one otherwise.
  bool EndedAtEquals() const { return s_.equals; }
  // Whether the line was its words one blank apart, every number among them as the writer
  // writes it: the record the line reads as would be written as this very line.
  // The words from `from` on (the first may be a code) must all have been read by Real.
  bool AsWritten(int32_t from) const {
    if (s_.loose || s_.rawCount != s_.n || s_.n > 64 || from >= s_.n) return false;
    const uint64_t wanted = (s_.n == 64 ? ~uint64_t{0} : (uint64_t{1} << s_.n) - 1) >> from << from;
    return (written_ & wanted) == wanted;
  }

  // See SplitWords. A line of bytes must be all ASCII and followed by readable bytes (a line
  // from NextRawLine), since the words that lie whole in it are also kept as bytes for Real.
  template <class Char>
  void Split(std::basic_string_view<Char> line) {
    written_ = 0;
    if constexpr (std::is_same_v<Char, char>) {
      if (SplitShortLine(line, s_)) return;
    }
    SplitWords(line, s_);
  }

 private:
  WordSlices s_;
  mutable uint64_t written_ = 0;  // the words that Real found as the writer writes them
};

}  // namespace tomarigi::detail
