// Temporary names, the read fault of tests and the later removals, for both systems.
#include "platform/file_detail.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "base/pipeline.hpp"
#include "platform/platform.hpp"

namespace tomarigi::platform {

namespace {

constexpr std::u16string_view kTempPrefix = u".tomarigi-";
constexpr std::u16string_view kTempSuffix = u".tmp";

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

}  // namespace

void LaterRemovals::Run(std::function<void()> remove) {
  {
    std::lock_guard guard(mutex_);
    // Started under the lock, so the new thread is in the list before a concurrent Wait can swap
    // it out.
    if (std::optional<std::jthread> thread = TryStartThread(remove)) {
      threads_.push_back(std::move(*thread));
      return;
    }
  }
  // The lock is already released here, so a slow removal does not hold up other callers.
  remove();  // no thread: removed here
}

void LaterRemovals::Wait() {
  // Declared outside the locked block, so the joins in its destructor happen after the mutex is
  // free.
  std::vector<std::jthread> threads;
  {
    std::lock_guard guard(mutex_);
    threads.swap(threads_);
  }
}  // joined here

namespace detail {

std::u16string TemporaryName(const unsigned char (&random)[kTempRandomBytes]) {
  constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string name(kTempPrefix);
  for (const unsigned char b : random) {
    // High half first: 0xA7 becomes "a7", and 16 bytes give 32 digits.
    name.push_back(kDigits[b >> 4]);
    name.push_back(kDigits[b & 0xF]);
  }
  name += kTempSuffix;
  return name;
}

bool IsTemporaryName(std::u16string_view name) {
  // Something must stand between the two parts; this also keeps the length passed to substr from
  // wrapping below zero.
  if (name.size() <= kTempPrefix.size() + kTempSuffix.size()) return false;
  if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) return false;
  const std::u16string_view middle =
      name.substr(kTempPrefix.size(), name.size() - kTempPrefix.size() - kTempSuffix.size());
  return std::all_of(middle.begin(), middle.end(),
                     [](char16_t c) { return IsHexDigit(c) || c == u'-'; });
}

bool AllowRead(const ReadFault* fault, std::size_t& n) {
  if (fault == nullptr || !fault->bytesLeft) return true;
  const std::uint64_t left = *fault->bytesLeft;
  // Fails instead of shortening n to 0, which would look like the end of the file.
  if (left == 0) return false;
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, left));
  return true;
}

void CountRead(ReadFault* fault, std::size_t got) {
  if (fault == nullptr || !fault->bytesLeft) return;
  std::uint64_t& left = *fault->bytesLeft;
  // Capped so the unsigned count stops at 0: 3 left and 5 read leaves 0.
  left -= std::min<std::uint64_t>(got, left);
}

}  // namespace detail

}  // namespace tomarigi::platform
