// The exchange file's lines taken over by the answer: noted while reading, read back while
// writing.
#include "store/own_lines.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace tomarigi {

namespace {

// Lines are read back this much at a time; the file is read again once over, in order.
constexpr std::size_t kWindowBytes = std::size_t{1} << 18;

}  // namespace

void OwnLines::Begin() {
  Clear();
  noting_ = true;
}

void OwnLines::Reserve(std::size_t positions) {
  if (!noting_) return;
  length_.reserve(positions);
  gap_.reserve(positions);
}

// Longer lines than a length byte holds are formatted as usual; no record written the same way
// comes near.
void OwnLines::Note(int32_t pos, std::uint64_t offset, std::size_t length) {
  const auto at = static_cast<std::size_t>(pos);
  if (!noting_ || pos < 0 || at < length_.size() || offset < notedEnd_ || length == 0 ||
      length > std::numeric_limits<std::uint8_t>::max()) {
    return;
  }
  if (length_.size() < at) {
    length_.resize(at, 0);
    gap_.resize(at, 0);
  }
  const std::uint64_t gap = offset - notedEnd_;
  if (gap < kFar) {
    gap_.push_back(static_cast<std::uint8_t>(gap));
  } else {
    gap_.push_back(kFar);
    far_.emplace_back(pos, offset);
  }
  length_.push_back(static_cast<std::uint8_t>(length));
  notedEnd_ = offset + length;
}

void OwnLines::Keep(std::unique_ptr<platform::InputFile> file) {
  noting_ = false;
  if (!file || !file->IsOpen() || length_.empty()) {
    Clear();
    return;
  }
  file_ = std::move(file);
  fileSize_ = file_->Size();
}

void OwnLines::Clear() {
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
// was ends the reading back for good.
bool OwnLines::Fill(std::uint64_t offset) {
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
  return true;
}

bool OwnLines::LineOf(int32_t pos, std::string_view& line) {
  if (!Has(pos) || failed_ || static_cast<std::size_t>(pos) < cursor_) return false;
  // The offset of each noted line from the one before, up to pos.
  const auto offsetAt = [this](std::size_t at) {
    if (gap_[at] != kFar) return cursorEnd_ + gap_[at];
    while (nextFar_ + 1 < far_.size() && static_cast<std::size_t>(far_[nextFar_].first) < at) {
      ++nextFar_;
    }
    return far_[nextFar_].second;
  };
  const auto at = static_cast<std::size_t>(pos);
  for (; cursor_ < at; ++cursor_) {
    if (length_[cursor_] != 0) cursorEnd_ = offsetAt(cursor_) + length_[cursor_];
  }
  const std::uint64_t offset = offsetAt(at);
  const std::size_t length = length_[at];
  cursorEnd_ = offset + length;
  cursor_ = at + 1;
  if (offset + length > fileSize_) return false;
  if (offset < windowAt_ || offset + length > windowAt_ + windowBytes_) {
    if (!Fill(offset)) return false;
  }
  line = std::string_view(window_.data() + (offset - windowAt_), length);
  return true;
}

}  // namespace tomarigi
