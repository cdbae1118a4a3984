// The main form: prepares the run when it is shown, runs it while it closes, and keeps the
// window position in a small file beside the executable.
#include "app/unit1.hpp"

#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "geom/numbers.hpp"
#include "platform/queries.hpp"
#include "platform/text_codec.hpp"

namespace tomarigi {

namespace {

constexpr int32_t kDefaultWindowPos = 50;
// The most of the position file that is read.
constexpr std::size_t kDatFileBytes = 512;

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

TForm1::TForm1(platform::FormWindow& window) : EscapeKey(&EscapePressed), window_(window) {}

void TForm1::FormShow() { FormShowAt(platform::ExecutablePath()); }

// Memory can run out anywhere in a run: the run ends then without an answer. The form catches
// it here rather than at the program's entry, since on Windows its handlers run under the
// system's message dispatch, which no exception may cross.
void TForm1::FormShowAt(const std::u16string& exePath) {
  try {
    ShowRun(exePath);
  } catch (const std::bad_alloc&) {
    EndWithoutAnswer();
  } catch (const std::length_error&) {  // a size beyond what any allocation can hold
    EndWithoutAnswer();
  }
}

void TForm1::ShowRun(const std::u16string& exePath) {
  window_.Minimise();
  // Without its own folder, whole, the command has no exchange file: it reads and writes
  // nothing, rather than take another folder (the working one) for its own.
  if (FolderOf(exePath).empty()) {
    OKflag = false;
    window_.Close();
    return;
  }
  ExeFolder = FolderOf(exePath);
  DatFile = ChangeExtension(exePath, u".dat");
  OpenDatFile();
  window_.SetLeft(Fmx);
  window_.SetTop(Fmy);
  window_.SetLabelText(u"");
  OKflag = true;
  JG = std::make_unique<TJGdata>();
  exchangeTrace_.KeepInput(ExeFolder, ExchangeFile(), platform::FirstArgument());
  // A missing exchange file leaves an empty store and the run goes on; one that cannot be
  // read is looked at again when the form closes.
  JG->OpenTempFile(ExchangeFile(), ReadTuning);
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
  try {
    CloseRun();
  } catch (const std::bad_alloc&) {
    EndWithoutAnswer();
  } catch (const std::length_error&) {
    EndWithoutAnswer();
  }
}

void TForm1::CloseRun() {
  // Without a store (the form closed before it was shown, or a second time) there is nothing
  // to run and no position of a run to keep.
  if (OKflag && JG) {
    if (JG->TempFileUnreadable()) {
      // What was read may be part of the selection only, and the host would replace the whole
      // selection by it: no answer instead, so that the drawing stays as it was.
      JG->DropTempFile(ExchangeFile());
    } else {
      RunGaibuProc();
      exchangeTrace_.KeepAnswer(ExchangeFile());
    }
    Fmx = window_.Left();
    Fmy = window_.Top();
    SaveDatFile();
  }
  JG.reset();
}

void TForm1::EndWithoutAnswer() {
  OKflag = false;
  platform::FileIdentity read;
  bool lookedAt = false, utf8 = false;
  if (JG) {
    lookedAt = JG->TempFileLookedAt();
    read = JG->TempFileIdentity();
    utf8 = JG->MojiCode;
  }
  JG.reset();  // its memory goes first
  if (ExeFolder.empty()) return;
  const std::u16string exchange = ExchangeFile();
  if (!lookedAt) read = platform::IdentityOf(exchange);
  DropExchangeFile(exchange, read, utf8);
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
  // Its two lines are all it holds: what a file of any size holds beyond them is never read.
  if (!platform::ReadTextHead(DatFile, kDatFileBytes, lines)) return;
  if (lines.size() > 0) Fmx = TextToInt(lines[0]);
  if (lines.size() > 1) Fmy = TextToInt(lines[1]);
}

void TForm1::SaveDatFile() {
  const std::vector<std::u16string> lines = {IntToText(Fmx), IntToText(Fmy)};
  if (!platform::WriteTextLines(DatFile, lines, /*utf8WithMark=*/true, Replacing)) {
    if (FileFound(DatFile)) RemoveFile(DatFile);
  }
}

// ---- Recolouring engine ----------------------------------------------------------------------

template <class F>
void TForm1::WithNodes(F&& fn) {
  CurveNodes nodes{cn, std::move(cp), std::move(ch)};
  fn(nodes);
  cn = nodes.count;
  cp = std::move(nodes.found);
  ch = std::move(nodes.ordered);
}

void TForm1::RunGaibuProc() { RunGaibuProc(ExeFolder + u"JWC_TEMP.TXT"); }

void TForm1::RunGaibuProc(const std::u16string& fn) {
  if (!JG) return;
  ExchangeFileSink sink = JG->ExchangeFileAt(fn, Replacing);
  RunGaibuProc(sink);
}

bool TForm1::RunGaibuProc(AnswerSink& sink) {
  if (!JG) return false;
  EscapeWatch escape(EscapeKey);
  const RunOptions options{AppMode, IndexTuning, NodeTuning};
  WithNodes([&](CurveNodes& nodes) { Recolour(*JG, options, escape, Trace, nodes); });
  cp = {};
  ch = {};
  // A big answer goes on to its sink while it is built instead of being held whole.
  JG->BeginAnswer(sink);
  JG->SendMem(u"hd");
  if (escape.Stopped()) {
    // The answer of a run whose writing Escape stops at its first entity: the buffer, with
    // the deletion record, is dropped, and only the host's layer group and layer follow.
    JG->StopJwwGaibu();
    JG->S_LGrp(JG->CurLGrp);
    JG->S_Lay(JG->CurLay);
  } else {
    JG->S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  }
  return JG->SaveAnswer(sink);
}

int32_t TForm1::PickNearestEntity(int32_t& kind, int32_t& index, double x, double y, double& fx,
                                  double& fy) {
  PickedEntity picked;
  if (JG) {
    EscapeWatch never;
    picked = PickNearest(*JG, x, y, never);
  }
  kind = picked.kind;
  index = picked.index;
  fx = picked.fx;
  fy = picked.fy;
  return picked.pos;
}

int32_t TForm1::CollectNodes(int32_t pos, int32_t kind, int32_t index, double fx, double fy) {
  if (!JG) return -2;
  int32_t stretch = -2;
  WithNodes([&](CurveNodes& nodes) {
    EscapeWatch never;
    tomarigi::CollectNodes(*JG, PickedEntity{pos, kind, index, fx, fy}, NodeTuning, never, nodes);
    stretch = nodes.stretch;
  });
  return stretch;
}

void TForm1::AddNode(int32_t& count, double x, double y) { tomarigi::AddNode(cp, count, x, y); }

int32_t TForm1::CrossLineWithCurve(double& ox1, double& oy1, double lx1, double ly1, double lx2,
                                   double ly2, double cx, double cy, double r, double he, double sa,
                                   double ea, double ka, double& ox2, double& oy2) {
  return tomarigi::CrossLineWithCurve(ox1, oy1, lx1, ly1, lx2, ly2, cx, cy, r, he, sa, ea, ka, ox2,
                                      oy2);
}

int32_t TForm1::CrossCurves(double& ox1, double& oy1, const TCurve& A, const TCurve& B, double& ox2,
                            double& oy2, double& ox3, double& oy3, double& ox4, double& oy4) {
  return tomarigi::CrossCurves(ox1, oy1, A, B, ox2, oy2, ox3, oy3, ox4, oy4);
}

void TForm1::ReplaceEntity(int32_t pos, int32_t kind, int32_t index, int32_t stretch) {
  if (!JG) return;
  WithNodes([&](CurveNodes& nodes) {
    nodes.stretch = stretch;
    tomarigi::ReplaceEntity(*JG, PickedEntity{pos, kind, index, 0.0, 0.0}, nodes, AppMode, Trace);
  });
}

void TForm1::ApplyNewPen() {
  if (JG) tomarigi::ApplyNewPen(*JG, AppMode, Trace);
}

void TForm1::TracePick(int32_t number, const TJwwIndPoint& point, int32_t pos, int32_t kind,
                       int32_t index, double fx, double fy) {
  tomarigi::TracePick(*Trace, number, point, PickedEntity{pos, kind, index, fx, fy});
}

void TForm1::TraceNodes(int32_t kind, int32_t index, int32_t stretch) {
  WithNodes([&](CurveNodes& nodes) {
    nodes.stretch = stretch;
    tomarigi::TraceNodes(*Trace, *JG, PickedEntity{-1, kind, index, 0.0, 0.0}, nodes);
  });
}

void TForm1::TracePieces() { tomarigi::TracePieces(*Trace, *JG); }

}  // namespace tomarigi
