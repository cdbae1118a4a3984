// The reading thread and its hand-off of batches to the store's thread.
#include "store/reading_thread.hpp"

#include <utility>

namespace tomarigi::detail {

ReadingThread::ReadingThread(platform::TextLineReader& lines, void (*pause)())
    : lines_(lines), pause_(pause) {
  for (std::size_t k = 0; k < kBatches; ++k) free_.Put(k);
}

bool ReadingThread::Start() {
  thread_ = TryStartThread([this] { FillAllOrFail(); });
  return thread_.has_value();
}

void ReadingThread::ApplyAll(TJGdata& jg, Words& words, RecordLineNotes* notes) {
  for (;;) {
    // With no batch ready this thread would only wait: it backs the room itself.
    if (full_.Empty() && !finished_.load()) {
      if (std::optional<std::vector<StoreRoom::Room>> rooms = rooms_.TryTake()) {
        StoreRoom::Back(*rooms);
      }
    }
    const std::optional<std::size_t> k = full_.Take();
    if (!k) return;
    batches_[*k].Apply(jg, words, notes);
    // The room not yet backed gives way to the room the arrays grew to now.
    rooms_.TryTake();
    rooms_.Put(room_.Update(jg));
    free_.Put(*k);
  }
}

// Both hand-offs closed: a filler still at work stops at its next batch.
void ReadingThread::Stop() {
  free_.Close();
  full_.Close();
  thread_.reset();  // joins
}

void ReadingThread::FillAllOrFail() {
  try {
    FillAll();
  } catch (...) {
    failure_ = std::current_exception();
    finished_.store(true);
    full_.Close();
  }
}

void ReadingThread::FillAll() {
  for (bool more = true; more;) {
    const std::optional<std::size_t> k = free_.Take();
    if (!k) break;
    // While the applier has a batch waiting, this thread is ahead: it backs the room and reads
    // the plain lines too; otherwise it leaves them to the applier. Who does either changes no
    // value.
    const bool readPlain = !full_.Empty();
    if (readPlain) {
      if (std::optional<std::vector<StoreRoom::Room>> rooms = rooms_.TryTake()) {
        StoreRoom::Back(*rooms);
      }
    }
    more = batches_[*k].Fill(lines_, readPlain);
    if (pause_ != nullptr) pause_();
    if (!full_.Put(*k)) break;
  }
  finished_.store(true);
  full_.Close();
}

}  // namespace tomarigi::detail
