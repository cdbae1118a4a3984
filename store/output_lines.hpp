// The writer's output line buffer: lines kept back to back as UTF-8 in one block, each with the
// CR LF that ends it in the answer file, so a big answer costs little more than its own size
// and an all-ASCII answer goes to the file as it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/large_allocator.hpp"

namespace tomarigi {

class OutputLines {
 public:
  void Append(std::u16string_view line);
  // Appends a line whose every byte is ASCII (the writer's numeric records).
  void AppendAscii(std::string_view line);
  // Room for an ASCII line of at most maxBytes, written in place; EndAsciiLine then takes its
  // first length bytes as the next line. Nothing else may be appended in between.
  char* BeginAsciiLine(std::size_t maxBytes);
  void EndAsciiLine(std::size_t length);
  // Lines appended since the buffer was last emptied, those already handed on included.
  int32_t Count() const { return handedOn_ + static_cast<int32_t>(ends_.size()); }
  // The first line still held: lines before it were handed on (see ForgetHeld) and can no
  // longer be read.
  int32_t FirstHeld() const { return handedOn_; }
  // Bytes of the lines held.
  std::size_t HeldBytes() const { return used_; }
  // Forgets the lines held, which the caller has handed on, but goes on counting from them.
  void ForgetHeld();
  // The array length the buffer stands for: 0 while empty, else the count rounded up to the
  // next multiple of 1000.
  int32_t Length() const;
  std::u16string Line(int32_t i) const;
  // Line i, which must be held.
  std::string_view Utf8Line(int32_t i) const;
  // Lines first..last-1 (held ones), each followed by CR LF.
  std::string_view Utf8Text(int32_t first, int32_t last) const;
  // The held lines that are not all ASCII, in order; the others read the same in any code page.
  const std::vector<int32_t>& NonAsciiLines() const { return nonAscii_; }
  // Empties the buffer and frees its storage.
  void Clear();
  // Makes room for about this many more lines and bytes, so a big answer is not copied while
  // it grows. Changes nothing that the buffer holds.
  void Reserve(std::size_t lines, std::size_t bytes);

 private:
  char* Room(std::size_t bytes);
  void EndLine(std::size_t length);

  // The bytes in use are the first used_; the rest is room, made in steps so that reserved
  // memory is touched only as it fills.
  std::vector<char, platform::LargeAllocator<char>> bytes_;
  std::size_t used_ = 0;
  std::vector<std::size_t, platform::LargeAllocator<std::size_t>> ends_;  // past each CR LF
  std::vector<int32_t> nonAscii_;
  int32_t handedOn_ = 0;  // lines forgotten before the ones held
};

}  // namespace tomarigi
