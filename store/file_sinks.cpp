// The answer's file sinks.
#include "store/file_sinks.hpp"

#include "store/answer_writer.hpp"

namespace tomarigi {

// A temporary file begun before goes first, with what was written to it.
bool ReplacedFileSink::Open() {
  file_.reset();
  file_ = std::make_unique<platform::FileReplacer>(target_, replacing_);
  return file_->IsOpen();
}

void DropExchangeFile(const std::u16string& fn, const platform::FileIdentity& id, bool utf8) {
  if (platform::DeleteFileIfSame(fn, id)) return;
  platform::OverwriteFileIfSame(fn, id, EmptyAnswer(utf8));
}

void ExchangeFileSink::Abandon() {
  ReplacedFileSink::Abandon();
  if (read_) DropExchangeFile(Target(), *read_, utf8_);
}

}  // namespace tomarigi
