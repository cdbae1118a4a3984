// The companion's run: the host-facing command's reader, engine and writer, pointed at a file
// the user names. The input is read once, and the answer goes straight to its sink.
#include "cli/session.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "cli/named_file_sink.hpp"
#include "platform/null_window.hpp"
#include "platform/text_codec.hpp"
#include "store/answer_sink.hpp"
#include "store/jgdata.hpp"

namespace tomarigi::cli {
namespace {

bool IsSeparator(char16_t c) { return c == u'/' || c == platform::PathSeparator(); }

// The answer to a writer that cannot take back what it was given.
class WriterSink : public AnswerSink {
 public:
  explicit WriterSink(const std::function<bool(std::string_view)>& write) : write_(write) {}
  bool Open() override { return true; }
  bool IsOpen() const override { return true; }
  bool Write(std::string_view bytes) override {
    ok_ = ok_ && write_(bytes);
    return ok_;
  }
  bool Commit() override { return ok_; }
  bool CanStartAgain() const override { return false; }

 private:
  const std::function<bool(std::string_view)>& write_;
  bool ok_ = true;
};

}  // namespace

// Keeps the separator, so a name can be appended directly: "out/a.txt" gives "out/". A bare name
// gives an empty string, which stands for the current folder.
std::u16string FolderOf(const std::u16string& path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1])) return path.substr(0, i);
  }
  return {};
}

// form_ is built from *window_, so window_ must be declared before it in the class.
Session::Session() : window_(std::make_unique<platform::NullWindow>()), form_(*window_) {}

Session::~Session() = default;

// The answer is formatted afresh rather than copied back from the input, which is read once.
bool Session::Load(const std::u16string& in, int32_t mode, Failure& failure, bool noteRecordLines) {
  if (platform::IsExistingFolder(in)) {
    failure = {in, u"is a folder, not an exchange file"};
    return false;
  }
  if (!platform::IsExistingFile(in)) {
    failure = {in, u"no such file"};
    return false;
  }
  form_.JG = std::make_unique<TJGdata>();
  ReadOptions options;
  options.noteRecordLines = noteRecordLines;
  options.copyLinesBack = false;
  if (!form_.JG->OpenTempFile(in, options)) {
    failure = {in, u"cannot be read"};
    return false;
  }
  form_.JG->S_Init();
  form_.AppMode = mode;
  readCount_ = form_.JG->EntN;
  return true;
}

void Session::LoadBytes(const std::string& bytes, int32_t mode, bool noteRecordLines) {
  form_.JG = std::make_unique<TJGdata>();
  // Without the file behind them, no line is copied back: every entity is written as the
  // writer writes it, which the tests hold to the same bytes.
  platform::TextLineReader lines(bytes);
  ReadOptions options;
  options.noteRecordLines = noteRecordLines;
  form_.JG->ReadTempLines(lines, bytes.size(), options);
  form_.JG->S_Init();
  form_.AppMode = mode;
  readCount_ = form_.JG->EntN;
}

int32_t Session::RecordLine(int32_t pos) const {
  const std::vector<int32_t>& lines = form_.JG->RecordLines();
  if (pos < 0 || pos >= readCount_ || pos >= static_cast<int32_t>(lines.size())) return 0;
  return lines[static_cast<std::size_t>(pos)];
}

bool Session::RunIntoSink(AnswerSink& sink) {
  form_.Trace = &trace_;
  const bool saved = form_.RunGaibuProc(sink);
  form_.Trace = nullptr;
  return saved;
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
  NamedFileSink sink(target);
  if (!RunIntoSink(sink)) {
    failure = {target, u"cannot be written"};
    return false;
  }
  return true;
}

bool Session::RunToStandardOutput(Failure& failure) {
  StandardOutputSink sink;
  if (!RunIntoSink(sink)) {
    failure = {u"standard output", u"cannot be written"};
    return false;
  }
  return true;
}

bool Session::RunToWriter(const std::function<bool(std::string_view)>& write, Failure& failure) {
  WriterSink sink(write);
  if (!RunIntoSink(sink)) {
    failure = {u"the answer", u"cannot be written"};
    return false;
  }
  return true;
}

bool Session::RunForRecord(Failure& failure) {
  kindsBefore_.clear();
  for (int32_t p = 0; p < readCount_; ++p) {
    kindsBefore_.push_back(form_.JG->EntNo[static_cast<std::size_t>(p)].yn);
  }
  DiscardingSink sink;
  if (!RunIntoSink(sink)) {
    failure = {u"the answer", u"could not be made"};
    return false;
  }
  return true;
}

}  // namespace tomarigi::cli
