// Reading IN whole, and the warnings its bytes call for.
#include "cli/input.hpp"

#include "platform/text_codec.hpp"

namespace tomarigi::cli {

// Reads a whole input, from a file or, for the name "-", from standard input, and works out from
// the bytes which warnings they call for. The display name is settled before the read, so a
// failure can be reported under it. TextWarnings returns message numbers, and Warn turns one of
// them into a line on standard error.
bool ReadInput(const std::u16string& in, Lang lang, Input& input, Problem& problem) {
  platform::SystemError error;
  const bool standard = in == u"-";
  input.name = standard ? std::u16string(Text(lang, Msg::kStandardInput)) : in;
  const bool done = standard ? platform::ReadEverythingFromStandardInput(input.read, error)
                             : platform::ReadEverything(in, input.read, error);
  if (!done) problem = Problem{input.name, Msg::kCannotRead, error};
  return done;
}

bool LooksLikeUtf8WithoutMark(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  // A mark of any kind decides the encoding itself.
  if (n >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) return false;
  if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return false;
  bool outsideAscii = false;
  for (std::size_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    int extra = 0;
    char32_t cp = 0, least = 0;
    if (!platform::Utf8Lead(p[i], extra, cp, least)) return false;
    const auto length = static_cast<std::size_t>(extra) + 1;
    // Compares with the bytes that are left, so a character cut off at the end is refused before
    // the loop below could read past the buffer.
    if (length > n - i) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if (!platform::Utf8CodePointValid(cp, least)) return false;
    outsideAscii = true;
    i += length;
  }
  // Empty or purely ASCII input gives false: its bytes mean the same in UTF-8 and CP932, so there
  // is nothing to warn about.
  return outsideAscii;
}

std::vector<Msg> TextWarnings(std::string_view bytes) {
  std::vector<Msg> warnings;
  if (LooksLikeUtf8WithoutMark(bytes)) warnings.push_back(Msg::kWarnUtf8WithoutMark);
  return warnings;
}

void Warn(Lang lang, const Input& input, Msg warning) {
  platform::WriteStandardError(Format(lang, Msg::kWarningLine, {input.name, Text(lang, warning)}) +
                               u"\n");
}

}  // namespace tomarigi::cli
