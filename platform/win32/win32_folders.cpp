// The Win32 side of folders, renames, temporary folders and the standard streams, for the
// companion command and the exchange trace.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "platform/text_codec.hpp"

namespace tomarigi::platform {

namespace {

// Fresh names tried before MakeFreshFolder gives up.
constexpr int kFreshNameAttempts = 100;

const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

bool WriteAllTo(HANDLE handle, std::string_view bytes) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  while (!bytes.empty()) {
    const DWORD piece =
        bytes.size() < (DWORD{1} << 30) ? static_cast<DWORD>(bytes.size()) : (DWORD{1} << 30);
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), piece, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// Sixteen hexadecimal digits that no other process can foresee.
std::u16string RandomName() {
  static const auto seed = static_cast<unsigned long long>(GetTickCount64()) ^
                           (static_cast<unsigned long long>(GetCurrentProcessId()) << 32);
  static unsigned long long counter = 0;
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  unsigned long long x = seed ^ static_cast<unsigned long long>(now.QuadPart) ^ (++counter << 48);
  // A mixing step (splitmix64) so that neighbouring inputs give unrelated names.
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  std::u16string name;
  for (int i = 0; i < 16; ++i) {
    name.push_back(u"0123456789abcdef"[x & 15u]);
    x >>= 4;
  }
  return name;
}

}  // namespace

bool IsExistingFolder(const std::u16string& path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(Wide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool ListFiles(const std::u16string& folder, std::vector<std::u16string>& names) {
  names.clear();
  std::u16string pattern = folder;
  if (!pattern.empty() && pattern.back() != u'\\' && pattern.back() != u'/') pattern += u'\\';
  pattern += u'*';
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(Wide(pattern), &found);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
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
  time = static_cast<std::int64_t>((std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                                   data.ftLastWriteTime.dwLowDateTime);
  return true;
}

bool MoveFileOver(const std::u16string& from, const std::u16string& to) {
  if (from.empty() || to.empty()) return false;
  return MoveFileExW(Wide(from), Wide(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool MakeFreshFolder(const std::u16string& parent, std::u16string& made) {
  for (int attempt = 0; attempt < kFreshNameAttempts; ++attempt) {
    const std::u16string path = parent + u".tomarigi-" + RandomName();
    // The folder inherits the parent's access rules; its name is what keeps others out.
    if (CreateDirectoryW(Wide(path), nullptr)) {
      made = path + u'\\';
      return true;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

bool RemoveEmptyFolder(const std::u16string& path) {
  return !path.empty() && RemoveDirectoryW(Wide(path)) != 0;
}

std::u16string TemporaryFolder() {
  wchar_t buffer[MAX_PATH + 2];
  const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  if (n == 0 || n > MAX_PATH + 1) return u".\\";
  std::u16string folder(reinterpret_cast<const char16_t*>(buffer), n);
  if (folder.back() != u'\\') folder += u'\\';
  return folder;
}

bool WriteStandardOutput(std::string_view bytes) {
  return WriteAllTo(GetStdHandle(STD_OUTPUT_HANDLE), bytes);
}

void WriteStandardError(std::u16string_view text) {
  const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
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
