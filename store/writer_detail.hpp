// Pieces shared by the three writer files: the reused record buffer and the number forms of
// the records. Whether an entity goes out at all is decided by store/entity_rules.hpp.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "geom/numbers.hpp"
#include "geom/tolerances.hpp"

namespace tomarigi::detail {

// One record is built at a time, in the store's buffer for it (TJGdata's recordLine_); reusing
// it keeps steady-state output free of heap allocation. Returns line emptied and holding keyword.
inline std::u16string& StartRecord(std::u16string& line, std::u16string_view keyword) {
  line.assign(keyword);
  return line;
}

// Appends the values separated by single blanks, without a blank before the first one.
inline void AppendReals(std::u16string& line, std::initializer_list<double> values) {
  bool first = true;
  for (double v : values) {
    if (!first) line.push_back(u' ');
    AppendFloatText(line, v);
    first = false;
  }
}

// Upper-case hexadecimal without leading zeros; a negative value as its 32-bit pattern.
inline void AppendHexText(std::u16string& line, int32_t value) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  auto bits = static_cast<uint32_t>(value);
  char16_t digits[8];
  int n = 0;
  do {
    digits[n++] = kDigits[bits & 0xFu];
    bits >>= 4;
  } while (bits != 0);
  while (n > 0) line.push_back(digits[--n]);
}

}  // namespace tomarigi::detail
