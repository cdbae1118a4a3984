// Feeds arbitrary bytes to the exchange-file reader and writes the store back: nothing may read
// or write out of bounds, loop without end, or put a non-finite number into the answer.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/text_codec.hpp"
#include "store/jgdata.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tomarigi::platform::TextLineReader lines(std::string(reinterpret_cast<const char*>(data), size));
  tomarigi::TJGdata jg;
  std::u16string line;
  while (lines.NextLine(line)) jg.ReadTempLine(line);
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
