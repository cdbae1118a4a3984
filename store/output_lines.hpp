// The writer's output line buffer: lines kept back to back as UTF-8 in one block, each with the
// CR LF that ends it in the answer file, so a big answer costs little more than its own size
// and an all-ASCII answer goes to the file as it stands. A numeric record is kept as its
// keyword and its values; its text is made only when the line is read or goes to the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/default_init_allocator.hpp"

namespace tomarigi {

// Where a block's text goes: pieces of text, or room that a numeric record is formatted into.
class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void Add(std::string_view bytes) = 0;
  // Room for at least n bytes, of which Commit then takes the first length.
  virtual char* Room(std::size_t n) = 0;
  virtual void Commit(std::size_t length) = 0;
};

// A run of consecutive lines with their storage: what the buffer holds, and what it hands on
// to the answer file in one piece.
class OutputBlock {
 public:
  // The number of the first line, counted from the first line since the buffer was emptied.
  int32_t First() const { return first_; }
  int32_t Count() const { return static_cast<int32_t>(ends_.size()); }
  // Bytes held: the text of the text lines, the values of the numeric records.
  std::size_t Bytes() const { return used_; }
  // Lines first..last-1 of the buffer's numbering (all within this block) to sink, each
  // followed by CR LF; with codePage, the lines that are not ASCII in the ANSI code page.
  void WriteText(TextSink& sink, int32_t first, int32_t last, bool codePage) const;
  // Empties the block, keeping its storage for the lines to come.
  void Reset(int32_t first);

 private:
  friend class OutputLines;
  // A line's end offset in bytes_, with this bit set when the line is a numeric record.
  static constexpr std::size_t kNumeric = ~(~std::size_t{0} >> 1);

  std::size_t Begin(std::size_t k) const { return k == 0 ? 0 : ends_[k - 1] & ~kNumeric; }
  std::size_t End(std::size_t k) const { return ends_[k] & ~kNumeric; }

  // The bytes in use are the first used_; the rest is room, made in steps so that reserved
  // memory is touched only as it fills.
  std::vector<char, DefaultInitAllocator<char>> bytes_;
  std::size_t used_ = 0;
  std::vector<std::size_t, DefaultInitAllocator<std::size_t>> ends_;  // past each line
  std::vector<int32_t> nonAscii_;  // the lines that are not all ASCII, by number
  int32_t first_ = 0;
  int32_t numeric_ = 0;  // numeric records among the lines
};

class OutputLines {
 public:
  void Append(std::u16string_view line);
  // Appends a line whose every byte is ASCII.
  void AppendAscii(std::string_view line);
  // Appends the numeric record keyword (ASCII, at most 255 bytes), then the values in the real
  // format separated by blanks (at most 255 of them), then tail as it stands.
  void AppendReals(std::string_view keyword, std::initializer_list<double> values,
                   std::u16string_view tail = {});
  // Appends the same line as AppendReals, with its text made now.
  void AppendRealsText(std::string_view keyword, std::initializer_list<double> values,
                       std::u16string_view tail = {});
  // Lines appended since the buffer was last emptied, those already handed on included.
  int32_t Count() const { return held_.first_ + held_.Count(); }
  // The first line still held: lines before it were handed on (see HandOver) and can no
  // longer be read.
  int32_t FirstHeld() const { return held_.first_; }
  // Bytes of the lines held, about the size of their text.
  std::size_t HeldBytes() const { return held_.used_; }
  // The lines held, for writing them out.
  const OutputBlock& Held() const { return held_; }
  // Hands the held lines over to block, whose storage the buffer takes in exchange, emptied;
  // the count goes on from the lines handed over.
  void HandOver(OutputBlock& block);
  // The array length the buffer stands for: 0 while empty, else the count rounded up to the
  // next multiple of 1000.
  int32_t Length() const;
  std::u16string Line(int32_t i) const;
  // Line i, which must be held.
  std::string_view Utf8Line(int32_t i) const;
  // Lines first..last-1 (held ones), each followed by CR LF.
  std::string_view Utf8Text(int32_t first, int32_t last) const;
  // The held lines that are not all ASCII, in order; the others read the same in any code page.
  const std::vector<int32_t>& NonAsciiLines() const { return held_.nonAscii_; }
  // Empties the buffer and frees its storage.
  void Clear();
  // Makes room for about this many more lines and bytes, so a big answer is not copied while
  // it grows. Changes nothing that the buffer holds.
  void Reserve(std::size_t lines, std::size_t bytes);

 private:
  // Room for a line of up to bytes bytes and its CR LF, then its end: inline in
  // output_lines.cpp, the only place lines are added.
  inline char* Room(std::size_t bytes);
  inline void EndLine(std::size_t length);
  // Gives the held numeric records their text, for the readers above.
  void MakeText() const;

  mutable OutputBlock held_;
};

}  // namespace tomarigi
