// The line copier: the exchange file's lines that the answer takes over as they stand. An
// entity read from a line whose numbers are written exactly as the writer writes them, one
// blank apart, keeps where that line lies in the file (the reader notes it: Begin, Note, Keep);
// the writer then copies the line from the file instead of formatting the same numbers again
// (Has, LineOf). This holds while the entity's record is as it was read: a run never edits a
// record in place, it deletes the entity and adds the pieces as new ones. Whatever must hold of
// the file before its lines are copied back is checked where it is kept (Keep) or read (Fill).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "base/default_init_allocator.hpp"
#include "platform/platform.hpp"

namespace tomarigi {

class LineCopier {
 public:
  // While reading: lines are noted only between Begin and Keep.
  void Begin();
  bool Noting() const { return noting_; }
  // Room for this many positions, reserved only.
  void Reserve(std::size_t positions);
  // The entity at index position pos came from the line of length bytes at offset; positions
  // come in ascending order, and so do offsets.
  void Note(int32_t pos, std::uint64_t offset, std::size_t length);
  // After reading: the file the lines are read back from. Without one, or with no line noted,
  // nothing is kept.
  void Keep(std::unique_ptr<platform::InputFile> file);

  // Whether the entity at pos came from a line that is kept for the answer.
  bool Has(int32_t pos) const {
    return file_ && pos >= 0 && static_cast<std::size_t>(pos) < length_.size() &&
           length_[static_cast<std::size_t>(pos)] != 0;
  }
  // The line of the entity at pos, without its line end; valid until the next call. Positions
  // are asked for in ascending order. False when it has none, when it is asked for out of order
  // or when it cannot be read back: the entity is then formatted as usual.
  bool LineOf(int32_t pos, std::string_view& line);
  // Closes the file and frees the memory; nothing is noted any more.
  void Clear();

 private:
  bool Fill(std::uint64_t offset);

  // A gap byte that sends to far_.
  static constexpr std::uint8_t kFar = 0xFF;

  bool noting_ = false;
  // Two bytes per index position: its line's length (0 for none) and the bytes between the end
  // of the line noted before and its start, or kFar when they are too many for a byte; then its
  // offset is in far_, by position.
  std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>> length_;
  std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>> gap_;
  std::vector<std::pair<int32_t, std::uint64_t>> far_;
  std::uint64_t notedEnd_ = 0;  // of the line noted last
  // Reading back: the position up to which the offsets have been followed, the end of the last
  // noted line before it and the next of far_.
  std::size_t cursor_ = 0;
  std::uint64_t cursorEnd_ = 0;
  std::size_t nextFar_ = 0;
  std::unique_ptr<platform::InputFile> file_;
  std::uint64_t fileSize_ = 0;
  // Lines are read back in file order, a window at a time.
  std::vector<char, DefaultInitAllocator<char>> window_;
  std::uint64_t windowAt_ = 0;
  std::size_t windowBytes_ = 0;
  bool failed_ = false;
};

// Inline: both run once for nearly every entity of a big selection.
// Longer lines than a length byte holds are formatted as usual; no record written the same way
// comes near.
inline void LineCopier::Note(int32_t pos, std::uint64_t offset, std::size_t length) {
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

inline bool LineCopier::LineOf(int32_t pos, std::string_view& line) {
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
