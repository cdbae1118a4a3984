// Text helpers: sub-texts, blank removal and the character tests of the exchange-file reader.
// Texts are UTF-16; lengths and positions count code units and are zero-based.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tomarigi {

int32_t TextLength(std::u16string_view s);
std::u16string CharAt(std::u16string_view s, int32_t index);
// Position of the first occurrence of sub in text; -1 when absent or when either is empty.
int32_t TextPos(std::u16string_view sub, std::u16string_view text);
std::u16string TextFrom(std::u16string_view s, int32_t index);
std::u16string TextMid(std::u16string_view s, int32_t index, int32_t count);
// Removes U+0020, U+3000 and every unit below U+0020.
std::u16string StripBlanks(std::u16string_view s);
bool IsHalfWidthChar(std::u16string_view ch);
// 1 for a high surrogate, 2 for a low surrogate, 0 otherwise (also for the empty text).
int32_t SurrogateKind(std::u16string_view ch);

}  // namespace tomarigi
