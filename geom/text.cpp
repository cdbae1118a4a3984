// Text, number, file and keyboard helpers.
#include "geom/text.hpp"

#include "platform/platform.hpp"
#include "platform/text_codec.hpp"

namespace tomarigi {

int32_t MakeRGB(int32_t r, int32_t g, int32_t b) { return r + g * 256 + b * 65536; }

void SwapFloat(double& a, double& b) {
  const double t = a;
  a = b;
  b = t;
}

std::u16string Utf8ToText(std::string_view utf8) {
  std::u16string out;
  platform::Utf8ToUtf16(utf8, out);
  return out;
}

std::string TextToUtf8(std::u16string_view text) {
  std::string out;
  platform::Utf16ToUtf8(text, out);
  return out;
}

}  // namespace tomarigi
