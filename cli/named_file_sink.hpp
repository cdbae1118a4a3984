// The file the companion's -o names, as the answer's sink. For now the answer goes to a
// temporary file beside it and is renamed over it once whole (ReplacedFileSink); what the named
// target may be and how each kind is written (a link, a device or a pipe, the input itself) is
// decided here.
#pragma once

#include <string>
#include <utility>

#include "store/file_sinks.hpp"

namespace tomarigi::cli {

class NamedFileSink : public ReplacedFileSink {
 public:
  explicit NamedFileSink(std::u16string target) : ReplacedFileSink(std::move(target)) {}
};

}  // namespace tomarigi::cli
