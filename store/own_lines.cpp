// The exchange file's lines taken over by the answer: noted while reading, read back while
// writing.
#include "store/own_lines.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

#include "base/word_bytes.hpp"

namespace tomarigi {

namespace {

// Lines are read back this much at a time; the file is read again once over, in order.
constexpr std::size_t kWindowBytes = std::size_t{1} << 18;
constexpr std::size_t kWindowSlack = 8;
// Offsets are kept in 32 bits, plus one.
constexpr std::uint64_t kMaxOffset = std::numeric_limits<std::uint32_t>::max() - 1;

// The first byte below a blank from p on: a line's end, since the lines taken over hold only
// digits, signs, points, letters and blanks. Reads whole words; a zero byte must follow.
const char* ControlByte(const char* p) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  for (;; p += 8) {
    const std::uint64_t x = detail::LoadWord(p);
    const std::uint64_t below = (x - kOnes * 0x20) & ~x & detail::kHighBits;
    if (below != 0) return p + std::countr_zero(below) / 8;
  }
}

}  // namespace

void OwnLines::Begin() {
  Clear();
  noting_ = true;
}

void OwnLines::Reserve(std::size_t positions) {
  if (noting_) at_.reserve(positions);
}

void OwnLines::Note(int32_t pos, std::uint64_t offset) {
  if (!noting_ || pos < 0 || offset > kMaxOffset) return;
  const auto at = static_cast<std::size_t>(pos);
  if (at_.size() < at) at_.resize(at, 0);
  if (at_.size() == at) at_.push_back(static_cast<std::uint32_t>(offset + 1));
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
  if (window_.empty()) window_.resize(kWindowBytes + kWindowSlack);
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
  std::memset(window_.data() + windowBytes_, 0, kWindowSlack);
  return true;
}

bool OwnLines::LineOf(int32_t pos, std::string_view& line) {
  if (!file_ || failed_ || pos < 0 || static_cast<std::size_t>(pos) >= at_.size()) return false;
  const std::uint32_t noted = at_[static_cast<std::size_t>(pos)];
  if (noted == 0) return false;
  const std::uint64_t offset = noted - 1;
  if (offset >= fileSize_) return false;
  for (bool refilled = false;; refilled = true) {
    if (offset >= windowAt_ && offset < windowAt_ + windowBytes_) {
      const char* const begin = window_.data() + (offset - windowAt_);
      const char* const end = ControlByte(begin);
      // A line that runs into the slack goes on past the window, unless the file ends there.
      const bool whole =
          end < window_.data() + windowBytes_ || windowAt_ + windowBytes_ == fileSize_;
      if (whole) {
        line = std::string_view(begin, static_cast<std::size_t>(end - begin));
        return true;
      }
    }
    if (refilled || !Fill(offset)) return false;
  }
}

}  // namespace tomarigi
