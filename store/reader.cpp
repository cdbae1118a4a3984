// The exchange-file reader: loads "JWC_TEMP.TXT", cuts each line into words and applies each
// record to the store through one table of record codes.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/word_bytes.hpp"
#include "geom/numbers.hpp"
#include "geom/numbers_padded.hpp"
#include "geom/tolerances.hpp"
#include "platform/platform.hpp"
#include "platform/text_codec.hpp"
#include "store/jgdata.hpp"
#include "store/reader_detail.hpp"
#include "store/text_style.hpp"

namespace tomarigi {
namespace {

// A record has room for this many words; words past the last are dropped.
constexpr int32_t kMaxWords = 400;
// Entries 1..kRgbEntries of the "hrgb" colour table.
constexpr int32_t kRgbEntries = 356;

// Blank, tab, double quote and equals sign: the characters that splitting looks at.
constexpr uint64_t kSplitMarks =
    (uint64_t{1} << u' ') | (uint64_t{1} << u'\t') | (uint64_t{1} << u'"') | (uint64_t{1} << u'=');

constexpr bool IsSplitMark(char16_t c) { return c < 64 && ((kSplitMarks >> c) & 1) != 0; }

// The words of one record: slices of a buffer that is reused from line to line, so that reading
// a line allocates nothing once the buffer has grown to the longest line.
class Words {
 public:
  int32_t Count() const { return n_; }
  // The empty word for an index at or past the count.
  std::u16string_view operator[](int32_t k) const {
    return k < n_ ? words_[static_cast<std::size_t>(k)] : std::u16string_view();
  }
  // A word cut from the bytes of a line is read from them, many digits at a time.
  // Each word read so is marked when it is a number as the writer writes it.
  double Real(int32_t k) const {
    if (k >= rawCount_) return TextToFloat((*this)[k]);
    bool written = false;
    const double value = PaddedTextToFloat(raw_[static_cast<std::size_t>(k)], written);
    if (written && k < 64) written_ |= uint64_t{1} << k;
    return value;
  }
  int32_t Int(int32_t k) const { return TextToInt((*this)[k]); }
  // Whether splitting ended at an equals sign: no word holds one otherwise.
  bool EndedAtEquals() const { return equals_; }
  // Whether the line was its words one blank apart, every number among them as the writer
  // writes it: the record the line reads as would be written as this very line.
  // The words from `from` on (the first may be a code) must all have been read by Real.
  bool AsWritten(int32_t from) const {
    if (loose_ || rawCount_ != n_ || n_ > 64 || from >= n_) return false;
    const uint64_t wanted = (n_ == 64 ? ~uint64_t{0} : (uint64_t{1} << n_) - 1) >> from << from;
    return (written_ & wanted) == wanted;
  }

  // While splitting, a blank or tab ends a non-empty word (and is skipped before a word), a
  // double quote is dropped and an equals sign kept; both end splitting, after which every
  // character joins the current word. A blank after the last word opens an empty word that
  // counts. Surrogate pairs and all characters outside printable ASCII are never separators, so
  // the units can be taken one by one. A line of bytes must be all ASCII: its bytes are its
  // code units, and it must be followed by readable bytes (a line from NextRawLine), since the
  // words that lie whole in it are also kept as bytes for Real.
  template <class Char>
  void Split(std::basic_string_view<Char> line) {
    constexpr bool kBytes = std::is_same_v<Char, char>;
    if constexpr (kBytes) {
      if (SplitShort(line)) return;
    }
    if (chars_.size() < line.size()) chars_.resize(line.size());
    char16_t* const out = chars_.data();
    const std::size_t n = line.size();
    std::size_t len = 0;
    std::size_t start = 0;
    std::size_t k = 0;
    std::size_t byteStart = 0;  // where the current word starts in the line
    int32_t i = 0;
    rawCount_ = 0;
    loose_ = false;
    equals_ = false;
    written_ = 0;
    for (; k < n; ++k) {
      const auto c = static_cast<char16_t>(line[k]);
      if (!IsSplitMark(c)) {
        if (len == start) byteStart = k;
        out[len++] = c;
        continue;
      }
      if (c == u' ' || c == u'\t') {
        if (c == u'\t' || len == start) loose_ = true;
        if (len == start) continue;
        SetWord(i, start, len);
        if constexpr (kBytes) SetRawWord(i, line.substr(byteStart, k - byteStart));
        if (i + 1 == kMaxWords) {
          n_ = kMaxWords;
          return;
        }
        ++i;
        start = len;
        continue;
      }
      if (c == u'=') {
        out[len++] = c;
        equals_ = true;
      }
      loose_ = true;
      ++k;  // splitting ends after a double quote or an equals sign
      for (; k < n; ++k) out[len++] = static_cast<char16_t>(line[k]);
      SetWord(i, start, len);
      n_ = i + 1;
      return;
    }
    SetWord(i, start, len);
    // The last word, when splitting lasted to the end, lies whole in the line too.
    if constexpr (kBytes) SetRawWord(i, line.substr(len == start ? n : byteStart));
    n_ = i + 1;
  }

 private:
  // The same split of a line of bytes of at most 256 without a double quote or an equals sign,
  // the bulk of the records, by bit masks (see MarkSplitBytes): the line is widened as it
  // stands, so that each word is the slice of it at the word's place in the line. False for any
  // other line.
  bool SplitShort(std::string_view line) {
    constexpr std::size_t kBlocks = 4;  // of 64 bytes, a bit each
    const std::size_t n = line.size();
    if (n > 64 * kBlocks) return false;
    std::array<uint64_t, kBlocks> separators{};  // blanks and tabs
    uint64_t tabs = 0;
    uint64_t stops = 0;
    for (std::size_t at = 0; at < n; at += 64) {
      const detail::SplitMarks marks =
          detail::MarkSplitBytes(line.data() + at, std::min<std::size_t>(64, n - at));
      separators[at / 64] = marks.blanks | marks.tabs;
      tabs |= marks.tabs;
      stops |= marks.stops;
    }
    if (stops != 0) return false;
    // The first position from p on whose bit is `bit`, or n.
    const auto next = [&separators, n](std::size_t p, bool bit) {
      for (std::size_t block = p / 64; block * 64 < n; ++block) {
        const uint64_t bits = bit ? separators[block] : ~separators[block];
        const uint64_t ahead = p > block * 64 ? bits >> (p % 64) << (p % 64) : bits;
        if (ahead != 0)
          return std::min(n, block * 64 + static_cast<std::size_t>(std::countr_zero(ahead)));
      }
      return n;
    };
    // Sixteen (or eight) bytes at a time into as many code units; the room past the line takes
    // the overrun.
    if (chars_.size() < n + 16) chars_.resize(n + 16);
    char16_t* const out = chars_.data();
    detail::WidenAscii(line.data(), n, out);
    int32_t i = 0;
    std::size_t end = 0;
    // The word from start up to end.
    const auto take = [&](std::size_t start) {
      words_[static_cast<std::size_t>(i)] = std::u16string_view(out + start, end - start);
      raw_[static_cast<std::size_t>(i)] = std::string_view(line.data() + start, end - start);
      ++i;
    };
    if (n <= 64) {
      // One block: the words' first and last bytes straight from the bits.
      const uint64_t inWords = ~separators[0] & (n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1);
      uint64_t starts = inWords & ~(inWords << 1);
      uint64_t lasts = inWords & ~(inWords >> 1);
      for (; starts != 0; starts &= starts - 1, lasts &= lasts - 1) {
        end = static_cast<std::size_t>(std::countr_zero(lasts)) + 1;
        take(static_cast<std::size_t>(std::countr_zero(starts)));
      }
    } else {
      for (std::size_t start = next(0, false); start < n; start = next(end, false)) {
        end = next(start, true);
        take(start);
      }
    }
    const bool endsInWord = i > 0 && end == n;
    // A blank after the last word, or a line of no word at all, leaves an empty last word.
    if (!endsInWord) {
      words_[static_cast<std::size_t>(i)] = std::u16string_view(out + n, 0);
      raw_[static_cast<std::size_t>(i)] = line.substr(n);
      ++i;
    }
    n_ = i;
    rawCount_ = i;
    // Loose when any separator is not a single one straight after a word: one that comes first
    // or follows another.
    uint64_t misplaced = separators[0] & 1;
    for (std::size_t block = 0; block * 64 < n; ++block) {
      const uint64_t before = block > 0 ? separators[block - 1] >> 63 : 0;
      misplaced |= separators[block] & (separators[block] << 1 | before);
    }
    loose_ = tabs != 0 || misplaced != 0;
    equals_ = false;
    written_ = 0;
    return true;
  }

  void SetWord(int32_t i, std::size_t start, std::size_t end) {
    words_[static_cast<std::size_t>(i)] = std::u16string_view(chars_.data() + start, end - start);
  }
  // Words 0..i lie whole in the line's bytes.
  void SetRawWord(int32_t i, std::string_view bytes) {
    raw_[static_cast<std::size_t>(i)] = bytes;
    rawCount_ = i + 1;
  }

  std::u16string chars_;
  std::array<std::u16string_view, kMaxWords> words_{};
  std::array<std::string_view, kMaxWords> raw_{};  // the first rawCount_ words as bytes
  int32_t n_ = 0;
  int32_t rawCount_ = 0;
  bool loose_ = false;   // a tab, a blank where no word starts, a double quote or an equals sign
  bool equals_ = false;  // splitting ended at an equals sign
  mutable uint64_t written_ = 0;  // the words that Real found as the writer writes them
};

// ---- Settings and attribute records ------------------------------------------------------------

// One hexadecimal digit at position 2 of the code ("lgA"); 0 when missing or not a digit.
int32_t HexDigitAt2(std::u16string_view w0) {
  if (w0.size() < 3) return 0;
  const char16_t digit[2] = {u'$', w0[2]};
  const int32_t v = TextToInt(std::u16string_view(digit, 2));
  return (v >= 0 && v <= 15) ? v : 0;
}

// The code's tail after three characters, then a blank and each further word.
std::u16string JoinedName(const Words& w) {
  std::u16string name(w[0].substr(std::min<std::size_t>(3, w[0].size())));
  for (int32_t k = 1; k < w.Count(); ++k) {
    name += u' ';
    name += w[k];
  }
  return name;
}

bool InLayerRange(int32_t v) { return v >= 0 && v <= 15; }

void ReadDrawingFile(TJGdata& jg, const Words& w, int32_t) {
  jg.ZumenFile.assign(w[0].substr(std::min<std::size_t>(5, w[0].size())));
}

void ReadAxisAngle(TJGdata& jg, const Words& w, int32_t) { jg.Jikukaku = w.Real(1); }

void ReadGroupScales(TJGdata& jg, const Words& w, int32_t) {
  for (int32_t k = 0; k < 16; ++k) jg.LGrpScale[static_cast<std::size_t>(k)] = w.Real(k + 1);
}

void ReadPaperSize(TJGdata& jg, const Words& w, int32_t) {
  jg.ZumenXsize = w.Real(1);
  jg.ZumenYsize = w.Real(2);
}

enum TextKindField : int32_t { kKindWidth, kKindHeight, kKindSpacing, kKindColour };

void ReadTextKindTable(TJGdata& jg, const Words& w, int32_t field) {
  for (int32_t k = 1; k <= 10; ++k) {
    TJwwMojisyu& row = jg.Mojisyu[static_cast<std::size_t>(k)];
    switch (field) {
      case kKindWidth: row.MjsW = w.Real(k); break;
      case kKindHeight: row.MjsH = w.Real(k); break;
      case kKindSpacing: row.MjsD = w.Real(k); break;
      default: row.MjsC = w.Int(k); break;
    }
  }
}

void ReadScaleMark(TJGdata& jg, const Words&, int32_t) { jg.Zusun = true; }

void ReadArea(TJGdata& jg, const Words& w, int32_t) {
  jg.AreaX1 = w.Real(1);
  jg.AreaY1 = w.Real(2);
  jg.AreaX2 = w.Real(3);
  jg.AreaY2 = w.Real(4);
}

void ReadColourTable(TJGdata& jg, const Words& w, int32_t) {
  const int32_t last = std::min(w.Count() - 1, kRgbEntries);
  for (int32_t k = 1; k <= last; ++k) jg.RGB[static_cast<std::size_t>(k)] = w.Int(k);
}

void ReadGroupName(TJGdata& jg, const Words& w, int32_t) {
  if (!InLayerRange(jg.w_LGrp) || jg.LGrpName.size() < 16) return;
  jg.LGrpName[static_cast<std::size_t>(jg.w_LGrp)] = JoinedName(w);
}

void ReadLayerName(TJGdata& jg, const Words& w, int32_t) {
  if (!InLayerRange(jg.w_LGrp) || !InLayerRange(jg.w_Lay) || jg.LayName.size() < 256) return;
  jg.LayName[static_cast<std::size_t>(jg.w_LGrp * 16 + jg.w_Lay)] = JoinedName(w);
}

void ReadLayerGroup(TJGdata& jg, const Words& w, int32_t) {
  const int32_t g = HexDigitAt2(w[0]);
  if (jg.w_FlgLGrp) {
    jg.CurLGrp = g;
    jg.w_FlgLGrp = false;
  }
  jg.w_LGrp = g;
  if (w.Count() >= 2 && jg.LGrpStat.size() >= 16) {
    jg.LGrpStat[static_cast<std::size_t>(g)] = w.Int(1);
  }
  jg.w_CrvFl = false;
}

void ReadLayer(TJGdata& jg, const Words& w, int32_t) {
  const int32_t l = HexDigitAt2(w[0]);
  if (jg.w_FlgLay) {
    jg.CurLay = l;
    jg.w_FlgLay = false;
  }
  jg.w_Lay = l;
  if (w.Count() >= 2 && InLayerRange(jg.w_LGrp) && jg.LayStat.size() >= 256) {
    jg.LayStat[static_cast<std::size_t>(jg.w_LGrp * 16 + l)] = w.Int(1);
  }
  jg.w_CrvFl = false;
}

// The number that follows the two-letter code in the first word ("lc5", "pn3").
int32_t CodeNumber(const Words& w) { return TextToInt(w[0].substr(2)); }

void ReadColour(TJGdata& jg, const Words& w, int32_t) {
  const int32_t c = CodeNumber(w);
  if (jg.w_FlgCol) {
    jg.CurCol = c;
    jg.w_FlgCol = false;
  }
  jg.w_Col = c;
  if (c == 10 && w.Count() >= 2) jg.w_SlCol = w.Int(1);
  jg.w_CrvFl = false;
}

void ReadLineType(TJGdata& jg, const Words& w, int32_t) {
  const int32_t t = CodeNumber(w);
  if (jg.w_FlgLtp) {
    jg.CurLtp = t;
    jg.w_FlgLtp = false;
  }
  jg.w_Ltp = t;
  jg.w_CrvFl = false;
}

void ReadWidth(TJGdata& jg, const Words& w, int32_t) {
  const int32_t v = CodeNumber(w);
  if (jg.w_FlgWid) {
    jg.CurWid = v;
    jg.w_FlgWid = false;
  }
  jg.w_Wid = v;
  jg.w_CrvFl = false;
  jg.WidF = true;
}

// The host's font is the first non-empty one.
void ReadFont(TJGdata& jg, const Words& w, int32_t) {
  const std::u16string_view f = w[0].substr(3);
  if (jg.CurFont.empty()) jg.CurFont.assign(f);
  jg.w_Font.assign(f);
  jg.w_CrvFl = false;
}

void ReadTextKind(TJGdata& jg, const Words& w, int32_t) {
  const int32_t m = CodeNumber(w);
  const bool freeSize = m == 0 && w.Count() >= 5;
  if (jg.w_FlgMjs) {
    jg.CurMjs = m;
    if (freeSize) {
      jg.CurMjsW = w.Real(1);
      jg.CurMjsH = w.Real(2);
      jg.CurMjsD = w.Real(3);
      jg.CurMjsC = w.Int(4);
    }
    jg.w_FlgMjs = false;
  }
  jg.w_Mjs = m;
  if (freeSize) {
    jg.w_MjsW = w.Real(1);
    jg.w_MjsH = w.Real(2);
    jg.w_MjsD = w.Real(3);
    jg.w_MjsC = w.Int(4);
  }
  jg.w_CrvFl = false;
}

// Only the third character counts ("cc5x" is 5); out of 0..8 it is 0.
void ReadBasePoint(TJGdata& jg, const Words& w, int32_t) {
  int32_t b = w[0].size() >= 3 ? TextToInt(w[0].substr(2, 1)) : 0;
  if (b < 0 || b > 8) b = 0;
  jg.w_Mbs = b;
  jg.w_CrvFl = false;
}

void ReadAttrBit(TJGdata& jg, const Words&, int32_t bit) { jg.w_Attr |= bit; }

void ReadPointColour(TJGdata& jg, const Words& w, int32_t) {
  jg.w_PtCol = CodeNumber(w);
  jg.w_CrvFl = false;
}

void ReadPolylineStart(TJGdata& jg, const Words&, int32_t) {
  ++jg.w_CrvNo;
  jg.w_CrvFl = true;
  jg.w_DimFl = false;
}

void ReadDimStart(TJGdata& jg, const Words&, int32_t) {
  jg.w_DimFl = true;
  jg.w_CrvFl = false;
}

void ReadGroupEnd(TJGdata& jg, const Words&, int32_t) {
  jg.w_CrvFl = false;
  jg.w_DimFl = false;
}

// ---- Indicated points ----------------------------------------------------------------------

// "hp3- x y": the number ends before the first "-", "ln", "ci" or "ch", the later of these
// winning; the mark gives the point's state.
void ReadIndicatedPoint(TJGdata& jg, const Words& w, int32_t) {
  static constexpr std::array<std::pair<std::u16string_view, int32_t>, 4> kStates = {
      {{u"-", 1}, {u"ln", 2}, {u"ci", 3}, {u"ch", 4}}};
  const std::u16string_view w0 = w[0];
  std::u16string_view s = w0.substr(2);
  int32_t sta = 0;
  for (const auto& [mark, state] : kStates) {
    const std::size_t p = w0.find(mark);
    if (p == std::u16string_view::npos) continue;
    s = p >= 2 ? w0.substr(2, p - 2) : std::u16string_view();
    sta = state;
  }
  const int32_t k = TextToInt(s);
  if (k < 1 || k > 99 || static_cast<std::size_t>(k) >= jg.IPoints.size()) return;
  TJwwIndPoint& point = jg.IPoints[static_cast<std::size_t>(k)];
  point.flg = true;
  point.x = w.Real(1);
  point.y = w.Real(2);
  point.sta = sta;
  ++jg.IPointN;
}

// "hhp12ln": the number of the indicated point that the next entity belongs to.
void ReadIndicatedMark(TJGdata& jg, const Words& w, int32_t) {
  static constexpr std::array<std::u16string_view, 3> kMarks = {u"ln", u"ci", u"ch"};
  const std::u16string_view w0 = w[0];
  std::size_t e = w0.size();
  for (const std::u16string_view mark : kMarks) {
    const std::size_t p = w0.find(mark);
    if (p != std::u16string_view::npos && p >= 3) e = p - 3;
  }
  jg.w_IPNo = TextToInt(w0.substr(std::min<std::size_t>(3, w0.size()), e));
}

// ---- Entities ------------------------------------------------------------------------------

void ReadCircle(TJGdata& jg, const Words& w, int32_t) {
  TJwwEntCircle& c = jg.AddEntity(kKindCircle, jg.EntCirc, jg.EntCircN);
  c.cx = w.Real(1);
  c.cy = w.Real(2);
  c.cr = w.Real(3);
}

void ReadArc(TJGdata& jg, const Words& w, int32_t) {
  TJwwEntArc& a = jg.AddEntity(kKindArc, jg.EntArc, jg.EntArcN);
  a.cx = w.Real(1);
  a.cy = w.Real(2);
  a.cr = w.Real(3);
  a.sa = w.Real(4);
  a.ea = w.Real(5);
  a.he = w.Real(6);
  a.ka = w.Real(7);
}

// Words 1..4 are the start point and the direction; word 5 is the string (the whole rest of the
// line after a double quote, since the quote ended splitting).
void FillText(const TJGdata& jg, TJwwEntText& txt, const Words& w, int32_t no) {
  txt.no = no;
  detail::ApplyTextStyle(jg, txt);
  txt.x1 = w.Real(1);
  txt.y1 = w.Real(2);
  txt.x2 = w.Real(3);
  txt.y2 = w.Real(4);
  txt.st.assign(w[5]);
}

constexpr int32_t kDimTextNo = 2;  // "cs"

// A "cs" record after "msg" completes the dimension with the pending line.
void ReadTextOrDim(TJGdata& jg, const Words& w, int32_t no) {
  if (jg.w_DimFl && no == kDimTextNo) {
    TJwwEntDim& dim = jg.AddEntity(kKindDim, jg.EntDim, jg.EntDimN);
    dim.lin = jg.EntSunLine;
    dim.lin.CrvNo = 0;
    jg.SetEntAttr(dim.txt.att);
    FillText(jg, dim.txt, w, kDimTextNo);
    return;
  }
  FillText(jg, jg.AddEntity(kKindText, jg.EntText, jg.EntTextN), w, no);
}

void ReadPoint(TJGdata& jg, const Words& w, int32_t) {
  TJwwEntPnt& p = jg.AddEntity(kKindPoint, jg.EntPnt, jg.EntPntN);
  p.att.Col = jg.w_PtCol;
  p.px = w.Real(1);
  p.py = w.Real(2);
}

void ReadMark(TJGdata& jg, const Words& w, int32_t) {
  TJwwEntMark& m = jg.AddEntity(kKindMark, jg.EntMark, jg.EntMarkN);
  m.att.Col = jg.w_PtCol;
  m.px = w.Real(1);
  m.py = w.Real(2);
  m.bai = w.Real(3);
  m.ang = w.Real(4);
  m.cod = w.Int(5);
}

void ReadBlock(TJGdata& jg, const Words& w, int32_t) {
  TJwwEntBlk& b = jg.AddEntity(kKindBlock, jg.EntBlk, jg.EntBlkN);
  b.px = w.Real(1);
  b.py = w.Real(2);
  b.nam.assign(w[3]);
}

struct Corner {
  double x = 0.0;
  double y = 0.0;
};

Corner CornerAt(const Words& w, int32_t k) { return {w.Real(k), w.Real(k + 1)}; }

// Corners of an "sl" record that the reader merges into one: equal within kSolidReadEps,
// inclusive (whether the solid is drawn at all is decided later, by CornersCollapse).
bool CornersMergeOnRead(Corner a, Corner b) {
  return std::abs(a.x - b.x) <= kSolidReadEps && std::abs(a.y - b.y) <= kSolidReadEps;
}

void AddSolid(TJGdata& jg, Corner p1, Corner p2) {
  TJwwEntSld2& s = jg.AddEntity(kKindSolid2, jg.EntSld2, jg.EntSld2N);
  s.Color = jg.w_SlCol;
  s.x1 = p1.x, s.y1 = p1.y, s.x2 = p2.x, s.y2 = p2.y;
}

void AddSolid(TJGdata& jg, Corner p1, Corner p2, Corner p3) {
  TJwwEntSld3& s = jg.AddEntity(kKindSolid3, jg.EntSld3, jg.EntSld3N);
  s.Color = jg.w_SlCol;
  s.x1 = p1.x, s.y1 = p1.y, s.x2 = p2.x, s.y2 = p2.y, s.x3 = p3.x, s.y3 = p3.y;
}

void AddSolid(TJGdata& jg, Corner p1, Corner p2, Corner p3, Corner p4) {
  TJwwEntSld4& s = jg.AddEntity(kKindSolid4, jg.EntSld4, jg.EntSld4N);
  s.Color = jg.w_SlCol;
  s.x1 = p1.x, s.y1 = p1.y, s.x2 = p2.x, s.y2 = p2.y;
  s.x3 = p3.x, s.y3 = p3.y, s.x4 = p4.x, s.y4 = p4.y;
}

void ReadSolid2(TJGdata& jg, const Words& w, int32_t) {
  AddSolid(jg, CornerAt(w, 1), CornerAt(w, 3));
}

// Coinciding corners reduce the solid to fewer corners; a record always gives one solid.
void ReadSolid3(TJGdata& jg, const Words& w, int32_t) {
  const Corner p1 = CornerAt(w, 1), p2 = CornerAt(w, 3), p3 = CornerAt(w, 5);
  if (CornersMergeOnRead(p1, p2)) {
    AddSolid(jg, p1, p3);
  } else if (CornersMergeOnRead(p2, p3)) {
    AddSolid(jg, p1, p2);
  } else {
    AddSolid(jg, p1, p2, p3);
  }
}

void ReadSolid4(TJGdata& jg, const Words& w, int32_t) {
  const Corner p1 = CornerAt(w, 1), p2 = CornerAt(w, 3), p3 = CornerAt(w, 5), p4 = CornerAt(w, 7);
  const bool same12 = CornersMergeOnRead(p1, p2), same13 = CornersMergeOnRead(p1, p3);
  const bool same23 = CornersMergeOnRead(p2, p3), same24 = CornersMergeOnRead(p2, p4);
  const bool same34 = CornersMergeOnRead(p3, p4), same14 = CornersMergeOnRead(p1, p4);
  if (same12 && same13) {
    AddSolid(jg, p1, p4);
  } else if (same23 && same24) {
    AddSolid(jg, p1, p2);
  } else if (same12 && same34) {
    AddSolid(jg, p1, p3);
  } else if (same14 || same24 || same34) {
    AddSolid(jg, p1, p2, p3);
  } else if (same13 || same23) {
    AddSolid(jg, p1, p2, p4);
  } else if (same12) {
    AddSolid(jg, p1, p3, p4);
  } else {
    AddSolid(jg, p1, p2, p3, p4);
  }
}

template <class Rec>
Rec& AddRoundSolid(TJGdata& jg, const Words& w, int32_t kind, EntArray<Rec>& array,
                   int32_t& count) {
  Rec& s = jg.AddEntity(kind, array, count);
  s.Color = jg.w_SlCol;
  s.cx = w.Real(1);
  s.cy = w.Real(2);
  s.cr = w.Real(3);
  s.he = w.Real(4);
  s.ka = w.Real(5);
  s.sa = w.Real(6);
  s.da = w.Real(7);
  return s;
}

void ReadSolidC(TJGdata& jg, const Words& w, int32_t kind) {
  TJwwEntSldC& s = kind == kKindSolidC ? AddRoundSolid(jg, w, kind, jg.EntSldC, jg.EntSldCN)
                                       : AddRoundSolid(jg, w, kind, jg.EntSldE, jg.EntSldEN);
  s.fl = w.Int(8);
}

void ReadSolidD(TJGdata& jg, const Words& w, int32_t kind) {
  TJwwEntSldD& s = kind == kKindSolidO ? AddRoundSolid(jg, w, kind, jg.EntSldO, jg.EntSldON)
                                       : AddRoundSolid(jg, w, kind, jg.EntSldG, jg.EntSldGN);
  s.ri = w.Real(8);
}

void ReadPlainLine(TJGdata& jg, const Words& w, int32_t) {
  detail::AddPlainLine(jg, w.Real(0), w.Real(1), w.Real(2), w.Real(3));
}

// ---- The record table ----------------------------------------------------------------------

enum class Match : uint8_t {
  kWhole,     // the first word is the code
  kStart,     // the first word starts with the code
  kAnywhere,  // the code occurs somewhere in the first word
};

using Apply = void (*)(TJGdata&, const Words&, int32_t arg);

struct Rule {
  std::u16string_view code;
  Match match;
  int32_t minWords;
  int32_t maxWords;
  Apply apply;
  int32_t arg = 0;
  bool endsEntity = false;  // an entity record: its marks, polyline and dimension end with it
  // The kind of entity that the writer writes back as this very record, of exactly minWords
  // words; 0 for records that it writes otherwise.
  int32_t ownKind = 0;
};

constexpr int32_t kAny = kMaxWords;

// Tried in this order; the first rule whose code and word count match takes the record.
// clang-format off
constexpr Rule kRules[] = {
    {u"file=", Match::kAnywhere, 1, kAny, ReadDrawingFile},
    {u"hk", Match::kWhole, 2, kAny, ReadAxisAngle},
    {u"hs", Match::kWhole, 17, kAny, ReadGroupScales},
    {u"hzs", Match::kWhole, 3, kAny, ReadPaperSize},
    {u"hcw", Match::kWhole, 11, kAny, ReadTextKindTable, kKindWidth},
    {u"hch", Match::kWhole, 11, kAny, ReadTextKindTable, kKindHeight},
    {u"hcd", Match::kWhole, 11, kAny, ReadTextKindTable, kKindSpacing},
    {u"hcc", Match::kWhole, 11, kAny, ReadTextKindTable, kKindColour},
    {u"bz", Match::kWhole, 1, kAny, ReadScaleMark},
    {u"hn", Match::kWhole, 5, kAny, ReadArea},
    {u"hrgb", Match::kWhole, 9, kAny, ReadColourTable},
    {u"lgn", Match::kStart, 1, kAny, ReadGroupName},
    {u"lyn", Match::kStart, 1, kAny, ReadLayerName},
    {u"lg", Match::kStart, 1, kAny, ReadLayerGroup},
    {u"ly", Match::kStart, 1, kAny, ReadLayer},
    {u"lc", Match::kStart, 1, kAny, ReadColour},
    {u"lt", Match::kStart, 1, kAny, ReadLineType},
    {u"lw", Match::kStart, 1, kAny, ReadWidth},
    {u"cn$", Match::kStart, 1, kAny, ReadFont},
    {u"cn", Match::kStart, 1, kAny, ReadTextKind},
    {u"cc", Match::kStart, 1, kAny, ReadBasePoint},
    {u"z1", Match::kWhole, 1, kAny, ReadAttrBit, 1},
    {u"z2", Match::kWhole, 1, kAny, ReadAttrBit, 2},
    {u"z3", Match::kWhole, 1, kAny, ReadAttrBit, 4},
    {u"z4", Match::kWhole, 1, kAny, ReadAttrBit, 8},
    {u"z5", Match::kWhole, 1, kAny, ReadAttrBit, 16},
    {u"pn", Match::kStart, 1, kAny, ReadPointColour},
    {u"pl", Match::kWhole, 1, kAny, ReadPolylineStart},
    {u"msg", Match::kWhole, 1, kAny, ReadDimStart},
    {u"#", Match::kWhole, 1, kAny, ReadGroupEnd},
    {u"hp", Match::kStart, 3, kAny, ReadIndicatedPoint},
    {u"hhp", Match::kStart, 1, kAny, ReadIndicatedMark},
    {u"ci", Match::kWhole, 4, 4, ReadCircle, 0, true, kKindCircle},
    {u"ci", Match::kWhole, 8, kAny, ReadArc, 0, true, kKindArc},
    {u"ch", Match::kWhole, 6, kAny, ReadTextOrDim, 0, true},
    {u"cv", Match::kWhole, 6, kAny, ReadTextOrDim, 1, true},
    {u"cs", Match::kWhole, 6, kAny, ReadTextOrDim, 2, true},
    {u"cr", Match::kWhole, 6, kAny, ReadTextOrDim, 3, true},
    {u"co", Match::kWhole, 6, kAny, ReadTextOrDim, 4, true},
    {u"cp", Match::kWhole, 6, kAny, ReadTextOrDim, 5, true},
    {u"ct", Match::kWhole, 6, kAny, ReadTextOrDim, 6, true},
    {u"ck", Match::kWhole, 6, kAny, ReadTextOrDim, 7, true},
    {u"cz", Match::kWhole, 6, kAny, ReadTextOrDim, 8, true},
    {u"c2", Match::kWhole, 6, kAny, ReadTextOrDim, 9, true},
    {u"pt", Match::kWhole, 3, 3, ReadPoint, 0, true, kKindPoint},
    {u"pt", Match::kWhole, 6, kAny, ReadMark, 0, true},
    {u"BL", Match::kWhole, 4, kAny, ReadBlock, 0, true},
    {u"sl", Match::kWhole, 5, 5, ReadSolid2, 0, true, kKindSolid2},
    {u"sl", Match::kWhole, 7, 7, ReadSolid3, 0, true, kKindSolid3},
    {u"sl", Match::kWhole, 9, kAny, ReadSolid4, 0, true, kKindSolid4},
    {u"sc", Match::kWhole, 9, kAny, ReadSolidC, kKindSolidC, true},
    {u"se", Match::kWhole, 9, kAny, ReadSolidC, kKindSolidE, true},
    {u"so", Match::kWhole, 9, kAny, ReadSolidD, kKindSolidO, true},
    {u"sg", Match::kWhole, 9, kAny, ReadSolidD, kKindSolidG, true},
    {u"", Match::kStart, 4, 4, ReadPlainLine, 0, false, kKindLine},
};
// clang-format on

constexpr std::size_t kRuleCount = std::size(kRules);

// The rules that a first word starting with a given character can match, in table order: those
// whose code starts with that character, and those that look at more than the start (the
// anywhere-code and the code-less plain line). Saves comparing every code for every record.
struct RuleList {
  std::array<uint8_t, kRuleCount> rules{};
  // The second character of each one's code when a first word must have it there to match,
  // else 0: most codes of one start are told apart by it without comparing them whole.
  std::array<char16_t, kRuleCount> second{};
  uint8_t count = 0;
};

constexpr bool MatchesAnyStart(const Rule& rule) {
  return rule.match == Match::kAnywhere || rule.code.empty();
}

constexpr std::array<RuleList, 128> RulesByStart() {
  std::array<RuleList, 128> lists{};
  for (std::size_t c = 0; c < lists.size(); ++c) {
    for (std::size_t k = 0; k < kRuleCount; ++k) {
      const Rule& rule = kRules[k];
      if (MatchesAnyStart(rule) || rule.code[0] == c) {
        RuleList& list = lists[c];
        list.second[list.count] =
            rule.match != Match::kAnywhere && rule.code.size() >= 2 ? rule.code[1] : 0;
        list.rules[list.count++] = static_cast<uint8_t>(k);
      }
    }
  }
  return lists;
}
constexpr std::array<RuleList, 128> kRulesByStart = RulesByStart();

// A word can hold a code that is looked for anywhere only if it holds an equals sign, which ends
// splitting: so such a code never matches a record of several words.
constexpr bool AnywhereCodesHoldEquals() {
  for (const Rule& rule : kRules) {
    if (rule.match == Match::kAnywhere && rule.code.find(u'=') == std::u16string_view::npos) {
      return false;
    }
  }
  return true;
}
static_assert(AnywhereCodesHoldEquals());

// No code holds a 0, which stands for a first word without a second character.
constexpr bool CodesHoldNoZero() {
  for (const Rule& rule : kRules) {
    if (rule.code.find(u'\0') != std::u16string_view::npos) return false;
  }
  return true;
}
static_assert(CodesHoldNoZero());
static_assert(platform::TextLineReader::kRawLineSlack >= 16);

// The characters that start no code: a record of four words starting with one of them is a
// plain line.
constexpr std::array<bool, 128> PlainLineStarts() {
  std::array<bool, 128> starts{};
  for (std::size_t c = 0; c < starts.size(); ++c) {
    starts[c] = true;
    for (const Rule& rule : kRules) {
      if (!MatchesAnyStart(rule) && rule.code[0] == c) starts[c] = false;
    }
  }
  return starts;
}
constexpr std::array<bool, 128> kPlainLineStarts = PlainLineStarts();

// A first word that starts with no code (a number, a non-ASCII character, nothing) meets only
// the rules that look at more than the start; character 0 begins no code.
const RuleList& CandidateRules(std::u16string_view w0) {
  const char16_t c = w0.empty() ? 0 : w0[0];
  return kRulesByStart[c < kRulesByStart.size() ? c : 0];
}

bool CodeMatches(const Rule& rule, std::u16string_view w0) {
  switch (rule.match) {
    case Match::kWhole: return w0 == rule.code;
    case Match::kStart: return w0.starts_with(rule.code);
    case Match::kAnywhere: return w0.find(rule.code) != std::u16string_view::npos;
  }
  return false;
}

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

void EndEntity(TJGdata& jg) {
  jg.w_Attr = 0;
  jg.w_IPNo = 0;
  jg.w_CrvFl = false;
  jg.w_DimFl = false;
}

// Applies the record; the rule that took it, or none.
const Rule* Dispatch(TJGdata& jg, const Words& words) {
  const int32_t n = words.Count();
  const std::u16string_view w0 = words[0];
  if (n == 1 && w0.empty()) return nullptr;
  const RuleList& candidates = CandidateRules(w0);
  // The first word's second character, 0 when it has none (no code has a 0 there).
  const char16_t second = w0.size() >= 2 ? w0[1] : char16_t{0};
  for (std::size_t k = 0; k < candidates.count; ++k) {
    if (candidates.second[k] != 0 && candidates.second[k] != second) continue;
    const Rule& rule = kRules[candidates.rules[k]];
    if (n < rule.minWords || n > rule.maxWords) continue;
    // A code looked for anywhere holds an equals sign (see AnywhereCodesHoldEquals).
    if (rule.match == Match::kAnywhere && !words.EndedAtEquals()) continue;
    if (!CodeMatches(rule, w0)) continue;
    rule.apply(jg, words, rule.arg);
    if (rule.endsEntity) EndEntity(jg);
    return &rule;
  }
  return nullptr;
}

// Applies the record of a line of length bytes at offset in the file, noting the line when the
// entity it added would be written back as this very line.
void DispatchLine(TJGdata& jg, const Words& words, std::uint64_t offset, std::size_t length) {
  const int32_t before = jg.EntN;
  const Rule* rule = Dispatch(jg, words);
  if (rule == nullptr || rule->ownKind == 0 || !jg.NotingOwnLines()) return;
  if (jg.EntN == before + 1 && words.Count() == rule->minWords &&
      jg.EntNo[static_cast<std::size_t>(before)].yn == rule->ownKind &&
      words.AsWritten(rule->code.empty() ? 0 : 1)) {
    jg.NoteOwnLine(offset, length);
  }
}

// A plain line read straight from its bytes; asWritten as ParsePlainLineBytes found it.
void AddPlainLineAt(TJGdata& jg, const double* v, bool asWritten, std::uint64_t offset,
                    std::size_t length) {
  const int32_t before = jg.EntN;
  detail::AddPlainLine(jg, v[0], v[1], v[2], v[3]);
  if (asWritten && jg.EntN != before) jg.NoteOwnLine(offset, length);
}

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
  bool Fill(platform::TextLineReader& lines, bool readPlain) {
    readPlain_ = readPlain;
    entries_.clear();
    plain_.clear();
    bytes_.clear();
    wide_.clear();
    std::string_view line;
    bool ascii = false;
    std::array<double, 4> values{};
    bool asWritten = false;
    while (entries_.size() < kFullLines && bytes_.size() < kFullBytes) {
      if (!lines.NextRawLine(line, ascii)) return false;
      const std::uint64_t offset = lines.LastLineOffset();
      if (!ascii) {
        lines.DecodeLine(line, false, decoded_);
        entries_.push_back(Entry{Kind::kWide, false, wide_.size(), decoded_.size(), offset});
        wide_ += decoded_;
      } else if (readPlain && detail::ParsePlainLineBytes(line, values, asWritten)) {
        entries_.push_back(Entry{Kind::kPlain, asWritten, plain_.size(), line.size(), offset});
        plain_.insert(plain_.end(), values.begin(), values.end());
      } else {
        entries_.push_back(Entry{Kind::kAscii, false, bytes_.size(), line.size(), offset});
        bytes_ += line;
      }
    }
    return true;
  }

  // Applies the batch's records to the store, in file order.
  void Apply(TJGdata& jg, Words& words) {
    // Words are read eight or sixteen bytes at a time: the last line needs readable bytes after
    // it too.
    bytes_.append(platform::TextLineReader::kRawLineSlack, '\0');
    std::array<double, 4> values{};
    bool asWritten = false;
    for (const Entry& e : entries_) {
      switch (e.kind) {
        case Kind::kPlain:
          AddPlainLineAt(jg, plain_.data() + e.at, e.asWritten, e.offset, e.size);
          break;
        case Kind::kAscii: {
          const std::string_view line(bytes_.data() + e.at, e.size);
          if (!readPlain_ && detail::ParsePlainLineBytes(line, values, asWritten)) {
            AddPlainLineAt(jg, values.data(), asWritten, e.offset, e.size);
            break;
          }
          words.Split(line);
          DispatchLine(jg, words, e.offset, e.size);
          break;
        }
        case Kind::kWide:
          words.Split(std::u16string_view(wide_.data() + e.at, e.size));
          Dispatch(jg, words);
          break;
      }
    }
  }

 private:
  enum class Kind : uint8_t { kPlain, kAscii, kWide };
  struct Entry {
    Kind kind;
    bool asWritten;        // a plain line whose numbers are as the writer writes them
    std::size_t at;        // into plain_, bytes_ or wide_
    std::size_t size;      // of the line: bytes, or code units for a decoded one
    std::uint64_t offset;  // of the line in the file
  };

  bool readPlain_ = true;
  std::vector<Entry> entries_;
  std::vector<double> plain_;
  std::string bytes_;
  std::u16string wide_;
  std::u16string decoded_;
};

// The room just after the records of the store's big arrays, where the next batches will write:
// the second thread asks the system to back it ahead of the writes (fresh pages cost more than
// the rest of a record's reading together). As much room as the last batch filled, six times
// over: backing memory can take the system longer than filling a batch takes this thread, so the
// room must reach a few batches ahead to be ready in time; arrays that stop growing get no more.
class StoreRoom {
 public:
  struct Room {
    char* at = nullptr;
    std::size_t bytes = 0;
  };

  // Looks at the arrays after a batch; the rooms are those of the arrays that grew.
  const std::vector<Room>& Update(const TJGdata& jg) {
    rooms_.clear();
    slot_ = 0;
    ForEachArray(jg, [this](const auto& array) { Look(array); });
    return rooms_;
  }

  // Once the store is filled, gives back what was backed ahead and not filled.
  static void GiveBackUnused(const TJGdata& jg) {
    ForEachArray(jg, [](const auto& array) {
      if (array.capacity() * sizeof(array[0]) < kBackedFrom) return;
      const Room unused = Unused(array);
      platform::ReleaseMemory(unused.at, unused.bytes);
    });
  }

 private:
  // The array's room past its records. The bytes are only handed to the system, never read or
  // written through this pointer.
  template <class Rec>
  static Room Unused(const EntArray<Rec>& array) {
    const std::size_t used = array.size() * sizeof(Rec);
    char* const base = reinterpret_cast<char*>(const_cast<Rec*>(array.data()));
    return Room{base + used, array.capacity() * sizeof(Rec) - used};
  }

  template <class Visit>
  static void ForEachArray(const TJGdata& jg, Visit visit) {
    visit(jg.EntNo);
    visit(jg.EntLine);
    visit(jg.EntCirc);
    visit(jg.EntArc);
    visit(jg.EntText);
    visit(jg.EntPnt);
    visit(jg.EntDim);
    visit(jg.EntSld2);
    visit(jg.EntSld3);
    visit(jg.EntSld4);
  }

  static constexpr std::size_t kArrays = 10;
  // Smaller arrays are not worth a request.
  static constexpr std::size_t kBackedFrom = std::size_t{1} << 20;

  template <class Rec>
  void Look(const EntArray<Rec>& array) {
    const std::size_t used = array.size() * sizeof(Rec);
    const std::size_t capacity = array.capacity() * sizeof(Rec);
    std::size_t& before = used_[slot_++];
    const std::size_t grown = used > before ? used - before : 0;
    before = used;
    if (grown == 0 || capacity < kBackedFrom) return;
    const Room unused = Unused(array);
    rooms_.push_back(Room{unused.at, std::min(unused.bytes, 6 * grown)});
  }

  std::array<std::size_t, kArrays> used_{};
  std::size_t slot_ = 0;
  std::vector<Room> rooms_;
};

// Lines made ready on a second thread, while this one applies them in file order: the store
// comes out the same, whatever the timing. Batches go round between the two; the filler waits
// for a free one, the applier for a full one.
class FillingThread {
 public:
  explicit FillingThread(platform::TextLineReader& lines) : lines_(lines) {
    for (std::size_t k = 0; k < kBatches; ++k) free_.push_back(k);
  }
  ~FillingThread() { Stop(); }

  // False when no thread could be started.
  bool Start() {
    try {
      thread_ = std::thread([this] { FillAll(); });
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  // Applies every batch in order until the lines end.
  void ApplyAll(TJGdata& jg, Words& words) {
    std::vector<StoreRoom::Room> rooms;
    for (;;) {
      std::size_t k = 0;
      {
        // With no batch ready this thread would only wait: it backs the room itself.
        std::unique_lock lock(mutex_);
        if (full_.empty() && !finished_) TakeRooms(rooms);
      }
      for (const StoreRoom::Room& room : rooms) platform::PrepareMemory(room.at, room.bytes);
      rooms.clear();
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !full_.empty() || finished_; });
        if (full_.empty()) return;
        k = full_.front();
        full_.pop_front();
      }
      batches_[k].Apply(jg, words);
      const std::vector<StoreRoom::Room>& grown = room_.Update(jg);
      {
        std::lock_guard lock(mutex_);
        free_.push_back(k);
        rooms_ = grown;
      }
      changed_.notify_all();
    }
  }

  void Stop() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

 private:
  static constexpr std::size_t kBatches = 3;

  // Takes the room still to be backed; the lock must be held.
  void TakeRooms(std::vector<StoreRoom::Room>& rooms) {
    rooms.swap(rooms_);
    rooms_.clear();
  }

  void FillAll() {
    std::vector<StoreRoom::Room> rooms;
    bool readPlain = false;
    for (bool more = true; more;) {
      std::size_t k = 0;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !free_.empty() || stopping_; });
        if (stopping_) break;
        k = free_.front();
        free_.pop_front();
        // While the applier has a batch waiting, this thread is ahead: it backs the room and
        // reads the plain lines too; otherwise it leaves them to the applier. Who does either
        // changes no value.
        readPlain = !full_.empty();
        if (readPlain) TakeRooms(rooms);
      }
      for (const StoreRoom::Room& room : rooms) platform::PrepareMemory(room.at, room.bytes);
      rooms.clear();
      more = batches_[k].Fill(lines_, readPlain);
      if (detail::readerPause != nullptr) detail::readerPause();
      {
        std::lock_guard lock(mutex_);
        full_.push_back(k);
      }
      changed_.notify_all();
    }
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    changed_.notify_all();
  }

  platform::TextLineReader& lines_;
  std::array<LineBatch, kBatches> batches_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::size_t> free_;
  std::deque<std::size_t> full_;        // in file order
  StoreRoom room_;                      // the applier's
  std::vector<StoreRoom::Room> rooms_;  // to back before the next batches
  bool finished_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace

bool detail::StartsNoCode(char c) { return kPlainLineStarts[static_cast<unsigned char>(c) & 0x7F]; }

void (*detail::readerPause)() = nullptr;
std::uint64_t detail::readerThreadFrom = std::uint64_t{1} << 20;

// The file stays open while its lines may be taken over by the answer (see OwnLines).
bool TJGdata::OpenTempFile(const std::u16string& fn) {
  MojiCode = false;
  auto file = std::make_unique<platform::InputFile>(fn);
  tempName_ = fn;
  tempIdentity_ = file->Identity();
  tempUnreadable_ = !file->IsMissing() && !file->IsOpen();
  if (!file->IsOpen()) return false;
  platform::TextLineReader lines(
      [&file](char* into, std::size_t n) { return file->Read(into, n); });
  ownLines_.Begin();
  if (!ReadTempLines(lines, file->Size())) {
    DataInit();
    tempUnreadable_ = true;
    return false;
  }
  ownLines_.Keep(std::move(file));
  return true;
}

void TJGdata::DropTempFile(const std::u16string& fn) {
  if (fn == tempName_) platform::DeleteFileIfSame(fn, tempIdentity_);
}

bool TJGdata::ReadTempLines(platform::TextLineReader& lines, std::uint64_t expectedBytes) {
  if (lines.Encoding() == platform::TextEncoding::Utf8) MojiCode = true;
  // Lines are most of a big selection, circles, arcs, solids, points, texts and dimensions much
  // of the rest: room for them spares the index and these arrays the copies (and fresh memory)
  // of growing; texts, whose strings move with them, the most. Only capacity, which costs no memory
  // until it is used (Windows counts it against its commit limit, hence only a share of the records
  // for the other kinds); the lengths follow the block rule.
  const std::size_t records = EstimateRecords(lines.Buffered(), expectedBytes);
  EntNo.reserve(records);
  ownLines_.Reserve(records);
  EntLine.reserve(records);
  EntCirc.reserve(records / 4);
  EntArc.reserve(records / 4);
  EntText.reserve(records / 16);
  EntDim.reserve(records / 32);
  EntPnt.reserve(records / 16);
  EntSld3.reserve(records / 32);
  EntSld4.reserve(records / 16);
  if (lines.Encoding() != platform::TextEncoding::Ansi &&
      lines.Encoding() != platform::TextEncoding::Utf8) {
    std::u16string line;
    while (lines.NextLine(line)) ReadTempLine(line);
    return !lines.Failed();
  }
  thread_local Words words;
  // A big file's lines are made ready on a second thread while this one fills the store.
  if (expectedBytes >= detail::readerThreadFrom) {
    FillingThread filler(lines);
    if (filler.Start()) {
      filler.ApplyAll(*this, words);
      filler.Stop();
      StoreRoom::GiveBackUnused(*this);
      return !lines.Failed();
    }
  }
  LineBatch batch;
  for (bool more = true; more;) {
    more = batch.Fill(lines, true);
    batch.Apply(*this, words);
  }
  return !lines.Failed();
}

void TJGdata::ReadTempLine(std::u16string_view line) {
  thread_local Words words;
  words.Split(line);
  Dispatch(*this, words);
}

}  // namespace tomarigi
