// Generated selections where one picked curve has many crossings, or where many entities share
// one place: the drawings whose cost per point grows with the crossings of one curve rather than
// with the file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tomarigi::bench {

struct CrossingCase {
  std::string_view name;
  std::string_view what;
};

// The cases, by name:
//   line-10000-1     one line crossed by 10,000 short lines, 1 point on it
//   line-30000-1     the same with 30,000 lines
//   line-30000-0     the same without points
//   line-10000-99    one line crossed by 10,000 lines, 99 points along it
//   line-10000-0     the same without points
//   circle-20000-99  a circle crossed by 20,000 radial lines, 99 points on it
//   circle-20000-0   the same without points
//   ellipses-2000-99 2,000 nearly coincident ellipses (tilts 2e-9 degrees apart), 99 points
//   ellipses-2000-0  the same without points
//   star-20000-99    20,000 lines through one place, 99 points on them
//   stack-20000-99   20,000 copies of one line, 99 points on it
//   texts-200000-99  200,000 texts and solids over a few lines, 99 points on the lines
const std::vector<CrossingCase>& CrossingCases();

// The selection of the named case; empty for a name that is none.
std::string GenerateCrossingCase(std::string_view name);

}  // namespace tomarigi::bench
