// The reading thread: lines made ready on a second thread (store/line_batch.hpp) while the
// store's thread applies them.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/text_codec.hpp"
#include "store/line_batch.hpp"
#include "store/store_room.hpp"

namespace tomarigi {

class TJGdata;

namespace detail {

class Words;

// Lines made ready on a second thread, while this one applies them in file order: the store
// comes out the same, whatever the timing. Batches go round between the two; the filler waits
// for a free one, the applier for a full one.
class ReadingThread {
 public:
  // pause, when set, is called after each batch filled (tests make the thread wait).
  ReadingThread(platform::TextLineReader& lines, void (*pause)()) : lines_(lines), pause_(pause) {
    for (std::size_t k = 0; k < kBatches; ++k) free_.push_back(k);
  }
  ~ReadingThread() { Stop(); }

  // False when no thread could be started.
  bool Start() {
    try {
      thread_ = std::thread([this] { FillAll(); });
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  // Applies every batch in order until the lines end.
  void ApplyAll(TJGdata& jg, Words& words, RecordLineNotes* notes);

  void Stop();

 private:
  static constexpr std::size_t kBatches = 3;

  // Takes the room still to be backed; the lock must be held.
  void TakeRooms(std::vector<StoreRoom::Room>& rooms) {
    rooms.swap(rooms_);
    rooms_.clear();
  }

  void FillAll();

  platform::TextLineReader& lines_;
  void (*pause_)();
  std::array<LineBatch, kBatches> batches_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::size_t> free_;
  std::deque<std::size_t> full_;        // in file order
  StoreRoom room_;                      // the applier's
  std::vector<StoreRoom::Room> rooms_;  // to back before the next batches
  bool finished_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace detail
}  // namespace tomarigi
