// Text files at the file boundary: byte-order-mark detection, line splitting, UTF-8 and
// UTF-16 conversion. Pure code; the ANSI code page comes from the platform layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tomarigi::platform {

enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// Invalid sequences become U+FFFD.
void Utf8ToUtf16(std::string_view bytes, std::u16string& out);
// Unpaired surrogates become U+FFFD.
void Utf16ToUtf8(std::u16string_view text, std::string& out);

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
  bool NextRawLine(std::string_view& bytes, bool& ascii);
  static constexpr std::size_t kRawLineSlack = 16;
  // Decodes a line from NextRawLine as NextLine would.
  void DecodeLine(std::string_view bytes, bool ascii, std::u16string& line) const;
  // The bytes read so far and not yet handed out.
  std::string_view Buffered() const { return {buffer_.data() + begin_, end_ - begin_}; }
  // True once the source failed; no further line comes then.
  bool Failed() const { return failed_; }

 private:
  void DetectMark();
  // Moves the unread bytes to the front and reads more behind them; false at the end or on
  // failure. Offsets relative to begin_ stay valid.
  bool Refill();
  bool NextUtf16Line(std::u16string& line);

  std::string buffer_;
  std::size_t begin_ = 0;  // first unread byte
  std::size_t end_ = 0;    // end of the bytes read
  ByteSource source_;
  bool atEnd_ = false;
  bool failed_ = false;
  TextEncoding encoding_ = TextEncoding::Ansi;
};

// Reads a text file as lines; false when it cannot be read.
bool ReadTextLines(const std::u16string& path, std::vector<std::u16string>& lines);
// Writes lines, each followed by CR LF, as UTF-8 with mark or in the ANSI code page, replacing
// the file through a temporary one. False on any failure (no partial file is left).
bool WriteTextLines(const std::u16string& path, const std::vector<std::u16string>& lines,
                    bool utf8WithMark);

}  // namespace tomarigi::platform
