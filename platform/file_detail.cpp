// Temporary names and the injected read fault, for both systems.
#include "platform/file_detail.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/platform.hpp"

namespace tomarigi::platform {

namespace {

// Builds and recognises temporary file names, and keeps one process-wide byte budget that makes
// reads fail after a chosen amount. A read first asks AllowRead, which may shrink its request,
// then reports the bytes it got to CountRead. Without a budget both leave reads unchanged.
constexpr std::u16string_view kTempPrefix = u".tomarigi-";
constexpr std::u16string_view kTempSuffix = u".tmp";

std::optional<std::uint64_t>& ReadBudget() {
  static std::optional<std::uint64_t> budget;
  return budget;
}

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

}  // namespace

// An empty optional lifts the limit, while 0 refuses the very next read.
void InjectReadFault(std::optional<std::uint64_t> bytes) { ReadBudget() = bytes; }

namespace detail {

std::u16string TemporaryName(const unsigned char (&random)[kTempRandomBytes]) {
  constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string name(kTempPrefix);
  for (const unsigned char b : random) {
    // High half first, two digits for each byte: 0xA5 becomes "a5".
    name.push_back(kDigits[b >> 4]);
    name.push_back(kDigits[b & 0xF]);
  }
  name += kTempSuffix;
  return name;
}

bool IsTemporaryName(std::u16string_view name) {
  // Demands at least one character between prefix and suffix, and keeps the unsigned subtraction
  // below from wrapping.
  if (name.size() <= kTempPrefix.size() + kTempSuffix.size()) return false;
  if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) return false;
  const std::u16string_view middle =
      name.substr(kTempPrefix.size(), name.size() - kTempPrefix.size() - kTempSuffix.size());
  return std::all_of(middle.begin(), middle.end(),
                     [](char16_t c) { return IsHexDigit(c) || c == u'-'; });
}

bool AllowRead(std::size_t& n) {
  const std::optional<std::uint64_t>& budget = ReadBudget();
  if (!budget) return true;
  if (*budget == 0) return false;
  // With 10 bytes left, a request for 64 becomes 10; once those are counted, the next call returns
  // false.
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, *budget));
  return true;
}

void CountRead(std::size_t got) {
  std::optional<std::uint64_t>& budget = ReadBudget();
  // The min stops the unsigned budget at 0 instead of wrapping.
  if (budget) *budget -= std::min<std::uint64_t>(got, *budget);
}

}  // namespace detail

}  // namespace tomarigi::platform
