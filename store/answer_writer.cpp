// The threaded writer: the second thread that writes blocks of lines to the answer's sink.
#include "store/answer_writer.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>

namespace tomarigi {

namespace {

// The answer goes to the file in pieces of about this size, so saving never holds a second
// full copy of it.
constexpr std::size_t kSaveChunk = std::size_t{1} << 20;
constexpr std::size_t kFirstChunk = std::size_t{1} << 16;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::atomic<void (*)()> pauseForTests{nullptr};

void PauseForTests() {
  if (void (*pause)() = pauseForTests.load()) pause();
}

}  // namespace

// ---- ChunkedOutput ------------------------------------------------------------------------

void ChunkedOutput::Grow(std::size_t capacity) {
  std::unique_ptr<char[]> bigger(new char[capacity]);
  if (used_ > 0) std::memcpy(bigger.get(), chunk_.get(), used_);
  chunk_ = std::move(bigger);
  capacity_ = capacity;
}

char* ChunkedOutput::Room(std::size_t n) {
  if (used_ > 0 && used_ + n > kSaveChunk) Flush();
  if (used_ + n > capacity_) {
    Grow(std::max(used_ + n, std::clamp(capacity_ * 2, kFirstChunk, kSaveChunk)));
  }
  return chunk_.get() + used_;
}

void ChunkedOutput::Commit(std::size_t length) { used_ += length; }

void ChunkedOutput::Add(std::string_view bytes) {
  if (bytes.size() >= kSaveChunk) {  // big enough to go out as it is
    Flush();
    PauseForTests();
    if (ok_) ok_ = sink_.Write(bytes);
    return;
  }
  std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
  Commit(bytes.size());
}

bool ChunkedOutput::Flush() {
  if (used_ > 0) {
    PauseForTests();
    if (ok_) ok_ = sink_.Write(std::string_view(chunk_.get(), used_));
    used_ = 0;
  }
  return ok_;
}

// ---- AnswerWriter -------------------------------------------------------------------------

AnswerWriter::AnswerWriter(AnswerSink& sink) : sink_(sink), out_(sink) {}

AnswerWriter::~AnswerWriter() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void AnswerWriter::SetPauseForTests(void (*pause)()) { pauseForTests.store(pause); }

void AnswerWriter::Wait() {
  if (!thread_.joinable()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !pending_; });
}

void AnswerWriter::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return pending_ || quit_; });
    if (!pending_) return;
    lock.unlock();
    Write(block_, block_.First() + block_.Count(), blockUtf8_);
    lock.lock();
    pending_ = false;
    busy_.store(false, std::memory_order_relaxed);
    changed_.notify_all();
  }
}

void AnswerWriter::Write(const OutputBlock& block, int32_t last, bool utf8) {
  PauseForTests();
  try {
    if (utf8 && block.First() == 0) out_.Add(kUtf8Mark);
    block.WriteText(out_, block.First(), last, !utf8);
  } catch (const std::exception&) {  // no memory for the text: the answer cannot be whole
    failed_ = true;
  }
}

void AnswerWriter::HandOn(OutputLines& lines, bool utf8) {
  Wait();
  lines.HandOver(block_);
  blockUtf8_ = utf8;
  if (!thread_.joinable() && !noThread_) {
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::exception&) {
      noThread_ = true;
    }
  }
  if (noThread_) {
    Write(block_, block_.First() + block_.Count(), utf8);
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    pending_ = true;
    busy_.store(true, std::memory_order_relaxed);
  }
  changed_.notify_all();
}

bool AnswerWriter::Finish(const OutputLines& lines, int32_t last, bool utf8) {
  Wait();
  if (!sink_.IsOpen()) return false;
  const OutputBlock& held = lines.Held();
  try {
    if (utf8 && held.First() == 0) out_.Add(kUtf8Mark);
    if (last <= 0) {
      out_.Add("hq\r\n");
    } else {
      held.WriteText(out_, held.First(), last, !utf8);
    }
  } catch (const std::exception&) {
    failed_ = true;
  }
  return out_.Flush() && !failed_ && sink_.Commit();
}

}  // namespace tomarigi
