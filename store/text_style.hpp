// The look of a new text, shared by the reader's text and dimension records and the text adders:
// base point, text kind, character sizes, colour and font from the current attributes.
#pragma once

#include "store/jgdata.hpp"

namespace tomarigi::detail {

// A text kind 1..10 takes the sizes and colour of its Mojisyu row (the kind's colour replaces the
// line colour); any other kind takes the free sizes and the free text colour.
inline void ApplyTextStyle(const TJGdata& jg, TJwwEntText& txt) {
  txt.cc = jg.w_Mbs;
  txt.cn = jg.w_Mjs;
  if (txt.cn >= 1 && txt.cn <= 10) {
    const TJwwMojisyu& row = jg.Mojisyu[static_cast<std::size_t>(txt.cn)];
    txt.mw = row.MjsW;
    txt.mh = row.MjsH;
    txt.md = row.MjsD;
    txt.att.Col = row.MjsC;
  } else {
    txt.mw = jg.w_MjsW;
    txt.mh = jg.w_MjsH;
    txt.md = jg.w_MjsD;
    txt.att.Col = jg.w_MjsC;
  }
  txt.fo = jg.w_Font;
}

}  // namespace tomarigi::detail
