// Feeds arbitrary bytes to the exchange-file reader and writes the store back: nothing may read
// or write out of bounds, loop without end, or put a non-finite number into the answer.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/text_codec.hpp"
#include "store/jgdata.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Handed out a few bytes at a time, so that lines and words meet the ends of the reader's
  // window as well.
  std::size_t at = 0;
  tomarigi::platform::TextLineReader lines([&](char* into, std::size_t n) -> std::ptrdiff_t {
    const std::size_t give = std::min<std::size_t>({n, size - at, 1 + at % 61});
    std::memcpy(into, data + at, give);
    at += give;
    return static_cast<std::ptrdiff_t>(give);
  });
  tomarigi::TJGdata jg;
  jg.ReadTempLines(lines, size);
  for (int32_t i = 0; i < jg.EntLineN; ++i) {
    const auto& l = jg.EntLine[static_cast<std::size_t>(i)];
    if (!std::isfinite(l.x1) || !std::isfinite(l.y1) || !std::isfinite(l.x2) ||
        !std::isfinite(l.y2)) {
      __builtin_trap();
    }
  }
  jg.S_Init();
  jg.SendMem(u"hd");
  jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  for (int32_t i = 0; i < jg.t_Mem.Count(); ++i) {
    const std::string_view out = jg.t_Mem.Utf8Line(i);
    if (out.find("INF") != std::string_view::npos || out.find("NAN") != std::string_view::npos) {
      // A text may legitimately contain these letters; only numbers may not.
      if (out.find('"') == std::string_view::npos && out.find('$') == std::string_view::npos)
        __builtin_trap();
    }
  }
  return 0;
}
