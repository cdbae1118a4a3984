// Text helpers: sub-texts, blank removal and the character tests of the exchange-file reader.
#include "geom/text.hpp"

#include <string>

namespace tomarigi {

namespace {

// Stateless helpers that take views of UTF-16 units and return new strings or plain values.
// Positions are signed, so each function tests or clamps them before the cast to size_t, where a
// negative one would turn huge and make substr throw.
constexpr char16_t kSpace = u' ';
constexpr char16_t kIdeographicSpace = 0x3000;

}  // namespace

int32_t TextLength(std::u16string_view s) { return static_cast<int32_t>(s.size()); }

std::u16string CharAt(std::u16string_view s, int32_t index) {
  if (index < 0 || index >= TextLength(s)) return {};
  return std::u16string(1, s[static_cast<std::size_t>(index)]);
}

int32_t TextPos(std::u16string_view sub, std::u16string_view text) {
  // find would report an empty sub at 0; this test turns that into -1.
  if (sub.empty() || text.empty()) return -1;
  const std::size_t at = text.find(sub);
  return at == std::u16string_view::npos ? -1 : static_cast<int32_t>(at);
}

std::u16string TextFrom(std::u16string_view s, int32_t index) {
  if (index <= 0) return std::u16string(s);
  if (index >= TextLength(s)) return {};
  return std::u16string(s.substr(static_cast<std::size_t>(index)));
}

std::u16string TextMid(std::u16string_view s, int32_t index, int32_t count) {
  if (count <= 0) return {};
  if (index < 0) index = 0;  // the count is not shortened for it
  if (index >= TextLength(s)) return {};
  // substr cuts the count to what remains: "abcd" from 2 with count 9 gives "cd".
  return std::u16string(s.substr(static_cast<std::size_t>(index), static_cast<std::size_t>(count)));
}

std::u16string StripBlanks(std::u16string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (const char16_t c : s) {
    // Blanks inside the text go too, so "a b" becomes "ab"; tabs and line breaks fall to the 0x20
    // test.
    if (c != kSpace && c != kIdeographicSpace && c >= 0x20) out.push_back(c);
  }
  return out;
}

// Longer texts are not refused: "ab" passes, but "~a" sorts after "~" and fails. The empty text
// sorts before " " and fails.
bool IsHalfWidthChar(std::u16string_view ch) {
  // Whole-text comparisons in code-unit order, as the reader's character test has them.
  return (ch >= std::u16string_view(u" ") && ch <= std::u16string_view(u"~")) ||
         (ch >= std::u16string_view(u"\uFF61") && ch <= std::u16string_view(u"\uFF9F"));
}

int32_t SurrogateKind(std::u16string_view ch) {
  if (ch.empty()) return 0;
  if (ch[0] >= 0xD800 && ch[0] <= 0xDBFF) return 1;
  if (ch[0] >= 0xDC00 && ch[0] <= 0xDFFF) return 2;
  return 0;
}

}  // namespace tomarigi
