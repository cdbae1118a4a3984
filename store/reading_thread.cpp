// The reading thread and its hand-off of batches to the store's thread.
#include "store/reading_thread.hpp"

#include <system_error>

#include "platform/platform.hpp"

namespace tomarigi::detail {

void ReadingThread::ApplyAll(TJGdata& jg, Words& words, RecordLineNotes* notes) {
  std::vector<StoreRoom::Room> rooms;
  for (;;) {
    std::size_t k = 0;
    {
      // With no batch ready this thread would only wait: it backs the room itself.
      std::unique_lock lock(mutex_);
      if (full_.empty() && !finished_) TakeRooms(rooms);
    }
    for (const StoreRoom::Room& room : rooms) platform::PrepareMemory(room.at, room.bytes);
    rooms.clear();
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !full_.empty() || finished_; });
      if (full_.empty()) return;
      k = full_.front();
      full_.pop_front();
    }
    batches_[k].Apply(jg, words, notes);
    const std::vector<StoreRoom::Room>& grown = room_.Update(jg);
    {
      std::lock_guard lock(mutex_);
      free_.push_back(k);
      rooms_ = grown;
    }
    changed_.notify_all();
  }
}

void ReadingThread::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void ReadingThread::FillAll() {
  std::vector<StoreRoom::Room> rooms;
  bool readPlain = false;
  for (bool more = true; more;) {
    std::size_t k = 0;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !free_.empty() || stopping_; });
      if (stopping_) break;
      k = free_.front();
      free_.pop_front();
      // While the applier has a batch waiting, this thread is ahead: it backs the room and
      // reads the plain lines too; otherwise it leaves them to the applier. Who does either
      // changes no value.
      readPlain = !full_.empty();
      if (readPlain) TakeRooms(rooms);
    }
    for (const StoreRoom::Room& room : rooms) platform::PrepareMemory(room.at, room.bytes);
    rooms.clear();
    more = batches_[k].Fill(lines_, readPlain);
    if (pause_ != nullptr) pause_();
    {
      std::lock_guard lock(mutex_);
      full_.push_back(k);
    }
    changed_.notify_all();
  }
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
  }
  changed_.notify_all();
}

}  // namespace tomarigi::detail
