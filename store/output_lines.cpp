// The output line buffer.
#include "store/output_lines.hpp"

#include <algorithm>
#include <cstring>

#include "platform/text_codec.hpp"

namespace tomarigi {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Room is added at least this much at a time: few steps for a big answer, little memory for a
// small one.
constexpr std::size_t kRoomStep = std::size_t{1} << 16;

}  // namespace

char* OutputLines::Room(std::size_t bytes) {
  const std::size_t need = used_ + bytes + kLineEnd.size();
  if (need > bytes_.size()) bytes_.resize(std::max(need, bytes_.size() + kRoomStep));
  return bytes_.data() + used_;
}

void OutputLines::EndLine(std::size_t length) {
  char* const end = bytes_.data() + used_ + length;
  end[0] = kLineEnd[0];
  end[1] = kLineEnd[1];
  used_ += length + kLineEnd.size();
  ends_.push_back(used_);
}

char* OutputLines::BeginAsciiLine(std::size_t maxBytes) { return Room(maxBytes); }

void OutputLines::EndAsciiLine(std::size_t length) { EndLine(length); }

// Nearly every line is ASCII: it is narrowed into place in one pass, and only a line that turns
// out not to be is encoded again (the narrowed bytes, not yet a line, are written over).
void OutputLines::Append(std::u16string_view line) {
  char* const out = Room(line.size());
  char16_t high = 0;
  for (std::size_t k = 0; k < line.size(); ++k) {
    high |= line[k];
    out[k] = static_cast<char>(line[k]);
  }
  if (high < 0x80) {
    EndLine(line.size());
    return;
  }
  std::string bytes;
  platform::Utf16ToUtf8(line, bytes);
  nonAscii_.push_back(Count());
  std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
  EndLine(bytes.size());
}

void OutputLines::AppendAscii(std::string_view line) {
  std::memcpy(Room(line.size()), line.data(), line.size());
  EndLine(line.size());
}

int32_t OutputLines::Length() const {
  const int32_t n = Count();
  return (n + 999) / 1000 * 1000;
}

std::string_view OutputLines::Utf8Line(int32_t i) const {
  const auto k = static_cast<std::size_t>(i - handedOn_);
  const std::size_t begin = k == 0 ? 0 : ends_[k - 1];
  return std::string_view(bytes_.data() + begin, ends_[k] - kLineEnd.size() - begin);
}

std::string_view OutputLines::Utf8Text(int32_t first, int32_t last) const {
  const auto end = [this](int32_t n) {
    n -= handedOn_;
    return n <= 0 ? 0 : ends_[static_cast<std::size_t>(n) - 1];
  };
  return std::string_view(bytes_.data() + end(first), end(last) - end(first));
}

std::u16string OutputLines::Line(int32_t i) const {
  std::u16string out;
  platform::Utf8ToUtf16(Utf8Line(i), out);
  return out;
}

void OutputLines::Reserve(std::size_t lines, std::size_t bytes) {
  ends_.reserve(ends_.size() + lines);
  bytes_.reserve(used_ + bytes + lines * kLineEnd.size());
}

void OutputLines::ForgetHeld() {
  handedOn_ = Count();
  used_ = 0;
  ends_.clear();
  nonAscii_.clear();
}

void OutputLines::Clear() {
  handedOn_ = 0;
  decltype(bytes_)().swap(bytes_);
  used_ = 0;
  decltype(ends_)().swap(ends_);
  std::vector<int32_t>().swap(nonAscii_);
}

}  // namespace tomarigi
