// The exchange-file reader: loads "JWC_TEMP.TXT" into the store. Each line's words
// (store/words.hpp) go through the record table (store/record_table.cpp); plain lines take their
// fast path (store/plain_line.hpp); a big file's lines are made ready on the reading thread
// (store/reading_thread.hpp).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.hpp"
#include "platform/text_codec.hpp"
#include "store/jgdata.hpp"
#include "store/line_batch.hpp"
#include "store/reading_thread.hpp"
#include "store/record_table.hpp"
#include "store/store_room.hpp"
#include "store/words.hpp"

namespace tomarigi {
namespace {

// The line ends in bytes (a CR LF counts once).
std::size_t CountLineEnds(std::string_view bytes) {
  std::size_t ends = 0;
  for (std::size_t p = 0; p < bytes.size(); ++p) {
    const char c = bytes[p];
    ends += c == '\n' || (c == '\r' && (p + 1 == bytes.size() || bytes[p + 1] != '\n'));
  }
  return ends;
}

// An estimate of the records in a file of the given size from its first bytes, a little high.
// A plain line takes at least 8 bytes: four one-character words, three blanks, a line end.
std::size_t EstimateRecords(std::string_view first, std::uint64_t fileSize) {
  const std::size_t bound = static_cast<std::size_t>(fileSize / 8 + 1);
  if (first.empty()) return 0;
  const double perByte =
      static_cast<double>(CountLineEnds(first) + 1) / static_cast<double>(first.size());
  const double estimate = perByte * static_cast<double>(fileSize) * 1.125;
  return estimate < static_cast<double>(bound) ? static_cast<std::size_t>(estimate) : bound;
}

}  // namespace

// The file stays open while its lines may be taken over by the answer (see LineCopier).
bool TJGdata::OpenTempFile(const std::u16string& fn, const ReadOptions& options) {
  MojiCode = false;
  auto file = std::make_unique<platform::InputFile>(fn, options.readFault);
  tempName_ = fn;
  tempIdentity_ = file->Identity();
  tempUnreadable_ = !file->IsMissing() && !file->IsOpen();
  if (!file->IsOpen()) return false;
  platform::TextLineReader lines(
      [&file](char* into, std::size_t n) { return file->Read(into, n); });
  if (options.copyLinesBack) lineCopier_.Begin();
  if (!ReadTempLines(lines, file->Size(), options)) {
    DataInit();
    tempUnreadable_ = true;
    return false;
  }
  if (options.copyLinesBack) lineCopier_.Keep(std::move(file));
  return true;
}

void TJGdata::DropTempFile(const std::u16string& fn) {
  if (fn == tempName_) DropExchangeFile(fn, tempIdentity_, MojiCode);
}

bool TJGdata::ReadTempLines(platform::TextLineReader& lines, std::uint64_t expectedBytes,
                            const ReadOptions& options) {
  if (lines.Encoding() == platform::TextEncoding::Utf8) MojiCode = true;
  // Lines are most of a big selection, circles, arcs, solids, points, texts and dimensions much
  // of the rest: room for them spares the index and these arrays the copies (and fresh memory)
  // of growing; texts, whose strings move with them, the most. Only capacity, which costs no memory
  // until it is used (Windows counts it against its commit limit, hence only a share of the records
  // for the other kinds); the lengths follow the block rule.
  const std::size_t records = EstimateRecords(lines.Buffered(), expectedBytes);
  EntNo.reserve(records);
  lineCopier_.Reserve(records);
  EntLine.reserve(records);
  EntCirc.reserve(records / 4);
  EntArc.reserve(records / 4);
  EntText.reserve(records / 16);
  EntDim.reserve(records / 32);
  EntPnt.reserve(records / 16);
  EntSld3.reserve(records / 32);
  EntSld4.reserve(records / 16);
  recordLines_.clear();
  detail::RecordLineNotes notes{recordLines_};
  detail::RecordLineNotes* const noting = options.noteRecordLines ? &notes : nullptr;
  if (options.noteRecordLines) recordLines_.reserve(records);
  detail::Words words;
  if (lines.Encoding() != platform::TextEncoding::Ansi &&
      lines.Encoding() != platform::TextEncoding::Utf8) {
    std::u16string line;
    while (lines.NextLine(line)) {
      words.Split(std::u16string_view(line));
      detail::ApplyRecord(*this, words);
      if (noting) noting->Note(EntN);
    }
    return !lines.Failed();
  }
  // A big file's lines are made ready on a second thread while this one fills the store.
  if (expectedBytes >= options.threadFrom) {
    detail::ReadingThread filler(lines, options.pauseForTests);
    if (filler.Start()) {
      filler.ApplyAll(*this, words, noting);
      filler.Stop();
      filler.RethrowFailure();
      detail::StoreRoom::GiveBackUnused(*this);
      return !lines.Failed();
    }
  }
  detail::LineBatch batch;
  for (bool more = true; more;) {
    more = batch.Fill(lines, true);
    batch.Apply(*this, words, noting);
  }
  return !lines.Failed();
}

void TJGdata::ReadTempLine(std::u16string_view line) {
  if (!lineWords_) lineWords_ = std::make_unique<detail::Words>();
  lineWords_->Split(line);
  detail::ApplyRecord(*this, *lineWords_);
}

}  // namespace tomarigi
