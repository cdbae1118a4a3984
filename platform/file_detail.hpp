// What the POSIX and Win32 file code share: the names of temporary files and the read fault
// of tests.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tomarigi::platform {
struct ReadFault;
}

namespace tomarigi::platform::detail {

// Bytes of randomness in a temporary name.
inline constexpr std::size_t kTempRandomBytes = 16;

// ".tomarigi-", the random bytes in hexadecimal, ".tmp".
std::u16string TemporaryName(const unsigned char (&random)[kTempRandomBytes]);
// Whether a file name has the form of a temporary name, this one's or the older one's
// (".tomarigi-" process number "-" counter ".tmp"): hexadecimal digits and '-' in between.
bool IsTemporaryName(std::u16string_view name);

// Shortens a read of n bytes to what fault (null: none) leaves; false when it must fail now.
bool AllowRead(const ReadFault* fault, std::size_t& n);
// Counts the bytes a read returned against fault.
void CountRead(ReadFault* fault, std::size_t got);

}  // namespace tomarigi::platform::detail
