// Where the companion's answer, table or picture goes: standard output ("-"), a file replaced
// whole through a temporary file (links followed to the file they name, its permission bits or
// attributes kept), or a device, FIFO or terminal written as it stands.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "cli/messages.hpp"
#include "platform/platform.hpp"

namespace tomarigi::cli {

class Output {
 public:
  Output();
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // False with the problem, named as the user named the output. Text for people (UTF-8) goes
  // to a console as text, so that Japanese shows on Windows; anything else goes as its bytes.
  bool Open(const std::u16string& name, Lang lang, Problem& problem, bool forPeople = false);
  // Nothing reaches a replaced file before Finish; a stream takes the bytes at once.
  bool Write(std::string_view bytes);
  bool Finish(Problem& problem);

 private:
  Problem Failed(Msg what) const;

  std::u16string name_;  // as messages call it
  std::unique_ptr<platform::FileReplacer> file_;
  std::unique_ptr<platform::OutputStream> stream_;
  bool standard_ = false;
  bool forPeople_ = false;
  bool failed_ = false;
  platform::SystemError error_;
};

// Whether out names the regular file in was read from, through any name or link: writing it
// would destroy the input.
bool IsTheInput(const std::u16string& out, const platform::WholeInput& in);

}  // namespace tomarigi::cli
