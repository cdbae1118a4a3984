// The main form: prepares the run when shown, runs it when closed, and remembers its window
// position. The recolouring engine's steps are methods of the form (engine/engine_*.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/exchange_trace.hpp"
#include "engine/run_trace.hpp"
#include "platform/platform.hpp"
#include "store/jgdata.hpp"

namespace tomarigi {

namespace detail {
class EngineIndex;
class EscapeWatch;
}  // namespace detail

// One node of the picked curve, in the order found.
struct T1pField {
  double x = 0.0;
  double y = 0.0;
  int32_t mode = 0;
};

// One ordered node: a line's node turned onto the line's axis, or a curve's node with its
// parameter angle a counted from the start angle, in degrees.
struct T1paField {
  double x = 0.0;
  double y = 0.0;
  double a = 0.0;
  double l = 0.0;
  int32_t mode = 0;
};

// A curve as the engine handles it: circle, circular or elliptic arc, angles in degrees.
struct TCurve {
  double cx = 0.0, cy = 0.0, r = 0.0, he = 1.0, sa = 0.0, ea = 360.0, ka = 0.0;
};

// The folder of the executable, ending in the path separator; set when the form is shown.
extern std::u16string ExeFolder;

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
  void RunGaibuProc();
  // The same run with its answer saved over fn instead of the exchange file beside the
  // executable.
  void RunGaibuProc(const std::u16string& fn);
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

  // Records of the run for tools (engine_trace.cpp); called only while Trace is set.
  void TracePick(int32_t number, const TJwwIndPoint& point, int32_t pos, int32_t kind,
                 int32_t index, double fx, double fy);
  void TraceNodes(int32_t kind, int32_t index, int32_t stretch);
  void TracePieces();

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

 private:
  platform::FormWindow& window_;
  ExchangeTrace exchangeTrace_;
  // The spatial index and the Escape watch of the run in progress, which the pick and the node
  // collection consult; null outside RunGaibuProc, where both pass over the whole store.
  detail::EngineIndex* runIndex_ = nullptr;
  detail::EscapeWatch* runEscape_ = nullptr;
};

}  // namespace tomarigi
