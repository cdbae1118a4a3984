// The attribute records, sent only when their value changes (or when a force flag demands it);
// the tests for the commonest are inline in jgdata.hpp.
#include <cstdint>
#include <string>

#include "geom/numbers.hpp"
#include "store/entity_rules.hpp"
#include "store/jgdata.hpp"
#include "store/writer_detail.hpp"

namespace tomarigi {

namespace {

constexpr int32_t kMaxBasePoint = 8;
constexpr int32_t kMaxTextKind = 10;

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

void TJGdata::S_Comment(std::u16string_view s) {
  std::u16string& line = detail::StartRecord(recordLine_, u"h#");
  line += s;
  SendMem(line);
}

void TJGdata::S_Area() {
  std::u16string& line = detail::StartRecord(recordLine_, u"hn ");
  detail::AppendReals(line, {AreaX1, AreaY1, AreaX2, AreaY2});
  SendMem(line);
}

void TJGdata::SendLGrp(int32_t lgrp) {
  std::u16string& line = detail::StartRecord(recordLine_, u"lg");
  detail::AppendHexText(line, lgrp);
  SendMem(line);
  w_LGrp = lgrp;
  w_FlgLGrp = false;
  w_FlgLay = true;  // a new layer group needs its layer again
}

void TJGdata::SendLay(int32_t lay) {
  std::u16string& line = detail::StartRecord(recordLine_, u"ly");
  detail::AppendHexText(line, lay);
  SendMem(line);
  w_Lay = lay;
  w_FlgLay = false;
}

void TJGdata::SendCol(int32_t col) {
  std::u16string& line = detail::StartRecord(recordLine_, u"lc");
  AppendIntText(line, col);
  SendMem(line);
  w_Col = col;
  w_FlgCol = false;
  w_FlgSCol = false;
}

void TJGdata::SendLtp(int32_t ltp) {
  std::u16string& line = detail::StartRecord(recordLine_, u"lt");
  AppendIntText(line, ltp);
  SendMem(line);
  w_Ltp = ltp;
  w_FlgLtp = false;
}

void TJGdata::SendWid(int32_t wid) {
  std::u16string& line = detail::StartRecord(recordLine_, u"lw");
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
    std::u16string& line = detail::StartRecord(recordLine_, u"cn");
    AppendIntText(line, mjs);
    SendMem(line);
  } else {
    std::u16string& line = detail::StartRecord(recordLine_, u"cn0 ");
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
  std::u16string& line = detail::StartRecord(recordLine_, u"cc");
  AppendIntText(line, mbs);
  SendMem(line);
  w_Mbs = mbs;
  w_FlgMbs = false;
}

// The double quote makes the reader take the rest of the line, blanks included, as the font.
void TJGdata::S_Font(const std::u16string& fnt) {
  const std::u16string& font = (fnt.empty() || fnt == u"<>") ? CurFont : fnt;
  if (!w_FlgFont && font == w_Font) return;
  std::u16string& line = detail::StartRecord(recordLine_, u"cn\"$");
  line += font;
  SendMem(line);
  w_Font = font;
  w_FlgFont = false;
}

void TJGdata::S_PCol(int32_t col, int32_t mode) {
  if (mode == 1) col = GetColorItems(col);
  if (!w_FlgPCol && col == w_PtCol) return;
  std::u16string& line = detail::StartRecord(recordLine_, u"pn");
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
  std::u16string& line = detail::StartRecord(recordLine_, u"lc10 ");
  AppendIntText(line, col);
  SendMem(line);
  w_SlCol = col;
  w_FlgSCol = false;
  w_Col = kSolidColour;
  w_FlgCol = false;
}

void TJGdata::S_SColRGB(int32_t r, int32_t g, int32_t b) { S_SCol(SolidValueOf(r, g, b)); }

// Sent on every call: "z4" gives way to "z5" when both bits are set.
void TJGdata::S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5) {
  if (at1) SendMem(u"z1");
  if (at2) SendMem(u"z2");
  if (at3) SendMem(u"z3");
  if (at4 && !at5) SendMem(u"z4");
  if (at5) SendMem(u"z5");
}

void TJGdata::S_Attr(int32_t at1, int32_t at2, int32_t at3, int32_t at4, int32_t at5) {
  S_Attr(at1 != 0, at2 != 0, at3 != 0, at4 != 0, at5 != 0);
}

}  // namespace tomarigi
