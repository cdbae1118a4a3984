// The word splitter's general form: a record's line, of bytes or of UTF-16 code units, cut into
// its words. The bit-mask form (store/word_split_masks.hpp) gives the same words for the short
// lines of bytes that make up most of a selection.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace tomarigi::detail {

// A record has room for this many words; words past the last are dropped.
inline constexpr int32_t kMaxWords = 400;

// Blank, tab, double quote and equals sign: the characters that splitting looks at.
inline constexpr uint64_t kSplitMarks =
    (uint64_t{1} << u' ') | (uint64_t{1} << u'\t') | (uint64_t{1} << u'"') | (uint64_t{1} << u'=');

constexpr bool IsSplitMark(char16_t c) { return c < 64 && ((kSplitMarks >> c) & 1) != 0; }

// The words of one line: slices of a buffer that is reused from line to line, so that splitting
// a line allocates nothing once the buffer has grown to the longest line.
struct WordSlices {
  std::u16string chars;
  std::array<std::u16string_view, kMaxWords> words{};
  std::array<std::string_view, kMaxWords> raw{};  // the first rawCount words as bytes
  int32_t n = 0;
  int32_t rawCount = 0;
  bool loose = false;   // a tab, a blank where no word starts, a double quote or an equals sign
  bool equals = false;  // splitting ended at an equals sign

  void SetWord(int32_t i, std::size_t start, std::size_t end) {
    words[static_cast<std::size_t>(i)] = std::u16string_view(chars.data() + start, end - start);
  }
  // Words 0..i lie whole in the line's bytes.
  void SetRawWord(int32_t i, std::string_view bytes) {
    raw[static_cast<std::size_t>(i)] = bytes;
    rawCount = i + 1;
  }
};

// A blank or tab ends a non-empty word (and is skipped before a word), a double quote is dropped
// and an equals sign kept; both end splitting, after which every character joins the current
// word. A blank after the last word opens an empty word that counts. Surrogate pairs and all
// characters outside printable ASCII are never separators, so the units can be taken one by
// one. A line of bytes must be all ASCII: its bytes are its code units, and the words that lie
// whole in it are also kept as bytes.
template <class Char>
void SplitWords(std::basic_string_view<Char> line, WordSlices& s) {
  constexpr bool kBytes = std::is_same_v<Char, char>;
  if (s.chars.size() < line.size()) s.chars.resize(line.size());
  char16_t* const out = s.chars.data();
  const std::size_t n = line.size();
  std::size_t len = 0;
  std::size_t start = 0;
  std::size_t k = 0;
  std::size_t byteStart = 0;  // where the current word starts in the line
  int32_t i = 0;
  s.rawCount = 0;
  s.loose = false;
  s.equals = false;
  for (; k < n; ++k) {
    const auto c = static_cast<char16_t>(line[k]);
    if (!IsSplitMark(c)) {
      if (len == start) byteStart = k;
      out[len++] = c;
      continue;
    }
    if (c == u' ' || c == u'\t') {
      if (c == u'\t' || len == start) s.loose = true;
      if (len == start) continue;
      s.SetWord(i, start, len);
      if constexpr (kBytes) s.SetRawWord(i, line.substr(byteStart, k - byteStart));
      if (i + 1 == kMaxWords) {
        s.n = kMaxWords;
        return;
      }
      ++i;
      start = len;
      continue;
    }
    if (c == u'=') {
      out[len++] = c;
      s.equals = true;
    }
    s.loose = true;
    ++k;  // splitting ends after a double quote or an equals sign
    for (; k < n; ++k) out[len++] = static_cast<char16_t>(line[k]);
    s.SetWord(i, start, len);
    s.n = i + 1;
    return;
  }
  s.SetWord(i, start, len);
  // The last word, when splitting lasted to the end, lies whole in the line too.
  if constexpr (kBytes) s.SetRawWord(i, line.substr(len == start ? n : byteStart));
  s.n = i + 1;
}

}  // namespace tomarigi::detail
