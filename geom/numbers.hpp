// Number conversions and two small value helpers. The conversions fix how every number is
// written to and read from the exchange file and the window position file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tomarigi {

// Signed 32-bit integer; "$", "x", "X", "0x", "0X" prefix hexadecimal. 0 for empty or malformed
// text (leading blanks allowed, nothing may follow the digits).
int32_t TextToInt(std::u16string_view s);
std::u16string IntToText(int32_t value);
// Decimal real with "." separator, optional exponent; 0 for empty or malformed text and for a
// value that overflows a double.
double TextToFloat(std::u16string_view s);
// The reader's own form for ASCII bytes, PaddedTextToFloat, is in geom/numbers_padded.hpp.
// General format with 15 significant digits: "0.3", "1E20", "-4.5E-6".
std::u16string FloatToText(double value);
// The same text appended to out, for the writer's hot path.
void AppendFloatText(std::u16string& out, double value);
void AppendIntText(std::u16string& out, int32_t value);
// Room that FormatFloatAscii needs: sign, 15 digits, point, leading zeros, exponent, and
// slack for writing digits a word at a time.
constexpr std::size_t kFloatTextRoom = 48;
// Writes the same text as ASCII into out (room for kFloatTextRoom chars) and returns its length.
std::size_t FormatFloatAscii(double value, char* out);
// Whether text is exactly what FormatFloatAscii writes for the value it reads as, in the fixed
// notation: then a record of such numbers can go out as the text it came in. The rule as it
// reads; the reader finds the same while it reads a number (PaddedTextToFloat), and the
// tests hold the two together.
bool IsWrittenRealText(std::string_view text);

int32_t MakeRGB(int32_t r, int32_t g, int32_t b);
void SwapFloat(double& a, double& b);

}  // namespace tomarigi
