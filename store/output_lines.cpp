// The output line buffer.
#include "store/output_lines.hpp"

#include <algorithm>
#include <cstring>

#include "geom/numbers.hpp"
#include "platform/platform.hpp"
#include "platform/text_codec.hpp"

namespace tomarigi {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Room is added at least this much at a time: few steps for a big answer, little memory for a
// small one.
constexpr std::size_t kRoomStep = std::size_t{1} << 16;

// A numeric record as held: the keyword's length in one byte, the keyword, the number of
// values in one byte, the values' bytes, then the length of the tail's text in four bytes and
// that text (UTF-8).
std::size_t NumericHeadBytes(std::size_t keyword, std::size_t values) {
  return 2 + keyword + values * sizeof(double) + sizeof(uint32_t);
}

struct NumericRecord {
  std::string_view keyword;
  const char* values;
  unsigned count;
  std::string_view tail;
};

NumericRecord ReadNumeric(const char* raw) {
  NumericRecord r;
  const auto keyword = static_cast<unsigned char>(raw[0]);
  r.keyword = std::string_view(raw + 1, keyword);
  r.count = static_cast<unsigned char>(raw[1 + keyword]);
  r.values = raw + 2 + keyword;
  const char* tail = r.values + r.count * sizeof(double);
  uint32_t length;
  std::memcpy(&length, tail, sizeof length);
  r.tail = std::string_view(tail + sizeof length, length);
  return r;
}

// Room for the text of the numeric record at raw and its CR LF.
std::size_t NumericTextRoom(const char* raw) {
  const NumericRecord r = ReadNumeric(raw);
  return r.keyword.size() + r.count * (kFloatTextRoom + 1) + r.tail.size() + kLineEnd.size();
}

// The text of a numeric record without its CR LF: the keyword, the values in the real format
// separated by blanks, the tail. value(k) gives value k. Returns the bytes written.
template <class Value>
std::size_t WriteReals(std::string_view keyword, unsigned count, Value value, std::string_view tail,
                       char* out) {
  char* p = std::copy(keyword.begin(), keyword.end(), out);
  for (unsigned k = 0; k < count; ++k) {
    if (k != 0) *p++ = ' ';
    p += FormatFloatAscii(value(k), p);
  }
  return static_cast<std::size_t>(std::copy(tail.begin(), tail.end(), p) - out);
}

// Writes the text of the numeric record at raw and its CR LF; returns the bytes written.
std::size_t FormatNumeric(const char* raw, char* out) {
  const NumericRecord r = ReadNumeric(raw);
  const auto value = [&r](unsigned k) {
    double v;
    std::memcpy(&v, r.values + k * sizeof(double), sizeof v);
    return v;
  };
  char* p = out + WriteReals(r.keyword, r.count, value, r.tail, out);
  *p++ = kLineEnd[0];
  *p++ = kLineEnd[1];
  return static_cast<std::size_t>(p - out);
}

}  // namespace

// Consecutive text lines go on as one piece; numeric records are formatted into the sink's
// room, and with codePage the non-ASCII lines are converted one by one.
void OutputBlock::WriteText(TextSink& sink, int32_t first, int32_t last, bool codePage) const {
  if (last <= first) return;
  const auto from = static_cast<std::size_t>(first - first_);
  const auto to = static_cast<std::size_t>(last - first_);
  auto nonAscii = std::lower_bound(nonAscii_.begin(), nonAscii_.end(), first);
  std::size_t run = Begin(from);  // the text not yet given to the sink starts here
  const auto flush = [&](std::size_t end) {
    if (end > run) sink.Add(std::string_view(bytes_.data() + run, end - run));
  };
  std::string numericText;
  std::u16string wide;
  std::string ansi;
  for (std::size_t k = from; k < to; ++k) {
    const bool numeric = (ends_[k] & kNumeric) != 0;
    const bool convert =
        codePage && nonAscii != nonAscii_.end() && *nonAscii == first_ + static_cast<int32_t>(k);
    if (!numeric && !convert) continue;
    flush(Begin(k));
    run = End(k);
    const char* raw = bytes_.data() + Begin(k);
    if (!convert) {
      sink.Commit(FormatNumeric(raw, sink.Room(NumericTextRoom(raw))));
      continue;
    }
    ++nonAscii;
    std::string_view utf8(raw, End(k) - Begin(k));
    if (numeric) {
      numericText.resize(NumericTextRoom(raw));
      utf8 = std::string_view(numericText.data(), FormatNumeric(raw, numericText.data()));
    }
    utf8.remove_suffix(kLineEnd.size());
    platform::Utf8ToUtf16(utf8, wide);
    ansi.clear();
    platform::Utf16ToAnsi(wide, ansi);
    sink.Add(ansi);
    sink.Add(kLineEnd);
  }
  flush(End(to - 1));
}

void OutputBlock::Reset(int32_t first) {
  used_ = 0;
  ends_.clear();
  nonAscii_.clear();
  first_ = first;
  numeric_ = 0;
}

// Inline where lines are added: once for every line of the answer.
[[gnu::always_inline]] inline char* OutputLines::Room(std::size_t bytes) {
  auto& b = held_.bytes_;
  const std::size_t need = held_.used_ + bytes + kLineEnd.size();
  if (need > b.size()) [[unlikely]]
    b.resize(std::max(need, b.size() + kRoomStep));
  return b.data() + held_.used_;
}

[[gnu::always_inline]] inline void OutputLines::EndLine(std::size_t length) {
  char* const end = held_.bytes_.data() + held_.used_ + length;
  end[0] = kLineEnd[0];
  end[1] = kLineEnd[1];
  held_.used_ += length + kLineEnd.size();
  held_.ends_.push_back(held_.used_);
}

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
  held_.nonAscii_.push_back(Count());
  std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
  EndLine(bytes.size());
}

void OutputLines::AppendAscii(std::string_view line) {
  std::memcpy(Room(line.size()), line.data(), line.size());
  EndLine(line.size());
}

// The tail is narrowed into place behind the values, as Append does with a line.
void OutputLines::AppendReals(std::string_view keyword, std::initializer_list<double> values,
                              std::u16string_view tail) {
  const std::size_t head = NumericHeadBytes(keyword.size(), values.size());
  char* p = Room(head + tail.size());
  char16_t high = 0;
  for (std::size_t k = 0; k < tail.size(); ++k) {
    high |= tail[k];
    p[head + k] = static_cast<char>(tail[k]);
  }
  auto tailBytes = static_cast<uint32_t>(tail.size());
  if (high >= 0x80) {
    std::string bytes;
    platform::Utf16ToUtf8(tail, bytes);
    held_.nonAscii_.push_back(Count());
    p = Room(head + bytes.size());
    std::memcpy(p + head, bytes.data(), bytes.size());
    tailBytes = static_cast<uint32_t>(bytes.size());
  }
  *p++ = static_cast<char>(keyword.size());
  std::memcpy(p, keyword.data(), keyword.size());
  p += keyword.size();
  *p++ = static_cast<char>(values.size());
  for (const double v : values) {
    std::memcpy(p, &v, sizeof v);
    p += sizeof v;
  }
  std::memcpy(p, &tailBytes, sizeof tailBytes);
  held_.used_ += head + tailBytes;
  held_.ends_.push_back(held_.used_ | OutputBlock::kNumeric);
  ++held_.numeric_;
}

void OutputLines::AppendRealsText(std::string_view keyword, std::initializer_list<double> values,
                                  std::u16string_view tail) {
  char16_t high = 0;
  for (const char16_t c : tail) high |= c;
  const auto count = static_cast<unsigned>(values.size());
  const auto value = [&values](unsigned k) { return values.begin()[k]; };
  std::size_t length = 0;
  if (high < 0x80) {
    // The tail is narrowed into place behind the values.
    char* const out = Room(keyword.size() + count * (kFloatTextRoom + 1) + tail.size());
    length = WriteReals(keyword, count, value, {}, out);
    for (std::size_t k = 0; k < tail.size(); ++k) out[length + k] = static_cast<char>(tail[k]);
    length += tail.size();
  } else {
    std::string bytes;
    platform::Utf16ToUtf8(tail, bytes);
    held_.nonAscii_.push_back(Count());
    char* const out = Room(keyword.size() + count * (kFloatTextRoom + 1) + bytes.size());
    length = WriteReals(keyword, count, value, bytes, out);
  }
  EndLine(length);
}

void OutputLines::MakeText() const {
  if (held_.numeric_ == 0) return;
  decltype(held_.bytes_) text;
  text.reserve(held_.bytes_.capacity());
  std::size_t at = 0;
  std::size_t begin = 0;  // where line k is held; its offset in ends_ is replaced below
  for (std::size_t k = 0; k < held_.ends_.size(); ++k) {
    const std::size_t end = held_.End(k);
    const char* raw = held_.bytes_.data() + begin;
    if ((held_.ends_[k] & OutputBlock::kNumeric) != 0) {
      text.resize(at + NumericTextRoom(raw));
      at += FormatNumeric(raw, text.data() + at);
    } else {
      text.resize(at + (end - begin));
      std::memcpy(text.data() + at, raw, end - begin);
      at += end - begin;
    }
    held_.ends_[k] = at;
    begin = end;
  }
  held_.bytes_.swap(text);
  held_.used_ = at;
  held_.numeric_ = 0;
}

int32_t OutputLines::Length() const {
  const int32_t n = Count();
  return (n + 999) / 1000 * 1000;
}

std::string_view OutputLines::Utf8Line(int32_t i) const {
  MakeText();
  const auto k = static_cast<std::size_t>(i - held_.first_);
  const std::size_t begin = held_.Begin(k);
  return std::string_view(held_.bytes_.data() + begin, held_.End(k) - kLineEnd.size() - begin);
}

std::string_view OutputLines::Utf8Text(int32_t first, int32_t last) const {
  MakeText();
  const auto end = [this](int32_t n) {
    n -= held_.first_;
    return n <= 0 ? 0 : held_.End(static_cast<std::size_t>(n) - 1);
  };
  return std::string_view(held_.bytes_.data() + end(first), end(last) - end(first));
}

std::u16string OutputLines::Line(int32_t i) const {
  std::u16string out;
  platform::Utf8ToUtf16(Utf8Line(i), out);
  return out;
}

void OutputLines::Reserve(std::size_t lines, std::size_t bytes) {
  held_.ends_.reserve(held_.ends_.size() + lines);
  held_.bytes_.reserve(held_.used_ + bytes + lines * kLineEnd.size());
}

// The storage taken in exchange gets the capacity of the one handed over, so the two are
// alike from the first exchange on and neither is copied while it fills.
void OutputLines::HandOver(OutputBlock& block) {
  const int32_t next = Count();
  std::swap(held_, block);
  held_.Reset(next);
  held_.bytes_.reserve(block.bytes_.capacity());
  held_.ends_.reserve(block.ends_.capacity());
}

void OutputLines::Clear() {
  decltype(held_.bytes_)().swap(held_.bytes_);
  decltype(held_.ends_)().swap(held_.ends_);
  std::vector<int32_t>().swap(held_.nonAscii_);
  held_.Reset(0);
}

}  // namespace tomarigi
