// Number conversions: they fix how every number is written to and read from the exchange file
// and the window position file.
#include "geom/numbers.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

#include "base/word_bytes.hpp"
#include "geom/numbers_padded.hpp"

namespace tomarigi {

namespace {

using detail::DecimalRun;
using detail::DigitPair;
using detail::EightDigits;
using detail::kExactMantissa;
using detail::kExactPowersOfTen;
using detail::kFixedMinExponent;
using detail::kFloatDigits;
using detail::kMaxShortDigits;
using detail::StoreWord;
using detail::TakeDigitRun;

constexpr char16_t kSpace = u' ';
// Before a further hexadecimal digit is taken the value may not exceed this (eight digits).
constexpr uint32_t kHexDigitLimit = 0x0FFFFFFFu;
// Longest real text converted on the stack; longer texts (never written by the host) take a
// heap copy.
constexpr std::size_t kFloatStackChars = 256;
// Fixed notation is used for decimal exponents e (value = 0.d1d2... x 10^e) from
// kFixedMinExponent up to this.
constexpr int kFixedMaxExponent = 15;

// Appends ASCII chars as code units without a temporary string.
void AppendAscii(std::u16string& out, const char* first, const char* last) {
  char16_t wide[48];
  std::size_t n = 0;
  for (; first != last; ++first) wide[n++] = static_cast<char16_t>(*first);
  out.append(wide, n);
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

template <class Char>
std::size_t SkipSpaces(std::basic_string_view<Char> s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == kSpace) ++i;
  return i;
}

// Digits of the hexadecimal form from s[i] to the end; false when malformed.
bool ReadHexDigits(std::u16string_view s, std::size_t i, uint32_t& value) {
  if (i >= s.size()) return false;
  value = 0;
  for (; i < s.size(); ++i) {
    const int digit = HexValue(s[i]);
    if (digit < 0 || value > kHexDigitLimit) return false;
    value = value * 16u + static_cast<uint32_t>(digit);
  }
  return true;
}

// Digits of the decimal form from s[i] to the end as a magnitude; false when malformed or
// beyond limit.
bool ReadDecimalDigits(std::u16string_view s, std::size_t i, uint32_t limit, uint32_t& value) {
  if (i >= s.size()) return false;
  value = 0;
  for (; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return false;
    const uint32_t digit = static_cast<uint32_t>(s[i] - u'0');
    if (value > (limit - digit) / 10u) return false;
    value = value * 10u + digit;
  }
  return true;
}

// Short plain decimals ("123.456", "-7", ".5"), the host's usual numbers: the mantissa and the
// power of ten are exact doubles, so their quotient is the correctly rounded value. Returns
// false for anything else (exponent, too many digits, malformed), which takes the full path.
template <class Char>
bool ShortDecimal(std::basic_string_view<Char> s, double& value) {
  const Char* p = s.data();
  const Char* const end = p + s.size();
  while (p != end && *p == kSpace) ++p;
  bool negative = false;
  if (p != end && (*p == u'+' || *p == u'-')) negative = *p++ == u'-';
  uint64_t mantissa = 0;
  const Char* const intStart = p;
  for (; p != end && IsDigit(*p); ++p) mantissa = mantissa * 10 + static_cast<uint64_t>(*p - u'0');
  std::ptrdiff_t digits = p - intStart;
  std::ptrdiff_t decimals = 0;
  if (p != end && *p == u'.') {
    const Char* const fracStart = ++p;
    for (; p != end && IsDigit(*p); ++p) {
      mantissa = mantissa * 10 + static_cast<uint64_t>(*p - u'0');
    }
    decimals = p - fracStart;
    digits += decimals;
  }
  if (p != end || digits == 0 || digits > kMaxShortDigits || decimals > 22 ||
      mantissa > kExactMantissa) {
    return false;
  }
  const double magnitude = static_cast<double>(mantissa) / kExactPowersOfTen[decimals];
  value = negative ? -magnitude : magnitude;
  return true;
}

// Decimal digits of v, at least one.
int DecimalDigits(uint32_t v) {
  static constexpr uint32_t kPowers[] = {1,      10,      100,      1000,      10000,
                                         100000, 1000000, 10000000, 100000000, 1000000000};
  v |= 1u;  // 0 has one digit; no power of ten above 1 is odd
  const int bits = 32 - std::countl_zero(v);
  const int guess = (bits * 1233) >> 12;  // bits x log10(2), rounded down
  return guess + 1 - (v < kPowers[guess] ? 1 : 0);
}

// The integer part's digits (v below 10^9) without leading zeros but at least one; out has
// room for 16 chars.
std::size_t WriteIntegerDigits(uint32_t v, char* out) {
  constexpr uint32_t kTenTo8 = 100000000;
  if (v >= kTenTo8) {
    out[0] = static_cast<char>('0' + v / kTenTo8);
    StoreWord(out + 1, EightDigits(v % kTenTo8));
    return 9;
  }
  const int n = DecimalDigits(v);
  StoreWord(out, EightDigits(v) >> (8 * (8 - n)));
  return static_cast<std::size_t>(n);
}

// The six-digit fraction f (below 10^6) after a point, trailing zeros dropped; nothing for 0.
// out has room for 9 chars.
std::size_t WriteMicroFraction(uint32_t f, char* out) {
  const uint64_t digits =
      DigitPair(f / 10000) | DigitPair(f / 100 % 100) << 16 | DigitPair(f % 100) << 32;
  out[0] = '.';
  StoreWord(out + 1, digits);
  // The last digit that is not '0': the highest non-zero byte of the digits less '0'.
  const uint64_t nonZero = digits ^ 0x0000303030303030ull;
  if (nonZero == 0) return 0;
  return static_cast<std::size_t>((63 - std::countl_zero(nonZero)) / 8 + 2);
}

// x rounded to an integer, halves to even, for 0 <= x < 2^52: the sum with 2^52 has no
// fraction bits, so the addition does the rounding. Same as nearbyint in the default rounding
// mode, without the library call.
double RoundToInteger(double x) {
  constexpr double kTwo52 = 4503599627370496.0;
  return (x + kTwo52) - kTwo52;
}

// Values from 1e-3 up to 1e9 with at most six decimals: when m / 10^6 reads back as the value,
// the decimal m x 10^-6 is the value's rounding to 15 significant digits (decimals of 15 digits
// lie more than four units in the last place apart), and it is written in fixed notation. A value
// with fewer decimals is found too, since the scaled value stays within a quarter unit of its
// integer, and the fraction's trailing zeros are dropped. The digits do not wait for the check's
// division: they are written while it is pending.
std::size_t FormatShortDecimal(double value, char* out) {
  const double magnitude = std::fabs(value);
  if (!(magnitude >= 1e-3 && magnitude < 1e9)) return 0;
  out[0] = '-';
  std::size_t n = value < 0 ? 1 : 0;
  const double m = RoundToInteger(magnitude * 1e6);
  if (m / 1e6 != magnitude) return 0;
  const auto micros = static_cast<int64_t>(m);
  n += WriteIntegerDigits(static_cast<uint32_t>(micros / 1000000), out + n);
  return n + WriteMicroFraction(static_cast<uint32_t>(micros % 1000000), out + n);
}

// Binary exponents of the magnitudes from 1e-3 up to 1e15: -10 to 49.
constexpr int kFixedMinBinary = -10;
constexpr int kFixedMaxBinary = 49;

// For each binary exponent b of a magnitude from 1e-3 up to 1e15, e0 such that the magnitude has
// e0 or e0 + 1 integer digits (10^(e - 1) <= magnitude < 10^e), and the bits of the double 10^e0
// that decides: positive doubles order as their bits. The powers below 1 are the doubles nearest
// them, all a little above them, so the comparison is exact.
struct DigitsBound {
  uint64_t bound;
  int e0;
};
struct DigitsBounds {
  DigitsBound at[kFixedMaxBinary - kFixedMinBinary + 1];
};
constexpr DigitsBounds MakeDigitsBounds() {
  constexpr double kPowers[] = {1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,  1e4,  1e5, 1e6,
                                1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  DigitsBounds table{};
  for (int b = kFixedMinBinary; b <= kFixedMaxBinary; ++b) {
    const int guess = (b * 1233) >> 12;  // floor(b x log10(2)): e - 1 or e - 2
    table.at[b - kFixedMinBinary] = {std::bit_cast<uint64_t>(kPowers[guess + 4]), guess + 1};
  }
  return table;
}
constexpr DigitsBounds kDigitsBounds = MakeDigitsBounds();

// Every magnitude of binary exponent b, from 2^b up to 2^(b + 1) or 1e15, has e0 or e0 + 1
// integer digits.
constexpr bool DigitsBoundsHold() {
  double power = 1.0;  // 2^b, exact
  for (int b = 0; b > kFixedMinBinary; --b) power /= 2;
  for (const DigitsBound& entry : kDigitsBounds.at) {
    double below = 1.0;  // 10^(e0 - 1), exact or a little above
    for (int e = 1; e < entry.e0; ++e) below *= 10;
    for (int e = 1; e > entry.e0; --e) below /= 10;
    const double next = power * 2;
    if (!(below <= power && (next <= below * 100 || power * 2 > 1e15))) return false;
    power = next;
  }
  return true;
}
static_assert(DigitsBoundsHold());

// 5^k for k = 0..17: 10^k = 5^k x 2^k, and the power of two is a shift.
constexpr uint64_t kPowersOfFive[] = {
    1ull,         5ull,          25ull,         125ull,         625ull,          3125ull,
    15625ull,     78125ull,      390625ull,     1953125ull,     9765625ull,      48828125ull,
    244140625ull, 1220703125ull, 6103515625ull, 30517578125ull, 152587890625ull, 762939453125ull};
constexpr uint64_t kTenTo8 = 100000000;
constexpr uint64_t kTenTo15 = 1000000000000000;
constexpr uint64_t kAsciiZeros = 0x3030303030303030ull;

__extension__ typedef unsigned __int128 Uint128;

// Values from 1e-3 up to 1e15 (those of more than six decimals or from 1e9) in the general
// format: fixed notation of the value's rounding to
// fifteen significant digits, which is computed exactly in integers here. A magnitude of e integer
// digits is s x 2^b with s its 53-bit significand; scaled by 10^k (k = 15 - e, 0..17) it is s x 5^k
// x 2^(b + k), where s x 5^k is below 2^93 and the shift -(b + k) lies between 3 and 46 bits, since
// the scaled value lies in [10^14, 10^15). The bits shifted out decide the rounding. 0, for the
// general way, when the value lies exactly halfway between two roundings or rounds up to sixteen
// digits. No division.
std::size_t FormatFixed(double value, char* out) {
  const double magnitude = std::fabs(value);
  if (!(magnitude >= 1e-3 && magnitude < 1e15)) return 0;
  const auto bits = std::bit_cast<uint64_t>(magnitude);
  const int biased = static_cast<int>(bits >> 52);
  const DigitsBound& digitsBound = kDigitsBounds.at[biased - 1023 - kFixedMinBinary];
  const int e = digitsBound.e0 + (bits >= digitsBound.bound ? 1 : 0);
  const int k = kFloatDigits - e;
  const uint64_t significand = (bits & ((uint64_t{1} << 52) - 1)) | uint64_t{1} << 52;
  const int shift = 1075 - biased - k;
  const Uint128 scaled = Uint128{significand} * kPowersOfFive[k];
  const uint64_t below = static_cast<uint64_t>(scaled) & ((uint64_t{1} << shift) - 1);
  const uint64_t half = uint64_t{1} << (shift - 1);
  if (below == half) return 0;
  const uint64_t m = static_cast<uint64_t>(scaled >> shift) + (below > half ? 1 : 0);
  if (m >= kTenTo15) return 0;

  out[0] = '-';
  const std::size_t sign = value < 0 ? 1 : 0;
  char* const text = out + sign;
  // Sixteen digit bytes, a leading '0' and m's fifteen; the last that is not '0' ends them.
  const uint64_t high = EightDigits(static_cast<uint32_t>(m / kTenTo8));
  const uint64_t low = EightDigits(static_cast<uint32_t>(m % kTenTo8));
  const uint64_t highNonZero = high ^ kAsciiZeros;  // never 0: m has fifteen digits
  const uint64_t lowNonZero = low ^ kAsciiZeros;
  const int n = static_cast<int>(
      lowNonZero != 0 ? 15 - static_cast<unsigned>(std::countl_zero(lowNonZero)) / 8
                      : 7 - static_cast<unsigned>(std::countl_zero(highNonZero)) / 8);
  // m's digits in the bytes of one value, the first lowest.
  const Uint128 digits = (Uint128{high} | Uint128{low} << 64) >> 8;
  const auto store16 = [](char* at, Uint128 word) {
    StoreWord(at, static_cast<uint64_t>(word));
    StoreWord(at + 8, static_cast<uint64_t>(word >> 64));
  };
  if (e <= 0) {
    StoreWord(text, 0x3030303030302E30ull);  // "0." and zeros
    store16(text + 2 - e, digits);
    return sign + static_cast<std::size_t>(2 - e + n);
  }
  // The integer digits, then the point and the fraction over what follows them; the point and
  // fraction are left past the end when there is no fraction.
  store16(text, digits);
  text[e] = '.';
  store16(text + e + 1, digits >> (8 * e));
  return sign + static_cast<std::size_t>(n > e ? n + 1 : e);
}

// Checks the real grammar and copies the number, without "+" and without a leading space, as
// ASCII into out (which must hold s.size() + 1 chars). Returns the length, or 0 when malformed.
// An empty side of the point gets a "0" so that every converter accepts it.
template <class Char>
std::size_t CopyRealText(std::basic_string_view<Char> s, char* out) {
  std::size_t i = SkipSpaces(s);
  std::size_t n = 0;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
    if (s[i] == u'-') out[n++] = '-';
    ++i;
  }
  const std::size_t intStart = i;
  while (i < s.size() && IsDigit(s[i])) out[n++] = static_cast<char>(s[i++]);
  const bool hasInt = i > intStart;
  bool hasFrac = false;
  if (i < s.size() && s[i] == u'.') {
    ++i;
    const std::size_t fracStart = i;
    if (!hasInt && i < s.size() && IsDigit(s[i])) out[n++] = '0';
    if (i < s.size() && IsDigit(s[i])) out[n++] = '.';
    while (i < s.size() && IsDigit(s[i])) out[n++] = static_cast<char>(s[i++]);
    hasFrac = i > fracStart;
  }
  if (!hasInt && !hasFrac) return 0;
  if (i < s.size() && (s[i] == u'E' || s[i] == u'e')) {
    out[n++] = 'e';
    ++i;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
      if (s[i] == u'-') out[n++] = '-';
      ++i;
    }
    const std::size_t expStart = i;
    while (i < s.size() && IsDigit(s[i])) out[n++] = static_cast<char>(s[i++]);
    if (i == expStart) return 0;
  }
  if (i != s.size()) return 0;
  return n;
}

// The decimal exponent of the first non-zero mantissa digit of a checked number text, for
// telling an underflow from an overflow; a saturating estimate is enough.
bool TendsToZero(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  long long lead = 0;  // power of ten of the first non-zero digit, relative to the point
  bool seenPoint = false;
  bool found = false;
  long long intDigits = 0;
  long long fracZeros = 0;
  for (; i < text.size() && text[i] != 'e'; ++i) {
    const char c = text[i];
    if (c == '.') {
      seenPoint = true;
      continue;
    }
    if (!found && c != '0') {
      found = true;
      lead = seenPoint ? -(fracZeros + 1) : 0;
    }
    if (!seenPoint) {
      if (found) ++intDigits;
    } else if (!found) {
      ++fracZeros;
    }
  }
  if (!found) return true;
  if (intDigits > 0) lead = intDigits - 1;
  long long exponent = 0;
  if (i < text.size()) {
    ++i;
    bool negative = false;
    if (i < text.size() && text[i] == '-') negative = true, ++i;
    for (; i < text.size(); ++i) {
      if (exponent < 1000000000LL) exponent = exponent * 10 + (text[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  return lead + exponent < 0;
}

double ConvertReal(const char* first, std::size_t n) {
  double value = 0.0;
  const auto [end, ec] = std::from_chars(first, first + n, value);
  if (ec == std::errc() && end == first + n && std::isfinite(value)) return value;
  if (ec == std::errc::result_out_of_range && TendsToZero(std::string_view(first, n))) {
    return first[0] == '-' ? -0.0 : 0.0;
  }
  return 0.0;  // overflow reads as malformed
}

}  // namespace

int32_t TextToInt(std::u16string_view s) {
  std::size_t i = SkipSpaces(s);
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
    negative = s[i] == u'-';
    ++i;
  }
  if (i >= s.size()) return 0;
  std::size_t hexStart = 0;
  if (s[i] == u'$' || s[i] == u'x' || s[i] == u'X') {
    hexStart = i + 1;
  } else if (s[i] == u'0' && i + 1 < s.size() && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    hexStart = i + 2;
  }
  uint32_t magnitude = 0;
  if (hexStart != 0) {
    if (!ReadHexDigits(s, hexStart, magnitude)) return 0;
  } else {
    const uint32_t limit = negative ? 2147483648u : 2147483647u;
    if (!ReadDecimalDigits(s, i, limit, magnitude)) return 0;
  }
  // The 32-bit pattern is the signed value; negation wraps like the pattern does.
  if (negative) magnitude = 0u - magnitude;
  return static_cast<int32_t>(magnitude);
}

void AppendIntText(std::u16string& out, int32_t value) {
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  AppendAscii(out, buffer, result.ptr);
}

std::u16string IntToText(int32_t value) {
  std::u16string out;
  AppendIntText(out, value);
  return out;
}

namespace {

template <class Char>
double RealFromText(std::basic_string_view<Char> s) {
  double quick = 0.0;
  if (ShortDecimal(s, quick)) return quick;
  if (s.size() < kFloatStackChars) {
    char buffer[kFloatStackChars];
    const std::size_t n = CopyRealText(s, buffer);
    return n == 0 ? 0.0 : ConvertReal(buffer, n);
  }
  std::string buffer(s.size() + 1, '\0');
  const std::size_t n = CopyRealText(s, buffer.data());
  return n == 0 ? 0.0 : ConvertReal(buffer.data(), n);
}

}  // namespace

double TextToFloat(std::u16string_view s) { return RealFromText(s); }

double detail::AsciiToFloat(std::string_view ascii) { return RealFromText(ascii); }

bool detail::LongDecimalValue(const char* p, const char* end, bool negative, bool plus,
                              double& value, bool& written) {
  const char* const intStart = p;
  DecimalRun run;
  if (!TakeDigitRun(p, end, run.mantissa, run.digits)) return false;
  run.intDigits = run.digits;
  run.point = p != end && *p == '.';
  if (run.point && !TakeDigitRun(++p, end, run.mantissa, run.digits)) return false;
  return p == end && DecimalValue(run, negative, plus, intStart, end, value, written);
}

std::size_t FormatFloatAscii(double value, char* out) {
  const auto copy = [out](std::string_view text) {
    std::copy(text.begin(), text.end(), out);
    return text.size();
  };
  if (const std::size_t n = FormatShortDecimal(value, out)) [[likely]]
    return n;
  if (const std::size_t n = FormatFixed(value, out)) [[likely]]
    return n;
  if (std::isnan(value)) return copy("NAN");
  if (std::isinf(value)) return copy(value < 0 ? "-INF" : "INF");
  if (value == 0.0) return copy("0");
  // "d.ddde+XX": the value rounded to 15 significant digits. When the shortest text that reads
  // back as the value has at most 15 digits it is that rounding: for a normal double, decimals
  // of 15 digits lie more than four units in the last place apart, so the shortest text, within
  // half a unit of the value, is the nearest of them. It is much faster to produce.
  char sci[40];
  const char* const mantissa = sci + (value < 0 ? 1 : 0);
  auto result = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
  const char* ePos = std::find(mantissa, static_cast<const char*>(result.ptr), 'e');
  if (ePos - mantissa > kFloatDigits + 1 || std::fabs(value) < std::numeric_limits<double>::min()) {
    result = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific,
                           kFloatDigits - 1);
    ePos = std::find(mantissa, static_cast<const char*>(result.ptr), 'e');
  }
  // The digits are mantissa[0] and, after the point, mantissa[2] up to ePos.
  int digitCount = ePos - mantissa > 1 ? static_cast<int>(ePos - mantissa) - 1 : 1;
  const auto digitAt = [mantissa](int k) { return mantissa[k == 0 ? 0 : k + 1]; };
  while (digitCount > 1 && digitAt(digitCount - 1) == '0') --digitCount;
  int sciExponent = 0;
  std::from_chars(ePos + (ePos[1] == '+' ? 2 : 1), static_cast<const char*>(result.ptr),
                  sciExponent);

  char* const text = out;
  std::size_t n = 0;
  if (value < 0) text[n++] = '-';
  const int e = sciExponent + 1;  // value = 0.d1d2...dn x 10^e
  if (e >= kFixedMinExponent && e <= kFixedMaxExponent) {
    if (e <= 0) {
      text[n++] = '0';
      text[n++] = '.';
      for (int k = 0; k < -e; ++k) text[n++] = '0';
      for (int k = 0; k < digitCount; ++k) text[n++] = digitAt(k);
    } else {
      for (int k = 0; k < e; ++k) text[n++] = k < digitCount ? digitAt(k) : '0';
      if (digitCount > e) {
        text[n++] = '.';
        for (int k = e; k < digitCount; ++k) text[n++] = digitAt(k);
      }
    }
  } else {
    text[n++] = digitAt(0);
    if (digitCount > 1) {
      text[n++] = '.';
      for (int k = 1; k < digitCount; ++k) text[n++] = digitAt(k);
    }
    text[n++] = 'E';
    char exponent[8];
    const auto written = std::to_chars(exponent, exponent + sizeof exponent, sciExponent);
    for (const char* p = exponent; p != written.ptr; ++p) text[n++] = *p;
  }
  return n;
}

// An optional minus, digits without a leading zero but the single one of "0" and "0.5", and a
// fraction without a trailing zero; at most 15 significant digits, and a magnitude within the
// fixed notation's range (at most three zeros after the point before the first digit), or "0".
// Such a decimal reads as the double nearest it, whose rounding to 15 digits is the decimal
// again, and the writer leaves no trailing zero.
bool IsWrittenRealText(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  const char* const intStart = p;
  while (p != end && IsDigit(*p)) ++p;
  const std::ptrdiff_t intDigits = p - intStart;
  if (intDigits == 0) return false;
  if (p == end) {
    if (*intStart == '0') return intDigits == 1 && !negative;
    return intDigits <= kFloatDigits;
  }
  if (*p != '.') return false;
  const char* const fracStart = ++p;
  while (p != end && IsDigit(*p)) ++p;
  if (p != end || p == fracStart || end[-1] == '0') return false;
  if (*intStart != '0') return intDigits + (end - fracStart) <= kFloatDigits;
  if (intDigits != 1) return false;
  const char* first = fracStart;
  while (*first == '0') ++first;  // stops at the last digit at the latest
  return first - fracStart <= -kFixedMinExponent && end - first <= kFloatDigits;
}

void AppendFloatText(std::u16string& out, double value) {
  char text[kFloatTextRoom];
  AppendAscii(out, text, text + FormatFloatAscii(value, text));
}

std::u16string FloatToText(double value) {
  std::u16string out;
  AppendFloatText(out, value);
  return out;
}

// Wraps like the 32-bit integer arithmetic it stands for instead of overflowing.
int32_t MakeRGB(int32_t r, int32_t g, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(r) + static_cast<uint32_t>(g) * 256u +
                              static_cast<uint32_t>(b) * 65536u);
}

void SwapFloat(double& a, double& b) {
  const double t = a;
  a = b;
  b = t;
}

}  // namespace tomarigi
