// The reading thread: lines made ready on a second thread (store/line_batch.hpp) while the
// store's thread applies them.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <exception>
#include <optional>
#include <thread>
#include <vector>

#include "base/pipeline.hpp"
#include "platform/text_codec.hpp"
#include "store/line_batch.hpp"
#include "store/store_room.hpp"

namespace tomarigi {

class TJGdata;

namespace detail {

class Words;

// Lines made ready on a second thread, while this one applies them in file order: the store
// comes out the same, whatever the timing. Batches go round between the two through two
// hand-offs: the filler takes a free one, the applier a full one.
class ReadingThread {
 public:
  // pause, when set, is called after each batch filled (tests make the thread wait).
  ReadingThread(platform::TextLineReader& lines, void (*pause)());
  ~ReadingThread() { Stop(); }
  ReadingThread(const ReadingThread&) = delete;
  ReadingThread& operator=(const ReadingThread&) = delete;

  // False when no thread could be started.
  bool Start();
  // Applies every batch in order until the lines end.
  void ApplyAll(TJGdata& jg, Words& words, RecordLineNotes* notes);
  void Stop();
  // Rethrows on the applier's thread what ended the filler's (no memory for a batch); after Stop.
  void RethrowFailure() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  static constexpr std::size_t kBatches = 3;

  void FillAll();
  // FillAll, with what ends it kept for the applier, which then stops as at the end.
  void FillAllOrFail();

  platform::TextLineReader& lines_;
  void (*pause_)();
  std::array<LineBatch, kBatches> batches_;
  HandOff<std::size_t> free_{kBatches};
  HandOff<std::size_t> full_{kBatches};  // in file order
  // The room to back before the next batches, the latest only: whichever thread has nothing
  // better to do takes it.
  HandOff<std::vector<StoreRoom::Room>> rooms_{1};
  std::atomic<bool> finished_{false};  // the filler has put its last batch
  StoreRoom room_;                     // the applier's
  std::exception_ptr failure_;         // written by the filler before it ends
  std::optional<std::jthread> thread_;
};

}  // namespace detail
}  // namespace tomarigi
