// The answer into a file: written to a temporary file beside it and renamed over it only once
// every byte is out, so that no reader ever finds half an answer.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.hpp"
#include "store/answer_sink.hpp"

namespace tomarigi {

// The temporary file keeps what FileReplacer keeps (the replaced file's permission bits, a
// private random name, its removal when the answer fails); replacing says where the replaced
// file is removed.
class ReplacedFileSink : public AnswerSink {
 public:
  explicit ReplacedFileSink(std::u16string target, const platform::ReplaceOptions& replacing = {})
      : target_(std::move(target)), replacing_(replacing) {}

  const std::u16string& Target() const { return target_; }
  bool Open() override;
  bool IsOpen() const override { return file_ && file_->IsOpen(); }
  bool Write(std::string_view bytes) override { return file_ && file_->Write(bytes); }
  bool Commit() override { return file_ && file_->Commit(); }
  // The temporary file goes; the target stays as it was.
  void Abandon() override { file_.reset(); }

 private:
  std::u16string target_;
  platform::ReplaceOptions replacing_;
  std::unique_ptr<platform::FileReplacer> file_;
};

// The host's exchange file, replaced by the answer. A failed answer also removes the exchange
// file the run read (while it is still that file, not one another run has put there since), so
// that the host finds no answer and leaves the drawing as it was.
// Takes the exchange file fn away while it is still the file id, so that the host finds no answer
// and leaves the drawing as it was: removed, or, where it cannot be removed (a read-only folder, a
// sticky one), emptied and given the empty answer (utf8: with the mark), or at least emptied.
void DropExchangeFile(const std::u16string& fn, const platform::FileIdentity& id, bool utf8);

class ExchangeFileSink : public ReplacedFileSink {
 public:
  // read: the file the run read at fn, when it read fn; utf8: whether it had the UTF-8 mark.
  ExchangeFileSink(std::u16string fn, std::optional<platform::FileIdentity> read, bool utf8,
                   const platform::ReplaceOptions& replacing = {})
      : ReplacedFileSink(std::move(fn), replacing), read_(read), utf8_(utf8) {}

  // The answer goes, and so does the file read (DropExchangeFile).
  void Abandon() override;

 private:
  std::optional<platform::FileIdentity> read_;
  bool utf8_ = false;
};

}  // namespace tomarigi
