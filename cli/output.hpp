// Where the companion's answer, table or picture goes, as the answer's sink: standard output
// ("-"), a file replaced whole through a temporary file (links followed to the file they name,
// its permission bits or attributes kept), or a device, FIFO or terminal written as it stands.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "cli/messages.hpp"
#include "platform/platform.hpp"
#include "store/answer_sink.hpp"

namespace tomarigi::cli {

class Output : public AnswerSink {
 public:
  // Text for people (UTF-8) goes to a console as text, so that Japanese shows on Windows;
  // anything else goes as its bytes.
  Output(std::u16string name, Lang lang, bool forPeople = false);
  ~Output() override;

  // A replaced file starts afresh at each Open; a stream is opened once.
  bool Open() override;
  bool IsOpen() const override;
  // Nothing reaches a replaced file before Commit; a stream takes the bytes at once.
  bool Write(std::string_view bytes) override;
  bool Commit() override;
  void Abandon() override;
  bool CanStartAgain() const override { return file_ != nullptr || (!standard_ && !stream_); }

  // Why the last step failed, named as the user named the output.
  const Problem& Failure() const { return problem_; }
  bool Failed() const { return failed_; }

 private:
  void Fail(Msg what, const platform::SystemError& error);

  std::u16string name_;   // as the user named it
  std::u16string shown_;  // as messages call it
  bool forPeople_ = false;
  bool standard_ = false;
  bool failed_ = false;
  std::unique_ptr<platform::FileReplacer> file_;
  std::unique_ptr<platform::OutputStream> stream_;
  Problem problem_;
};

// Whether out names the regular file in was read from, through any name or link: writing it
// would destroy the input.
bool IsTheInput(const std::u16string& out, const platform::WholeInput& in);

}  // namespace tomarigi::cli
