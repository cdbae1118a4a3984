// The companion's run: the host-facing command's reader, engine and save, pointed at a file
// the user names.
#include "cli/session.hpp"

#include <functional>
#include <string>
#include <utility>

#include "platform/null_window.hpp"
#include "platform/text_codec.hpp"
#include "store/jgdata.hpp"

namespace tomarigi::cli {
namespace {

constexpr std::u16string_view kAnswerName = u"answer.txt";
constexpr std::size_t kCopyPiece = std::size_t{1} << 20;

bool IsSeparator(char16_t c) { return c == u'/' || c == platform::PathSeparator(); }

// Copies the file at path to write as it stands.
bool CopyTo(const std::u16string& path, const std::function<bool(std::string_view)>& write,
            Failure& failure) {
  platform::InputFile file(path);
  if (!file.IsOpen()) {
    failure = {path, u"cannot be read back"};
    return false;
  }
  std::string piece(kCopyPiece, '\0');
  for (;;) {
    const std::ptrdiff_t got = file.Read(piece.data(), piece.size());
    if (got < 0) {
      failure = {path, u"cannot be read back"};
      return false;
    }
    if (got == 0) return true;
    if (!write(std::string_view(piece.data(), static_cast<std::size_t>(got)))) {
      failure = {u"standard output", u"cannot be written"};
      return false;
    }
  }
}

}  // namespace

std::u16string FolderOf(const std::u16string& path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1])) return path.substr(0, i);
  }
  return {};
}

Session::Session() : window_(std::make_unique<platform::NullWindow>()), form_(*window_) {}

Session::~Session() { DropFreshFolder(); }

bool Session::Load(const std::u16string& in, int32_t mode, Failure& failure) {
  if (platform::IsExistingFolder(in)) {
    failure = {in, u"is a folder, not an exchange file"};
    return false;
  }
  if (!platform::IsExistingFile(in)) {
    failure = {in, u"no such file"};
    return false;
  }
  form_.JG = std::make_unique<TJGdata>();
  if (!form_.JG->OpenTempFile(in)) {
    failure = {in, u"cannot be read"};
    return false;
  }
  form_.JG->S_Init();
  form_.AppMode = mode;
  readCount_ = form_.JG->EntN;
  return true;
}

void Session::LoadBytes(const std::string& bytes, int32_t mode) {
  form_.JG = std::make_unique<TJGdata>();
  // Without the file behind them, no line is copied back: every entity is written as the
  // writer writes it, which the tests hold to the same bytes.
  platform::TextLineReader lines(bytes);
  form_.JG->ReadTempLines(lines, bytes.size());
  form_.JG->S_Init();
  form_.AppMode = mode;
  readCount_ = form_.JG->EntN;
}

bool Session::NoteRecordLines(const std::u16string& in) {
  platform::InputFile file(in);
  if (!file.IsOpen()) {
    recordLines_.clear();
    return false;
  }
  return NoteRecordLinesFrom(
      platform::TextLineReader([&file](char* into, std::size_t n) { return file.Read(into, n); }));
}

bool Session::NoteRecordLinesOf(const std::string& bytes) {
  return NoteRecordLinesFrom(platform::TextLineReader(bytes));
}

bool Session::NoteRecordLinesFrom(platform::TextLineReader&& lines) {
  recordLines_.clear();
  TJGdata scratch;
  std::u16string line;
  int32_t number = 0;
  while (lines.NextLine(line)) {
    ++number;
    const int32_t before = scratch.EntN;
    scratch.ReadTempLine(line);
    for (int32_t p = before; p < scratch.EntN; ++p) recordLines_.push_back(number);
  }
  // Read otherwise than the run's store was: no line is claimed then.
  if (lines.Failed() || scratch.EntN != readCount_) {
    recordLines_.clear();
    return false;
  }
  return true;
}

int32_t Session::RecordLine(int32_t pos) const {
  if (pos < 0 || pos >= static_cast<int32_t>(recordLines_.size())) return 0;
  return recordLines_[static_cast<std::size_t>(pos)];
}

bool Session::RunInFreshFolder(const std::u16string& parent, Failure& failure) {
  if (!platform::MakeFreshFolder(parent, freshFolder_)) {
    freshFolder_.clear();
    failure = {parent.empty() ? u"." : parent, u"no temporary file can be made in this folder"};
    return false;
  }
  answer_ = freshFolder_ + std::u16string(kAnswerName);
  form_.Trace = &trace_;
  form_.RunGaibuProc(answer_);
  form_.Trace = nullptr;
  if (!platform::IsExistingFile(answer_)) {
    failure = {freshFolder_, u"the answer could not be written there"};
    return false;
  }
  return true;
}

void Session::DropFreshFolder() {
  if (freshFolder_.empty()) return;
  if (!answer_.empty() && platform::IsExistingFile(answer_)) platform::DeleteFileAt(answer_);
  std::u16string folder = freshFolder_;
  folder.pop_back();  // the separator
  platform::RemoveEmptyFolder(folder);
  freshFolder_.clear();
  answer_.clear();
}

bool Session::RunInto(const std::u16string& target, Failure& failure) {
  const std::u16string parent = FolderOf(target);
  if (platform::IsExistingFolder(target)) {
    failure = {target, u"is a folder"};
    return false;
  }
  if (!parent.empty() && !platform::IsExistingFolder(parent)) {
    failure = {target, u"cannot be written: no such folder"};
    return false;
  }
  bool done = RunInFreshFolder(parent, failure);
  if (done && !platform::MoveFileOver(answer_, target)) {
    failure = {target, u"cannot be written"};
    done = false;
  }
  if (done) answer_.clear();
  DropFreshFolder();
  return done;
}

bool Session::RunToStandardOutput(Failure& failure) {
  return RunToWriter([](std::string_view bytes) { return platform::WriteStandardOutput(bytes); },
                     failure);
}

bool Session::RunToWriter(const std::function<bool(std::string_view)>& write, Failure& failure) {
  bool done = RunInFreshFolder(platform::TemporaryFolder(), failure);
  if (done) done = CopyTo(answer_, write, failure);
  DropFreshFolder();
  return done;
}

bool Session::RunForRecord(Failure& failure) {
  kindsBefore_.clear();
  for (int32_t p = 0; p < readCount_; ++p) {
    kindsBefore_.push_back(form_.JG->EntNo[static_cast<std::size_t>(p)].yn);
  }
  const bool done = RunInFreshFolder(platform::TemporaryFolder(), failure);
  DropFreshFolder();
  return done;
}

}  // namespace tomarigi::cli
