// The answer's file sinks.
#include "store/file_sinks.hpp"

namespace tomarigi {

// A temporary file begun before goes first, with what was written to it.
bool ReplacedFileSink::Open() {
  file_.reset();
  file_ = std::make_unique<platform::FileReplacer>(target_);
  return file_->IsOpen();
}

void ExchangeFileSink::Abandon() {
  ReplacedFileSink::Abandon();
  if (read_) platform::DeleteFileIfSame(Target(), *read_);
}

}  // namespace tomarigi
