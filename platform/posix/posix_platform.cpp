// The POSIX side of the platform layer: the process, large blocks of memory, the ANSI code page
// through the C library's iconv, and SIGINT/SIGTERM standing in for Escape. Files: posix_files.cpp.
#include <fcntl.h>
#include <iconv.h>
#include <sched.h>
#include <signal.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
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

  // Code page 932 keeps no state between characters and none of its characters is longer than
  // two bytes, so a line reads as its characters one by one, and a text writes so too. What
  // the converter makes of each byte, of each pair of bytes and of each character is asked of
  // it once, as the byte or character is first met, and kept: the converter costs some
  // thousands of instructions a call. The tests hold the kept answers against the converter's.
  bool Keeps() const { return shiftJis_ && keeps_; }

  // Decode by the kept answers; false (out as it was) when one cannot be kept.
  bool DecodeKept(std::string_view bytes, std::u16string& out) {
    const std::size_t before = out.size();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    out.resize(before + n);  // a unit a byte at most
    char16_t* units = out.data() + before;
    std::size_t made = 0;
    for (std::size_t i = 0; i < n;) {
      const unsigned char b = p[i];
      if (b < 0x80 && asciiCompatible_) {
        units[made++] = b;
        ++i;
        continue;
      }
      Row* row = RowOf(b);
      if (row == nullptr) {
        out.resize(before);
        return false;
      }
      if (i + 1 < n && row->lead && PairOf(*row, b, p[i + 1])) {
        units[made++] = row->pair[p[i + 1]];
        i += 2;
      } else {
        units[made++] = row->single;
        ++i;
      }
    }
    out.resize(before + made);
    return true;
  }

  // The bytes of each character as the converter's whole text would have them, kept: encode
  // is the conversion of one character (with its checks). False (out as it was) for a text with
  // surrogates, or a character whose bytes cannot be kept.
  template <class EncodeOne>
  bool EncodeKept(std::u16string_view text, std::string& out, EncodeOne encode) {
    const std::size_t before = out.size();
    for (const char16_t unit : text) {
      if (unit < 0x80 && asciiCompatible_) {
        out.push_back(static_cast<char>(unit));
        continue;
      }
      const KeptBytes* kept = BytesOf(unit, encode);
      if (kept == nullptr) {
        out.resize(before);
        return false;
      }
      out.append(kept->bytes, kept->size);
    }
    return true;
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

  // What a byte reads as alone (or before a byte it makes no pair with), and whether it starts
  // pairs; if so, with each byte after it met so far, whether they make a pair, and what it
  // reads as.
  struct Row {
    enum Pairing : std::uint8_t { kNotAsked, kPair, kNoPair };
    char16_t single = kReplacement;
    bool lead = false;
    std::array<Pairing, 256> pairing{};
    std::array<char16_t, 256> pair{};
  };
  struct KeptBytes {
    std::uint8_t size = 0;
    char bytes[7] = {};
  };
  using KeptPage = std::array<std::optional<KeptBytes>, 256>;

  // The row of byte b, made at its first use; null when it cannot be kept (keeping stops then).
  Row* RowOf(unsigned char b) {
    std::unique_ptr<Row>& row = rows_[b];
    if (!row && keeps_) {
      row = std::make_unique<Row>();
      if (!MakeRow(b, *row)) {
        row.reset();
        keeps_ = false;
      }
    }
    return row.get();
  }

  bool MakeRow(unsigned char b, Row& row) {
    const char alone = static_cast<char>(b);
    std::u16string units;
    Decode(std::string_view(&alone, 1), units);
    if (units.size() != 1) return false;
    row.single = units[0];
    // Only a byte that the converter finds incomplete alone starts pairs.
    row.lead = IncompleteAlone(alone);
    return true;
  }

  // Whether lead and trail, lead starting pairs, make a pair; asked at their first meeting.
  bool PairOf(Row& row, unsigned char lead, unsigned char trail) {
    Row::Pairing& pairing = row.pairing[trail];
    if (pairing == Row::kNotAsked) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      pairing = OneUnitOf(pair, row.pair[trail]) ? Row::kPair : Row::kNoPair;
    }
    return pairing == Row::kPair;
  }

  // The converter, fresh, on the bytes alone; errno as it left it.
  std::size_t Convert(const char* bytes, std::size_t n, char16_t (&units)[4], std::size_t& made,
                      std::size_t& inLeft) {
    iconv(toWide_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes);
    inLeft = n;
    char* outPtr = reinterpret_cast<char*>(units);
    std::size_t outLeft = sizeof units;
    const std::size_t done = iconv(toWide_, &in, &inLeft, &outPtr, &outLeft);
    const int error = errno;
    iconv(toWide_, nullptr, nullptr, &outPtr, &outLeft);
    made = static_cast<std::size_t>(reinterpret_cast<char16_t*>(outPtr) - units);
    errno = error;
    return done;
  }

  bool IncompleteAlone(char byte) {
    char16_t units[4];
    std::size_t made = 0, inLeft = 0;
    return Convert(&byte, 1, units, made, inLeft) == static_cast<std::size_t>(-1) &&
           errno == EINVAL;
  }

  // Whether the two bytes convert whole to one code unit, which goes to unit.
  bool OneUnitOf(const char (&pair)[2], char16_t& unit) {
    char16_t units[4];
    std::size_t made = 0, inLeft = 0;
    if (Convert(pair, 2, units, made, inLeft) == static_cast<std::size_t>(-1) || inLeft != 0 ||
        made != 1) {
      return false;
    }
    unit = units[0];
    return true;
  }

  template <class EncodeOne>
  const KeptBytes* BytesOf(char16_t unit, EncodeOne encode) {
    if (unit >= 0xD800 && unit <= 0xDFFF) return nullptr;
    std::unique_ptr<KeptPage>& page = keptPages_[unit >> 8];
    if (!page) page = std::make_unique<KeptPage>();
    std::optional<KeptBytes>& kept = (*page)[unit & 0xFF];
    if (!kept) {
      std::string bytes;
      encode(std::u16string_view(&unit, 1), bytes);
      KeptBytes made;
      if (bytes.size() > sizeof made.bytes) return nullptr;
      made.size = static_cast<std::uint8_t>(bytes.size());
      std::memcpy(made.bytes, bytes.data(), bytes.size());
      kept = made;
    }
    return &*kept;
  }

  iconv_t toWide_ = kNoDescriptor;
  iconv_t fromWide_ = kNoDescriptor;
  bool asciiCompatible_ = false;
  bool shiftJis_ = false;  // code page 932, with its extra single bytes
  bool keeps_ = true;
  std::string unmappable_;
  std::array<std::unique_ptr<Row>, 256> rows_;
  std::array<std::unique_ptr<KeptPage>, 256> keptPages_;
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

// Only a whole path that can be used as a name: the link itself when the file cannot be
// resolved (it was removed since it started), and nothing when it is longer than PATH_MAX, for
// then it may have been cut short and would name one of its own parent folders.
std::u16string ExecutablePath() {
  if (char* resolved = ::realpath("/proc/self/exe", nullptr); resolved != nullptr) {
    std::u16string path = PathText(resolved);
    std::free(resolved);
    return path;
  }
  std::string link(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", link.data(), link.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= link.size() || link[0] != '/') return {};
  link.resize(static_cast<std::size_t>(n));
  return PathText(link);
}

char16_t PathSeparator() { return u'/'; }

// --- Memory ---------------------------------------------------------------------------------

unsigned UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  return static_cast<unsigned>(CPU_COUNT(&set));
}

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

namespace {

// The conversions as the converter makes them, a whole line or text at a time.
void DecodeDirect(CodePage& codePage, std::string_view bytes, std::u16string& out) {
  out.clear();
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

void EncodeDirect(CodePage& codePage, std::u16string_view text, std::string& out) {
  out.clear();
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
  DecodeDirect(codePage, out, back);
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
    DecodeDirect(codePage, bytes, back);
    if (back != character) {
      bytes.clear();
      codePage.Encode(u"?", bytes);
    }
    out += bytes;
    i += length;
  }
}

}  // namespace

void AnsiToUtf16(std::string_view bytes, std::u16string& out) {
  CodePage& codePage = TheCodePage();
  if (codePage.Keeps() && !IsAscii(bytes)) {
    out.clear();
    if (codePage.DecodeKept(bytes, out)) return;
  }
  DecodeDirect(codePage, bytes, out);
}

void Utf16ToAnsi(std::u16string_view text, std::string& out) {
  CodePage& codePage = TheCodePage();
  if (codePage.Keeps() && !IsAscii(text)) {
    out.clear();
    const auto encodeOne = [&codePage](std::u16string_view one, std::string& bytes) {
      EncodeDirect(codePage, one, bytes);
    };
    if (codePage.EncodeKept(text, out, encodeOne)) return;
  }
  EncodeDirect(codePage, text, out);
}

void AnsiToUtf16Direct(std::string_view bytes, std::u16string& out) {
  DecodeDirect(TheCodePage(), bytes, out);
}

void Utf16ToAnsiDirect(std::u16string_view text, std::string& out) {
  EncodeDirect(TheCodePage(), text, out);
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
