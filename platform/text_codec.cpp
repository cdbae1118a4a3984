// UTF-8 and UTF-16 conversion, byte-order-mark detection and line splitting.
#include "platform/text_codec.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/word_bytes.hpp"
#include "platform/platform.hpp"

namespace tomarigi::platform {

namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEMark = "\xFF\xFE";
constexpr std::string_view kUtf16BEMark = "\xFE\xFF";
constexpr std::string_view kLineEnd = "\r\n";

bool StartsWith(std::string_view bytes, std::string_view mark) {
  return bytes.substr(0, mark.size()) == mark;
}

// Bytes asked of a source at a time: small enough to stay in the cache while the lines in it
// are read, big enough that reading costs few calls.
constexpr std::size_t kPieceBytes = std::size_t{1} << 18;

using tomarigi::detail::kHighBits;

// The first CR or LF in bytes at or after pos, or the size when there is none. A byte outside
// ASCII among those looked at sets the high bits of seen. The window's slack may be read.
std::size_t LineEnd(std::string_view bytes, std::size_t pos, uint64_t& seen) {
  bool nonAscii = false;
  const std::size_t end =
      pos + tomarigi::detail::FindLineEnd(bytes.data() + pos, bytes.size() - pos, nonAscii);
  if (nonAscii) seen |= kHighBits;
  return end;
}

}  // namespace

void Utf8ToUtf16(std::string_view bytes, std::u16string& out) {
  out.clear();
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (!Utf8Lead(b, extra, cp, min)) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= n || (p[j] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (p[j] & 0x3F);
    }
    if (!ok || !Utf8CodePointValid(cp, min)) {
      out.push_back(kReplacement);
      i = ok ? j : (j > i + 1 ? j : i + 1);
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i = j;
  }
}

void Utf16ToUtf8(std::u16string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    char32_t cp = text[i];
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    AppendUtf8(cp, out);
  }
}

TextLineReader::TextLineReader(std::string bytes) : atEnd_(true) {
  Grow(bytes.size() + kRawLineSlack);
  std::memcpy(buffer_.get(), bytes.data(), bytes.size());
  end_ = bytes.size();
  std::memset(buffer_.get() + end_, 0, kRawLineSlack);
  DetectMark();
}

void TextLineReader::Grow(std::size_t capacity) {
  std::unique_ptr<char[]> grown(new char[capacity]);
  if (end_ > 0) std::memcpy(grown.get(), buffer_.get(), end_);
  buffer_ = std::move(grown);
  capacity_ = capacity;
}

TextLineReader::TextLineReader(ByteSource source) : source_(std::move(source)) {
  while (end_ < kUtf8Mark.size() && Refill()) {
  }
  DetectMark();
}

void TextLineReader::DetectMark() {
  const std::string_view start = Buffered();
  if (StartsWith(start, kUtf8Mark)) {
    encoding_ = TextEncoding::Utf8;
    begin_ += kUtf8Mark.size();
  } else if (StartsWith(start, kUtf16LEMark)) {
    encoding_ = TextEncoding::Utf16LE;
    begin_ += kUtf16LEMark.size();
  } else if (StartsWith(start, kUtf16BEMark)) {
    encoding_ = TextEncoding::Utf16BE;
    begin_ += kUtf16BEMark.size();
  }
}

bool TextLineReader::Refill() {
  if (atEnd_ || failed_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    dropped_ += begin_;
    end_ -= begin_;
    begin_ = 0;
  }
  // The slack after the bytes read stays in the buffer, for bytes read eight or sixteen at a
  // time.
  if (end_ + kRawLineSlack == capacity_ || capacity_ == 0) {
    Grow(std::max(kPieceBytes, capacity_ * 2));
  }
  const std::ptrdiff_t n = source_(buffer_.get() + end_, capacity_ - kRawLineSlack - end_);
  if (n < 0) {
    failed_ = true;
    return false;
  }
  if (n == 0) {
    atEnd_ = true;
    return false;
  }
  end_ += static_cast<std::size_t>(n);
  std::memset(buffer_.get() + end_, 0, kRawLineSlack);
  return true;
}

bool TextLineReader::NextRawLineAcross(std::string_view& bytes, bool& ascii) {
  std::size_t scanned = 0;  // bytes of this line looked at so far
  uint64_t seen = 0;
  for (;;) {
    const std::string_view window = Buffered();
    const std::size_t stop = LineEnd(window, scanned, seen);
    if (stop == window.size()) {  // no line end in what was read
      scanned = stop;
      if (Refill()) continue;
      if (failed_ || window.empty()) return false;
    } else if (window[stop] == '\r' && stop + 1 == window.size() && Refill()) {
      scanned = stop;  // the CR may be the first half of a CR LF that was not read yet
      continue;
    }
    // The same bytes again: a refill that met the end may have moved them.
    const std::string_view read = Buffered();
    std::size_t next = stop;
    if (next < read.size()) {
      next += read[stop] == '\r' && next + 1 < read.size() && read[next + 1] == '\n' ? 2 : 1;
    }
    bytes = read.substr(0, stop);
    ascii = (seen & kHighBits) == 0;
    lineOffset_ = dropped_ + begin_;
    begin_ += next;
    return true;
  }
}

bool TextLineReader::NextLine(std::u16string& line) {
  if (encoding_ == TextEncoding::Utf16LE || encoding_ == TextEncoding::Utf16BE) {
    return NextUtf16Line(line);
  }
  std::string_view bytes;
  bool ascii = false;
  if (!NextRawLine(bytes, ascii)) return false;
  DecodeLine(bytes, ascii, line);
  return true;
}

void TextLineReader::DecodeLine(std::string_view bytes, bool ascii, std::u16string& line) const {
  if (ascii) {
    line.resize(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) line[i] = static_cast<char16_t>(bytes[i]);
  } else if (encoding_ == TextEncoding::Utf8) {
    Utf8ToUtf16(bytes, line);
  } else {
    AnsiToUtf16(bytes, line);
  }
}

// Code units straight from the bytes, decoded as they are read; a last odd byte is unreadable.
bool TextLineReader::NextUtf16Line(std::u16string& line) {
  if (begin_ == end_ && !Refill()) return false;
  const int high = encoding_ == TextEncoding::Utf16LE ? 1 : 0;
  const auto unitAt = [this, high](std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(buffer_.get() + at);
    return static_cast<char16_t>((p[high] << 8) | p[1 - high]);
  };
  line.clear();
  for (;;) {
    if (end_ - begin_ < 2 && Refill()) continue;
    if (failed_) return false;
    if (begin_ == end_) return true;
    if (end_ - begin_ == 1) {
      line.push_back(kReplacement);
      begin_ = end_;
      return true;
    }
    const char16_t unit = unitAt(begin_);
    begin_ += 2;
    if (unit == u'\n') return true;
    if (unit == u'\r') {
      while (end_ - begin_ < 2 && Refill()) {
      }
      if (end_ - begin_ >= 2 && unitAt(begin_) == u'\n') begin_ += 2;
      return !failed_;
    }
    line.push_back(unit);
  }
}

bool ReadWholeFile(const std::u16string& path, std::string& bytes) {
  bytes.clear();
  InputFile file(path);
  if (!file.IsOpen()) return false;
  // One byte beyond the expected size, so the read that meets the end needs no growth.
  bytes.resize(static_cast<std::size_t>(file.Size()) + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) bytes.resize(bytes.size() + std::max(kPieceBytes, bytes.size() / 2));
    const std::ptrdiff_t n = file.Read(bytes.data() + used, bytes.size() - used);
    if (n < 0) {
      bytes.clear();
      return false;
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  bytes.resize(used);
  return true;
}

bool ReadTextLines(const std::u16string& path, std::vector<std::u16string>& lines) {
  lines.clear();
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  TextLineReader reader(std::move(bytes));
  std::u16string line;
  while (reader.NextLine(line)) lines.push_back(line);
  return true;
}

bool ReadTextHead(const std::u16string& path, std::size_t maxBytes,
                  std::vector<std::u16string>& lines) {
  lines.clear();
  InputFile file(path);
  if (!file.IsOpen()) return false;
  std::string bytes(maxBytes, '\0');
  std::size_t used = 0;
  while (used < maxBytes) {
    const std::ptrdiff_t n = file.Read(bytes.data() + used, maxBytes - used);
    if (n < 0) return false;
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  bytes.resize(used);
  TextLineReader reader(std::move(bytes));
  std::u16string line;
  while (reader.NextLine(line)) lines.push_back(line);
  return true;
}

bool WriteTextLines(const std::u16string& path, const std::vector<std::u16string>& lines,
                    bool utf8WithMark, const ReplaceOptions& replacing) {
  std::string bytes;
  if (utf8WithMark) bytes.append(kUtf8Mark);
  std::string encoded;
  for (const auto& line : lines) {
    if (utf8WithMark) {
      Utf16ToUtf8(line, encoded);
    } else {
      Utf16ToAnsi(line, encoded);
    }
    bytes.append(encoded);
    bytes.append(kLineEnd);
  }
  FileReplacer file(path, replacing);
  return file.IsOpen() && file.Write(bytes) && file.Commit();
}

}  // namespace tomarigi::platform
