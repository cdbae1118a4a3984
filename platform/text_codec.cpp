// UTF-8 and UTF-16 conversion, byte-order-mark detection and line splitting.
#include "platform/text_codec.hpp"

#include <cstdint>
#include <cstring>
#include <utility>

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

// End of the line that starts at pos (the first CR or LF, or the end of the bytes), and
// whether the line is all ASCII. Eight bytes at a time: most lines are short ASCII records.
std::size_t LineEnd(std::string_view bytes, std::size_t pos, bool& ascii) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  const char* const data = bytes.data();
  const std::size_t n = bytes.size();
  uint64_t highBits = 0;
  while (pos + 8 <= n) {
    uint64_t word;
    std::memcpy(&word, data + pos, sizeof word);
    const uint64_t cr = word ^ (kOnes * '\r');
    const uint64_t lf = word ^ (kOnes * '\n');
    // A zero byte in cr or lf marks a line break in this word.
    if ((((cr - kOnes) & ~cr) | ((lf - kOnes) & ~lf)) & kHighs) break;
    highBits |= word;
    pos += 8;
  }
  unsigned char tail = 0;
  while (pos < n && data[pos] != '\r' && data[pos] != '\n') tail |= static_cast<unsigned char>(data[pos++]);
  ascii = (highBits & kHighs) == 0 && tail < 0x80;
  return pos;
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
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1, cp = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2, cp = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3, cp = b & 0x07, min = 0x10000;
    } else {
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
    if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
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
    if (cp < 0x800) {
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
}

TextLineReader::TextLineReader(LargeBytes bytes) : bytes_(std::move(bytes)) {
  if (StartsWith(bytes_, kUtf8Mark)) {
    encoding_ = TextEncoding::Utf8;
    pos_ = kUtf8Mark.size();
  } else if (StartsWith(bytes_, kUtf16LEMark)) {
    encoding_ = TextEncoding::Utf16LE;
    pos_ = kUtf16LEMark.size();
  } else if (StartsWith(bytes_, kUtf16BEMark)) {
    encoding_ = TextEncoding::Utf16BE;
    pos_ = kUtf16BEMark.size();
  }
}

bool TextLineReader::NextLine(std::u16string& line) {
  const std::size_t n = bytes_.size();
  if (pos_ >= n) return false;
  if (encoding_ == TextEncoding::Utf16LE || encoding_ == TextEncoding::Utf16BE) {
    // Code units straight from the bytes; a last odd byte is unreadable.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data());
    const int high = encoding_ == TextEncoding::Utf16LE ? 1 : 0;
    line.clear();
    while (pos_ < n) {
      if (pos_ + 1 >= n) {
        line.push_back(kReplacement);
        pos_ = n;
        return true;
      }
      const auto unit = static_cast<char16_t>((p[pos_ + high] << 8) | p[pos_ + 1 - high]);
      pos_ += 2;
      if (unit == u'\n') return true;
      if (unit == u'\r') {
        if (pos_ + 1 < n && ((p[pos_ + high] << 8) | p[pos_ + 1 - high]) == u'\n') pos_ += 2;
        return true;
      }
      line.push_back(unit);
    }
    return true;
  }
  const std::string_view all(bytes_);
  bool ascii = false;
  const std::size_t end = LineEnd(all, pos_, ascii);
  const std::string_view bytes = all.substr(pos_, end - pos_);
  if (ascii) {
    line.resize(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) line[i] = static_cast<char16_t>(bytes[i]);
  } else if (encoding_ == TextEncoding::Utf8) {
    Utf8ToUtf16(bytes, line);
  } else {
    AnsiToUtf16(bytes, line);
  }
  pos_ = end;
  if (pos_ < n) pos_ += (bytes_[pos_] == '\r' && pos_ + 1 < n && bytes_[pos_ + 1] == '\n') ? 2 : 1;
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

bool WriteTextLines(const std::u16string& path, const std::vector<std::u16string>& lines,
                    bool utf8WithMark) {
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
  FileReplacer file(path);
  return file.IsOpen() && file.Write(bytes) && file.Commit();
}

}  // namespace tomarigi::platform
