// The main form: prepares the run when it is shown, runs it while it closes, and keeps the
// window position in a small file beside the executable.
#include "app/unit1.hpp"

#include <string_view>

#include "geom/numbers.hpp"
#include "platform/queries.hpp"
#include "platform/text_codec.hpp"

namespace tomarigi {

std::u16string ExeFolder;

namespace {

constexpr int32_t kDefaultWindowPos = 50;

bool IsPathDelimiter(char16_t c) { return c == platform::PathSeparator() || c == u'/'; }

// The folder part of path, ending in its separator; empty when path names no folder.
std::u16string FolderOf(std::u16string_view path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsPathDelimiter(path[i - 1])) return std::u16string(path.substr(0, i));
  }
  return {};
}

// path with the extension of its file name replaced by ext; appended when the name has none.
// A dot in a folder name is not an extension.
std::u16string ChangeExtension(std::u16string_view path, std::u16string_view ext) {
  for (std::size_t i = path.size(); i > 0; --i) {
    const char16_t c = path[i - 1];
    if (IsPathDelimiter(c)) break;
    if (c == u'.') return std::u16string(path.substr(0, i - 1)) + std::u16string(ext);
  }
  return std::u16string(path) + std::u16string(ext);
}

}  // namespace

TForm1::TForm1(platform::FormWindow& window) : window_(window) {}

void TForm1::FormShow() { FormShowAt(platform::ExecutablePath()); }

void TForm1::FormShowAt(const std::u16string& exePath) {
  window_.Minimise();
  ExeFolder = FolderOf(exePath);
  DatFile = ChangeExtension(exePath, u".dat");
  OpenDatFile();
  window_.SetLeft(Fmx);
  window_.SetTop(Fmy);
  window_.SetLabelText(u"");
  OKflag = true;
  JG = std::make_unique<TJGdata>();
  exchangeTrace_.KeepInput(ExeFolder, ExeFolder + u"JWC_TEMP.TXT");
  // A missing exchange file leaves an empty store and the run goes on; one that cannot be
  // read is looked at again when the form closes.
  JG->OpenTempFile(ExeFolder + u"JWC_TEMP.TXT");
  JG->S_Init();
  AppMode = 1;
  if (const auto arg = platform::FirstArgument()) {
    if (*arg == u"/2") {
      AppMode = 2;
    } else if (*arg == u"/3") {
      AppMode = 3;
    }
  }
  window_.Close();
}

void TForm1::FormClose() {
  // Without a store (the form closed before it was shown, or a second time) there is nothing
  // to run and no position of a run to keep.
  if (OKflag && JG) {
    if (JG->TempFileUnreadable()) {
      // What was read may be part of the selection only, and the host would replace the whole
      // selection by it: no answer instead, so that the drawing stays as it was.
      JG->DropTempFile(ExeFolder + u"JWC_TEMP.TXT");
    } else {
      RunGaibuProc();
      exchangeTrace_.KeepAnswer(ExeFolder + u"JWC_TEMP.TXT");
    }
    Fmx = window_.Left();
    Fmy = window_.Top();
    SaveDatFile();
  }
  JG.reset();
}

void TForm1::Button1Click() {
  OKflag = true;
  window_.Close();
}

void TForm1::Button2Click() {
  OKflag = false;
  window_.Close();
}

void TForm1::OpenDatFile() {
  Fmx = kDefaultWindowPos;
  Fmy = kDefaultWindowPos;
  if (!FileFound(DatFile)) return;
  std::vector<std::u16string> lines;
  if (!platform::ReadTextLines(DatFile, lines)) return;
  if (lines.size() > 0) Fmx = TextToInt(lines[0]);
  if (lines.size() > 1) Fmy = TextToInt(lines[1]);
}

void TForm1::SaveDatFile() {
  const std::vector<std::u16string> lines = {IntToText(Fmx), IntToText(Fmy)};
  if (!platform::WriteTextLines(DatFile, lines, /*utf8WithMark=*/true)) {
    if (FileFound(DatFile)) RemoveFile(DatFile);
  }
}

}  // namespace tomarigi
