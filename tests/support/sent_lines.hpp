// The writer's output buffer as lines of UTF-8, for comparing with what a test expects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/jgdata.hpp"

namespace tomarigi::test {

using Lines = std::vector<std::string>;

inline Lines Sent(const TJGdata& jg) {
  Lines out;
  for (int32_t i = 0; i < jg.t_Mem.Count(); ++i) out.emplace_back(jg.t_Mem.Utf8Line(i));
  return out;
}

}  // namespace tomarigi::test
