// What must hold of every run, whatever the input, for the fuzz target fuzz_invariants and the
// property test on generated drawings: the pieces of each picked curve re-cover it, the piece
// that took the new pen holds the foot of its point, every entity not picked keeps its own
// values, and the answer read back gives the store that was written.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/unit1.hpp"
#include "engine/engine.hpp"
#include "engine/engine_detail.hpp"
#include "geom/angles.hpp"
#include "geom/numbers.hpp"
#include "geom/tolerances.hpp"
#include "platform/null_window.hpp"
#include "platform/text_codec.hpp"
#include "store/answer_sink.hpp"
#include "store/jgdata.hpp"

namespace tomarigi::test {

// The index and the line, circle and arc records of a store, as they were before the run.
struct StoreBefore {
  std::vector<TJwwEntNo> index;
  std::vector<TJwwEntLine> lines;
  std::vector<TJwwEntCircle> circles;
  std::vector<TJwwEntArc> arcs;
};

inline StoreBefore CopyOfStore(const TJGdata& jg) {
  StoreBefore s;
  s.index.assign(jg.EntNo.begin(), jg.EntNo.begin() + jg.EntN);
  s.lines.assign(jg.EntLine.begin(), jg.EntLine.begin() + jg.EntLineN);
  s.circles.assign(jg.EntCirc.begin(), jg.EntCirc.begin() + jg.EntCircN);
  s.arcs.assign(jg.EntArc.begin(), jg.EntArc.begin() + jg.EntArcN);
  return s;
}

namespace invariants {

inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline bool SameAttr(const TJwwEntAttr& a, const TJwwEntAttr& b) {
  return a.IPNo == b.IPNo && a.LGrp == b.LGrp && a.Lay == b.Lay && a.Col == b.Col &&
         a.Ltp == b.Ltp && a.Wid == b.Wid && a.Attr == b.Attr;
}

// Two ends of pieces that join: the same point, or as near as the pieces too short to draw that
// were left out between them (each shorter than kEps on both axes; at most two in a row).
inline bool Joined(double x1, double y1, double x2, double y2) {
  return (x1 == x2 && y1 == y2) || (std::fabs(x1 - x2) < 3 * kEps && std::fabs(y1 - y2) < 3 * kEps);
}

// The same for angles of arc pieces, left out when their ends are the same angle.
inline bool JoinedDeg(double a, double b) {
  const double d = NormalizeDeg(a - b);
  return a == b || d <= 3 * kEps || 360.0 - d <= 3 * kEps;
}

// Where a value is too big or too small for a tolerance in units to mean anything, the foot is
// not looked at.
inline bool Moderate(double v) { return std::isfinite(v) && std::fabs(v) <= 1e7; }

// Whether the angle t lies on the sweep from sa counterclockwise to ea, within tol degrees.
inline bool InSweep(double t, double sa, double ea, double tol) {
  const double d = NormalizeDeg(t - sa);
  double span = NormalizeDeg(ea - sa);
  if (span == 0.0) span = 360.0;
  return d <= span + tol || 360.0 - d <= tol;
}

// Whether every line, circle and arc of the store has moderate values: only then are the
// crossings exact enough for the foot to be looked at (a line out to 1e160 meets another one at a
// point that lies on neither within any tolerance).
inline bool AllModerate(const StoreBefore& s) {
  const auto moderate = [](std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), Moderate);
  };
  return std::all_of(s.lines.begin(), s.lines.end(),
                     [&](const TJwwEntLine& l) {
                       return moderate({l.x1, l.y1, l.x2, l.y2});
                     }) &&
         std::all_of(s.circles.begin(), s.circles.end(),
                     [&](const TJwwEntCircle& c) {
                       return moderate({c.cx, c.cy, c.cr});
                     }) &&
         std::all_of(s.arcs.begin(), s.arcs.end(), [&](const TJwwEntArc& a) {
           return moderate({a.cx, a.cy, a.cr}) && std::fabs(a.he) >= 1e-2 && std::fabs(a.he) <= 1e2;
         });
}

inline std::string CheckLinePieces(const TTracePoint& p, const TJwwEntLine& line, bool feet) {
  double x = line.x1, y = line.y1;
  for (const TTracePiece& piece : p.pieces) {
    if (piece.kind != kKindLine) return "a line's piece is not a line";
    if (!Joined(x, y, piece.x1, piece.y1)) return "a line's pieces do not join end to end";
    x = piece.x2;
    y = piece.y2;
  }
  if (!p.pieces.empty() && !Joined(x, y, line.x2, line.y2)) {
    return "a line's pieces do not end at its second end";
  }
  for (const TTracePiece& piece : p.pieces) {
    if (!feet || !piece.newPen) continue;
    const double values[] = {piece.x1, piece.y1, piece.x2, piece.y2, p.fx, p.fy};
    if (!std::all_of(std::begin(values), std::end(values), Moderate)) continue;
    const double dx = piece.x2 - piece.x1, dy = piece.y2 - piece.y1;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.fx - piece.x1) * dx + (p.fy - piece.y1) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double gap = std::hypot(piece.x1 + t * dx - p.fx, piece.y1 + t * dy - p.fy);
    if (gap > 1e-6) return "the new pen's piece of a line does not hold the foot";
  }
  return {};
}

inline std::string CheckCurvePieces(const TTracePoint& p, const TCurve& c, bool feet) {
  for (const TTracePiece& piece : p.pieces) {
    if (piece.kind != kKindArc && piece.kind != kKindCircle) return "a curve's piece is no curve";
    const bool sameCurve =
        SameBits(piece.cx, c.cx) && SameBits(piece.cy, c.cy) && SameBits(piece.r, c.r) &&
        (piece.kind == kKindCircle || (SameBits(piece.he, c.he) && SameBits(piece.ka, c.ka)));
    if (!sameCurve) return "a curve's piece lies on another curve";
  }
  const bool closed = SameReal(c.ea, 360.0);
  const auto whole = [&c](const TTracePiece& piece) {
    return piece.kind == kKindCircle || (piece.sa == c.sa && piece.ea == c.ea);
  };
  if (closed) {
    const bool covered = (p.pieces.size() == 1 && whole(p.pieces[0])) ||
                         (p.pieces.size() == 2 && JoinedDeg(p.pieces[0].ea, p.pieces[1].sa) &&
                          JoinedDeg(p.pieces[1].ea, p.pieces[0].sa));
    if (!covered) return "a closed curve's pieces do not go once round it";
  } else if (!p.pieces.empty()) {
    // Along the arc from its start: each piece starts where the one before ends.
    std::vector<TTracePiece> along = p.pieces;
    std::sort(along.begin(), along.end(), [&c](const TTracePiece& a, const TTracePiece& b) {
      return NormalizeDeg(a.sa - c.sa) < NormalizeDeg(b.sa - c.sa);
    });
    double at = c.sa;
    for (const TTracePiece& piece : along) {
      if (!JoinedDeg(at, piece.sa)) return "an arc's pieces do not share their angles";
      at = piece.ea;
    }
    if (!JoinedDeg(at, c.ea)) return "an arc's pieces do not end at its end";
  }
  const double values[] = {c.cx, c.cy, c.r, p.fx, p.fy};
  const bool looked = std::all_of(std::begin(values), std::end(values), Moderate) && c.r >= 1e-3 &&
                      std::fabs(c.he) >= 1e-2 && std::fabs(c.he) <= 1e2;
  if (!feet || !looked) return {};
  const double t = EllipseParamAngleDeg(p.fx, p.fy, c.cx, c.cy, c.r, c.he, c.ka);
  for (const TTracePiece& piece : p.pieces) {
    if (!piece.newPen || piece.kind == kKindCircle) continue;
    if (!InSweep(t, piece.sa, piece.ea, 1e-6 * (1 + std::fabs(1 / c.he)))) {
      return "the new pen's piece of a curve does not hold the foot";
    }
  }
  return {};
}

// The entities of kinds 1 to 3 that the writer writes, in the order it writes them, each as the
// text of its numbers (the answer holds them so).
inline std::vector<std::string> WrittenCurves(const TJGdata& jg) {
  std::vector<std::string> out;
  std::string pen;
  const auto text = [&pen](std::initializer_list<double> values) {
    std::string s = pen;
    char room[kFloatTextRoom];
    for (const double v : values) s.append(room, FormatFloatAscii(v, room)).push_back(' ');
    return s;
  };
  for (int32_t pos = 0; pos < jg.EntN; ++pos) {
    const TJwwEntNo& e = jg.EntNo[static_cast<std::size_t>(pos)];
    const auto no = static_cast<std::size_t>(e.no);
    const auto penOf = [](const TJwwEntAttr& a) {
      return std::to_string(a.LGrp) + "/" + std::to_string(a.Lay) + "/" + std::to_string(a.Col) +
             "/" + std::to_string(a.Ltp) + ": ";
    };
    if (e.yn == kKindLine) pen = penOf(jg.EntLine[no].att);
    if (e.yn == kKindCircle) pen = penOf(jg.EntCirc[no].att);
    if (e.yn == kKindArc) pen = penOf(jg.EntArc[no].att);
    if (e.yn == kKindLine) {
      const TJwwEntLine& l = jg.EntLine[no];
      if (detail::LineIsSent(l.x1, l.y1, l.x2, l.y2))
        out.push_back("l " + text({l.x1, l.y1, l.x2, l.y2}));
    } else if (e.yn == kKindCircle) {
      const TJwwEntCircle& c = jg.EntCirc[no];
      if (detail::CircleIsSent(c.cr)) out.push_back("c " + text({c.cx, c.cy, c.cr}));
    } else if (e.yn == kKindArc) {
      const TJwwEntArc& a = jg.EntArc[no];
      if (detail::ArcIsSent(a.cr, a.he)) {
        out.push_back("a " + text({a.cx, a.cy, a.cr, a.sa, a.ea, a.he, a.ka}));
      }
    }
  }
  return out;
}

}  // namespace invariants

// The first of the run's invariants that does not hold, or an empty text. before is the store
// as it was read, after the store the run left, trace its record, answer the bytes it saved.
inline std::string BrokenInvariant(const StoreBefore& before, const TJGdata& after,
                                   const TRunTrace& trace, const std::string& answer) {
  using namespace invariants;
  std::vector<bool> picked(before.index.size(), false);
  const bool feet = AllModerate(before);
  for (const TTracePoint& p : trace.points) {
    if (p.pos < 0) continue;
    if (p.pos < static_cast<int32_t>(picked.size())) picked[static_cast<std::size_t>(p.pos)] = true;
    if (p.index < 0 ||
        (p.pieces.empty() && after.EntNo[static_cast<std::size_t>(p.pos)].yn == p.kind)) {
      continue;  // left as it was
    }
    const auto index = static_cast<std::size_t>(p.index);
    std::string broken;
    if (p.kind == kKindLine) {
      broken = CheckLinePieces(p, after.EntLine[index], feet);
    } else if (p.kind == kKindCircle) {
      broken = CheckCurvePieces(p, detail::CurveOfCircle(after.EntCirc[index]), feet);
    } else if (p.kind == kKindArc) {
      broken = CheckCurvePieces(p, detail::CurveOfArc(after.EntArc[index]), feet);
    }
    if (!broken.empty()) return broken + " (point " + std::to_string(p.number) + ")";
  }
  // Every entity not picked is as it was read.
  for (std::size_t pos = 0; pos < before.index.size(); ++pos) {
    const TJwwEntNo& was = before.index[pos];
    const TJwwEntNo& now = after.EntNo[pos];
    if (now.yn == kKindDeleted && was.yn != kKindDeleted && !picked[pos]) {
      return "an entity not picked is gone";
    }
    if (now.yn == kKindDeleted) continue;
    if (now.yn != was.yn || now.no != was.no) return "an entity not picked moved";
    const auto no = static_cast<std::size_t>(now.no);
    bool same = true;
    if (now.yn == kKindLine) {
      const TJwwEntLine &a = before.lines[no], &b = after.EntLine[no];
      same = SameAttr(a.att, b.att) && SameBits(a.x1, b.x1) && SameBits(a.y1, b.y1) &&
             SameBits(a.x2, b.x2) && SameBits(a.y2, b.y2);
    } else if (now.yn == kKindCircle) {
      const TJwwEntCircle &a = before.circles[no], &b = after.EntCirc[no];
      same = SameAttr(a.att, b.att) && SameBits(a.cx, b.cx) && SameBits(a.cy, b.cy) &&
             SameBits(a.cr, b.cr);
    } else if (now.yn == kKindArc) {
      const TJwwEntArc &a = before.arcs[no], &b = after.EntArc[no];
      same = SameAttr(a.att, b.att) && SameBits(a.cx, b.cx) && SameBits(a.cy, b.cy) &&
             SameBits(a.cr, b.cr) && SameBits(a.sa, b.sa) && SameBits(a.ea, b.ea) &&
             SameBits(a.he, b.he) && SameBits(a.ka, b.ka);
    }
    if (!same) return "an entity not picked changed its values";
  }
  // The answer read back: the same lines, circles and arcs, in the same order and with the same
  // layer group, layer, colour and line type, as the store that was written.
  TJGdata back;
  platform::TextLineReader lines{std::string(answer)};
  ReadOptions options;
  options.copyLinesBack = false;
  back.ReadTempLines(lines, answer.size(), options);
  if (WrittenCurves(back) != WrittenCurves(after)) {
    return "the answer read back holds other lines, circles or arcs than the store written";
  }
  return {};
}

// Runs the command's engine and writer on bytes as the host would, in mode appMode, and returns
// the first invariant that does not hold, or an empty text.
inline std::string RunAndCheck(const std::string& bytes, int32_t appMode) {
  platform::NullWindow window;
  TForm1 form(window);
  form.JG = std::make_unique<TJGdata>();
  platform::TextLineReader lines{std::string(bytes)};
  ReadOptions options;
  options.copyLinesBack = false;
  form.JG->ReadTempLines(lines, bytes.size(), options);
  form.JG->S_Init();
  form.AppMode = appMode;
  const StoreBefore before = CopyOfStore(*form.JG);
  TRunTrace trace;
  form.Trace = &trace;
  MemorySink answer;
  form.RunGaibuProc(answer);
  form.Trace = nullptr;
  return BrokenInvariant(before, *form.JG, trace, answer.Bytes());
}

}  // namespace tomarigi::test
