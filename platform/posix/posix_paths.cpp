// File names between bytes and texts, without loss (see posix_paths.hpp).
#include "platform/posix/posix_paths.hpp"

#include <cstddef>

#include "platform/text_codec.hpp"

namespace tomarigi::platform {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // U+DC80..U+DCFF stand for the bytes 0x80..0xFF
constexpr char32_t kReplacement = 0xFFFD;

// The length of the valid UTF-8 sequence at p[0..n), with its code point; 0 when the bytes
// there are no valid sequence (overlong forms and surrogates included).
std::size_t ValidSequence(const unsigned char* p, std::size_t n, char32_t& cp) {
  int extra = 0;
  char32_t least = 0;
  if (!Utf8Lead(p[0], extra, cp, least)) return 0;
  const auto length = static_cast<std::size_t>(extra) + 1;
  if (length > n) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((p[k] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[k] & 0x3F);
  }
  return Utf8CodePointValid(cp, least) ? length : 0;
}

}  // namespace

std::u16string PathText(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      out.push_back(p[i++]);
      continue;
    }
    char32_t cp = 0;
    const std::size_t length = ValidSequence(p + i, n - i, cp);
    if (length == 0) {
      out.push_back(static_cast<char16_t>(kEscapeBase + p[i++]));
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += length;
  }
  return out;
}

std::string PathBytes(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= kEscapeBase + 0x80 && cp <= kEscapeBase + 0xFF) {
      out.push_back(static_cast<char>(cp - kEscapeBase));
      continue;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;  // no name read from the system holds one
    }
    AppendUtf8(cp, out);
  }
  return out;
}

}  // namespace tomarigi::platform
