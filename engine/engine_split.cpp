// The replacement of the picked curve by pieces: the chosen stretch with the new pen, the rest
// with the curve's own attributes. Pieces go into the store; nothing is written here.
#include <cmath>

#include "engine/engine_detail.hpp"
#include "geom/angles.hpp"
#include "geom/tolerances.hpp"

namespace tomarigi {
namespace {

void SetOwnPen(TJGdata& jg, const TJwwEntAttr& att) {
  jg.A_LGrp(att.LGrp);
  jg.A_Lay(att.Lay);
  jg.A_Col(att.Col, 0);
  jg.A_Ltp(att.Ltp, 0);
  jg.A_Wid(att.Wid);
  jg.A_Attr(att.Attr);
}

// Back to the own pen after a new-pen piece, whatever the mode changed.
void RestoreOwnPen(TJGdata& jg, const TJwwEntAttr& att, TRunTrace* trace) {
  if (trace) trace->newPenTo = jg.EntN;
  jg.A_Col(att.Col, 0);
  jg.A_Ltp(att.Ltp, 0);
}

}  // namespace

namespace detail {

void LineNode(const TJwwEntLine& line, double dir, const T1paField& node, double& x, double& y) {
  RotatePoint(node.x, node.y, line.x1, line.y1, dir, x, y);
}

}  // namespace detail

void ApplyNewPen(TJGdata& jg, int32_t appMode, TRunTrace* trace) {
  if (trace) trace->newPenFrom = jg.EntN;
  if (appMode == 1 || appMode == 3) jg.A_Col(jg.CurCol, 0);
  if (appMode == 2 || appMode == 3) jg.A_Ltp(jg.CurLtp, 0);
}

void ReplaceEntity(TJGdata& jg, const PickedEntity& picked, const CurveNodes& nodes,
                   int32_t appMode, TRunTrace* trace) {
  const int32_t pos = picked.pos, kind = picked.kind, index = picked.index;
  const int32_t stretch = nodes.stretch, cn = nodes.count;
  const std::vector<T1paField>& ch = nodes.ordered;
  if (pos < 0 || pos >= jg.EntN || index < 0) return;
  // Stretch numbers come from CollectNodes; anything else would read past the node list, so
  // such a call leaves the entity as it is.
  const bool isLine = kind == kKindLine;
  const bool isCurve = kind == kKindCircle || kind == kKindArc;
  if (isLine && (stretch < -1 || stretch > cn - 1)) return;
  if (isCurve && (stretch < 0 || stretch > cn)) return;
  if ((isLine || isCurve) && static_cast<int32_t>(ch.size()) < cn + 2) return;

  jg.EntNo[static_cast<std::size_t>(pos)].yn = kKindDeleted;
  auto newPen = [&] { ApplyNewPen(jg, appMode, trace); };

  if (isLine) {
    const TJwwEntLine line = jg.EntLine[static_cast<std::size_t>(index)];
    const TJwwEntAttr att = line.att;
    const double dir = VectorAngle(line.x2 - line.x1, line.y2 - line.y1);
    auto node = [&](int32_t k, double& x, double& y) {
      detail::LineNode(line, dir, ch[static_cast<std::size_t>(k)], x, y);
    };
    SetOwnPen(jg, att);
    if (cn == 0) {
      newPen();
      jg.A_Line(line.x1, line.y1, line.x2, line.y2);
    } else if (stretch == -1) {
      double nx = 0.0, ny = 0.0;
      node(0, nx, ny);
      newPen();
      jg.A_Line(line.x1, line.y1, nx, ny);
      RestoreOwnPen(jg, att, trace);
      jg.A_Line(nx, ny, line.x2, line.y2);
    } else if (stretch == cn - 1) {
      double nx = 0.0, ny = 0.0;
      node(cn - 1, nx, ny);
      jg.A_Line(line.x1, line.y1, nx, ny);
      newPen();
      jg.A_Line(nx, ny, line.x2, line.y2);
    } else {
      double sx = 0.0, sy = 0.0, tx = 0.0, ty = 0.0;
      node(stretch, sx, sy);
      node(stretch + 1, tx, ty);
      jg.A_Line(line.x1, line.y1, sx, sy);
      newPen();
      jg.A_Line(sx, sy, tx, ty);
      RestoreOwnPen(jg, att, trace);
      jg.A_Line(tx, ty, line.x2, line.y2);
    }
    return;
  }
  if (!isCurve) return;

  const bool isCircle = kind == kKindCircle;
  TJwwEntAttr att;
  TCurve c;
  if (isCircle) {
    const TJwwEntCircle& circle = jg.EntCirc[static_cast<std::size_t>(index)];
    att = circle.att;
    c = detail::CurveOfCircle(circle);
  } else {
    const TJwwEntArc& arc = jg.EntArc[static_cast<std::size_t>(index)];
    att = arc.att;
    c = detail::CurveOfArc(arc);
  }
  const bool closed = SameReal(c.ea, 360.0);
  auto theta = [&](int32_t k) { return NormalizeDeg(c.sa + ch[static_cast<std::size_t>(k)].a); };
  auto addArc = [&](double from, double to) { jg.A_Arc(c.cx, c.cy, c.r, from, to, c.he, c.ka); };
  auto addWhole = [&] { addArc(c.sa, c.ea); };

  SetOwnPen(jg, att);
  if (cn == 0 || (cn == 1 && closed)) {
    newPen();
    if (isCircle) {
      jg.A_Circle(c.cx, c.cy, c.r);
    } else {
      addWhole();
    }
    return;
  }
  if (closed) {
    // Stretches 0 and cn are the one that runs across the start; every other closed-curve
    // stretch leaves the rest of the curve in one own piece.
    const int32_t s = (stretch == 0 || stretch == cn) ? cn : stretch;
    const double from = theta(s);
    const double to = theta(s == cn ? 1 : s + 1);
    if (SameAngleDeg(from, to)) {
      newPen();
      addWhole();
    } else {
      addArc(to, from);
      newPen();
      addArc(from, to);
    }
    return;
  }
  if (stretch == 0) {
    const double t1 = theta(1);
    if (!SameAngleDeg(t1, c.ea)) addArc(t1, c.ea);
    newPen();
    if (!SameAngleDeg(c.sa, t1)) addArc(c.sa, t1);
  } else if (stretch == cn) {
    const double tn = theta(cn);
    if (!SameAngleDeg(c.sa, tn)) addArc(c.sa, tn);
    newPen();
    if (!SameAngleDeg(tn, c.ea)) addArc(tn, c.ea);
  } else {
    const double ts = theta(stretch);
    const double tt = theta(stretch + 1);
    if (!SameAngleDeg(c.sa, ts)) addArc(c.sa, ts);
    newPen();
    if (!SameAngleDeg(ts, tt)) addArc(ts, tt);
    RestoreOwnPen(jg, att, trace);
    if (!SameAngleDeg(tt, c.ea)) addArc(tt, c.ea);
  }
}

}  // namespace tomarigi
