// Saving the answer: the output buffer's senders, the hand-on of held lines to the answer's
// temporary file in chunks, their encoding (UTF-8 with a mark, or the code page) and the save.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "geom/numbers.hpp"
#include "platform/platform.hpp"
#include "platform/text_codec.hpp"
#include "store/jgdata.hpp"

namespace tomarigi {

namespace {

// The answer goes to the file in pieces of about this size, so saving never holds a second
// full copy of it.
constexpr std::size_t kSaveChunk = std::size_t{1} << 20;

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

// Collects the encoded answer and hands it to the file in chunks; remembers the first failure.
class ChunkedOutput {
 public:
  // The chunk grows as it fills: a small answer never touches a whole chunk of fresh memory.
  explicit ChunkedOutput(platform::FileReplacer& file) : file_(file) {}

  void Add(std::string_view bytes) {
    if (bytes.size() >= kSaveChunk) {  // big enough to go out as it is
      Flush();
      if (ok_) ok_ = file_.Write(bytes);
      return;
    }
    chunk_ += bytes;
    if (chunk_.size() >= kSaveChunk) Flush();
  }
  bool Finish() {
    Flush();
    return ok_;
  }

 private:
  void Flush() {
    if (ok_ && !chunk_.empty()) ok_ = file_.Write(chunk_);
    chunk_.clear();
  }

  platform::FileReplacer& file_;
  std::string chunk_;
  bool ok_ = true;
};

}  // namespace

void TJGdata::SendMem(std::u16string_view s) {
  t_Mem.Append(s);
  t_MemN = t_Mem.Count();
  HandOnWhenFull();
}

void TJGdata::SendAscii(std::string_view s) {
  t_Mem.AppendAscii(s);
  t_MemN = t_Mem.Count();
  HandOnWhenFull();
}

void TJGdata::SendReals(std::string_view keyword, std::initializer_list<double> values) {
  char* const start = t_Mem.BeginAsciiLine(keyword.size() + values.size() * (kFloatTextRoom + 1));
  std::memcpy(start, keyword.data(), keyword.size());
  char* p = start + keyword.size();
  bool first = true;
  for (const double v : values) {
    if (!first) *p++ = ' ';
    p += FormatFloatAscii(v, p);
    first = false;
  }
  t_Mem.EndAsciiLine(static_cast<std::size_t>(p - start));
  t_MemN = t_Mem.Count();
  HandOnWhenFull();
}

// Held lines first..last-1 as the file holds them: as they are in UTF-8 with a mark; else in
// the code page, where ASCII lines read the same and only the others are converted.
void EncodeHeld(ChunkedOutput& out, const OutputLines& lines, int32_t first, int32_t last,
                bool utf8) {
  if (utf8) {
    out.Add(lines.Utf8Text(first, last));
    return;
  }
  std::u16string wide;
  std::string ansi;
  int32_t done = first;
  for (const int32_t k : lines.NonAsciiLines()) {
    if (k < first) continue;
    if (k >= last) break;
    out.Add(lines.Utf8Text(done, k));
    platform::Utf8ToUtf16(lines.Utf8Line(k), wide);
    ansi.clear();
    platform::Utf16ToAnsi(wide, ansi);
    out.Add(ansi);
    out.Add("\r\n");
    done = k + 1;
  }
  out.Add(lines.Utf8Text(done, last));
}

void TJGdata::BeginAnswer(const std::u16string& fn) {
  answerName_ = fn;
  answerFile_ = std::make_unique<platform::FileReplacer>(fn);
}

// A failed write is remembered by the file: the save then fails as a whole.
void TJGdata::HandOnHeld() {
  ChunkedOutput out(*answerFile_);
  if (MojiCode && t_Mem.FirstHeld() == 0) out.Add(kUtf8Mark);
  EncodeHeld(out, t_Mem, t_Mem.FirstHeld(), t_Mem.Count(), MojiCode);
  out.Finish();
  t_Mem.ForgetHeld();
}

// The whole answer is written to a temporary file beside fn and renamed over it only when
// every byte is out, so the host never applies a partial answer. On failure neither the
// temporary file nor the exchange file this run read is left behind; a file another run has
// put there since stays.
bool TJGdata::SaveTempFile(const std::u16string& fn) {
  bool saved = false;
  {
    // The file begun by BeginAnswer(fn) holds the lines handed on; without it nothing may
    // have been handed on, or the answer would be incomplete. A begun file that could not be
    // opened took nothing: the save tries afresh.
    const bool begun = answerFile_ && answerFile_->IsOpen() && answerName_ == fn;
    std::unique_ptr<platform::FileReplacer> file =
        begun ? std::move(answerFile_) : std::make_unique<platform::FileReplacer>(fn);
    answerFile_.reset();
    answerName_.clear();
    if (file->IsOpen() && (begun || t_Mem.FirstHeld() == 0)) {
      ChunkedOutput out(*file);
      if (MojiCode && t_Mem.FirstHeld() == 0) out.Add(kUtf8Mark);
      const int32_t n = std::max(std::min(t_MemN, t_Mem.Count()), t_Mem.FirstHeld());
      if (n <= 0) {
        out.Add("hq\r\n");
      } else {
        EncodeHeld(out, t_Mem, t_Mem.FirstHeld(), n, MojiCode);
      }
      saved = out.Finish() && file->Commit();
    }
  }  // the replacer removes its temporary file unless the commit succeeded
  if (!saved) DropTempFile(fn);
  return saved;
}

}  // namespace tomarigi
