// The record table: every record code of the exchange file, how many words its record takes
// and what it does to the store. The table is the format; the handlers follow it in its order,
// then the lookup that finds a record's rule quickly.
#include "store/record_table.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "geom/numbers.hpp"
#include "geom/tolerances.hpp"
#include "store/jgdata.hpp"
#include "store/plain_line.hpp"
#include "store/text_style.hpp"
#include "store/words.hpp"

namespace tomarigi {
namespace {

using detail::kMaxWords;
using detail::Words;

// Entries 1..kRgbEntries of the "hrgb" colour table.
constexpr int32_t kRgbEntries = 356;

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

enum TextKindField : int32_t { kKindWidth, kKindHeight, kKindSpacing, kKindColour };

// The handlers, in the order of the table; each applies one record to the store. arg is the
// rule's own argument.
void ReadDrawingFile(TJGdata&, const Words&, int32_t);
void ReadAxisAngle(TJGdata&, const Words&, int32_t);
void ReadGroupScales(TJGdata&, const Words&, int32_t);
void ReadPaperSize(TJGdata&, const Words&, int32_t);
void ReadTextKindTable(TJGdata&, const Words&, int32_t field);
void ReadScaleMark(TJGdata&, const Words&, int32_t);
void ReadArea(TJGdata&, const Words&, int32_t);
void ReadColourTable(TJGdata&, const Words&, int32_t);
void ReadGroupName(TJGdata&, const Words&, int32_t);
void ReadLayerName(TJGdata&, const Words&, int32_t);
void ReadLayerGroup(TJGdata&, const Words&, int32_t);
void ReadLayer(TJGdata&, const Words&, int32_t);
void ReadColour(TJGdata&, const Words&, int32_t);
void ReadLineType(TJGdata&, const Words&, int32_t);
void ReadWidth(TJGdata&, const Words&, int32_t);
void ReadFont(TJGdata&, const Words&, int32_t);
void ReadTextKind(TJGdata&, const Words&, int32_t);
void ReadBasePoint(TJGdata&, const Words&, int32_t);
void ReadAttrBit(TJGdata&, const Words&, int32_t bit);
void ReadPointColour(TJGdata&, const Words&, int32_t);
void ReadPolylineStart(TJGdata&, const Words&, int32_t);
void ReadDimStart(TJGdata&, const Words&, int32_t);
void ReadGroupEnd(TJGdata&, const Words&, int32_t);
void ReadIndicatedPoint(TJGdata&, const Words&, int32_t);
void ReadIndicatedMark(TJGdata&, const Words&, int32_t);
void ReadCircle(TJGdata&, const Words&, int32_t);
void ReadArc(TJGdata&, const Words&, int32_t);
void ReadTextOrDim(TJGdata&, const Words&, int32_t no);
void ReadPoint(TJGdata&, const Words&, int32_t);
void ReadMark(TJGdata&, const Words&, int32_t);
void ReadBlock(TJGdata&, const Words&, int32_t);
void ReadSolid2(TJGdata&, const Words&, int32_t);
void ReadSolid3(TJGdata&, const Words&, int32_t);
void ReadSolid4(TJGdata&, const Words&, int32_t);
void ReadSolidC(TJGdata&, const Words&, int32_t kind);
void ReadSolidD(TJGdata&, const Words&, int32_t kind);
void ReadPlainLine(TJGdata&, const Words&, int32_t);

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

// ---- Finding a record's rule ---------------------------------------------------------------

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

}  // namespace

bool detail::StartsNoCode(char c) { return kPlainLineStarts[static_cast<unsigned char>(c) & 0x7F]; }

bool detail::ApplyRecord(TJGdata& jg, const Words& words) { return Dispatch(jg, words) != nullptr; }

// Applies the record of a line of length bytes at offset in the file, noting the line when the
// entity it added would be written back as this very line.
void detail::ApplyRecordLine(TJGdata& jg, const Words& words, std::uint64_t offset,
                             std::size_t length) {
  const int32_t before = jg.EntN;
  const Rule* rule = Dispatch(jg, words);
  if (rule == nullptr || rule->ownKind == 0 || !jg.NotingOwnLines()) return;
  if (jg.EntN == before + 1 && words.Count() == rule->minWords &&
      jg.EntNo[static_cast<std::size_t>(before)].yn == rule->ownKind &&
      words.AsWritten(rule->code.empty() ? 0 : 1)) {
    jg.NoteOwnLine(offset, length);
  }
}

}  // namespace tomarigi
