// Writes the stored entities back: for each its attribute records (only those that change),
// its attribute bits, then its geometry record. The walks over the whole index can be stopped
// with the Escape key.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/queries.hpp"
#include "store/entity_rules.hpp"
#include "store/jgdata.hpp"
#include "store/writer_detail.hpp"

namespace tomarigi {

namespace {

constexpr int32_t kKeep = -1;          // an override argument that keeps the own value
constexpr int32_t kEscapeEvery = 100;  // index positions between two Escape tests

int32_t Pick(int32_t arg, int32_t own) { return arg == kKeep ? own : arg; }
// Layer groups and layers are overridden only by a value 0..15.
int32_t PickLayer(int32_t arg, int32_t own) { return arg >= 0 && arg <= 15 ? arg : own; }

// The record at position i of a kind array, or nothing when i lies outside its count.
template <class Rec>
const Rec* Entry(const EntArray<Rec>& array, int32_t count, int32_t i) {
  if (i < 0 || i >= count || static_cast<std::size_t>(i) >= array.size()) return nullptr;
  return &array[static_cast<std::size_t>(i)];
}

[[gnu::always_inline]] inline void SendLayer(TJGdata& jg, const TJwwEntAttr& att, int32_t a1,
                                             int32_t a2) {
  jg.S_LGrp(PickLayer(a1, att.LGrp));
  jg.S_Lay(PickLayer(a2, att.Lay));
}

// Colour, line type and width of lines, circles, arcs and dimension lines.
[[gnu::always_inline]] inline void SendPen(TJGdata& jg, const TJwwEntAttr& att, int32_t a3,
                                           int32_t a4, int32_t a5) {
  jg.S_Col(Pick(a3, att.Col), 0);
  jg.S_Ltp(Pick(a4, att.Ltp), 0);
  jg.S_Wid(Pick(a5, att.Wid));
}

// A solid of colour 10 goes out with its own 24-bit value (or the override value when the colour
// argument is 10); any other colour is a plain colour record.
void SendSolidColour(TJGdata& jg, const TJwwEntAttr& att, int32_t color, int32_t a3, int32_t a4) {
  if (a3 == kKeep) {
    if (att.Col == kSolidColour) {
      jg.S_SCol(color);
    } else {
      jg.S_Col(att.Col, 0);
    }
  } else if (a3 == kSolidColour) {
    jg.S_SCol(a4);
  } else {
    jg.S_Col(a3, 0);
  }
}

// A text colour override sends the free-size form with the text's own sizes.
void SendTextKind(TJGdata& jg, const TJwwEntText& txt, int32_t aCol, int32_t aMbs) {
  if (aCol == kKeep) {
    jg.S_Mjs(txt.cn, txt.mw, txt.mh, txt.md, txt.att.Col, 0);
  } else {
    jg.S_Mjs(0, txt.mw, txt.mh, txt.md, aCol, 0);
  }
  jg.S_Mbs(Pick(aMbs, txt.cc));
  jg.S_Font(txt.fo);
}

// The attribute bits belong to one entity: they go out only when its geometry record does, or
// the host would give them to whatever entity it reads next.
void SendBits(TJGdata& jg, const TJwwEntAttr& att, bool geometrySent) {
  if (geometrySent) jg.S_Attr(att.Attr);
}

}  // namespace

void TJGdata::S_EntLine(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
  const TJwwEntLine* e = Entry(EntLine, EntLineN, i);
  if (!e) return;
  SendLayer(*this, e->att, a1, a2);
  SendPen(*this, e->att, a3, a4, a5);
  const bool sent = detail::LineIsSent(e->x1, e->y1, e->x2, e->y2);
  SendBits(*this, e->att, sent);
  if (!(sent && SendOwnLine())) S_Line(e->x1, e->y1, e->x2, e->y2);
}

// A line inside a polyline block: "pl" opens the block before a line of a new polyline number,
// "#" closes it after the last line, that is when the index entry j + 1 is not a line of the
// open polyline. A line without polyline number and no open block is a plain line.
void TJGdata::S_EntLine(int32_t i, int32_t j, int32_t& cn, int32_t a1, int32_t a2, int32_t a3,
                        int32_t a4, int32_t a5) {
  const TJwwEntLine* e = Entry(EntLine, EntLineN, i);
  if (!e) return;
  SendLayer(*this, e->att, a1, a2);
  SendPen(*this, e->att, a3, a4, a5);
  if (e->CrvNo > 0 && e->CrvNo != cn) {
    S_PLineStart();
    cn = e->CrvNo;
  }
  SendBits(*this, e->att, detail::LineIsSent(e->x1, e->y1, e->x2, e->y2));
  S_Line(e->x1, e->y1, e->x2, e->y2);

  const int64_t next = int64_t{j} + 1;
  if (next >= 0 && next < EntN && cn > 0) {
    const TJwwEntNo& entry = EntNo[static_cast<std::size_t>(next)];
    if (entry.yn == kKindLine) {
      const TJwwEntLine* following = Entry(EntLine, EntLineN, entry.no);
      if (following && following->CrvNo == cn) return;  // the block stays open
    }
  }
  if (cn > 0) S_PLineEnd();
  cn = 0;
}

void TJGdata::S_EntCircle(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
  const TJwwEntCircle* e = Entry(EntCirc, EntCircN, i);
  if (!e) return;
  SendLayer(*this, e->att, a1, a2);
  SendPen(*this, e->att, a3, a4, a5);
  const bool sent = detail::CircleIsSent(e->cr);
  SendBits(*this, e->att, sent);
  if (!(sent && SendOwnLine())) S_Circle(e->cx, e->cy, e->cr);
}

void TJGdata::S_EntArc(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
  const TJwwEntArc* e = Entry(EntArc, EntArcN, i);
  if (!e) return;
  SendLayer(*this, e->att, a1, a2);
  SendPen(*this, e->att, a3, a4, a5);
  const bool sent = detail::ArcIsSent(e->cr, e->he);
  SendBits(*this, e->att, sent);
  if (!(sent && SendOwnLine())) S_Arc(e->cx, e->cy, e->cr, e->sa, e->ea, e->he, e->ka);
}

void TJGdata::S_EntText(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  const TJwwEntText* e = Entry(EntText, EntTextN, i);
  if (!e) return;
  SendLayer(*this, e->att, a1, a2);
  SendTextKind(*this, *e, a3, a4);
  SendBits(*this, e->att, detail::TextIsSent(e->x2, e->y2, e->st));
  S_Text(e->no, e->x1, e->y1, e->x2, e->y2, e->st);
}

void TJGdata::S_EntTen(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a5) {
  const TJwwEntPnt* e = Entry(EntPnt, EntPntN, i);
  if (!e) return;
  SendLayer(*this, e->att, a1, a2);
  S_PCol(Pick(a3, e->att.Col), 0);
  S_Wid(Pick(a5, e->att.Wid));
  SendBits(*this, e->att, true);
  if (!SendOwnLine()) S_Ten(e->px, e->py);
}

void TJGdata::S_EntMark(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a5) {
  const TJwwEntMark* e = Entry(EntMark, EntMarkN, i);
  if (!e) return;
  SendLayer(*this, e->att, a1, a2);
  S_PCol(Pick(a3, e->att.Col), 0);
  S_Wid(Pick(a5, e->att.Wid));
  SendBits(*this, e->att, true);
  S_Mark(e->px, e->py, e->bai, e->ang, e->cod);
}

// Layer and bits come from the dimension, colour, type and width from its line, the text kind
// and base point from its text.
void TJGdata::S_EntDim(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                       int32_t a6, int32_t a7) {
  const TJwwEntDim* e = Entry(EntDim, EntDimN, i);
  if (!e) return;
  const TJwwEntLine& lin = e->lin;
  const TJwwEntText& txt = e->txt;
  SendLayer(*this, e->att, a1, a2);
  SendPen(*this, lin.att, a3, a4, a5);
  SendTextKind(*this, txt, a6, a7);
  SendBits(*this, e->att, detail::DimIsSent(lin.x1, lin.y1, lin.x2, lin.y2, txt.x2, txt.y2));
  S_Dim(lin.x1, lin.y1, lin.x2, lin.y2, txt.x1, txt.y1, txt.x2, txt.y2, txt.st);
}

void TJGdata::S_EntSolid2(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
  const TJwwEntSld2* e = Entry(EntSld2, EntSld2N, i);
  if (!e) return;
  SendLayer(*this, e->att, a1, a2);
  SendSolidColour(*this, e->att, e->Color, a3, a4);
  S_Wid(Pick(a5, e->att.Wid));
  const bool sent = detail::Solid2IsSent(e->x1, e->y1, e->x2, e->y2);
  SendBits(*this, e->att, sent);
  if (!(sent && SendOwnLine())) S_Solid2(e->x1, e->y1, e->x2, e->y2);
}

void TJGdata::S_EntSolid3(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  const TJwwEntSld3* e = Entry(EntSld3, EntSld3N, i);
  if (!e) return;
  SendLayer(*this, e->att, a1, a2);
  SendSolidColour(*this, e->att, e->Color, a3, a4);
  const bool sent = detail::Solid3IsSent(e->x1, e->y1, e->x2, e->y2, e->x3, e->y3);
  SendBits(*this, e->att, sent);
  if (!(sent && SendOwnLine())) S_Solid3(e->x1, e->y1, e->x2, e->y2, e->x3, e->y3);
}

void TJGdata::S_EntSolid4(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  const TJwwEntSld4* e = Entry(EntSld4, EntSld4N, i);
  if (!e) return;
  SendLayer(*this, e->att, a1, a2);
  SendSolidColour(*this, e->att, e->Color, a3, a4);
  SendBits(*this, e->att,
           detail::Solid4IsSent(e->x1, e->y1, e->x2, e->y2, e->x3, e->y3, e->x4, e->y4));
  // Only a solid that keeps its four corners goes out as the record it was read from.
  const bool four =
      detail::ClassifySolid4(e->x1, e->y1, e->x2, e->y2, e->x3, e->y3, e->x4, e->y4).kind ==
      detail::Solid4Form::kFour;
  if (!(four && SendOwnLine())) S_Solid4(e->x1, e->y1, e->x2, e->y2, e->x3, e->y3, e->x4, e->y4);
}

void TJGdata::S_EntSolidC(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  const TJwwEntSldC* e = Entry(EntSldC, EntSldCN, i);
  if (!e) return;
  SendLayer(*this, e->att, a1, a2);
  SendSolidColour(*this, e->att, e->Color, a3, a4);
  SendBits(*this, e->att, detail::SolidCIsSent(e->cr, e->he, e->fl));
  S_SolidC(e->cx, e->cy, e->cr, e->he, e->ka, e->sa, e->da, e->fl);
}

void TJGdata::S_EntSolidD(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
  const TJwwEntSldC* e = Entry(EntSldE, EntSldEN, i);
  if (!e) return;
  SendLayer(*this, e->att, a1, a2);
  SendSolidColour(*this, e->att, e->Color, a3, a4);
  S_Wid(Pick(a5, e->att.Wid));
  SendBits(*this, e->att, detail::SolidDIsSent(e->cr, e->he, e->fl));
  S_SolidD(e->cx, e->cy, e->cr, e->he, e->ka, e->sa, e->da, e->fl);
}

void TJGdata::S_EntSolidO(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  const TJwwEntSldD* e = Entry(EntSldO, EntSldON, i);
  if (!e) return;
  SendLayer(*this, e->att, a1, a2);
  SendSolidColour(*this, e->att, e->Color, a3, a4);
  SendBits(*this, e->att, detail::RingIsSent(e->cr, e->he, e->ri));
  S_SolidO(e->cx, e->cy, e->cr, e->he, e->ka, e->sa, e->da, e->ri);
}

void TJGdata::S_EntSolidG(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  const TJwwEntSldD* e = Entry(EntSldG, EntSldGN, i);
  if (!e) return;
  SendLayer(*this, e->att, a1, a2);
  SendSolidColour(*this, e->att, e->Color, a3, a4);
  SendBits(*this, e->att, detail::RingIsSent(e->cr, e->he, e->ri));
  S_SolidG(e->cx, e->cy, e->cr, e->he, e->ka, e->sa, e->da, e->ri);
}

namespace {

struct Overrides {
  int32_t a1, a2, a3, a4, a5, a6, a7, a8;
};

// Sends one index entry of any kind but a line; deleted entities and block inserts leave no
// trace.
void SendIndexEntry(TJGdata& jg, const TJwwEntNo& entry, const Overrides& o) {
  const int32_t i = entry.no;
  switch (entry.yn) {
    case kKindLine: jg.S_EntLine(i, o.a1, o.a2, o.a3, o.a4, o.a5); break;
    case kKindCircle: jg.S_EntCircle(i, o.a1, o.a2, o.a3, o.a4, o.a5); break;
    case kKindArc: jg.S_EntArc(i, o.a1, o.a2, o.a3, o.a4, o.a5); break;
    case kKindText: jg.S_EntText(i, o.a1, o.a2, o.a6, o.a7); break;
    case kKindPoint: jg.S_EntTen(i, o.a1, o.a2, o.a3, o.a5); break;
    case kKindMark: jg.S_EntMark(i, o.a1, o.a2, o.a3, o.a5); break;
    case kKindDim: jg.S_EntDim(i, o.a1, o.a2, o.a3, o.a4, o.a5, o.a6, o.a7); break;
    case kKindSolid2: jg.S_EntSolid2(i, o.a1, o.a2, o.a3, o.a8, o.a5); break;
    case kKindSolid3: jg.S_EntSolid3(i, o.a1, o.a2, o.a3, o.a8); break;
    case kKindSolid4: jg.S_EntSolid4(i, o.a1, o.a2, o.a3, o.a8); break;
    case kKindSolidC: jg.S_EntSolidC(i, o.a1, o.a2, o.a3, o.a8); break;
    case kKindSolidE: jg.S_EntSolidD(i, o.a1, o.a2, o.a3, o.a8, o.a5); break;
    case kKindSolidO: jg.S_EntSolidO(i, o.a1, o.a2, o.a3, o.a8); break;
    case kKindSolidG: jg.S_EntSolidG(i, o.a1, o.a2, o.a3, o.a8); break;
    default: break;
  }
}

// Room for the records of n entities (at most maxBytes of them), so that a big answer is not
// copied while it grows: about one attribute line for every four entities and a typical record
// length.
constexpr std::size_t kTypicalRecordBytes = 48;
void ReserveFor(OutputLines& out, int32_t n, std::size_t maxBytes) {
  if (n <= 0) return;
  const std::size_t records = std::min(static_cast<std::size_t>(n), maxBytes / kTypicalRecordBytes);
  out.Reserve(records + records / 4, records * kTypicalRecordBytes);
}

bool EscapeTestAt(int32_t p) { return p % kEscapeEvery == 0 && EscapePressed(); }

}  // namespace

// Every live entity in index order, lines as plain line records. Escape empties the buffer and
// stops; the host's layer group and layer are sent afterwards in either case.
void TJGdata::S_EntAll(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                       int32_t a7, int32_t a8) {
  const Overrides o{a1, a2, a3, a4, a5, a6, a7, a8};
  ReserveFor(t_Mem, EntN, HeldBytesAtMost());
  if (Zusun) SendMem(u"bz");
  for (int32_t p = 0; p < EntN; ++p) {
    if (EscapeTestAt(p)) {
      StopJwwGaibu();
      break;
    }
    ownLinePos_ = p;
    SendIndexEntry(*this, EntNo[static_cast<std::size_t>(p)], o);
    ownLinePos_ = -1;
  }
  S_LGrp(CurLGrp);
  S_Lay(CurLay);
}

// As S_EntAll, but the lines of each polyline go out together as one "pl" ... "#" block after
// all other entities, in ascending order of polyline number.
void TJGdata::S_EntAllp(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                        int32_t a7, int32_t a8) {
  const Overrides o{a1, a2, a3, a4, a5, a6, a7, a8};
  ReserveFor(t_Mem, EntN, HeldBytesAtMost());
  if (Zusun) SendMem(u"bz");
  int32_t cn = 0;
  bool stopped = false;
  // (polyline number, index position) of every live line that belongs to a polyline.
  std::vector<std::pair<int32_t, int32_t>> members;
  for (int32_t p = 0; p < EntN; ++p) {
    if (EscapeTestAt(p)) {
      stopped = true;
      break;
    }
    const TJwwEntNo& entry = EntNo[static_cast<std::size_t>(p)];
    if (entry.yn != kKindLine) {
      SendIndexEntry(*this, entry, o);
      continue;
    }
    const TJwwEntLine* line = Entry(EntLine, EntLineN, entry.no);
    if (line && line->CrvNo > 0) {
      members.emplace_back(line->CrvNo, p);
    } else {
      S_EntLine(entry.no, p, cn, a1, a2, a3, a4, a5);
    }
  }

  if (!stopped && !members.empty()) {
    std::stable_sort(members.begin(), members.end(),
                     [](const auto& l, const auto& r) { return l.first < r.first; });
    // Numbers that no live line carries produce nothing, so only the numbers present are
    // visited; the Escape key is tested once per number.
    for (std::size_t k = 0; k < members.size() && !stopped;) {
      if (EscapePressed()) {
        stopped = true;
        break;
      }
      const int32_t c = members[k].first;
      cn = 0;
      for (; k < members.size() && members[k].first == c; ++k) {
        const int32_t p = members[k].second;
        const bool last = k + 1 == members.size() || members[k + 1].first != c;
        // j + 1 is the next line of this polyline, or past the index after the last one.
        const int32_t j = last ? EntN + 1 : members[k + 1].second - 1;
        S_EntLine(EntNo[static_cast<std::size_t>(p)].no, j, cn, a1, a2, a3, a4, a5);
      }
    }
  }

  if (stopped) StopJwwGaibu();
  S_LGrp(CurLGrp);
  S_Lay(CurLay);
}

}  // namespace tomarigi
