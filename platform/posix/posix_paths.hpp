// File names on POSIX are bytes. They become texts without loss: valid UTF-8 is decoded, and
// every other byte b becomes the lone code unit U+DC00 + b, which turns back into b. So a
// folder whose name is in another encoding (CP932, say) is found again under its own bytes.
#pragma once

#include <string>
#include <string_view>

namespace tomarigi::platform {

std::u16string PathText(std::string_view bytes);
std::string PathBytes(std::u16string_view text);

}  // namespace tomarigi::platform
