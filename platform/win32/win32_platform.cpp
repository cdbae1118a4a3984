// The Win32 side of the platform layer: the module's path, files through the wide file API,
// the system ANSI code page (CP_ACP) and the Escape key through GetAsyncKeyState.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "platform/text_codec.hpp"

namespace tomarigi::platform {

namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr char kUnmappable = '?';
// Longest path the module name is allowed to grow to (the extended-length limit).
constexpr DWORD kLongestPath = 32768;
// ReadFile and WriteFile take 32-bit counts; bigger files go in pieces of this size.
constexpr DWORD kIoPiece = 1u << 30;

// wchar_t is a 16-bit UTF-16 unit on Windows, so the two text types share their layout.
const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// Code page 932's five extra single bytes are mapped here, not by the system: not every
// version of it knows them.
constexpr UINT kShiftJisCodePage = 932;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Decodes one character of the code page (one or two bytes); false when the bytes are not a
// character of it. MB_ERR_INVALID_CHARS keeps the system from substituting its own default.
bool DecodeOne(const char* bytes, int count, std::u16string& out) {
  wchar_t wide[2];
  const int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes, count, wide, 2);
  if (n <= 0) return false;
  out.append(reinterpret_cast<const char16_t*>(wide), static_cast<std::size_t>(n));
  return true;
}

// Encodes one UTF-16 unit exactly, without best-fit look-alikes; false when the code page
// cannot hold it.
bool EncodeOne(char16_t unit, std::string& out) {
  const wchar_t wide = static_cast<wchar_t>(unit);
  char bytes[4];
  BOOL usedDefault = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes,
                                    static_cast<int>(sizeof bytes), nullptr, &usedDefault);
  if (n <= 0 || usedDefault) return false;
  out.append(bytes, static_cast<std::size_t>(n));
  return true;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD piece = bytes.size() < kIoPiece ? static_cast<DWORD>(bytes.size()) : kIoPiece;
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), piece, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

// --- Process --------------------------------------------------------------------------------

std::u16string ExecutablePath() {
  std::u16string path(MAX_PATH, u'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(path.size());
    const DWORD n = GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(path.data()), size);
    if (n == 0) return {};
    if (n < size) {
      path.resize(n);
      return path;
    }
    // Truncated: the buffer was too small.
    if (size >= kLongestPath) return {};
    path.resize(size * 2);
  }
}

char16_t PathSeparator() { return u'\\'; }

// --- Files ----------------------------------------------------------------------------------

bool IsExistingFile(const std::u16string& path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(Wide(path));
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }
  // A link: judged by its target. Opening for attributes only is not refused by another
  // process's sharing mode.
  const HANDLE target = CreateFileW(Wide(path), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (target == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(target, &info) != 0;
  CloseHandle(target);
  return known && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DeleteFileAt(const std::u16string& path) {
  if (path.empty()) return false;
  return DeleteFileW(Wide(path)) != 0;
}

InputFile::InputFile(const std::u16string& path) {
  if (path.empty()) return;
  const HANDLE file = CreateFileW(Wide(path), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  handle_ = reinterpret_cast<std::intptr_t>(file);
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0) {
    size_ = static_cast<std::uint64_t>(size.QuadPart);
  }
}

InputFile::~InputFile() {
  if (handle_ != kNoHandle) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::ptrdiff_t InputFile::Read(char* into, std::size_t n) {
  if (handle_ == kNoHandle) return -1;
  // One call reads at most what a DWORD counts.
  const DWORD ask = n > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(n);
  DWORD got = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(handle_), into, ask, &got, nullptr)) return -1;
  return static_cast<std::ptrdiff_t>(got);
}

FileReplacer::FileReplacer(const std::u16string& target) : target_(target) {
  if (target.empty()) return;
  const std::size_t slash = target.find_last_of(u"\\/");
  const std::u16string folder = slash == std::u16string::npos ? u"." : target.substr(0, slash + 1);
  // GetTempFileNameW creates an empty file of a fresh name in the folder.
  wchar_t name[MAX_PATH + 16];
  if (GetTempFileNameW(Wide(folder), L"tmg", 0, name) == 0) return;
  temp_.assign(reinterpret_cast<const char16_t*>(name));
  const HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;  // the destructor removes the empty file
  handle_ = reinterpret_cast<std::intptr_t>(file);
}

FileReplacer::~FileReplacer() {
  if (handle_ != kNoHandle) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  if (!temp_.empty()) DeleteFileW(Wide(temp_));
}

bool FileReplacer::Write(std::string_view bytes) {
  if (handle_ == kNoHandle || failed_) return false;
  if (!WriteAll(reinterpret_cast<HANDLE>(handle_), bytes)) failed_ = true;
  return !failed_;
}

bool FileReplacer::Commit() {
  if (handle_ == kNoHandle) return false;
  const HANDLE file = reinterpret_cast<HANDLE>(handle_);
  handle_ = kNoHandle;
  if (!FlushFileBuffers(file)) failed_ = true;
  if (!CloseHandle(file)) failed_ = true;
  if (failed_) return false;  // the destructor removes the temporary file
  if (!MoveFileExW(Wide(temp_), Wide(target_), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    failed_ = true;
    return false;
  }
  temp_.clear();
  return true;
}

// --- ANSI code page -------------------------------------------------------------------------

// Character by character, so that an invalid byte becomes one U+FFFD and decoding goes on
// with the next byte (the system would otherwise put its own default character, or swallow a
// valid byte that follows a lead byte).
void AnsiToUtf16(std::string_view bytes, std::u16string& out) {
  out.clear();
  out.reserve(bytes.size());
  const UINT codePage = GetACP();
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    if (codePage == kShiftJisCodePage) {
      if (const std::optional<char16_t> extra = Cp932SingleByteUnit(b)) {
        out.push_back(*extra);
        ++i;
        continue;
      }
    }
    if (IsDBCSLeadByteEx(codePage, b)) {
      if (i + 1 < bytes.size() && DecodeOne(bytes.data() + i, 2, out)) {
        i += 2;
        continue;
      }
    } else if (DecodeOne(bytes.data() + i, 1, out)) {
      ++i;
      continue;
    }
    out.push_back(kReplacement);
    ++i;
  }
}

// One '?' for each character the code page cannot hold; a surrogate pair is one character,
// an unpaired surrogate is one too.
void Utf16ToAnsi(std::u16string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  const bool shiftJis = GetACP() == kShiftJisCodePage;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    if (IsHighSurrogate(c)) {
      if (i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
      out.push_back(kUnmappable);
      continue;
    }
    if (shiftJis) {
      if (const std::optional<char> extra = Cp932SingleByteOf(c)) {
        out.push_back(*extra);
        continue;
      }
    }
    if (IsLowSurrogate(c) || !EncodeOne(c, out)) out.push_back(kUnmappable);
  }
}

// --- Escape ---------------------------------------------------------------------------------

bool EscapeKeyDown() {
  return (static_cast<unsigned short>(GetAsyncKeyState(VK_ESCAPE)) & 0x8000u) != 0;
}

void WatchEscape() {}

}  // namespace tomarigi::platform
