// Lines made ready for the record table: plain lines read by their fast path, ASCII lines kept
// as bytes, other lines decoded.
#include "store/line_batch.hpp"

#include <algorithm>
#include <cstddef>

#include "store/jgdata.hpp"
#include "store/plain_line.hpp"
#include "store/record_table.hpp"
#include "store/words.hpp"

namespace tomarigi::detail {
namespace {

// Words are cut from a line's bytes eight or sixteen at a time (see SplitShortLine).
static_assert(platform::TextLineReader::kRawLineSlack >= 16);

// A plain line read straight from its bytes; asWritten as ParsePlainLineBytes found it.
void AddPlainLineAt(TJGdata& jg, const double* v, bool asWritten, std::uint64_t offset,
                    std::size_t length) {
  const int32_t before = jg.EntN;
  AddPlainLine(jg, v[0], v[1], v[2], v[3]);
  if (asWritten && jg.EntN != before) jg.NoteOwnLine(offset, length);
}

}  // namespace

bool LineBatch::Fill(platform::TextLineReader& lines, bool readPlain) {
  readPlain_ = readPlain;
  // Entries and plain values go straight into room made once, not through push_back.
  if (entries_.size() < kFullLines) entries_.resize(kFullLines);
  if (plain_.size() < 4 * kFullLines) plain_.resize(4 * kFullLines);
  count_ = 0;
  std::size_t plainAt = 0;
  bytes_.clear();
  wide_.clear();
  std::string_view line;
  bool ascii = false;
  std::array<double, 4> values{};
  bool asWritten = false;
  while (count_ < kFullLines && bytes_.size() < kFullBytes) {
    if (!lines.NextRawLine(line, ascii)) return false;
    const std::uint64_t offset = lines.LastLineOffset();
    if (!ascii) {
      lines.DecodeLine(line, false, decoded_);
      entries_[count_++] = Entry{Kind::kWide, false, wide_.size(), decoded_.size(), offset};
      wide_ += decoded_;
    } else if (readPlain && ParsePlainLineBytes(line, values, asWritten)) {
      entries_[count_++] = Entry{Kind::kPlain, asWritten, plainAt, line.size(), offset};
      std::copy(values.begin(), values.end(),
                plain_.begin() + static_cast<std::ptrdiff_t>(plainAt));
      plainAt += values.size();
    } else {
      entries_[count_++] = Entry{Kind::kAscii, false, bytes_.size(), line.size(), offset};
      bytes_ += line;
    }
  }
  return true;
}

// Without notes the loop is the same as it was before notes were asked for.
void LineBatch::Apply(TJGdata& jg, Words& words, RecordLineNotes* notes) {
  if (notes != nullptr) {
    ApplyEach<true>(jg, words, notes);
  } else {
    ApplyEach<false>(jg, words, nullptr);
  }
}

template <bool kNoting>
void LineBatch::ApplyEach(TJGdata& jg, Words& words, RecordLineNotes* notes) {
  // Words are read eight or sixteen bytes at a time: the last line needs readable bytes after
  // it too.
  bytes_.append(platform::TextLineReader::kRawLineSlack, '\0');
  std::array<double, 4> values{};
  bool asWritten = false;
  for (std::size_t k = 0; k < count_; ++k) {
    const Entry& e = entries_[k];
    switch (e.kind) {
      case Kind::kPlain:
        AddPlainLineAt(jg, plain_.data() + e.at, e.asWritten, e.offset, e.size);
        break;
      case Kind::kAscii: {
        const std::string_view line(bytes_.data() + e.at, e.size);
        if (!readPlain_ && ParsePlainLineBytes(line, values, asWritten)) {
          AddPlainLineAt(jg, values.data(), asWritten, e.offset, e.size);
          break;
        }
        words.Split(line);
        ApplyRecordLine(jg, words, e.offset, e.size);
        break;
      }
      case Kind::kWide:
        words.Split(std::u16string_view(wide_.data() + e.at, e.size));
        ApplyRecord(jg, words);
        break;
    }
    if constexpr (kNoting) notes->Note(jg.EntN);
  }
}

}  // namespace tomarigi::detail
