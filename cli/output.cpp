// The output rules of the companion.
#include "cli/output.hpp"

#include "cli/session.hpp"

namespace tomarigi::cli {

Output::Output() = default;
Output::~Output() = default;

Problem Output::Failed(Msg what) const { return Problem{name_, what, error_}; }

bool Output::Open(const std::u16string& name, Lang lang, Problem& problem, bool forPeople) {
  forPeople_ = forPeople;
  if (name == u"-") {
    standard_ = true;
    name_ = Text(lang, Msg::kStandardOutput);
    return true;
  }
  name_ = name;
  const platform::OutputPlace place = platform::PlaceOfOutput(name);
  switch (place.kind) {
    case platform::OutputPlace::Kind::kFolder:
      problem = Problem{name_, Msg::kIsFolder, {}};
      return false;
    case platform::OutputPlace::Kind::kStream:
      stream_ = std::make_unique<platform::OutputStream>(place.path);
      if (!stream_->IsOpen()) {
        problem = Problem{name_, Msg::kCannotWrite, stream_->Error()};
        return false;
      }
      return true;
    case platform::OutputPlace::Kind::kFile: break;
  }
  file_ = std::make_unique<platform::FileReplacer>(place.path);
  if (!file_->IsOpen()) {
    const platform::SystemError error = platform::LastSystemError();
    const std::u16string folder = FolderOf(place.path);
    const bool noFolder = !folder.empty() && !platform::IsExistingFolder(folder);
    problem = Problem{name_, noFolder ? Msg::kNoSuchFolder : Msg::kCannotWrite, error};
    return false;
  }
  return true;
}

bool Output::Write(std::string_view bytes) {
  if (failed_) return false;
  bool done = false;
  if (standard_) {
    done = forPeople_ ? platform::WriteStandardOutputText(bytes)
                      : platform::WriteStandardOutput(bytes);
  } else if (stream_) {
    done = stream_->Write(bytes);
  } else if (file_) {
    done = file_->Write(bytes);
  }
  if (!done) {
    failed_ = true;
    error_ = stream_ ? stream_->Error() : platform::LastSystemError();
  }
  return done;
}

bool Output::Finish(Problem& problem) {
  if (!failed_) {
    if (stream_ && !stream_->Close()) {
      failed_ = true;
      error_ = stream_->Error();
    } else if (file_ && !file_->Commit()) {
      failed_ = true;
      error_ = platform::LastSystemError();
    }
  }
  if (failed_) problem = Failed(Msg::kCannotWrite);
  return !failed_;
}

bool IsTheInput(const std::u16string& out, const platform::WholeInput& in) {
  if (!in.regular || !in.identity.known || out == u"-") return false;
  return platform::IdentityOf(out) == in.identity;
}

}  // namespace tomarigi::cli
