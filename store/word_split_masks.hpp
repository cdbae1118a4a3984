// The word splitter's bit-mask form: the same words as SplitWords (store/word_split.hpp) for a
// line of bytes of at most 256 without a double quote or an equals sign, the bulk of the
// records, found from bit masks of its blanks and tabs (MarkSplitBytes) instead of byte by
// byte. Held to the general form by WordSplit.MasksAgreeWithGeneral (tests/test_reader.cpp).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/word_bytes.hpp"
#include "store/word_split.hpp"

namespace tomarigi::detail {

// The line is widened as it stands, so that each word is the slice of it at the word's place in
// the line. The line must be followed by readable bytes (a line from NextRawLine). False for any
// other line, which s then holds nothing of.
inline bool SplitShortLine(std::string_view line, WordSlices& s) {
  constexpr std::size_t kBlocks = 4;  // of 64 bytes, a bit each
  const std::size_t n = line.size();
  if (n > 64 * kBlocks) return false;
  std::array<uint64_t, kBlocks> separators{};  // blanks and tabs
  uint64_t tabs = 0;
  uint64_t stops = 0;
  for (std::size_t at = 0; at < n; at += 64) {
    const SplitMarks marks = MarkSplitBytes(line.data() + at, std::min<std::size_t>(64, n - at));
    separators[at / 64] = marks.blanks | marks.tabs;
    tabs |= marks.tabs;
    stops |= marks.stops;
  }
  if (stops != 0) return false;
  // The first position from p on whose bit is `bit`, or n.
  const auto next = [&separators, n](std::size_t p, bool bit) {
    for (std::size_t block = p / 64; block * 64 < n; ++block) {
      const uint64_t bits = bit ? separators[block] : ~separators[block];
      const uint64_t ahead = p > block * 64 ? bits >> (p % 64) << (p % 64) : bits;
      if (ahead != 0)
        return std::min(n, block * 64 + static_cast<std::size_t>(std::countr_zero(ahead)));
    }
    return n;
  };
  // Sixteen (or eight) bytes at a time into as many code units; the room past the line takes
  // the overrun.
  if (s.chars.size() < n + 16) s.chars.resize(n + 16);
  char16_t* const out = s.chars.data();
  WidenAscii(line.data(), n, out);
  int32_t i = 0;
  std::size_t end = 0;
  // The word from start up to end.
  const auto take = [&](std::size_t start) {
    s.words[static_cast<std::size_t>(i)] = std::u16string_view(out + start, end - start);
    s.raw[static_cast<std::size_t>(i)] = std::string_view(line.data() + start, end - start);
    ++i;
  };
  if (n <= 64) {
    // One block: the words' first and last bytes straight from the bits.
    const uint64_t inWords = ~separators[0] & (n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1);
    uint64_t starts = inWords & ~(inWords << 1);
    uint64_t lasts = inWords & ~(inWords >> 1);
    for (; starts != 0; starts &= starts - 1, lasts &= lasts - 1) {
      end = static_cast<std::size_t>(std::countr_zero(lasts)) + 1;
      take(static_cast<std::size_t>(std::countr_zero(starts)));
    }
  } else {
    for (std::size_t start = next(0, false); start < n; start = next(end, false)) {
      end = next(start, true);
      take(start);
    }
  }
  const bool endsInWord = i > 0 && end == n;
  // A blank after the last word, or a line of no word at all, leaves an empty last word.
  if (!endsInWord) {
    s.words[static_cast<std::size_t>(i)] = std::u16string_view(out + n, 0);
    s.raw[static_cast<std::size_t>(i)] = line.substr(n);
    ++i;
  }
  s.n = i;
  s.rawCount = i;
  // Loose when any separator is not a single one straight after a word: one that comes first
  // or follows another.
  uint64_t misplaced = separators[0] & 1;
  for (std::size_t block = 0; block * 64 < n; ++block) {
    const uint64_t before = block > 0 ? separators[block - 1] >> 63 : 0;
    misplaced |= separators[block] & (separators[block] << 1 | before);
  }
  s.loose = tabs != 0 || misplaced != 0;
  s.equals = false;
  return true;
}

}  // namespace tomarigi::detail
