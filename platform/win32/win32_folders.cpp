// The Win32 side of folders and the standard streams, for the companion command and the
// exchange trace.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "platform/text_codec.hpp"

namespace tomarigi::platform {

namespace {

const wchar_t* Wide(const std::u16string& text) {
  // The pointer is into text itself, so it holds only while that string lives unmodified.
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

bool WriteAllTo(HANDLE handle, std::string_view bytes) {
  // GetStdHandle gives null when the process has no such stream and INVALID_HANDLE_VALUE on
  // failure; both end here.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  while (!bytes.empty()) {
    // WriteFile counts in a DWORD, so 3 GiB goes out as three pieces of 1 GiB.
    const DWORD piece =
        bytes.size() < (DWORD{1} << 30) ? static_cast<DWORD>(bytes.size()) : (DWORD{1} << 30);
    DWORD written = 0;
    // A successful write of zero bytes also ends the loop, which would otherwise never advance.
    if (!WriteFile(handle, bytes.data(), piece, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

bool IsExistingFolder(const std::u16string& path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(Wide(path));
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it must be ruled out
  // first.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool ListFiles(const std::u16string& folder, std::vector<std::u16string>& names) {
  names.clear();
  std::u16string pattern = folder;
  // "C:\a" becomes "C:\a\*", while an empty folder gives "*", the current directory.
  if (!pattern.empty() && pattern.back() != u'\\' && pattern.back() != u'/') pattern += u'\\';
  pattern += u'*';
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(Wide(pattern), &found);
  // No match at all, as in an empty drive root, is success with no names; a missing path fails.
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    // This also drops "." and ".."; continue still runs the loop's FindNextFileW.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    names.emplace_back(reinterpret_cast<const char16_t*>(found.cFileName));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return true;
}

bool ModificationTime(const std::u16string& path, std::int64_t& time) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (path.empty() || !GetFileAttributesExW(Wide(path), GetFileExInfoStandard, &data)) {
    return false;
  }
  // The high half is widened before the shift; the result counts 100-nanosecond steps since 1601.
  time = static_cast<std::int64_t>((std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                                   data.ftLastWriteTime.dwLowDateTime);
  return true;
}

bool WriteStandardOutput(std::string_view bytes) {
  return WriteAllTo(GetStdHandle(STD_OUTPUT_HANDLE), bytes);
}

void WriteStandardError(std::u16string_view text) {
  const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  // This succeeds only for a console, which takes UTF-16 directly; a redirected stream gets UTF-8
  // below.
  if (GetConsoleMode(handle, &mode)) {
    DWORD written = 0;
    WriteConsoleW(handle, reinterpret_cast<const wchar_t*>(text.data()),
                  static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  std::string bytes;
  Utf16ToUtf8(text, bytes);
  WriteAllTo(handle, bytes);
}

}  // namespace tomarigi::platform
