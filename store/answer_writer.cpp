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
// The buffer starts at 64 KiB and doubles up to kSaveChunk, so a short answer does not take the
// full 1 MiB.
constexpr std::size_t kFirstChunk = std::size_t{1} << 16;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kEmptyRecord = "hq\r\n";

}  // namespace

std::string EmptyAnswer(bool utf8) {
  std::string bytes(utf8 ? kUtf8Mark : std::string_view());
  bytes += kEmptyRecord;
  return bytes;
}

// ---- ChunkedOutput ------------------------------------------------------------------------

void ChunkedOutput::Grow(std::size_t capacity) {
  std::unique_ptr<char[]> bigger(new char[capacity]);
  if (used_ > 0) std::memcpy(bigger.get(), chunk_.get(), used_);
  chunk_ = std::move(bigger);
  capacity_ = capacity;
}

// The returned space is valid until the next Room, Flush or Add, and its bytes count only after
// Commit. With 1000000 bytes used and 100000 wanted, the sum passes 1048576, so the buffer is
// written out first.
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
    Pause();
    if (ok_) ok_ = sink_.Write(bytes);
    return;
  }
  std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
  Commit(bytes.size());
}

bool ChunkedOutput::Flush() {
  if (used_ > 0) {
    Pause();
    if (ok_) ok_ = sink_.Write(std::string_view(chunk_.get(), used_));
    used_ = 0;
  }
  return ok_;
}

// ---- AnswerWriter -------------------------------------------------------------------------

AnswerWriter::AnswerWriter(AnswerSink& sink, const AnswerOptions& options)
    : sink_(sink), options_(options), out_(sink, options.pauseForTests) {}

// The block with the thread is written before the thread stops.
AnswerWriter::~AnswerWriter() {
  todo_.Close();
  thread_.reset();  // joins
}

void AnswerWriter::Wait() {
  if (!withThread_) return;
  done_.Take();
  withThread_ = false;
}

void AnswerWriter::Run() {
  while (todo_.Take()) {
    Write(block_, block_.First() + block_.Count(), blockUtf8_);
    busy_.store(false, std::memory_order_relaxed);
    done_.Put(true);
  }
}

void AnswerWriter::Write(const OutputBlock& block, int32_t last, bool utf8) {
  Pause();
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
  if (!thread_ && !noThread_) {
    thread_ = TryStartThread([this] { Run(); });
    noThread_ = !thread_;
  }
  if (noThread_) {
    Write(block_, block_.First() + block_.Count(), utf8);
    return;
  }
  withThread_ = true;
  busy_.store(true, std::memory_order_relaxed);
  todo_.Put(true);
}

bool AnswerWriter::Finish(const OutputLines& lines, int32_t last, bool utf8) {
  Wait();
  if (!sink_.IsOpen()) return false;
  const OutputBlock& held = lines.Held();
  try {
    if (utf8 && held.First() == 0) out_.Add(kUtf8Mark);
    if (last <= 0) {
      out_.Add(kEmptyRecord);
    } else {
      held.WriteText(out_, held.First(), last, !utf8);
    }
  } catch (const std::exception&) {
    failed_ = true;
  }
  return out_.Flush() && !failed_ && sink_.Commit();
}

}  // namespace tomarigi
