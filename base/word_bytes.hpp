// Eight bytes read, tested and written as one word (sixteen with SSE2 where the processor has
// it): the fast paths of the line reader (line ends, ASCII), the record splitting and the
// plain-line reader (blanks, tabs, quotes) and the number reader and writer (digits, points).
//
// Each fast path must give exactly what the general way gives; these tests compare the two,
// at every position within the words and whatever lies past a text's end:
//   tests/test_codec.cpp   TextLineReader.RawLinesAtEveryLength
//   tests/test_reader.cpp  Reader.FileReadsLikeLineByLine
//   tests/test_text.cpp    WordBytes.MarksAndLineEndsAsByteByByte
//                          TextToFloat.PaddedReaderAgreesWithGeneral
//                          FloatToText.EqualsFifteenDigitRoundingText
// Standard library (and the compiler's SSE2 intrinsics) only, below every layer, so that geom,
// platform and store may all use it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tomarigi::detail {

static_assert(std::endian::native == std::endian::little, "bytes are read as words");

// The high bit of every byte: a word of ASCII bytes has none of them set.
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// The eight bytes at p, the first byte lowest.
inline uint64_t LoadWord(const char* p) {
  uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  return word;
}

inline void StoreWord(char* out, uint64_t word) { std::memcpy(out, &word, sizeof word); }

// Eight bytes compared at once: the high bit of each byte of the result is set exactly where
// that byte of word equals c (no carry runs from one byte into the next).
inline uint64_t BytesEqual(uint64_t word, char c) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const uint64_t d = word ^ (0x0101010101010101ull * static_cast<unsigned char>(c));
  return ~(((d & kLow7) + kLow7) | d | kLow7);
}

// The bytes of word below the first k (0..8).
inline uint64_t FirstBytes(uint64_t word, std::size_t k) {
  return k >= 8 ? word : word & ((uint64_t{1} << (8 * k)) - 1);
}

// The high bits of the eight bytes gathered into one byte, the first byte's bit lowest.
inline uint64_t GatherHighBits(uint64_t m) { return ((m >> 7) * 0x0102040810204080ull) >> 56; }

// A nibble set in each byte of x that is no decimal digit: its high nibble is not 3, or its low
// nibble is above 9. Bytes that are digits are 0.
inline uint64_t NonDigitNibbles(uint64_t x) {
  const uint64_t highNibbles = (x & 0xF0F0F0F0F0F0F0F0ull) ^ 0x3030303030303030ull;
  const uint64_t lowAbove9 =
      ((x & 0x0F0F0F0F0F0F0F0Full) + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull;
  return highNibbles | lowAbove9;
}

// How many of the eight bytes of x (the first byte lowest) are decimal digits before the first
// byte that is not.
inline int LeadingDigits(uint64_t x) {
  const uint64_t other = NonDigitNibbles(x);
  return other == 0 ? 8 : std::countr_zero(other) / 8;
}

// The value of the first k (0..8) bytes of x, all digits. Shifted to the top, the digits are
// preceded by zeros; pairs, then fours, then the eight are combined by multiplication.
inline uint64_t DigitsValue(uint64_t x, int k) {
  if (k == 0) return 0;
  uint64_t v = (x - 0x3030303030303030ull) << (8 * (8 - k));
  v = v * 10 + (v >> 8);
  v = ((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
       ((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >>
      32;
  return v;
}

// Two decimal digits for each value below 100, for writing numbers a digit pair at a time.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The two digits of p (below 100) as the bytes of a word, the first in the lowest byte.
inline uint64_t DigitPair(uint32_t p) {
  uint16_t pair = 0;
  std::memcpy(&pair, kDigitPairs + 2 * p, 2);
  return pair;
}

// The eight digits of v (below 10^8) as a word, the first in the lowest byte.
// Digits are assembled in a register and stored with one write: small stores followed by a
// wide read of the same bytes would stall the processor.
inline uint64_t EightDigits(uint32_t v) {
  const uint32_t high = v / 10000, low = v % 10000;
  return DigitPair(high / 100) | DigitPair(high % 100) << 16 | DigitPair(low / 100) << 32 |
         DigitPair(low % 100) << 48;
}

// The bytes that cutting a record into words looks at, among the first n (at most 64) at p: a
// bit for each byte, the first byte's lowest, in blanks for a blank, in tabs for a tab and in
// stops for a double quote or an equals sign. The bytes after the n, up to the next multiple
// of 16, are read too (a line from the line reader has that slack); they are left out.
struct SplitMarks {
  uint64_t blanks = 0;
  uint64_t tabs = 0;
  uint64_t stops = 0;
};
inline SplitMarks MarkSplitBytes(const char* p, std::size_t n) {
  SplitMarks marks;
#if defined(__SSE2__)
  // Sixteen bytes compared at once, where every x86-64 processor can.
  const __m128i blank = _mm_set1_epi8(' ');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i equals = _mm_set1_epi8('=');
  for (std::size_t at = 0; at < n; at += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    const auto bits = [at](__m128i equal) {
      return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(equal))) << at;
    };
    marks.blanks |= bits(_mm_cmpeq_epi8(v, blank));
    marks.tabs |= bits(_mm_cmpeq_epi8(v, tab));
    marks.stops |= bits(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, equals)));
  }
#else
  for (std::size_t at = 0; at < n; at += 8) {
    const uint64_t x = LoadWord(p + at);
    marks.blanks |= GatherHighBits(BytesEqual(x, ' ')) << at;
    marks.tabs |= GatherHighBits(BytesEqual(x, '\t')) << at;
    marks.stops |= GatherHighBits(BytesEqual(x, '"') | BytesEqual(x, '=')) << at;
  }
#endif
  const uint64_t inLine = n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
  marks.blanks &= inLine;
  marks.tabs &= inLine;
  marks.stops &= inLine;
  return marks;
}

// The first CR or LF among the n bytes at p, or n when there is none; whether a byte before it
// is outside ASCII goes to nonAscii (set, never cleared). The bytes after the n, up to the next
// multiple of 16, are read too; they are left out.
inline std::size_t FindLineEnd(const char* p, std::size_t n, bool& nonAscii) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (std::size_t at = 0; at < n; at += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    auto ends = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
    auto high = static_cast<uint32_t>(_mm_movemask_epi8(v));
    if (n - at < 16) {
      const uint32_t inLine = (uint32_t{1} << (n - at)) - 1;
      ends &= inLine;
      high &= inLine;
    }
    if (ends != 0) {
      const int k = std::countr_zero(ends);
      if ((high & ((uint32_t{1} << k) - 1)) != 0) nonAscii = true;
      return at + static_cast<std::size_t>(k);
    }
    if (high != 0) nonAscii = true;
  }
  return n;
#else
  for (std::size_t at = 0; at < n; at += 8) {
    const uint64_t word = FirstBytes(LoadWord(p + at), n - at);
    const uint64_t ends = BytesEqual(word, '\r') | BytesEqual(word, '\n');
    if (ends != 0) {
      const auto k = static_cast<std::size_t>(std::countr_zero(ends) / 8);
      if ((FirstBytes(word, k) & kHighBits) != 0) nonAscii = true;
      return at + k;
    }
    if ((word & kHighBits) != 0) nonAscii = true;
  }
  return n;
#endif
}

// The n ASCII bytes at p as code units at out, sixteen (or eight) at a time: the bytes after the
// n, up to the next multiple of 16, are read and widened too, so out must have room for them.
inline void WidenAscii(const char* p, std::size_t n, char16_t* out) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (std::size_t at = 0; at < n; at += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at + 8), _mm_unpackhi_epi8(v, zero));
  }
#else
  const auto spread = [](uint64_t four) {
    four = (four | four << 16) & 0x0000FFFF0000FFFFull;
    return (four | four << 8) & 0x00FF00FF00FF00FFull;
  };
  for (std::size_t at = 0; at < n; at += 8) {
    const uint64_t x = LoadWord(p + at);
    const uint64_t low = spread(x & 0xFFFFFFFFull), high = spread(x >> 32);
    std::memcpy(out + at, &low, sizeof low);
    std::memcpy(out + at + 4, &high, sizeof high);
  }
#endif
}

// The decimal digits and the points among the sixteen bytes at p: a bit for each, the first
// byte's lowest. All sixteen are read.
struct DigitMarks {
  uint32_t digits = 0;
  uint32_t points = 0;
};
inline DigitMarks MarkDigitBytes(const char* p) {
  DigitMarks marks;
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // A byte less '0' is a digit when it is at most 9, unsigned: its minimum with 9 is itself.
  const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  const __m128i nine = _mm_set1_epi8(9);
  marks.digits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, nine), d)));
  marks.points = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('.'))));
#else
  for (std::size_t at = 0; at < 16; at += 8) {
    const uint64_t x = LoadWord(p + at);
    // The marked nibbles are turned into the byte's high bit without a carry between bytes.
    const uint64_t notDigit = ((NonDigitNibbles(x) >> 4) + 0x7F7F7F7F7F7F7F7Full) & kHighBits;
    marks.digits |= static_cast<uint32_t>(GatherHighBits(~notDigit & kHighBits)) << at;
    marks.points |= static_cast<uint32_t>(GatherHighBits(BytesEqual(x, '.'))) << at;
  }
#endif
  return marks;
}

}  // namespace tomarigi::detail
