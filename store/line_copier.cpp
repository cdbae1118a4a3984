// The exchange file's lines taken over by the answer: noted while reading, read back while
// writing.
#include "store/line_copier.hpp"

#include <algorithm>
#include <utility>

namespace tomarigi {

namespace {

// Lines are read back this much at a time; the file is read again once over, in order.
constexpr std::size_t kWindowBytes = std::size_t{1} << 18;

}  // namespace

void LineCopier::Begin() {
  Clear();
  noting_ = true;
}

void LineCopier::Reserve(std::size_t positions) {
  if (!noting_) return;
  length_.reserve(positions);
  gap_.reserve(positions);
}

void LineCopier::Keep(std::unique_ptr<platform::InputFile> file) {
  noting_ = false;
  if (!file || !file->IsOpen() || length_.empty()) {
    Clear();
    return;
  }
  // A file written to while it was read may hold other lines than the ones read.
  if (!file->Unchanged()) {
    Clear();
    return;
  }
  file_ = std::move(file);
  fileSize_ = file_->Size();
}

void LineCopier::Clear() {
  noting_ = false;
  decltype(length_)().swap(length_);
  decltype(gap_)().swap(gap_);
  decltype(far_)().swap(far_);
  notedEnd_ = 0;
  cursor_ = 0;
  cursorEnd_ = 0;
  nextFar_ = 0;
  file_.reset();
  fileSize_ = 0;
  decltype(window_)().swap(window_);
  windowAt_ = 0;
  windowBytes_ = 0;
  failed_ = false;
}

// Reads the window from offset on; a read that fails or stops short of the file's size as it
// was ends the reading back for good. So does a file that has changed since it was opened (its
// size, modification or change time), looked at once the window is read: a write that reached
// the window's bytes changed them first, so every line copied from it is a line that was read.
// One look per window costs next to nothing; comparing each window with the bytes first read
// would cost keeping those bytes, or a digest of them, for the whole run.
bool LineCopier::Fill(std::uint64_t offset) {
  if (window_.empty()) window_.resize(kWindowBytes);
  windowAt_ = offset;
  windowBytes_ = 0;
  const std::size_t want =
      static_cast<std::size_t>(std::min<std::uint64_t>(kWindowBytes, fileSize_ - offset));
  while (windowBytes_ < want) {
    const std::ptrdiff_t got =
        file_->ReadAt(offset + windowBytes_, window_.data() + windowBytes_, want - windowBytes_);
    if (got <= 0) {
      failed_ = true;
      return false;
    }
    windowBytes_ += static_cast<std::size_t>(got);
  }
  if (!file_->Unchanged()) {
    failed_ = true;
    return false;
  }
  return true;
}

}  // namespace tomarigi
