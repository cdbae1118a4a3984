// The output line buffer.
#include "store/output_lines.hpp"

#include "platform/text_codec.hpp"

namespace tomarigi {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

void OutputLines::EndLine() {
  utf8_ += kLineEnd;
  ends_.push_back(utf8_.size());
}

void OutputLines::Append(std::u16string_view line) {
  bool ascii = true;
  for (char16_t c : line) ascii &= c < 0x80;
  if (ascii) {
    for (char16_t c : line) utf8_.push_back(static_cast<char>(c));
  } else {
    std::string bytes;
    platform::Utf16ToUtf8(line, bytes);
    utf8_ += bytes;
    nonAscii_.push_back(Count());
  }
  EndLine();
}

void OutputLines::AppendAscii(std::string_view line) {
  utf8_ += line;
  EndLine();
}

int32_t OutputLines::Length() const {
  const int32_t n = Count();
  return (n + 999) / 1000 * 1000;
}

std::string_view OutputLines::Utf8Line(int32_t i) const {
  const auto k = static_cast<std::size_t>(i);
  const std::size_t begin = k == 0 ? 0 : ends_[k - 1];
  return std::string_view(utf8_).substr(begin, ends_[k] - kLineEnd.size() - begin);
}

std::string_view OutputLines::Utf8Text(int32_t first, int32_t last) const {
  const auto end = [this](int32_t n) { return n <= 0 ? 0 : ends_[static_cast<std::size_t>(n) - 1]; };
  return std::string_view(utf8_).substr(end(first), end(last) - end(first));
}

std::u16string OutputLines::Line(int32_t i) const {
  std::u16string out;
  platform::Utf8ToUtf16(Utf8Line(i), out);
  return out;
}

void OutputLines::Reserve(std::size_t lines, std::size_t bytes) {
  ends_.reserve(ends_.size() + lines);
  utf8_.reserve(utf8_.size() + bytes + lines * kLineEnd.size());
}

void OutputLines::Clear() {
  Bytes().swap(utf8_);
  decltype(ends_)().swap(ends_);
  std::vector<int32_t>().swap(nonAscii_);
}

}  // namespace tomarigi
