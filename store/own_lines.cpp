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
// Offsets are kept in 32 bits, plus one.
constexpr std::uint64_t kMaxOffset = std::numeric_limits<std::uint32_t>::max() - 1;

}  // namespace

void OwnLines::Begin() {
  Clear();
  noting_ = true;
}

void OwnLines::Reserve(std::size_t positions) {
  if (!noting_) return;
  at_.reserve(positions);
  length_.reserve(positions);
}

// Longer lines than a length byte holds are formatted as usual; no record written the same way
// comes near.
void OwnLines::Note(int32_t pos, std::uint64_t offset, std::size_t length) {
  if (!noting_ || pos < 0 || offset > kMaxOffset ||
      length > std::numeric_limits<std::uint8_t>::max())
    return;
  const auto at = static_cast<std::size_t>(pos);
  if (at_.size() < at) {
    at_.resize(at, 0);
    length_.resize(at, 0);
  }
  if (at_.size() != at) return;
  at_.push_back(static_cast<std::uint32_t>(offset + 1));
  length_.push_back(static_cast<std::uint8_t>(length));
}

void OwnLines::Keep(std::unique_ptr<platform::InputFile> file) {
  noting_ = false;
  if (!file || !file->IsOpen() || at_.empty()) {
    Clear();
    return;
  }
  file_ = std::move(file);
  fileSize_ = file_->Size();
}

void OwnLines::Clear() {
  noting_ = false;
  decltype(at_)().swap(at_);
  decltype(length_)().swap(length_);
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
  if (!Has(pos) || failed_) return false;
  const auto at = static_cast<std::size_t>(pos);
  const std::uint64_t offset = at_[at] - 1;
  const std::size_t length = length_[at];
  if (offset + length > fileSize_) return false;
  if (offset < windowAt_ || offset + length > windowAt_ + windowBytes_) {
    if (!Fill(offset)) return false;
  }
  line = std::string_view(window_.data() + (offset - windowAt_), length);
  return true;
}

}  // namespace tomarigi
