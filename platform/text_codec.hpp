// Text files at the file boundary: byte-order-mark detection, line splitting, UTF-8 and
// UTF-16 conversion. Pure code; the ANSI code page comes from the platform layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/word_bytes.hpp"
#include "platform/platform.hpp"

namespace tomarigi::platform {

enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// Invalid sequences become U+FFFD.
void Utf8ToUtf16(std::string_view bytes, std::u16string& out);
// Unpaired surrogates become U+FFFD.
void Utf16ToUtf8(std::u16string_view text, std::string& out);

// A lead byte of a UTF-8 sequence of two to four bytes: how many continuation bytes follow, the
// code point's bits it carries, and the least code point such a sequence may hold (anything
// below is an overlong form). False for every other byte: ASCII, continuation bytes, the
// overlong leads C0 and C1, and F5 to FF.
inline bool Utf8Lead(unsigned char b, int& extra, char32_t& bits, char32_t& least) {
  if (b >= 0xC2 && b <= 0xDF) {
    extra = 1, bits = b & 0x1F, least = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    extra = 2, bits = b & 0x0F, least = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    extra = 3, bits = b & 0x07, least = 0x10000;
  } else {
    return false;
  }
  return true;
}

// Whether a decoded sequence holds a code point it may: not overlong, not beyond U+10FFFF, no
// surrogate.
inline bool Utf8CodePointValid(char32_t cp, char32_t least) {
  return cp >= least && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

// The UTF-8 bytes of one code point (below 0x110000), appended to out.
inline void AppendUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Code page 932 as Windows reads it gives five single bytes outside the standard table a
// character of their own: 0x80 is U+0080, and 0xA0, 0xFD, 0xFE, 0xFF are U+F8F0 to U+F8F3.
// They are written back to the same bytes. Both sides apply this table themselves, whatever
// their converter knows.
constexpr std::optional<char16_t> Cp932SingleByteUnit(unsigned char byte) {
  if (byte == 0x80) return char16_t{0x0080};
  if (byte == 0xA0) return char16_t{0xF8F0};
  if (byte >= 0xFD) return static_cast<char16_t>(0xF8F1 + (byte - 0xFD));
  return std::nullopt;
}
constexpr std::optional<char> Cp932SingleByteOf(char16_t unit) {
  if (unit == 0x0080) return static_cast<char>(0x80);
  if (unit == 0xF8F0) return static_cast<char>(0xA0);
  if (unit >= 0xF8F1 && unit <= 0xF8F3) return static_cast<char>(0xFD + (unit - 0xF8F1));
  return std::nullopt;
}

// Fills at most n bytes at into; returns how many, 0 at the end of the bytes, -1 on failure.
using ByteSource = std::function<std::ptrdiff_t(char* into, std::size_t n)>;

// A text file's bytes, handed out line by line. Lines end at CR LF, CR or LF; a last line
// without an ending counts, an empty file has no line. The bytes come whole or piece by piece
// from a source, so that a big file is never held whole.
class TextLineReader {
 public:
  // Detects the mark (EF BB BF, FF FE, FE FF; otherwise ANSI) in the first bytes.
  explicit TextLineReader(std::string bytes);
  explicit TextLineReader(ByteSource source);
  TextEncoding Encoding() const { return encoding_; }
  // Decodes the next line into line (reusing its storage); false after the last line.
  bool NextLine(std::u16string& line);
  // The next line's bytes, undecoded, for the two byte encodings (ANSI and UTF-8); valid until
  // the next call. ascii tells whether every byte is below 0x80. False after the last line.
  // The kRawLineSlack bytes after the line may be read too; what they hold is unspecified.
  // Inline for the common case, a line whose end lies in the bytes read, with a byte after it
  // that tells a CR LF from a CR.
  bool NextRawLine(std::string_view& bytes, bool& ascii) {
    const char* const p = buffer_.get() + begin_;
    const std::size_t buffered = end_ - begin_;
    bool nonAscii = false;
    const std::size_t stop = detail::FindLineEnd(p, buffered, nonAscii);
    if (stop + 1 >= buffered) return NextRawLineAcross(bytes, ascii);
    bytes = std::string_view(p, stop);
    ascii = !nonAscii;
    lineOffset_ = dropped_ + begin_;
    begin_ += stop + (p[stop] == '\r' && p[stop + 1] == '\n' ? 2 : 1);
    return true;
  }
  static constexpr std::size_t kRawLineSlack = 16;
  // Where the last line from NextRawLine starts, in bytes from the start of the source.
  std::uint64_t LastLineOffset() const { return lineOffset_; }
  // Decodes a line from NextRawLine as NextLine would.
  void DecodeLine(std::string_view bytes, bool ascii, std::u16string& line) const;
  // The bytes read so far and not yet handed out.
  std::string_view Buffered() const { return {buffer_.get() + begin_, end_ - begin_}; }
  // True once the source failed; no further line comes then.
  bool Failed() const { return failed_; }

 private:
  void DetectMark();
  // Moves the unread bytes to the front and reads more behind them; false at the end or on
  // failure. Offsets relative to begin_ stay valid.
  bool Refill();
  bool NextUtf16Line(std::u16string& line);
  // NextRawLine for the other lines: those that run past the bytes read, and the last.
  bool NextRawLineAcross(std::string_view& bytes, bool& ascii);

  // Grows the buffer to capacity bytes, keeping the bytes read (begin_ is 0 here).
  void Grow(std::size_t capacity);

  // Left uninitialised but for the bytes read and the slack after them, which is zeroed: a
  // small file touches only the memory it needs.
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t begin_ = 0;         // first unread byte
  std::size_t end_ = 0;           // end of the bytes read
  std::uint64_t dropped_ = 0;     // bytes of the source before the buffer's first
  std::uint64_t lineOffset_ = 0;  // of the last raw line
  ByteSource source_;
  bool atEnd_ = false;
  bool failed_ = false;
  TextEncoding encoding_ = TextEncoding::Ansi;
};

// Reads a text file as lines; false when it cannot be read.
bool ReadTextLines(const std::u16string& path, std::vector<std::u16string>& lines);
// The same for the file's first maxBytes bytes only, whatever its size: the rest is never read,
// and the last line may end where they do.
bool ReadTextHead(const std::u16string& path, std::size_t maxBytes,
                  std::vector<std::u16string>& lines);
// Writes lines, each followed by CR LF, as UTF-8 with mark or in the ANSI code page, replacing
// the file through a temporary one (replaced as replacing says). False on any failure (no
// partial file is left).
bool WriteTextLines(const std::u16string& path, const std::vector<std::u16string>& lines,
                    bool utf8WithMark, const ReplaceOptions& replacing = {});

}  // namespace tomarigi::platform
