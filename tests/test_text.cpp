// Number conversions and text helpers: the forms every number takes in the exchange file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/word_bytes.hpp"
#include "geom/numbers.hpp"
#include "geom/numbers_padded.hpp"
#include "geom/text.hpp"
#include "support/test_support.hpp"

namespace tomarigi {
namespace {

using test::U;

struct IntCase {
  const char* input;  // UTF-8
  int32_t expected;
};

TEST(TextToInt, AcceptsAndRejectsPerRules) {
  const std::vector<IntCase> cases = {
      {"", 0},
      {"  42", 42},
      {"42 ", 0},
      {"+7", 7},
      {"-0", 0},
      {"0", 0},
      {"$1F", 31},
      {"$f", 15},
      {"0x10", 16},
      {"0X10", 16},
      {"x1A", 26},
      {"X1a", 26},
      {"-$10", -16},
      {"+$10", 16},
      {"-0x10", -16},
      {"$", 0},
      {"x", 0},
      {"0x", 0},
      {"$FFFFFFFF", -1},
      {"$80000000", -2147483647 - 1},
      {"$7FFFFFFF", 2147483647},
      {"-$80000000", -2147483647 - 1},
      {"-$FFFFFFFF", 1},
      {"$100000000", 0},
      {"$000000001", 1},
      {"$0FFFFFFFF", -1},
      {"$1FFFFFFFF", 0},
      {"$G", 0},
      {"$1 ", 0},
      {"$-1", 0},
      {"0x-1", 0},
      {"00x10", 0},
      {"2147483647", 2147483647},
      {"2147483648", 0},
      {"-2147483648", -2147483647 - 1},
      {"-2147483649", 0},
      {"4294967296", 0},
      {"99999999999999999999", 0},
      {"012", 12},
      {"0000000000000000000012", 12},
      {"1.5", 0},
      {"\t5", 0},
      {" \t5", 0},
      {"- 5", 0},
      {"+-5", 0},
      {"-", 0},
      {"+", 0},
      {"   ", 0},
      {"1e3", 0},
      {"\xEF\xBC\x91", 0},  // full-width digit one
      {"\xE3\x80\x80"
       "5",
       0},  // ideographic space is not skipped
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextToInt(U(c.input)), c.expected) << "input \"" << c.input << "\"";
  }
}

struct RealReadCase {
  const char* input;
  double expected;
};

TEST(TextToFloat, AcceptsAndRejectsPerRules) {
  const std::vector<RealReadCase> cases = {
      {"", 0.0},
      {"12.5", 12.5},
      {" -3", -3.0},
      {"   +4", 4.0},
      {"1E3", 1000.0},
      {"1e+3", 1000.0},
      {"2.5e-2", 0.025},
      {"5.", 5.0},
      {".5", 0.5},
      {"+.5", 0.5},
      {"-.5e1", -5.0},
      {"5.e1", 50.0},
      {"1E-5", 1e-5},
      {"0.1", 0.1},
      {"1,5", 0.0},
      {"1e", 0.0},
      {"1e+", 0.0},
      {"1e-", 0.0},
      {"e5", 0.0},
      {".", 0.0},
      {"-", 0.0},
      {"-.", 0.0},
      {".e1", 0.0},
      {"12 ", 0.0},
      {"\t1", 0.0},
      {"\xE3\x80\x80"
       "1",
       0.0},
      {"- 1", 0.0},
      {"1.2.3", 0.0},
      {"1e5.0", 0.0},
      {"0x10", 0.0},
      {"inf", 0.0},
      {"INF", 0.0},
      {"nan", 0.0},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"1e400", 0.0},  // overflow is malformed
      {"-1e400", 0.0},
      {"1e99999999999999999999", 0.0},
      {"4e-324", std::numeric_limits<double>::denorm_min()},
      {"2.2250738585072014e-308", std::numeric_limits<double>::min()},
      {"0e99999999999999999999", 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextToFloat(U(c.input)), c.expected) << "input \"" << c.input << "\"";
  }
}

TEST(TextToFloat, UnderflowRoundsToZeroKeepingSign) {
  for (const char* input : {"1e-400", "0.000001e-320", "1e-99999999999999999999"}) {
    const double value = TextToFloat(U(input));
    EXPECT_EQ(value, 0.0) << input;
    EXPECT_FALSE(std::signbit(value)) << input;
  }
  const double negative = TextToFloat(U("-1e-400"));
  EXPECT_EQ(negative, 0.0);
  EXPECT_TRUE(std::signbit(negative));
}

TEST(TextToFloat, LongTextsAreReadExactly) {
  // Longer than any stack buffer: leading zeros, many digits, a compensating exponent.
  const std::string zeros(1000, '0');
  EXPECT_EQ(TextToFloat(U("0." + zeros + "1e1001")), 1.0);
  EXPECT_EQ(TextToFloat(U("1" + zeros + "e-1000")), 1.0);
  EXPECT_EQ(TextToFloat(U(zeros + "12.5")), 12.5);
  EXPECT_EQ(TextToFloat(U("1" + zeros)), 0.0);  // 1e1000 overflows
  EXPECT_EQ(TextToFloat(U("1" + zeros + " ")), 0.0);
  // 0.1 followed by many digits still rounds correctly: 0.1000...0001 is nearest to 0.1.
  EXPECT_EQ(TextToFloat(U("0.1" + zeros + "1")), 0.1);
}

// The padded reader takes many bytes at a time and looks past the text's end: whatever follows,
// it must read every text as the general reader does, bit for bit.
TEST(TextToFloat, PaddedReaderAgreesWithGeneral) {
  std::mt19937_64 rng(77);
  const std::string alphabet = "0123456789012345678901234567890123456789.-+eE x";
  for (int n = 0; n < 300000; ++n) {
    std::string text;
    const int length = static_cast<int>(rng() % 20);
    for (int k = 0; k < length; ++k) text += alphabet[rng() % alphabet.size()];
    if (n % 2 == 0) {  // mostly well-formed: sign, digits, point, digits
      text.clear();
      if (rng() % 3 == 0) text += "-+"[rng() % 2];
      const uint64_t most = n % 4 == 0 ? 25 : 11;  // runs past eight, sixteen and 19 digits
      for (int k = static_cast<int>(rng() % most); k > 0; --k)
        text += static_cast<char>('0' + rng() % 10);
      if (rng() % 4 != 0) text += '.';
      for (int k = static_cast<int>(rng() % most); k > 0; --k)
        text += static_cast<char>('0' + rng() % 10);
    }
    // Digits and points past the end must not be taken for the text's.
    std::string padded = text;
    for (int k = 0; k < 16; ++k) padded += " .0123456789"[rng() % 12];
    const double expected = TextToFloat(test::U(text));
    const double got = PaddedTextToFloat(std::string_view(padded).substr(0, text.size()));
    ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << "\"" << text << "\"";
  }
}

struct RealWriteCase {
  double value;
  const char* expected;
};

TEST(TextToFloat, ShortDecimalsAreCorrectlyRounded) {
  // The host's usual numbers take a short path; it must agree with a correctly rounding reader.
  std::mt19937_64 rng(20261215);
  for (int n = 0; n < 200000; ++n) {
    std::string text;
    if (rng() % 4 == 0) text += '-';
    const int intDigits = static_cast<int>(rng() % 9);
    const int decimals = static_cast<int>(rng() % 12);
    for (int k = 0; k < intDigits; ++k) text += static_cast<char>('0' + rng() % 10);
    if (decimals > 0 || intDigits == 0) text += '.';
    for (int k = 0; k < decimals || (intDigits == 0 && k == 0); ++k) {
      text += static_cast<char>('0' + rng() % 10);
    }
    const double expected = std::strtod(text.c_str(), nullptr);
    const double got = TextToFloat(test::U(text));
    ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text;
  }
}

TEST(FloatToText, GeneralFormatFifteenDigits) {
  const std::vector<RealWriteCase> cases = {
      {0.0, "0"},
      {-0.0, "0"},
      {2.0, "2"},
      {-1.25, "-1.25"},
      {0.1 + 0.2, "0.3"},
      {1234.5, "1234.5"},
      {1e20, "1E20"},
      {-4.5e-6, "-4.5E-6"},
      {1.5, "1.5"},
      {-0.25, "-0.25"},
      {100.0, "100"},
      {0.0001, "0.0001"},
      {-0.0001, "-0.0001"},
      {0.000123, "0.000123"},
      {0.00001, "1E-5"},
      {1.5e-7, "1.5E-7"},
      {123456789012345.0, "123456789012345"},
      {999999999999999.0, "999999999999999"},
      {100000000000000.0, "100000000000000"},
      {1e15, "1E15"},
      {1.5e15, "1.5E15"},
      {123456789012345678.0, "1.23456789012346E17"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {1.0000000000000002, "1"},
      {0.1, "0.1"},
      {12345.678, "12345.678"},
      // Around the six-decimal form: digit counts, the point and the limits of its range.
      {0.001, "0.001"},
      {-0.0384, "-0.0384"},
      {7.0, "7"},
      {-9.5, "-9.5"},
      {10.000001, "10.000001"},
      {123456789.123456, "123456789.123456"},
      {999999999.5, "999999999.5"},
      {1e9, "1000000000"},
      {1234567890.25, "1234567890.25"},
      {1e-300, "1E-300"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
      {std::numeric_limits<double>::max(), "1.79769313486232E308"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FloatToText(c.value), U(c.expected)) << "expected " << c.expected;
  }
}

// Every value is written as its rounding to 15 significant digits: the text reads back as the
// same double as the C library's "%.14e" rounding (distinct 15-digit decimals of normal
// doubles never read back as one double).
TEST(FloatToText, AgreesWithFifteenDigitRounding) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> places(0, 9);
  std::uniform_int_distribution<int> scale(-12, 20);
  for (int i = 0; i < 200000; ++i) {
    double value = 0.0;
    switch (i % 3) {
      case 0: {  // a short decimal, as the host writes coordinates
        const double p = std::pow(10.0, places(random));
        value = std::round(unit(random) * 1e6 * p) / p;
        break;
      }
      case 1:  // full-precision values of every magnitude
        value = unit(random) * std::pow(10.0, scale(random));
        break;
      default: {  // arbitrary finite bit patterns
        const uint64_t bits = random();
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) continue;
      }
    }
    char reference[64];
    std::snprintf(reference, sizeof reference, "%.14e", value);
    const std::string written = test::Utf8(FloatToText(value));
    ASSERT_EQ(std::strtod(written.c_str(), nullptr), std::strtod(reference, nullptr))
        << written << " vs " << reference;
    ASSERT_LE(written.size(), 22u) << written;
  }
}

// The general format built from the C library's correctly rounded "%.14e": fifteen significant
// digits, trailing zeros dropped, fixed notation for exponents -3 to 15 of 0.d1d2... x 10^e.
std::string FifteenDigitText(double value) {
  if (value == 0.0) return "0";
  char sci[64];
  std::snprintf(sci, sizeof sci, "%.14e", value);
  std::string text = sci;
  std::string sign;
  if (text[0] == '-') sign = "-", text.erase(0, 1);
  const std::size_t ePos = text.find('e');
  std::string digits = text.substr(0, 1) + text.substr(2, ePos - 2);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int e = std::atoi(text.c_str() + ePos + 1) + 1;
  const int n = static_cast<int>(digits.size());
  if (e >= -3 && e <= 15) {
    if (e <= 0) return sign + "0." + std::string(static_cast<std::size_t>(-e), '0') + digits;
    std::string out = sign + digits.substr(0, static_cast<std::size_t>(std::min(n, e)));
    if (n < e) out += std::string(static_cast<std::size_t>(e - n), '0');
    if (n > e) out += "." + digits.substr(static_cast<std::size_t>(e));
    return out;
  }
  std::string out = sign + digits.substr(0, 1);
  if (n > 1) out += "." + digits.substr(1);
  return out + "E" + std::to_string(e - 1);
}

// Text for text, every kind of value: short decimals, values of fifteen digits that read back
// (the host's computed coordinates), values around the powers of ten, and arbitrary doubles.
TEST(FloatToText, EqualsFifteenDigitRoundingText) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> scale(-5, 17);
  std::uniform_int_distribution<int> places(0, 8);
  for (int i = 0; i < 300000; ++i) {
    double value = 0.0;
    const double magnitude = std::pow(10.0, scale(random));
    switch (i % 4) {
      case 0: {  // a decimal of fifteen significant digits, read back
        char text[40];
        std::snprintf(text, sizeof text, "%.15g", unit(random) * magnitude);
        value = std::strtod(text, nullptr);
        break;
      }
      case 1: {  // a decimal of fewer digits
        char text[40];
        std::snprintf(text, sizeof text, "%.*g", 1 + places(random) + places(random) / 2,
                      unit(random) * magnitude);
        value = std::strtod(text, nullptr);
        break;
      }
      case 2: {  // next to a power of ten, either side
        const uint64_t steps = random() % 4;
        value = magnitude;
        for (uint64_t k = 0; k < steps; ++k) {
          value = std::nextafter(value, (i & 8) != 0 ? 0.0 : 1e300);
        }
        if ((i & 16) != 0) value = -value;
        break;
      }
      default: {
        const uint64_t bits = random();
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) continue;
      }
    }
    ASSERT_EQ(test::Utf8(FloatToText(value)), FifteenDigitText(value));
  }
}

// The values where the fixed notation's digits are most easily wrong: halfway between two
// fifteen-digit decimals, the limits of the fixed notation, roundings that carry into a further
// digit, powers of ten and of two, the limits of the double; each with its neighbours a few
// units in the last place away, either sign.
TEST(FloatToText, TrickyValuesEqualFifteenDigitRoundingText) {
  std::vector<double> tricky = {
      123456789012344.5,  // exactly halfway, for each scaling by a power of two
      123456789012345.5,
      12345678901234.25,
      12345678901234.75,
      1234567890123.125,
      999999999999999.5,
      999999999999999.4,
      99999999999999.95,
      9.9999999999999995,
      0.99999999999999995,
      0.00099999999999999995,
      0.0009999999999999998,
      0.1 + 0.2,
      1e-3,
      1e-2,
      1e9,
      1e14,
      1e15,
      9007199254740992.0,  // 2^53
      4503599627370496.5,
      -0.0,
      std::numeric_limits<double>::min(),
      std::numeric_limits<double>::denorm_min(),
      std::numeric_limits<double>::min() / 3,
      std::numeric_limits<double>::max(),
  };
  for (int p = -4; p <= 16; ++p) tricky.push_back(std::pow(10.0, p));
  for (int p = -12; p <= 54; ++p) tricky.push_back(std::ldexp(1.0, p));
  for (int digits = 1; digits <= 15; ++digits) {  // n nines, scaled to each magnitude
    for (int p = -4; p <= 15; ++p) {
      char text[48];
      std::snprintf(text, sizeof text, "%.*se%d", digits, "999999999999999", p - digits);
      tricky.push_back(std::strtod(text, nullptr));
    }
  }
  for (const double base : tricky) {
    for (int steps = -3; steps <= 3; ++steps) {
      double value = base;
      for (int k = 0; k < std::abs(steps); ++k) {
        value = std::nextafter(value, steps < 0 ? -1e300 : 1e300);
      }
      for (const double signedValue : {value, -value}) {
        ASSERT_EQ(test::Utf8(FloatToText(signedValue)), FifteenDigitText(signedValue))
            << "value " << signedValue;
      }
    }
  }
}

// The digits of a word, against the C library, at every power of ten and between.
TEST(FloatToText, EightDigitsOfAWord) {
  std::vector<uint32_t> values = {0, 99999999};
  for (uint32_t p = 1; p < 100000000; p *= 10) values.insert(values.end(), {p - 1, p, p + 1});
  std::mt19937_64 random(5);
  for (int i = 0; i < 100000; ++i) values.push_back(static_cast<uint32_t>(random() % 100000000));
  for (const uint32_t v : values) {
    char expected[16];
    std::snprintf(expected, sizeof expected, "%08u", static_cast<unsigned>(v));
    const uint64_t word = detail::EightDigits(v);
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(&word), 8), expected) << v;
  }
}

TEST(FloatToText, AppendKeepsWhatIsThere) {
  std::u16string out = u"cn0 ";
  AppendFloatText(out, 2.5);
  out.push_back(u' ');
  AppendFloatText(out, 1e20);
  out.push_back(u' ');
  AppendIntText(out, -7);
  EXPECT_EQ(out, u"cn0 2.5 1E20 -7");
}

TEST(FloatToText, ReadsBackWithinFifteenDigits) {
  for (double value : {0.1, 1.0 / 3.0, -12345.6789, 6.02214076e23, 1.602e-19, 255.0}) {
    const double back = TextToFloat(FloatToText(value));
    EXPECT_NEAR(back, value, std::fabs(value) * 1e-14) << value;
  }
}

// A text taken as written must be exactly what the writer makes of the value it reads as, or
// an answer copied from its input would differ from one formatted anew. Random decimals near the
// rule's edges: leading and trailing zeros, 14 to 16 digits, the fixed notation's limits, signs;
// the reader's own finding, made while it reads the number, must agree; and the writer's own
// texts must all be taken.
TEST(IsWrittenRealText, OnlyTheWritersOwnTexts) {
  const std::vector<std::pair<const char*, bool>> cases = {{"0", true},
                                                           {"-0", false},
                                                           {"00", false},
                                                           {"0.0", false},
                                                           {"1", true},
                                                           {"-1", true},
                                                           {"+1", false},
                                                           {"1.", false},
                                                           {".5", false},
                                                           {"0.5", true},
                                                           {"-0.5", true},
                                                           {"00.5", false},
                                                           {"1.50", false},
                                                           {"10", true},
                                                           {"0.001", true},
                                                           {"0.0001", true},
                                                           {"0.00001", false},
                                                           {"123456789012345", true},
                                                           {"1234567890123456", false},
                                                           {"12345678.9012345", true},
                                                           {"12345678.90123456", false},
                                                           {"0.123456789012345", true},
                                                           {"0.1234567890123456", false},
                                                           {"0.000123456789012345", true},
                                                           {"1e5", false},
                                                           {"1E+20", false},
                                                           {"", false},
                                                           {"-", false},
                                                           {" 1", false},
                                                           {"1 ", false},
                                                           {"1.2.3", false},
                                                           {"NAN", false},
                                                           {"5.0000000000001", true}};
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(IsWrittenRealText(text), expected) << "\"" << text << "\"";
  }

  std::mt19937_64 rng(91);
  int taken = 0;
  for (int n = 0; n < 400000; ++n) {
    std::string text;
    if (rng() % 3 == 0) text += '-';
    const int intDigits = static_cast<int>(rng() % 17);
    for (int k = 0; k < intDigits; ++k) {
      text += static_cast<char>(k == 0 && rng() % 4 == 0 ? '0' : '0' + rng() % 10);
    }
    if (rng() % 5 != 0) {
      text += '.';
      const int zeros = static_cast<int>(rng() % 6);
      for (int k = 0; k < zeros; ++k) text += '0';
      const int fracDigits = static_cast<int>(rng() % 17);
      for (int k = 0; k < fracDigits; ++k) text += static_cast<char>('0' + rng() % 10);
    }
    if (rng() % 7 == 0) text.insert(0, "+");
    std::string padded = text + std::string(16, static_cast<char>('0' + rng() % 10));
    bool asWritten = true;
    const double value =
        PaddedTextToFloat(std::string_view(padded).substr(0, text.size()), asWritten);
    ASSERT_EQ(asWritten, IsWrittenRealText(text)) << text;
    if (!asWritten) continue;
    ++taken;
    char written[kFloatTextRoom];
    ASSERT_EQ(std::string(written, FormatFloatAscii(value, written)), text);
  }
  EXPECT_GT(taken, 20000);

  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int n = 0; n < 200000; ++n) {
    double value = unit(rng) * std::pow(10.0, static_cast<double>(rng() % 24) - 6.0);
    if (n % 2 == 0) {
      char text[40];
      std::snprintf(text, sizeof text, "%.*g", 1 + static_cast<int>(rng() % 15), value);
      value = std::strtod(text, nullptr);
    }
    char written[kFloatTextRoom];
    const std::string text(written, FormatFloatAscii(value, written));
    if (text.find_first_of("EN") != std::string::npos) continue;
    ASSERT_TRUE(IsWrittenRealText(text)) << text;
  }
}

// The marks of the bytes a record is cut at, the line end, the digits and points of a number,
// and the bytes widened to code units, sixteen (or eight) bytes at a time: the same as byte by
// byte, for every length up to 64, whatever follows the bytes.
TEST(WordBytes, MarksAndLineEndsAsByteByByte) {
  std::mt19937 rng(64);
  const char kBytes[] = {' ', '\t', '"', '=',    '\r',   '\n',   '0',  '9',    '/',   ':',
                         '.', '-',  'a', '\x80', '\xA0', '\xFF', '\0', '\xB0', '\xB9'};
  std::vector<char> buffer(64 + 16);
  for (int round = 0; round < 2000; ++round) {
    for (char& c : buffer) c = kBytes[rng() % sizeof kBytes];
    for (std::size_t n = 0; n <= 64; ++n) {
      detail::SplitMarks expected;
      for (std::size_t i = 0; i < n; ++i) {
        const uint64_t bit = uint64_t{1} << i;
        if (buffer[i] == ' ') expected.blanks |= bit;
        if (buffer[i] == '\t') expected.tabs |= bit;
        if (buffer[i] == '"' || buffer[i] == '=') expected.stops |= bit;
      }
      const detail::SplitMarks marks = detail::MarkSplitBytes(buffer.data(), n);
      ASSERT_EQ(marks.blanks, expected.blanks) << n;
      ASSERT_EQ(marks.tabs, expected.tabs) << n;
      ASSERT_EQ(marks.stops, expected.stops) << n;

      std::size_t end = 0;
      bool expectedNonAscii = false;
      for (; end < n && buffer[end] != '\r' && buffer[end] != '\n'; ++end) {
        if (static_cast<unsigned char>(buffer[end]) >= 0x80) expectedNonAscii = true;
      }
      bool nonAscii = false;
      ASSERT_EQ(detail::FindLineEnd(buffer.data(), n, nonAscii), end) << n;
      ASSERT_EQ(nonAscii, expectedNonAscii) << n;

      std::vector<char16_t> wide(n + 16, u'?');
      detail::WidenAscii(buffer.data(), n, wide.data());
      for (std::size_t i = 0; i < n; ++i) {
        ASSERT_EQ(wide[i], static_cast<char16_t>(static_cast<unsigned char>(buffer[i]))) << n;
      }
    }
    for (std::size_t at = 0; at + 16 <= buffer.size(); ++at) {
      detail::DigitMarks expected;
      for (std::size_t i = 0; i < 16; ++i) {
        const char c = buffer[at + i];
        if (c >= '0' && c <= '9') expected.digits |= uint32_t{1} << i;
        if (c == '.') expected.points |= uint32_t{1} << i;
      }
      const detail::DigitMarks marks = detail::MarkDigitBytes(buffer.data() + at);
      ASSERT_EQ(marks.digits, expected.digits) << at;
      ASSERT_EQ(marks.points, expected.points) << at;
    }
  }
}

TEST(IntToText, DecimalWithMinus) {
  const std::vector<std::pair<int32_t, const char*>> cases = {{0, "0"},
                                                              {7, "7"},
                                                              {-8, "-8"},
                                                              {120, "120"},
                                                              {2147483647, "2147483647"},
                                                              {-2147483647 - 1, "-2147483648"}};
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(IntToText(value), U(expected));
    EXPECT_EQ(TextToInt(IntToText(value)), value);
  }
}

TEST(TextHelpers, LengthAndCharAt) {
  EXPECT_EQ(TextLength(u""), 0);
  EXPECT_EQ(TextLength(U("a\xF0\x9F\x98\x80")), 3);  // a surrogate pair counts two
  EXPECT_EQ(CharAt(u"abc", 0), u"a");
  EXPECT_EQ(CharAt(u"abc", 2), u"c");
  EXPECT_EQ(CharAt(u"abc", 3), u"");
  EXPECT_EQ(CharAt(u"abc", -1), u"");
}

TEST(TextHelpers, TextPos) {
  EXPECT_EQ(TextPos(u"lg", u"lg1"), 0);
  EXPECT_EQ(TextPos(u"ln", u"hhp2ln"), 4);
  EXPECT_EQ(TextPos(u"ci", u"hhp2ln"), -1);
  EXPECT_EQ(TextPos(u"", u"abc"), -1);
  EXPECT_EQ(TextPos(u"a", u""), -1);
  EXPECT_EQ(TextPos(u"", u""), -1);
  EXPECT_EQ(TextPos(u"abcd", u"abc"), -1);
  EXPECT_EQ(TextPos(u"b", u"abab"), 1);
}

TEST(TextHelpers, TextFrom) {
  EXPECT_EQ(TextFrom(u"hello", 0), u"hello");
  EXPECT_EQ(TextFrom(u"hello", -3), u"hello");
  EXPECT_EQ(TextFrom(u"hello", 2), u"llo");
  EXPECT_EQ(TextFrom(u"hello", 4), u"o");
  EXPECT_EQ(TextFrom(u"hello", 5), u"");
  EXPECT_EQ(TextFrom(u"hello", 99), u"");
  EXPECT_EQ(TextFrom(u"", 0), u"");
}

TEST(TextHelpers, TextMid) {
  EXPECT_EQ(TextMid(u"hello", 1, 3), u"ell");
  EXPECT_EQ(TextMid(u"hello", 3, 10), u"lo");
  EXPECT_EQ(TextMid(u"hello", 5, 1), u"");
  EXPECT_EQ(TextMid(u"hello", 9, 1), u"");
  EXPECT_EQ(TextMid(u"hello", 1, 0), u"");
  EXPECT_EQ(TextMid(u"hello", 1, -2), u"");
  // A negative index starts at 0 without shortening the count.
  EXPECT_EQ(TextMid(u"hello", -2, 3), u"hel");
  EXPECT_EQ(TextMid(u"hello", 0, 2147483647), u"hello");
}

TEST(TextHelpers, StripBlanks) {
  EXPECT_EQ(StripBlanks(U(" a\xE3\x80\x80"
                          "b\tc ")),
            u"abc");
  EXPECT_EQ(StripBlanks(u""), u"");
  const std::u16string kept = {u'\x7F', u'!', 0x3001, 0xFF61};
  EXPECT_EQ(StripBlanks(kept), kept);
  const std::u16string controls = {u'\x00', u'\x01', u'\x1F', u'\r', u'\n', u'x'};
  EXPECT_EQ(StripBlanks(controls), u"x");
}

TEST(TextHelpers, IsHalfWidthChar) {
  // clang-format off
  const std::vector<std::pair<std::u16string, bool>> cases = {
      {u"A", true},       {u"~", true},        {u" ", true},        {u"\x7F", false},
      {u"\x1F", false},   {u"\t", false},      {u"", false},        {u"\uFF71", true},
      {u"\uFF61", true},  {u"\uFF9F", true},   {u"\uFF60", false},  {u"\uFFA0", false},
      {U("\xE3\x81\x82"), false},  // hiragana a
      {u"~a", false},     // compared as a whole text: "~a" sorts after "~"
      {u"}a", true},
      // clang-format on
  };
  for (const auto& [ch, expected] : cases) {
    EXPECT_EQ(IsHalfWidthChar(ch), expected) << test::Utf8(ch);
  }
}

TEST(TextHelpers, SurrogateKind) {
  const std::u16string pair = U("\xF0\x9F\x98\x80");
  ASSERT_EQ(pair.size(), 2u);
  EXPECT_EQ(SurrogateKind(pair.substr(0, 1)), 1);
  EXPECT_EQ(SurrogateKind(pair.substr(1, 1)), 2);
  EXPECT_EQ(SurrogateKind(pair), 1);
  EXPECT_EQ(SurrogateKind(u"A"), 0);
  EXPECT_EQ(SurrogateKind(u""), 0);
  EXPECT_EQ(SurrogateKind(u"\uD7FF"), 0);
  EXPECT_EQ(SurrogateKind(u"\uE000"), 0);
}

TEST(ValueHelpers, MakeRGBAndSwapFloat) {
  EXPECT_EQ(MakeRGB(255, 0, 0), 255);
  EXPECT_EQ(MakeRGB(0, 0, 255), 16711680);
  EXPECT_EQ(MakeRGB(0, 255, 0), 65280);
  EXPECT_EQ(MakeRGB(192, 220, 192), 192 + 220 * 256 + 192 * 65536);
  double a = 1.5;
  double b = -2.0;
  SwapFloat(a, b);
  EXPECT_EQ(a, -2.0);
  EXPECT_EQ(b, 1.5);
}

}  // namespace
}  // namespace tomarigi
