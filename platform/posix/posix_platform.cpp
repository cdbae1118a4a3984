// The POSIX side of the platform layer: the process, large blocks of memory, the ANSI code page
// through the C library's iconv, and SIGINT/SIGTERM standing in for Escape. Files: posix_files.cpp.
#include <fcntl.h>
#include <iconv.h>
#include <signal.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "platform/posix/posix_paths.hpp"
#include "platform/text_codec.hpp"

namespace tomarigi::platform {

namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr char kUnmappable = '?';
// The code page the host writes when it writes no mark.
constexpr const char* kDefaultCodePage = "CP932";
constexpr const char* kCodePageVariable = "TOMARIGI_CODEPAGE";
constexpr const char* kUtf16Native =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// --- ANSI code page -------------------------------------------------------------------------

// The two iconv descriptors of the code page, opened once for the whole run on each thread
// that converts.
class CodePage {
 public:
  CodePage() {
    if (const char* name = std::getenv(kCodePageVariable); name != nullptr && *name != '\0') {
      Open(name);
    }
    if (!IsOpen()) Open(kDefaultCodePage);
    asciiCompatible_ = IsOpen() && CheckAsciiCompatible();
  }
  ~CodePage() { Close(); }
  CodePage(const CodePage&) = delete;
  CodePage& operator=(const CodePage&) = delete;

  bool IsOpen() const { return toWide_ != kNoDescriptor && fromWide_ != kNoDescriptor; }
  bool AsciiCompatible() const { return asciiCompatible_; }

  void Decode(std::string_view bytes, std::u16string& out) {
    iconv(toWide_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char16_t chunk[kChunkUnits];
    while (inLeft > 0) {
      char* outPtr = reinterpret_cast<char*>(chunk);
      std::size_t outLeft = sizeof chunk;
      const std::size_t done = iconv(toWide_, &in, &inLeft, &outPtr, &outLeft);
      const int error = errno;
      out.append(chunk, static_cast<std::size_t>(reinterpret_cast<char16_t*>(outPtr) - chunk));
      if (done != static_cast<std::size_t>(-1)) break;
      if (error == E2BIG) continue;
      // An invalid or truncated sequence: one replacement, then go on after its first byte.
      // Code page 932's five extra single bytes are read here, since the converter lacks them.
      const std::optional<char16_t> extra =
          shiftJis_ ? Cp932SingleByteUnit(static_cast<unsigned char>(*in)) : std::nullopt;
      out.push_back(extra ? *extra : kReplacement);
      ++in;
      --inLeft;
      iconv(toWide_, nullptr, nullptr, nullptr, nullptr);
    }
    char* outPtr = reinterpret_cast<char*>(chunk);
    std::size_t outLeft = sizeof chunk;
    iconv(toWide_, nullptr, nullptr, &outPtr, &outLeft);
    out.append(chunk, static_cast<std::size_t>(reinterpret_cast<char16_t*>(outPtr) - chunk));
  }

  void Encode(std::u16string_view text, std::string& out) {
    iconv(fromWide_, nullptr, nullptr, nullptr, nullptr);
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text.data()));
    std::size_t inLeft = text.size() * sizeof(char16_t);
    char chunk[kChunkUnits * 2];
    while (inLeft >= sizeof(char16_t)) {
      char* outPtr = chunk;
      std::size_t outLeft = sizeof chunk;
      const std::size_t done = iconv(fromWide_, &in, &inLeft, &outPtr, &outLeft);
      const int error = errno;
      out.append(chunk, static_cast<std::size_t>(outPtr - chunk));
      if (done != static_cast<std::size_t>(-1)) break;
      if (error == E2BIG) continue;
      // A character the code page cannot hold (or a lone surrogate): one '?' per character,
      // a surrogate pair being one character.
      char16_t unit;
      std::memcpy(&unit, in, sizeof unit);
      std::size_t skip = 1;
      if (unit >= 0xD800 && unit <= 0xDBFF && inLeft >= 2 * sizeof(char16_t)) {
        char16_t next;
        std::memcpy(&next, in + sizeof(char16_t), sizeof next);
        if (next >= 0xDC00 && next <= 0xDFFF) skip = 2;
      }
      if (const std::optional<char> extra = shiftJis_ ? Cp932SingleByteOf(unit) : std::nullopt) {
        out.push_back(*extra);
      } else {
        AppendUnmappable(out);
      }
      in += skip * sizeof(char16_t);
      inLeft -= skip * sizeof(char16_t);
    }
    char* outPtr = chunk;
    std::size_t outLeft = sizeof chunk;
    iconv(fromWide_, nullptr, nullptr, &outPtr, &outLeft);
    out.append(chunk, static_cast<std::size_t>(outPtr - chunk));
  }

 private:
  static constexpr std::size_t kChunkUnits = 4096;
  static inline const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

  void Open(const char* name) {
    Close();
    toWide_ = iconv_open(kUtf16Native, name);
    fromWide_ = iconv_open(name, kUtf16Native);
    if (!IsOpen()) Close();
    shiftJis_ = IsOpen() && strcasecmp(name, kDefaultCodePage) == 0;
  }

  void Close() {
    if (toWide_ != kNoDescriptor) iconv_close(toWide_);
    if (fromWide_ != kNoDescriptor) iconv_close(fromWide_);
    toWide_ = kNoDescriptor;
    fromWide_ = kNoDescriptor;
  }

  // Whether the bytes 0 to 127 stand for U+0000 to U+007F both ways, so that ASCII text can
  // skip iconv.
  bool CheckAsciiCompatible() {
    std::string bytes(128, '\0');
    std::u16string wide(128, u'\0');
    for (int i = 0; i < 128; ++i) {
      bytes[static_cast<std::size_t>(i)] = static_cast<char>(i);
      wide[static_cast<std::size_t>(i)] = static_cast<char16_t>(i);
    }
    std::u16string decoded;
    Decode(bytes, decoded);
    std::string encoded;
    Encode(wide, encoded);
    return decoded == wide && encoded == bytes;
  }

  // '?' in the code page (itself when the code page keeps ASCII).
  void AppendUnmappable(std::string& out) {
    if (unmappable_.empty()) {
      unmappable_.push_back(kUnmappable);  // guards the recursion below
      std::string encoded;
      const char16_t question = u'?';
      Encode(std::u16string_view(&question, 1), encoded);
      unmappable_ = encoded;
    }
    out += unmappable_;
  }

  iconv_t toWide_ = kNoDescriptor;
  iconv_t fromWide_ = kNoDescriptor;
  bool asciiCompatible_ = false;
  bool shiftJis_ = false;  // code page 932, with its extra single bytes
  std::string unmappable_;
};

// One per thread: an iconv descriptor keeps conversion state and may serve one thread at a
// time, and the answer is encoded on a thread of its own while the main thread reads or writes.
CodePage& TheCodePage() {
  thread_local CodePage codePage;
  return codePage;
}

bool IsAscii(std::string_view bytes) {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool IsAscii(std::u16string_view text) {
  for (const char16_t c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

// --- Escape ---------------------------------------------------------------------------------

volatile std::sig_atomic_t escapeSignalled = 0;

// The first SIGINT or SIGTERM asks the run to stop like Escape does; a second one ends the
// process the default way, so a run that does not stop can still be interrupted.
extern "C" void OnStopSignal(int signalNumber) {
  if (escapeSignalled != 0) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signalNumber, &fallback, nullptr);
    raise(signalNumber);
    return;
  }
  escapeSignalled = 1;
}

}  // namespace

// --- Process --------------------------------------------------------------------------------

std::u16string ExecutablePath() {
  if (char* resolved = ::realpath("/proc/self/exe", nullptr); resolved != nullptr) {
    std::u16string path = PathText(resolved);
    std::free(resolved);
    return path;
  }
  std::string link(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", link.data(), link.size());
  if (n <= 0) return {};
  link.resize(static_cast<std::size_t>(n));
  return PathText(link);
}

char16_t PathSeparator() { return u'/'; }

// --- Memory ---------------------------------------------------------------------------------

void PrepareMemory(void* memory, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  // Whole pages only; a range that is no longer mapped just fails.
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<std::uintptr_t>(memory) / page * page;
  const auto last = reinterpret_cast<std::uintptr_t>(memory) + bytes;
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
  (void)memory;
  (void)bytes;
#endif
}

void ReleaseMemory(void* memory, std::size_t bytes) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto first = (reinterpret_cast<std::uintptr_t>(memory) + page - 1) / page * page;
  const auto last = (reinterpret_cast<std::uintptr_t>(memory) + bytes) / page * page;
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

// --- ANSI code page -------------------------------------------------------------------------

void AnsiToUtf16(std::string_view bytes, std::u16string& out) {
  out.clear();
  CodePage& codePage = TheCodePage();
  if (IsAscii(bytes) && codePage.AsciiCompatible()) {
    out.assign(bytes.begin(), bytes.end());
    return;
  }
  if (!codePage.IsOpen()) {
    // No converter at all: keep ASCII, mark everything else as unreadable.
    for (const char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      out.push_back(b < 0x80 ? static_cast<char16_t>(b) : kReplacement);
    }
    return;
  }
  codePage.Decode(bytes, out);
}

void Utf16ToAnsi(std::u16string_view text, std::string& out) {
  out.clear();
  CodePage& codePage = TheCodePage();
  if (IsAscii(text) && codePage.AsciiCompatible()) {
    out.assign(text.begin(), text.end());
    return;
  }
  if (!codePage.IsOpen()) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char16_t c = text[i];
      if (c < 0x80) {
        out.push_back(static_cast<char>(c));
        continue;
      }
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
          text[i + 1] <= 0xDFFF) {
        ++i;
      }
      out.push_back(kUnmappable);
    }
    return;
  }
  codePage.Encode(text, out);
  // A character counts as held only when its bytes read back as the same character: the
  // converter maps some (the yen sign, the wave dash...) to look-alikes, and writing those would
  // change the text.
  std::u16string back;
  AnsiToUtf16(out, back);
  if (back == text) return;
  out.clear();
  std::string bytes;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      length = 2;
    }
    const std::u16string_view character = text.substr(i, length);
    bytes.clear();
    codePage.Encode(character, bytes);
    AnsiToUtf16(bytes, back);
    if (back != character) {
      bytes.clear();
      codePage.Encode(u"?", bytes);
    }
    out += bytes;
    i += length;
  }
}

// --- Escape ---------------------------------------------------------------------------------

bool EscapeKeyDown() { return escapeSignalled != 0; }

void WatchEscape() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace tomarigi::platform
