// The companion command: runs, explains and pictures the recolouring on an exchange file the
// user names. Exit codes: 0 success, 1 a file could not be read or written, 2 a usage error.
#pragma once

#include <string>
#include <vector>

namespace tomarigi::cli {

constexpr int kExitSuccess = 0;
constexpr int kExitFileError = 1;
constexpr int kExitUsage = 2;

// args are the words after the program's name.
int RunCompanion(const std::vector<std::u16string>& args);

}  // namespace tomarigi::cli
