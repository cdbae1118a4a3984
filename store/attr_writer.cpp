// The output buffer, the save of the answer and the attribute records that are sent only when
// their value changes (or when a force flag demands it).
#include <cstddef>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "geom/text.hpp"
#include "platform/platform.hpp"
#include "platform/text_codec.hpp"
#include "store/entity_rules.hpp"
#include "store/jgdata.hpp"
#include "store/writer_detail.hpp"

namespace tomarigi {

namespace {

// The answer goes to the file in pieces of about this size, so saving never holds a second
// full copy of it.
constexpr std::size_t kSaveChunk = std::size_t{1} << 20;

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr int32_t kMaxBasePoint = 8;
constexpr int32_t kMaxTextKind = 10;

// Collects the encoded answer and hands it to the file in chunks; remembers the first failure.
class ChunkedOutput {
 public:
  explicit ChunkedOutput(platform::FileReplacer& file) : file_(file) { chunk_.reserve(kSaveChunk); }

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

void TJGdata::S_Init() {
  w_FlgLGrp = w_FlgLay = w_FlgCol = w_FlgLtp = w_FlgWid = true;
  w_FlgMjs = w_FlgMbs = w_FlgFont = w_FlgPCol = w_FlgSCol = true;
  w_LGrp = 0;
  w_Lay = 0;
  w_Col = 1;
  w_Ltp = 1;
  w_Wid = 0;
  w_Mjs = 1;
  w_MjsW = 2.0;
  w_MjsH = 2.0;
  w_MjsD = 0.0;
  w_MjsC = 1;
  w_Mbs = 0;
  w_Font = DefaultFontName();
  w_PtCol = 1;
  w_SlCol = 0;
}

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
  char* const start =
      t_Mem.BeginAsciiLine(keyword.size() + values.size() * (kFloatTextRoom + 1));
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

void TJGdata::S_Comment(std::u16string_view s) {
  std::u16string& line = detail::StartRecord(u"h#");
  line += s;
  SendMem(line);
}

void TJGdata::S_Area() {
  std::u16string& line = detail::StartRecord(u"hn ");
  detail::AppendReals(line, {AreaX1, AreaY1, AreaX2, AreaY2});
  SendMem(line);
}

void TJGdata::S_LGrp(int32_t lgrp) {
  if (!w_FlgLGrp && lgrp == w_LGrp) return;
  std::u16string& line = detail::StartRecord(u"lg");
  detail::AppendHexText(line, lgrp);
  SendMem(line);
  w_LGrp = lgrp;
  w_FlgLGrp = false;
  w_FlgLay = true;  // a new layer group needs its layer again
}

void TJGdata::S_Lay(int32_t lay) {
  if (!w_FlgLay && lay == w_Lay) return;
  std::u16string& line = detail::StartRecord(u"ly");
  detail::AppendHexText(line, lay);
  SendMem(line);
  w_Lay = lay;
  w_FlgLay = false;
}

void TJGdata::S_Col(int32_t col, int32_t mode) {
  if (mode == 1) col = GetColorItems(col);
  if (!w_FlgCol && col == w_Col) return;
  std::u16string& line = detail::StartRecord(u"lc");
  AppendIntText(line, col);
  SendMem(line);
  w_Col = col;
  w_FlgCol = false;
  w_FlgSCol = false;
}

void TJGdata::S_Ltp(int32_t ltp, int32_t mode) {
  if (mode == 1) ltp = GetLtypeItems(ltp);
  if (!w_FlgLtp && ltp == w_Ltp) return;
  std::u16string& line = detail::StartRecord(u"lt");
  AppendIntText(line, ltp);
  SendMem(line);
  w_Ltp = ltp;
  w_FlgLtp = false;
}

// Widths are exchanged only when the input carried one.
void TJGdata::S_Wid(int32_t wid) {
  if (!WidF) return;
  if (wid == -1) wid = CurWid;
  wid = WidthOrZero(wid);
  if (!w_FlgWid && wid == w_Wid) return;
  std::u16string& line = detail::StartRecord(u"lw");
  AppendIntText(line, wid);
  SendMem(line);
  w_Wid = wid;
  w_FlgWid = false;
}

// Kinds 1..10 go out as "cn<k>"; kind 0 as "cn0 w h d c" with all four as reals. An unknown
// kind falls back to the host's current one, with its free size when that is 0.
void TJGdata::S_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode) {
  if (mode == 1) col = GetColorItems(col);
  if (mjs < 0 || mjs > kMaxTextKind) {
    mjs = CurMjs;
    if (mjs == 0) {
      col = CurMjsC;
      mw = CurMjsW;
      mh = CurMjsH;
      md = CurMjsD;
    }
  }
  const bool freeSizeChanged =
      mjs == 0 && (mw != w_MjsW || mh != w_MjsH || md != w_MjsD || col != w_MjsC);
  if (!w_FlgMjs && mjs == w_Mjs && !freeSizeChanged) return;
  if (mjs != 0) {
    std::u16string& line = detail::StartRecord(u"cn");
    AppendIntText(line, mjs);
    SendMem(line);
  } else {
    std::u16string& line = detail::StartRecord(u"cn0 ");
    detail::AppendReals(line, {mw, mh, md, static_cast<double>(col)});
    SendMem(line);
    w_MjsW = mw;
    w_MjsH = mh;
    w_MjsD = md;
    w_MjsC = col;
  }
  w_Mjs = mjs;
  w_FlgMjs = false;
}

void TJGdata::S_Mbs(int32_t mbs) {
  if (mbs < 0 || mbs > kMaxBasePoint) mbs = 0;
  if (!w_FlgMbs && mbs == w_Mbs) return;
  std::u16string& line = detail::StartRecord(u"cc");
  AppendIntText(line, mbs);
  SendMem(line);
  w_Mbs = mbs;
  w_FlgMbs = false;
}

// The double quote makes the reader take the rest of the line, blanks included, as the font.
void TJGdata::S_Font(const std::u16string& fnt) {
  const std::u16string& font = (fnt.empty() || fnt == u"<>") ? CurFont : fnt;
  if (!w_FlgFont && font == w_Font) return;
  std::u16string& line = detail::StartRecord(u"cn\"$");
  line += font;
  SendMem(line);
  w_Font = font;
  w_FlgFont = false;
}

void TJGdata::S_PCol(int32_t col, int32_t mode) {
  if (mode == 1) col = GetColorItems(col);
  if (!w_FlgPCol && col == w_PtCol) return;
  std::u16string& line = detail::StartRecord(u"pn");
  AppendIntText(line, col);
  SendMem(line);
  w_PtCol = col;
  w_FlgPCol = false;
}

// "lc10 <value>" sets the line colour to 10 as well: a later S_Col of any other colour sends
// again, a later S_Col(10) does not.
void TJGdata::S_SCol(int32_t col) {
  col = SolidValueOrZero(col);
  if (!w_FlgCol && w_Col == kSolidColour && !w_FlgSCol && col == w_SlCol) return;
  std::u16string& line = detail::StartRecord(u"lc10 ");
  AppendIntText(line, col);
  SendMem(line);
  w_SlCol = col;
  w_FlgSCol = false;
  w_Col = kSolidColour;
  w_FlgCol = false;
}

void TJGdata::S_SColRGB(int32_t r, int32_t g, int32_t b) {
  S_SCol(SolidValueOf(r, g, b));
}

// Sent on every call: "z4" gives way to "z5" when both bits are set.
void TJGdata::S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5) {
  if (at1) SendMem(u"z1");
  if (at2) SendMem(u"z2");
  if (at3) SendMem(u"z3");
  if (at4 && !at5) SendMem(u"z4");
  if (at5) SendMem(u"z5");
}

void TJGdata::S_Attr(int32_t att) {
  S_Attr((att & 1) != 0, (att & 2) != 0, (att & 4) != 0, (att & 8) != 0, (att & 16) != 0);
}

void TJGdata::S_Attr(int32_t at1, int32_t at2, int32_t at3, int32_t at4, int32_t at5) {
  S_Attr(at1 != 0, at2 != 0, at3 != 0, at4 != 0, at5 != 0);
}

}  // namespace tomarigi
