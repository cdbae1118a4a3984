// The file the companion's -o names, as the answer's sink: the output rules of cli/output.hpp
// (a link followed to the file it names, a device or a pipe written as it stands).
#pragma once

#include <string>
#include <utility>

#include "cli/output.hpp"

namespace tomarigi::cli {

class NamedFileSink : public Output {
 public:
  explicit NamedFileSink(std::u16string target) : Output(std::move(target), Lang::kEnglish) {}
};

}  // namespace tomarigi::cli
