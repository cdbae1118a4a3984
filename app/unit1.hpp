// The main form: prepares the run when shown, runs it when closed, and remembers its window
// position. Its engine methods are the steps of the recolouring engine (engine/engine.hpp) over
// the form's store, nodes and pen mode.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/exchange_trace.hpp"
#include "engine/engine.hpp"
#include "engine/run_trace.hpp"
#include "platform/platform.hpp"
#include "store/jgdata.hpp"

namespace tomarigi {

class TForm1 {
 public:
  explicit TForm1(platform::FormWindow& window);

  // Event handlers.
  void FormShow();
  // FormShow as if the executable were exePath: the run's folder and position file follow it.
  void FormShowAt(const std::u16string& exePath);
  void FormClose();
  void Button1Click();
  void Button2Click();

  void OpenDatFile();
  void SaveDatFile();

  // ---- Recolouring engine --------------------------------------------------------------------
  // Recolour over the store, then the answer written over the exchange file.
  void RunGaibuProc();
  // The same run with its answer saved over fn instead of the exchange file beside the
  // executable.
  void RunGaibuProc(const std::u16string& fn);
  // The same run with its answer written to sink; false when it could not be written whole.
  bool RunGaibuProc(AnswerSink& sink);
  // Position in EntNo of the nearest line, circle or arc, or -1.
  int32_t PickNearestEntity(int32_t& kind, int32_t& index, double x, double y, double& fx,
                            double& fy);
  // Fills cn, cp, ch for the picked entity; returns the stretch that holds the foot.
  int32_t CollectNodes(int32_t pos, int32_t kind, int32_t index, double fx, double fy);
  void AddNode(int32_t& count, double x, double y);
  int32_t CrossLineWithCurve(double& ox1, double& oy1, double lx1, double ly1, double lx2,
                             double ly2, double cx, double cy, double r, double he, double sa,
                             double ea, double ka, double& ox2, double& oy2);
  int32_t CrossCurves(double& ox1, double& oy1, const TCurve& A, const TCurve& B, double& ox2,
                      double& oy2, double& ox3, double& oy3, double& ox4, double& oy4);
  void ReplaceEntity(int32_t pos, int32_t kind, int32_t index, int32_t stretch);
  void ApplyNewPen();

  // Records of the run for tools; called only while Trace is set.
  void TracePick(int32_t number, const TJwwIndPoint& point, int32_t pos, int32_t kind,
                 int32_t index, double fx, double fy);
  void TraceNodes(int32_t kind, int32_t index, int32_t stretch);
  void TracePieces();

  // The folder of the executable, ending in the path separator; set when the form is shown and
  // kept for the rest of the program, as the form is.
  std::u16string ExeFolder;
  std::u16string DatFile;
  bool OKflag = false;
  int32_t Fmx = 50;
  int32_t Fmy = 50;
  int32_t AppMode = 1;
  int32_t cn = 0;
  std::vector<T1pField> cp;
  std::vector<T1paField> ch;
  std::unique_ptr<TJGdata> JG;
  // When set, the run records there what it did at each point; null for the host's runs.
  TRunTrace* Trace = nullptr;
  // The engine's tuning for RunGaibuProc (its mode is AppMode), and what it asks for the Escape
  // key (tests put other queries in its place). The steps called one by one pass over the whole
  // store and never look at the key.
  IndexOptions IndexTuning;
  NodeOptions NodeTuning;
  EscapeWatch::Query EscapeKey;
  // How the form reads the exchange file when shown (tests inject read faults here), and how it
  // replaces that file and the position file: the program entry has the replaced files removed
  // while the form frees its store.
  ReadOptions ReadTuning;
  platform::ReplaceOptions Replacing;

 private:
  // fn(nodes) over the form's cn, cp and ch, left as fn leaves them.
  template <class F>
  void WithNodes(F&& fn);

  void ShowRun(const std::u16string& exePath);
  void CloseRun();
  // The end of a run that has no memory to go on with: no answer, as for an unreadable input.
  void EndWithoutAnswer();

  std::u16string ExchangeFile() const { return ExeFolder + u"JWC_TEMP.TXT"; }

  platform::FormWindow& window_;
  ExchangeTrace exchangeTrace_;
};

}  // namespace tomarigi
