// Text files at the file boundary: byte-order-mark detection, line splitting, UTF-8 and
// UTF-16 conversion. Pure code; the ANSI code page comes from the platform layer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/large_allocator.hpp"

namespace tomarigi::platform {

enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// Invalid sequences become U+FFFD.
void Utf8ToUtf16(std::string_view bytes, std::u16string& out);
// Unpaired surrogates become U+FFFD.
void Utf16ToUtf8(std::u16string_view text, std::string& out);

// A text file's bytes, handed out line by line. Lines end at CR LF, CR or LF; a last line
// without an ending counts, an empty file has no line.
class TextLineReader {
 public:
  // Takes the bytes and detects the mark (EF BB BF, FF FE, FE FF; otherwise ANSI).
  explicit TextLineReader(LargeBytes bytes);
  explicit TextLineReader(std::string_view bytes) : TextLineReader(LargeBytes(bytes)) {}
  TextEncoding Encoding() const { return encoding_; }
  // Decodes the next line into line (reusing its storage); false after the last line.
  bool NextLine(std::u16string& line);

 private:
  LargeBytes bytes_;
  std::size_t pos_ = 0;
  TextEncoding encoding_ = TextEncoding::Ansi;
};

// Reads a text file as lines; false when it cannot be read.
bool ReadTextLines(const std::u16string& path, std::vector<std::u16string>& lines);
// Writes lines, each followed by CR LF, as UTF-8 with mark or in the ANSI code page, replacing
// the file through a temporary one. False on any failure (no partial file is left).
bool WriteTextLines(const std::u16string& path, const std::vector<std::u16string>& lines,
                    bool utf8WithMark);

}  // namespace tomarigi::platform
