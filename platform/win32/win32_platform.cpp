// The Win32 side of the platform layer: the module's path, the system ANSI code page (CP_ACP)
// and the Escape key through GetAsyncKeyState. Files: win32_files.cpp.
#include <windows.h>

#include <bit>
#include <cstdint>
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

// --- Memory ---------------------------------------------------------------------------------

// Heap blocks are backed as the program first writes them; nothing is asked for ahead, so there
// is nothing to give back.
unsigned UsableProcessors() {
  DWORD_PTR process = 0, system = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) return 0;
  return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
}

void PrepareMemory(void*, std::size_t) {}
void ReleaseMemory(void*, std::size_t) {}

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

void AnsiToUtf16Direct(std::string_view bytes, std::u16string& out) { AnsiToUtf16(bytes, out); }

void Utf16ToAnsiDirect(std::u16string_view text, std::string& out) { Utf16ToAnsi(text, out); }

// --- Escape ---------------------------------------------------------------------------------

bool EscapeKeyDown() {
  return (static_cast<unsigned short>(GetAsyncKeyState(VK_ESCAPE)) & 0x8000u) != 0;
}

void WatchEscape() {}

}  // namespace tomarigi::platform
