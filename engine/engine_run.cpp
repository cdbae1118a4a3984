// The run driver: walks the indicated points, and for each picks, collects the nodes and
// replaces the picked curve; then writes the answer. The Escape key can stop it at any point.
#include <memory>

#include "app/unit1.hpp"
#include "engine/engine_detail.hpp"
#include "engine/engine_index.hpp"
#include "platform/queries.hpp"

namespace tomarigi {
namespace detail {
namespace {

EscapeQuery escapeQuery = nullptr;

}  // namespace

bool EscapeWatch::StopNow() {
  credit_ = kEscapeWork;
  if (!stopped_) stopped_ = escapeQuery ? escapeQuery() : EscapePressed();
  return stopped_;
}

void SetEscapeQuery(EscapeQuery query) { escapeQuery = query; }

}  // namespace detail

void TForm1::RunGaibuProc() { RunGaibuProc(ExeFolder + u"JWC_TEMP.TXT"); }

void TForm1::RunGaibuProc(const std::u16string& fn) {
  if (!JG) return;
  const auto pointSlots = static_cast<int32_t>(JG->IPoints.size());
  // Escape is looked at before each point and within the passes over the store.
  detail::EscapeWatch escape;
  {
    // The index is built only when there is a point to look for. The form holds it, and the
    // watch, only while the points are walked.
    std::unique_ptr<detail::EngineIndex> engineIndex;
    struct RunScope {
      TForm1& form;
      ~RunScope() {
        form.runIndex_ = nullptr;
        form.runEscape_ = nullptr;
      }
    } scope{*this};
    for (int32_t i = 1; i <= 99 && i < pointSlots; ++i) {
      const TJwwIndPoint& point = JG->IPoints[static_cast<std::size_t>(i)];
      // The walk ends at the first empty slot; later points are not looked at.
      if (!point.flg || escape.StopNow()) break;
      if (!engineIndex) {
        engineIndex = std::make_unique<detail::EngineIndex>(*JG);
        runIndex_ = engineIndex.get();
        runEscape_ = &escape;
      }
      int32_t kind = 0, index = -1;
      double fx = 0.0, fy = 0.0;
      const int32_t pos = PickNearestEntity(kind, index, point.x, point.y, fx, fy);
      if (escape.Stopped()) break;
      if (Trace) TracePick(i, point, pos, kind, index, fx, fy);
      if (pos == -1) continue;
      const int32_t stretch = CollectNodes(pos, kind, index, fx, fy);
      if (escape.Stopped()) break;
      if (Trace) TraceNodes(kind, index, stretch);
      ReplaceEntity(pos, kind, index, stretch);
      if (Trace) TracePieces();
    }
  }
  cp = {};
  ch = {};
  // A big answer goes on to its file while it is built instead of being held whole.
  JG->BeginAnswer(fn);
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
  JG->SaveTempFile(fn);
}

}  // namespace tomarigi
