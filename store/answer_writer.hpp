// The threaded writer: a block of held lines handed on is given its text, encoded and written to
// the answer's sink on a second thread while the writer fills the next block.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "base/pipeline.hpp"
#include "store/answer_sink.hpp"
#include "store/output_lines.hpp"

namespace tomarigi {

// How the threaded writer works.
struct AnswerOptions {
  // For tests: called on the second thread before it writes a block and before each chunk, to
  // let the two threads meet at other moments. Null (the default) calls nothing.
  void (*pauseForTests)() = nullptr;
};

// Collects the encoded answer and hands it to the sink in chunks; remembers the first failure.
// Its chunk is kept from one block to the next.
class ChunkedOutput : public TextSink {
 public:
  ChunkedOutput(AnswerSink& sink, void (*pause)()) : sink_(sink), pause_(pause) {}

  void Add(std::string_view bytes) override;
  char* Room(std::size_t n) override;
  void Commit(std::size_t length) override;
  // Writes what the chunk still holds; false when any write failed.
  bool Flush();

 private:
  void Grow(std::size_t capacity);
  void Pause() const {
    if (pause_ != nullptr) pause_();
  }

  AnswerSink& sink_;
  void (*pause_)();
  // The chunk grows as it fills: a small answer never touches a whole chunk of fresh memory.
  std::unique_ptr<char[]> chunk_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  bool ok_ = true;
};

// The answer of a run that sent nothing, as the save writes it: "hq", after the UTF-8 mark when
// the input had one. The host then leaves the drawing as it was.
std::string EmptyAnswer(bool utf8);

class AnswerWriter {
 public:
  // Writes to sink, which must be open and outlive the writer; the thread starts with the first
  // hand-on.
  explicit AnswerWriter(AnswerSink& sink, const AnswerOptions& options = {});
  // Waits for the block under way.
  ~AnswerWriter();
  AnswerWriter(const AnswerWriter&) = delete;
  AnswerWriter& operator=(const AnswerWriter&) = delete;

  bool IsOpen() const { return sink_.IsOpen(); }
  AnswerSink& Sink() const { return sink_; }
  // Whether the second thread is writing a block now: the writer then does better to give
  // lines their text itself than to wait for the thread at the next hand-on.
  bool Busy() const { return busy_.load(std::memory_order_relaxed); }
  // Waits for the block before, then takes the lines that lines holds (lines goes on in that
  // block's storage) and writes them on the second thread, with the UTF-8 mark before the
  // first line of all when utf8, else in the code page. Without a thread, here and now.
  void HandOn(OutputLines& lines, bool utf8);
  // Waits for the block under way, writes the held lines up to last on this thread and commits
  // the sink; false when any write of the answer failed or nothing could be written.
  bool Finish(const OutputLines& lines, int32_t last, bool utf8);

 private:
  void Wait();
  void Run();
  void Pause() const {
    if (options_.pauseForTests != nullptr) options_.pauseForTests();
  }
  // The block's text to the sink; a failure that leaves no room for the text fails the answer.
  void Write(const OutputBlock& block, int32_t last, bool utf8);

  AnswerSink& sink_;
  AnswerOptions options_;
  ChunkedOutput out_;
  OutputBlock block_;  // the lines being written, or the storage they leave for the next ones
  bool blockUtf8_ = false;
  bool failed_ = false;  // a failure other than the sink's own

  // A block goes to the thread through todo_ and comes back through done_; one is out at most.
  HandOff<bool> todo_{1};
  HandOff<bool> done_{1};
  bool withThread_ = false;        // a block is with the thread
  bool noThread_ = false;          // the thread could not be started: the work is done in place
  std::atomic<bool> busy_{false};  // a block is with the thread, for reading without a lock
  std::optional<std::jthread> thread_;  // last: stopped before the hand-offs go
};

}  // namespace tomarigi
