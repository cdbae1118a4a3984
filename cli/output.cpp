// The output rules of the companion.
#include "cli/output.hpp"

#include <utility>

#include "cli/session.hpp"

namespace tomarigi::cli {

// Sends bytes to one of three places: standard output, a stream written directly, or a file
// replaced as a whole. Open picks the place and holds at most one of stream_ and file_; Write
// passes bytes on, and Commit finishes and releases the holder. The first failure stays in
// problem_ and blocks Write and Commit until Open clears it.
Output::Output(std::u16string name, Lang lang, bool forPeople)
    : name_(std::move(name)), forPeople_(forPeople), standard_(name_ == u"-") {
  shown_ = standard_ ? std::u16string(Text(lang, Msg::kStandardOutput)) : name_;
}

Output::~Output() = default;

void Output::Fail(Msg what, const platform::SystemError& error) {
  failed_ = true;
  problem_ = Problem{shown_, what, error};
}

bool Output::Open() {
  failed_ = false;
  // An open stream is kept, so a second Open continues after the bytes already sent.
  if (standard_ || stream_) return true;
  file_.reset();
  const platform::OutputPlace place = platform::PlaceOfOutput(name_);
  switch (place.kind) {
    case platform::OutputPlace::Kind::kFolder: Fail(Msg::kIsFolder, {}); return false;
    case platform::OutputPlace::Kind::kStream:
      stream_ = std::make_unique<platform::OutputStream>(place.path);
      if (!stream_->IsOpen()) {
        Fail(Msg::kCannotWrite, stream_->Error());
        stream_.reset();
        return false;
      }
      return true;
    case platform::OutputPlace::Kind::kFile: break;
  }
  file_ = std::make_unique<platform::FileReplacer>(place.path);
  if (!file_->IsOpen()) {
    // Read before the folder check below, whose own system calls could overwrite the last error.
    const platform::SystemError error = platform::LastSystemError();
    const std::u16string folder = FolderOf(place.path);
    Fail(!folder.empty() && !platform::IsExistingFolder(folder) ? Msg::kNoSuchFolder
                                                                : Msg::kCannotWrite,
         error);
    file_.reset();
    return false;
  }
  return true;
}

bool Output::IsOpen() const { return standard_ || stream_ != nullptr || file_ != nullptr; }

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
    Fail(Msg::kCannotWrite, stream_ ? stream_->Error() : platform::LastSystemError());
  }
  return done;
}

bool Output::Commit() {
  // Returning here leaves file_ uncommitted; Abandon or the next Open drops it.
  if (failed_) return false;
  if (stream_ && !stream_->Close()) {
    Fail(Msg::kCannotWrite, stream_->Error());
  } else if (file_ && !file_->Commit()) {
    Fail(Msg::kCannotWrite, platform::LastSystemError());
  }
  stream_.reset();
  file_.reset();
  return !failed_;
}

// Bytes already sent to a stream cannot be withdrawn, so only the file is dropped; failed_ and
// problem_ stay readable.
void Output::Abandon() { file_.reset(); }

bool IsTheInput(const std::u16string& out, const platform::WholeInput& in) {
  // Without a known identity there is nothing to compare, so the answer is false.
  if (!in.regular || !in.identity.known || out == u"-") return false;
  return platform::IdentityOf(out) == in.identity;
}

}  // namespace tomarigi::cli
