// The reader's fast way to a number held as bytes with readable bytes after it, inline in the
// reader since it runs for every number of a selection. It reads exactly what TextToFloat reads;
// what it does not take goes to the general way. Tests hold the two together
// (TextToFloat.PaddedReaderAgreesWithGeneral, IsWrittenRealText.OnlyTheWritersOwnTexts).
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/word_bytes.hpp"

namespace tomarigi {
namespace detail {

// Significant digits of the general real format.
inline constexpr int kFloatDigits = 15;
// Fixed notation is used for decimal exponents e (value = 0.d1d2... x 10^e) from this one on.
inline constexpr int kFixedMinExponent = -3;
// Powers of ten that are exact doubles.
inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr uint64_t kPowersOfTenInt[] = {1,      10,      100,      1000,     10000,
                                               100000, 1000000, 10000000, 100000000};
// Up to this many digits a decimal mantissa cannot wrap 64 bits.
inline constexpr std::ptrdiff_t kMaxShortDigits = 19;
// Largest integer mantissa held exactly by a double.
inline constexpr uint64_t kExactMantissa = uint64_t{1} << 53;

// The general reader (TextToFloat) for ASCII text.
double AsciiToFloat(std::string_view ascii);

// Adds the run of digits at p to mantissa, which holds digits digits so far, and moves p past
// it; eight digits are taken at a time. False once the number would have more than 19 digits,
// which could wrap the mantissa. The bytes from p up to 8 past end may be read.
inline bool TakeDigitRun(const char*& p, const char* end, uint64_t& mantissa,
                         std::ptrdiff_t& digits) {
  for (;;) {
    const uint64_t word = LoadWord(p);
    const std::ptrdiff_t k = std::min<std::ptrdiff_t>(LeadingDigits(word), end - p);
    if (digits + k > kMaxShortDigits) return false;
    mantissa = mantissa * kPowersOfTenInt[k] + DigitsValue(word, static_cast<int>(k));
    digits += k;
    p += k;
    if (k < 8) [[likely]]
      return true;
  }
}

// The digits of a plain decimal: its mantissa (the digits without the point), how many digits it
// has and how many stand before the point.
struct DecimalRun {
  uint64_t mantissa = 0;
  std::ptrdiff_t digits = 0;
  std::ptrdiff_t intDigits = 0;
  bool point = false;
};

// Digits with at most one point among them, n (1 to 16) bytes at p, which are followed by at
// least 17 - n readable bytes: they are marked all at once, the point is cut out by taking the
// bytes after it from one byte further on, and the digits are taken eight at a time. False for
// any other byte.
[[gnu::always_inline]] inline bool TakeShortDigits(const char* p, std::ptrdiff_t n,
                                                   DecimalRun& out) {
  const DigitMarks marks = MarkDigitBytes(p);
  const uint32_t inText = (uint32_t{1} << n) - 1;
  const uint32_t points = marks.points & inText;
  if (((marks.digits | points) & inText) != inText || (points & (points - 1)) != 0) return false;
  uint64_t low = LoadWord(p);
  uint64_t high = LoadWord(p + 8);
  out.point = points != 0;
  out.intDigits = n;
  if (out.point) {
    const int at = std::countr_zero(points);
    out.intDigits = at;
    // The bytes from the point on, in each half.
    const uint64_t lowAfter = at < 8 ? ~uint64_t{0} << (8 * at) : 0;
    const uint64_t highAfter = at < 8 ? ~uint64_t{0} : ~uint64_t{0} << (8 * (at - 8));
    low = (low & ~lowAfter) | (LoadWord(p + 1) & lowAfter);
    high = (high & ~highAfter) | (LoadWord(p + 9) & highAfter);
  }
  out.digits = n - (out.point ? 1 : 0);
  out.mantissa = out.digits <= 8 ? DigitsValue(low, static_cast<int>(out.digits))
                                 : DigitsValue(low, 8) * kPowersOfTenInt[out.digits - 8] +
                                       DigitsValue(high, static_cast<int>(out.digits - 8));
  return true;
}

// A plain decimal's sign and digits, read: its value, and whether it is as IsWrittenRealText
// takes it (found from what the reading found anyway). False when the mantissa is not exact.
[[gnu::always_inline]] inline bool DecimalValue(const DecimalRun& run, bool negative, bool plus,
                                                const char* intStart, const char* end,
                                                double& value, bool& written) {
  const std::ptrdiff_t decimals = run.digits - run.intDigits;
  if (run.digits == 0 || decimals > 22 || run.mantissa > kExactMantissa) return false;
  const double magnitude = static_cast<double>(run.mantissa) / kExactPowersOfTen[decimals];
  value = negative ? -magnitude : magnitude;
  if (plus || run.intDigits == 0 || (run.point && (decimals == 0 || end[-1] == '0'))) {
    written = false;
  } else if (*intStart != '0') {
    written = run.digits <= kFloatDigits;
  } else if (run.intDigits != 1) {
    written = false;
  } else if (!run.point) {
    written = !negative;  // "0"
  } else {
    // "0.", zeros, then the significant digits, which are the mantissa's (not 0: the last
    // digit is not).
    std::ptrdiff_t significant = 1;
    for (uint64_t power = 10; significant <= kFloatDigits && run.mantissa >= power; power *= 10) {
      ++significant;
    }
    written = decimals - significant <= -kFixedMinExponent && significant <= kFloatDigits;
  }
  return true;
}

// The same for the digits from p to end, more than 16 of them, read in runs up to the first
// byte that is not a digit; false once there would be more than 19 digits. The bytes up to 8
// past end may be read.
bool LongDecimalValue(const char* p, const char* end, bool negative, bool plus, double& value,
                      bool& written);

// The numbers that the general reader reads as a plain decimal of at most 19 digits and an exact
// mantissa, for a text that is followed by at least 16 readable bytes: digits are marked and
// taken many at a time, without a branch for each. False for any other text, which takes the
// general way. written tells whether the text is as IsWrittenRealText takes it; every such text
// is read here.
[[gnu::always_inline]] inline bool PaddedShortDecimal(std::string_view s, double& value,
                                                      bool& written) {
  const char* p = s.data();
  const char* const end = p + s.size();
  bool negative = false;
  bool plus = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    plus = !negative;
    ++p;
  }
  const std::ptrdiff_t n = end - p;
  if (n > 16) [[unlikely]]
    return LongDecimalValue(p, end, negative, plus, value, written);
  DecimalRun run;
  return n > 0 && TakeShortDigits(p, n, run) &&
         DecimalValue(run, negative, plus, p, end, value, written);
}

}  // namespace detail

// TextToFloat for ASCII text held as bytes that are followed by at least 16 more that may be
// read (their values do not matter): the digits are taken many at a time.
inline double PaddedTextToFloat(std::string_view ascii) {
  double quick = 0.0;
  bool written = false;
  return detail::PaddedShortDecimal(ascii, quick, written) ? quick : detail::AsciiToFloat(ascii);
}

// The same, telling also whether the text is as IsWrittenRealText takes it.
[[gnu::always_inline]] inline double PaddedTextToFloat(std::string_view ascii, bool& asWritten) {
  double quick = 0.0;
  asWritten = false;
  return detail::PaddedShortDecimal(ascii, quick, asWritten) ? quick : detail::AsciiToFloat(ascii);
}

}  // namespace tomarigi
