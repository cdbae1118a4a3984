// Lines of the exchange file made ready for the record table a batch at a time, so that a
// batch can be filled on the reading thread and applied on the store's (store/reading_thread.hpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/default_init_allocator.hpp"
#include "platform/text_codec.hpp"

namespace tomarigi {

class TJGdata;

namespace detail {

class Words;

// The 1-based line of each entity's record, by index position, as the records are applied.
struct RecordLineNotes {
  std::vector<int32_t>& lines;
  int32_t last = 0;  // the line applied last

  // After the record of the next line: the entities it added came from it.
  void Note(int32_t entities) {
    ++last;
    if (static_cast<std::size_t>(entities) > lines.size()) {
      lines.resize(static_cast<std::size_t>(entities), last);
    }
  }
};

// Lines of a two-byte-encoding file (ANSI or UTF-8) made ready for the record table, a batch at
// a time: plain lines as their four numbers, other ASCII lines as their bytes (the words are
// cut from them without decoding), other lines decoded. A batch holds no reference to the
// reader's buffer, so it can be filled on one thread and applied on another; it allocates
// nothing once it has grown to its largest lines.
class LineBatch {
 public:
  // A batch is full at this many lines, or bytes of lines.
  static constexpr std::size_t kFullLines = 8192;
  static constexpr std::size_t kFullBytes = std::size_t{1} << 18;

  // Fills the batch from lines until it is full or the lines end; false at the end.
  // Plain lines are read here only when readPlain is set; otherwise Apply reads them.
  bool Fill(platform::TextLineReader& lines, bool readPlain);
  // Applies the batch's records to the store, in file order; with notes, notes the line of each
  // entity's record.
  void Apply(TJGdata& jg, Words& words, RecordLineNotes* notes = nullptr);

 private:
  template <bool kNoting>
  void ApplyEach(TJGdata& jg, Words& words, RecordLineNotes* notes);

  enum class Kind : uint8_t { kPlain, kAscii, kWide };
  struct Entry {
    Kind kind;
    bool asWritten;        // a plain line whose numbers are as the writer writes them
    std::size_t at;        // into plain_, bytes_ or wide_
    std::size_t size;      // of the line: bytes, or code units for a decoded one
    std::uint64_t offset;  // of the line in the file
  };

  bool readPlain_ = true;
  // Room made once and default-initialised: only what a batch fills is ever touched.
  std::vector<Entry, DefaultInitAllocator<Entry>> entries_;  // the first count_ are the batch's
  std::size_t count_ = 0;
  std::vector<double, DefaultInitAllocator<double>> plain_;
  std::string bytes_;
  std::u16string wide_;
  std::u16string decoded_;
};

}  // namespace detail
}  // namespace tomarigi
