// The recolouring engine on a store built in memory: the pick, the nodes and their order, the
// pieces with their pens, and the run driver with its spatial index against the plain passes.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/unit1.hpp"
#include "engine/engine_detail.hpp"
#include "engine/engine_index.hpp"
#include "geom/angles.hpp"
#include "platform/null_window.hpp"
#include "platform/platform.hpp"
#include "store/jgdata.hpp"
#include "support/test_support.hpp"

namespace tomarigi::test {
namespace {

using test::CaseName;

// The own pen of the entities built by the fixture, and the host's new pen.
constexpr int32_t kOwnCol = 5, kOwnLtp = 3, kNewCol = 2, kNewLtp = 1;

class Engine : public ::testing::Test {
 protected:
  Engine() {
    form.JG = std::make_unique<TJGdata>();
    jg().CurCol = kNewCol;
    jg().CurLtp = kNewLtp;
  }
  TJGdata& jg() { return *form.JG; }

  TJwwEntAttr OwnAttr() const {
    TJwwEntAttr a;
    a.LGrp = 3;
    a.Lay = 7;
    a.Col = kOwnCol;
    a.Ltp = kOwnLtp;
    a.Wid = 0;
    a.Attr = 1;
    return a;
  }
  int32_t Line(double x1, double y1, double x2, double y2) {
    TJwwEntLine& l = jg().AddEntity(kKindLine, jg().EntLine, jg().EntLineN);
    l.att = OwnAttr();
    l.x1 = x1;
    l.y1 = y1;
    l.x2 = x2;
    l.y2 = y2;
    return jg().EntN - 1;
  }
  int32_t Circle(double cx, double cy, double r) {
    TJwwEntCircle& c = jg().AddEntity(kKindCircle, jg().EntCirc, jg().EntCircN);
    c.att = OwnAttr();
    c.cx = cx;
    c.cy = cy;
    c.cr = r;
    return jg().EntN - 1;
  }
  int32_t Arc(double cx, double cy, double r, double sa, double ea, double he = 1.0,
              double ka = 0.0) {
    TJwwEntArc& a = jg().AddEntity(kKindArc, jg().EntArc, jg().EntArcN);
    a.att = OwnAttr();
    a.cx = cx;
    a.cy = cy;
    a.cr = r;
    a.sa = sa;
    a.ea = ea;
    a.he = he;
    a.ka = ka;
    return jg().EntN - 1;
  }
  int32_t PointEntity(double x, double y) {
    TJwwEntPnt& p = jg().AddEntity(kKindPoint, jg().EntPnt, jg().EntPntN);
    p.px = x;
    p.py = y;
    return jg().EntN - 1;
  }

  struct Pick {
    int32_t pos = -1, kind = 0, index = -1;
    double fx = 0.0, fy = 0.0;
  };
  Pick PickAt(double x, double y) {
    Pick p;
    p.pos = form.PickNearestEntity(p.kind, p.index, x, y, p.fx, p.fy);
    return p;
  }
  // Pick, nodes and replacement for one point, as the driver does; the stretch is returned.
  int32_t Recolour(double x, double y) {
    const Pick p = PickAt(x, y);
    if (p.pos < 0) return -3;
    const int32_t stretch = form.CollectNodes(p.pos, p.kind, p.index, p.fx, p.fy);
    form.ReplaceEntity(p.pos, p.kind, p.index, stretch);
    return stretch;
  }
  // The entities added after position from, in order.
  std::vector<TJwwEntNo> AddedSince(int32_t from) {
    return {jg().EntNo.begin() + from, jg().EntNo.begin() + jg().EntN};
  }

  platform::NullWindow window;
  TForm1 form{window};
};

// ---- Pick ----------------------------------------------------------------------------------

TEST_F(Engine, PickPrefersTheEarlierOfEquallyNearLines) {
  Line(0, 1, 10, 1);
  const int32_t second = Line(0, -1, 10, -1);
  EXPECT_EQ(PickAt(5, 0).pos, 0);
  EXPECT_EQ(PickAt(5, -0.5).pos, second);
}

TEST_F(Engine, PickSkipsLineWhoseFootFallsBeyondItsEnd) {
  Line(0, 0, 10, 0);
  const int32_t circle = Circle(30, 0, 5);
  const Pick p = PickAt(10.5, 0.1);
  EXPECT_EQ(p.pos, circle);
  EXPECT_EQ(p.kind, kKindCircle);
  EXPECT_EQ(p.index, 0);
  EXPECT_NEAR(p.fx, 25.0, 1e-3);
}

TEST_F(Engine, PickTakesLineWhoseFootIsExactlyAtItsEnd) {
  Line(0, 0, 10, 0);
  Circle(30, 0, 5);
  const Pick p = PickAt(10, 3);
  EXPECT_EQ(p.pos, 0);
  EXPECT_EQ(p.kind, kKindLine);
  EXPECT_EQ(p.fx, 10.0);
  EXPECT_EQ(p.fy, 0.0);
}

TEST_F(Engine, ArcOutsideItsSweepIsNoCandidate) {
  Arc(0, 0, 10, 0, 90);
  const int32_t far = Line(-40, -20, -40, 20);
  // Next to the arc's full circle at 180 degrees, 0.5 away; the line is 29.5 away.
  EXPECT_EQ(PickAt(-10.5, 0).pos, far);
  EXPECT_EQ(PickAt(0, 10.5).pos, 0);  // 90 degrees: the end of the sweep counts
}

TEST_F(Engine, ArcWithEqualOrOpposedEndsIsClosed) {
  Arc(0, 0, 10, 45, 45);
  Arc(100, 0, 10, 10, 370);
  EXPECT_EQ(PickAt(-10.5, 0).pos, 0);
  EXPECT_EQ(PickAt(100, -10.5).pos, 1);
}

TEST_F(Engine, PointAtCircleCentreTakesFootAtParameterZero) {
  Circle(3, 4, 2);
  const Pick p = PickAt(3, 4);
  EXPECT_EQ(p.pos, 0);
  EXPECT_EQ(p.fx, 5.0);
  EXPECT_EQ(p.fy, 4.0);
}

TEST_F(Engine, ReplacedEntityIsNotPicked) {
  Line(0, 0, 10, 0);
  const int32_t other = Line(0, 5, 10, 5);
  jg().EntNo[0].yn = kKindDeleted;
  EXPECT_EQ(PickAt(5, 1).pos, other);
}

TEST_F(Engine, NothingToPickGivesMinusOneAndZeroFoot) {
  PointEntity(5, 5);
  const Pick p = PickAt(5, 5);
  EXPECT_EQ(p.pos, -1);
  EXPECT_EQ(p.kind, 0);
  EXPECT_EQ(p.index, -1);
  EXPECT_EQ(p.fx, 0.0);
  EXPECT_EQ(p.fy, 0.0);
}

// Entities the writer would drop are never picked, though each lies right at the point.
struct DegenerateCase {
  const char* name;
  int kind;
  double a, b, c, d, he;
};
class DegenerateNotPicked : public Engine, public ::testing::WithParamInterface<DegenerateCase> {};

TEST_P(DegenerateNotPicked, NearerProperLineIsTaken) {
  const DegenerateCase& k = GetParam();
  if (k.kind == kKindLine) Line(k.a, k.b, k.c, k.d);
  if (k.kind == kKindCircle) Circle(k.a, k.b, k.c);
  if (k.kind == kKindArc) Arc(k.a, k.b, k.c, 0, 360, k.he);
  const int32_t proper = Line(-10, 5, 10, 5);
  EXPECT_EQ(PickAt(0.0, 1e-12).pos, proper);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, DegenerateNotPicked,
    ::testing::Values(DegenerateCase{"ShortLine", kKindLine, 0, 0, 0.5e-10, -0.5e-10, 1},
                      DegenerateCase{"TinyCircle", kKindCircle, 0, 0, 1e-10, 0, 1},
                      DegenerateCase{"NegativeCircle", kKindCircle, 0, 0, -1, 0, 1},
                      DegenerateCase{"TinyArc", kKindArc, 0, 0, 1e-10, 0, 1},
                      DegenerateCase{"FlatArc", kKindArc, 1, 0, 1, 0, 0},
                      DegenerateCase{"NearlyFlatArc", kKindArc, 1, 0, 1, 0, -1e-10}),
    CaseName());

// Entities the writer drops leave the drawing with the answer: they make no node on the picked
// line either, though each crosses it where a proper one would. The proper circle shows where
// the nodes would be.
struct InvisibleCase {
  const char* name;
  int kind;
  double cx, cy, r, he, ka;  // a line: from (cx, cy) to (r, he)
  int32_t nodes;
};
class InvisibleNodes : public Engine, public ::testing::WithParamInterface<InvisibleCase> {};

TEST_P(InvisibleNodes, DroppedEntitiesMakeNone) {
  const InvisibleCase& k = GetParam();
  if (k.kind == kKindLine) Line(k.cx, k.cy, k.r, k.he);
  if (k.kind == kKindCircle) Circle(k.cx, k.cy, k.r);
  if (k.kind == kKindArc) Arc(k.cx, k.cy, k.r, 0, 360, k.he, k.ka);
  const int32_t line = Line(0, 0, 100, 0);
  const Pick p = PickAt(50, 1);
  ASSERT_EQ(p.pos, line);
  form.CollectNodes(p.pos, p.kind, p.index, p.fx, p.fy);
  EXPECT_EQ(form.cn, k.nodes);
}

// The same on a picked circle, where a flattened ellipse would meet it through the ellipse
// search.
TEST_P(InvisibleNodes, DroppedEntitiesMakeNoneOnACircle) {
  const InvisibleCase& k = GetParam();
  if (k.kind == kKindLine) Line(k.cx, k.cy + 10, k.r, k.he + 10);
  if (k.kind == kKindCircle) Circle(k.cx, k.cy + 10, k.r);
  if (k.kind == kKindArc) Arc(k.cx, k.cy + 10, k.r, 0, 360, k.he, k.ka);
  const int32_t circle = Circle(30, 0, 10);
  const Pick p = PickAt(30, -10.5);
  ASSERT_EQ(p.pos, circle);
  form.CollectNodes(p.pos, p.kind, p.index, p.fx, p.fy);
  EXPECT_EQ(form.cn, k.nodes);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, InvisibleNodes,
    ::testing::Values(InvisibleCase{"ShortLine", kKindLine, 30, -1e-11, 30, 1e-11, 0, 0},
                      InvisibleCase{"ZeroCircle", kKindCircle, 30, 0, 0, 1, 0, 0},
                      InvisibleCase{"ZeroArc", kKindArc, 30, 0, 0, 1, 0, 0},
                      InvisibleCase{"NegativeArc", kKindArc, 30, 0, -3, 1, 0, 0},
                      InvisibleCase{"FlatEllipse", kKindArc, 30, 0, 3, 0, 90, 0},
                      InvisibleCase{"NearlyFlatEllipse", kKindArc, 30, 0, 3, 1e-11, 90, 0},
                      InvisibleCase{"ProperCircle", kKindCircle, 30, 0, 3, 1, 0, 2}),
    CaseName());

// ---- Nodes ---------------------------------------------------------------------------------

// The line from (0, 0) to (100, 0), crossed at 70 and then at 30 in the order of the store.
struct LineFootCase {
  const char* name;
  double foot;
  int32_t stretch;
};
class LineStretch : public Engine, public ::testing::WithParamInterface<LineFootCase> {};

TEST_P(LineStretch, FootFindsItsStretch) {
  const int32_t line = Line(0, 0, 100, 0);
  Line(70, -10, 70, 10);
  Line(30, -10, 30, 10);
  EXPECT_EQ(form.CollectNodes(line, kKindLine, 0, GetParam().foot, 0), GetParam().stretch);
  ASSERT_EQ(form.cn, 2);
  ASSERT_EQ(form.ch.size(), 4u);
  EXPECT_EQ(form.cp[0].x, 70.0);  // in the order found
  EXPECT_EQ(form.ch[0].x, 30.0);  // sorted along the line
  EXPECT_EQ(form.ch[1].x, 70.0);
}

INSTANTIATE_TEST_SUITE_P(Engine, LineStretch,
                         ::testing::Values(LineFootCase{"Between", 50, 0},
                                           LineFootCase{"BeforeFirst", 10, -1},
                                           LineFootCase{"AfterLast", 90, 1},
                                           LineFootCase{"OnFirstNode", 30, 0},
                                           LineFootCase{"OnLastNode", 70, 1}),
                         CaseName());

TEST_F(Engine, NodesAlongTurnedLineAreDistancesFromItsStart) {
  // A line from (10, 10) towards (-10, -10), crossed by the x and y axes' segments at (0, 0).
  const int32_t line = Line(10, 10, -10, -10);
  Line(-5, 5, 5, -5);
  EXPECT_EQ(form.CollectNodes(line, kKindLine, 0, 5, 5), -1);
  ASSERT_EQ(form.cn, 1);
  EXPECT_NEAR(form.ch[0].x - 10.0, std::sqrt(200.0), 1e-12);
  EXPECT_NEAR(form.ch[0].y, 10.0, 1e-12);
  EXPECT_EQ(form.CollectNodes(line, kKindLine, 0, -5, -5), 0);
}

TEST_F(Engine, OverlappingLinesGiveNoNode) {
  const int32_t line = Line(0, 0, 100, 0);
  Line(20, 0, 60, 0);
  EXPECT_EQ(form.CollectNodes(line, kKindLine, 0, 50, 0), -1);
  EXPECT_EQ(form.cn, 0);
}

TEST_F(Engine, TouchingEndIsANode) {
  const int32_t line = Line(0, 0, 100, 0);
  Line(40, 0, 40, 20);
  EXPECT_EQ(form.CollectNodes(line, kKindLine, 0, 50, 0), 0);
  ASSERT_EQ(form.cn, 1);
  EXPECT_EQ(form.cp[0].x, 40.0);
  EXPECT_EQ(form.cp[0].y, 0.0);
}

TEST_F(Engine, NodeFoundTwiceEntersOnce) {
  const int32_t line = Line(0, 0, 100, 0);
  Line(50, -10, 50, 10);
  Line(40, -10, 60, 10);
  Line(50, 0, 50, 30);
  form.CollectNodes(line, kKindLine, 0, 10, 0);
  EXPECT_EQ(form.cn, 1);
}

// A full circle of radius 10 crossed by the vertical line through its centre: nodes at 90 and
// 270 degrees, between the start (0) and the end (360).
struct CurveFootCase {
  const char* name;
  double degrees;
  int32_t stretch;
};
class CircleStretch : public Engine, public ::testing::WithParamInterface<CurveFootCase> {};

TEST_P(CircleStretch, FootFindsItsStretch) {
  const int32_t circle = Circle(0, 0, 10);
  Line(0, -20, 0, 20);
  const double t = GetParam().degrees / 180.0 * M_PI;
  EXPECT_EQ(form.CollectNodes(circle, kKindCircle, 0, 10 * std::cos(t), 10 * std::sin(t)),
            GetParam().stretch);
  ASSERT_EQ(form.cn, 2);
  ASSERT_EQ(form.ch.size(), 4u);
  EXPECT_EQ(form.ch[0].a, 0.0);
  EXPECT_NEAR(form.ch[1].a, 90.0, 1e-9);
  EXPECT_NEAR(form.ch[2].a, 270.0, 1e-9);
  EXPECT_EQ(form.ch[3].a, 360.0);
  EXPECT_NEAR(form.ch[1].y, 10.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Engine, CircleStretch,
                         ::testing::Values(CurveFootCase{"Middle", 180, 1},
                                           CurveFootCase{"First", 10, 0},
                                           CurveFootCase{"Last", 300, 2}),
                         CaseName());

TEST_F(Engine, ArcKeepsOnlyCrossingsWithinItsSpan) {
  const int32_t arc = Arc(0, 0, 10, 30, 120);
  Line(-20, 7, 20, 7);  // meets the full circle at asin(0.7) = 44.4 and at 135.6 degrees
  EXPECT_EQ(form.CollectNodes(arc, kKindArc, 0, 0, 10), 1);
  ASSERT_EQ(form.cn, 1);
  EXPECT_NEAR(form.cp[0].x, std::sqrt(51.0), 1e-12);
  EXPECT_NEAR(form.ch[1].a, std::asin(0.7) * 180.0 / M_PI - 30.0, 1e-9);
  EXPECT_EQ(form.ch[2].a, 90.0);
}

TEST_F(Engine, ArcAcrossZeroCountsFromItsStart) {
  const int32_t arc = Arc(0, 0, 10, 350, 10);
  Line(0, 0, 20, 0);  // meets the arc at 0 degrees
  EXPECT_EQ(form.CollectNodes(arc, kKindArc, 0, 10, -1), 0);
  ASSERT_EQ(form.cn, 1);
  EXPECT_NEAR(form.ch[1].a, 10.0, 1e-9);
  EXPECT_NEAR(form.ch[2].a, 20.0, 1e-9);
}

TEST_F(Engine, NodeOnArcStartSortsAfterTheStart) {
  const int32_t arc = Arc(0, 0, 10, 0, 90);
  Line(-20, 0, 20, 0);  // meets the arc at its start; the crossing at 180 lies outside
  const double s = std::sqrt(50.0);
  EXPECT_EQ(form.CollectNodes(arc, kKindArc, 0, s, s), 1);
  ASSERT_EQ(form.cn, 1);
  double sx = 0, sy = 0;
  EllipsePointDeg(0, 0, 10, 1, 0, 0, sx, sy);
  EXPECT_EQ(form.ch[0].x, sx);
  EXPECT_EQ(form.ch[0].y, sy);
  EXPECT_EQ(form.ch[1].x, form.cp[0].x);
  EXPECT_EQ(form.ch[1].a, 0.0);
  EXPECT_EQ(form.ch[2].a, 90.0);
}

TEST_F(Engine, TwoCrossedEllipsesGiveFourNodes) {
  const int32_t ellipse = Arc(0, 0, 2, 0, 360, 0.5, 0);
  Arc(0, 0, 2, 0, 360, 0.5, 90);
  // On the first ellipse the crossings lie at parameter angles atan2(2, 1) and its mirrors.
  const double t = std::atan2(2.0, 1.0) * 180.0 / M_PI;
  EXPECT_EQ(form.CollectNodes(ellipse, kKindArc, 0, 2, 0), 0);
  ASSERT_EQ(form.cn, 4);
  const double expected[] = {t, 180 - t, 180 + t, 360 - t};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(form.ch[k + 1].a, expected[k], 1e-6) << k;
}

TEST_F(Engine, EllipticArcCrossedByLine) {
  // Ellipse of radius 20, flatness 0.5, tilt 0, upper half: (20 cos t, 10 sin t). The line
  // x = 10 meets it at parameter 60 degrees, (10, 5 sqrt(3)); the crossing at 300 lies outside.
  const int32_t arc = Arc(0, 0, 20, 0, 180, 0.5, 0);
  Line(10, -20, 10, 20);
  EXPECT_EQ(form.CollectNodes(arc, kKindArc, 0, 20, 0), 0);
  ASSERT_EQ(form.cn, 1);
  EXPECT_NEAR(form.cp[0].x, 10.0, 1e-12);
  EXPECT_NEAR(form.cp[0].y, 5.0 * std::sqrt(3.0), 1e-12);
  EXPECT_NEAR(form.ch[1].a, 60.0, 1e-9);
}

TEST_F(Engine, PickedCurveAloneHasNoNodes) {
  const int32_t line = Line(0, 0, 10, 0);
  EXPECT_EQ(form.CollectNodes(line, kKindLine, 0, 5, 0), -1);
  EXPECT_EQ(form.cn, 0);
  EXPECT_EQ(form.ch.size(), 2u);
  jg().EntNo[0].yn = kKindDeleted;
  const int32_t circle = Circle(0, 0, 10);
  EXPECT_EQ(form.CollectNodes(circle, kKindCircle, 0, 10, 0), 0);
  EXPECT_EQ(form.cn, 0);
  EXPECT_EQ(form.CollectNodes(circle, kKindPoint, 0, 10, 0), -2);
}

TEST_F(Engine, AddNodeSkipsDuplicatesAndGrowsByHundred) {
  int32_t count = 0;
  form.AddNode(count, 1.0, 2.0);
  form.AddNode(count, 1.0 + 0.5e-10, 2.0 - 0.5e-10);  // the same point within 1e-10
  EXPECT_EQ(count, 1);
  EXPECT_EQ(form.cp.size(), 100u);
  form.AddNode(count, 1.0 + 2e-10, 2.0);
  EXPECT_EQ(count, 2);
  for (int k = 2; k < 100; ++k) form.AddNode(count, k * 10.0, 0.0);
  EXPECT_EQ(count, 100);
  EXPECT_EQ(form.cp.size(), 100u);
  form.AddNode(count, -5.0, 0.0);
  EXPECT_EQ(count, 101);
  EXPECT_EQ(form.cp.size(), 200u);
  EXPECT_EQ(form.cp[100].x, -5.0);
}

// A circular arc's angles count from its tilt, also in the node search: the arc from 0 to 90
// with tilt 90 covers the directions 90 to 180.
TEST_F(Engine, TiltedCircularArcMeetsLineWithinItsRealSpan) {
  double x1 = 7, y1 = 7, x2 = 7, y2 = 7;
  // The diagonal through the centre meets the circle at 135 degrees (inside) and 315 (outside).
  const int32_t n =
      form.CrossLineWithCurve(x1, y1, 10, -10, -10, 10, 0, 0, 10, 1, 0, 90, 90, x2, y2);
  ASSERT_EQ(n, 1);
  EXPECT_NEAR(x1, -std::sqrt(50.0), 1e-12);
  EXPECT_NEAR(y1, std::sqrt(50.0), 1e-12);
}

TEST_F(Engine, TiltedCircularArcsMeetWithinTheirRealSpans) {
  // A: radius 10 about the origin, 0..90 turned by 90 (directions 90..180). B: radius 10 about
  // (-10, 0), 270..360 turned by 90 (directions 0..90). The circles meet at (-5, +-8.66).
  double x[4], y[4];
  const TCurve a{0, 0, 10, 1, 0, 90, 90};
  const TCurve b{-10, 0, 10, 1, 270, 360, 90};
  const int32_t n = form.CrossCurves(x[0], y[0], a, b, x[1], y[1], x[2], y[2], x[3], y[3]);
  ASSERT_EQ(n, 1);
  EXPECT_NEAR(x[0], -5.0, 1e-9);
  EXPECT_NEAR(y[0], std::sqrt(75.0), 1e-9);
  EXPECT_EQ(x[1], 0.0);
  EXPECT_EQ(y[1], 0.0);
}

TEST_F(Engine, TiltedCircularArcGetsItsRealNodeInTheRun) {
  const int32_t arc = Arc(0, 0, 10, 0, 90, 1, 90);  // directions 90..180
  Line(10, -10, -10, 10);
  const Pick p = PickAt(-0.5, 10.5);  // near 92.7 degrees: 2.7 into the arc from its start
  ASSERT_EQ(p.pos, arc);
  EXPECT_EQ(form.CollectNodes(p.pos, p.kind, p.index, p.fx, p.fy), 0);
  ASSERT_EQ(form.cn, 1);
  EXPECT_NEAR(form.ch[1].a, 45.0, 1e-9);
}

// ---- Pieces --------------------------------------------------------------------------------

struct ModeCase {
  const char* name;
  int32_t mode;
  int32_t col, ltp;  // the pen of the chosen stretch
};
class LinePieces : public Engine, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(LinePieces, MiddleStretchTakesTheNewPenOfTheMode) {
  form.AppMode = GetParam().mode;
  Line(0, 0, 100, 0);
  Line(70, -10, 70, 10);
  Line(30, -10, 30, 10);
  EXPECT_EQ(Recolour(50, 1), 0);
  EXPECT_EQ(jg().EntNo[0].yn, kKindDeleted);
  ASSERT_EQ(jg().EntN, 6);
  const double ends[3][2] = {{0, 30}, {30, 70}, {70, 100}};
  for (int k = 0; k < 3; ++k) {
    const TJwwEntNo& e = jg().EntNo[3 + k];
    ASSERT_EQ(e.yn, kKindLine);
    const TJwwEntLine& l = jg().EntLine[e.no];
    EXPECT_EQ(l.x1, ends[k][0]);
    EXPECT_EQ(l.x2, ends[k][1]);
    EXPECT_EQ(l.y1, 0.0);
    EXPECT_EQ(l.y2, 0.0);
    EXPECT_EQ(l.att.Col, k == 1 ? GetParam().col : kOwnCol) << k;
    EXPECT_EQ(l.att.Ltp, k == 1 ? GetParam().ltp : kOwnLtp) << k;
    EXPECT_EQ(l.att.LGrp, 3);
    EXPECT_EQ(l.att.Lay, 7);
    EXPECT_EQ(l.att.Attr, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Engine, LinePieces,
                         ::testing::Values(ModeCase{"Colour", 1, kNewCol, kOwnLtp},
                                           ModeCase{"LineType", 2, kOwnCol, kNewLtp},
                                           ModeCase{"Both", 3, kNewCol, kNewLtp},
                                           ModeCase{"UnknownModeChangesNothing", 7, kOwnCol,
                                                    kOwnLtp}),
                         CaseName());

struct LineCase {
  const char* name;
  double foot;
  std::vector<std::vector<double>> pieces;  // x1, x2, 1 for the new pen
};
class LineEnds : public Engine, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineEnds, PiecesInOrderWithTheirPens) {
  Line(0, 0, 100, 0);
  Line(70, -10, 70, 10);
  Line(30, -10, 30, 10);
  Recolour(GetParam().foot, 1);
  const auto added = AddedSince(3);
  ASSERT_EQ(added.size(), GetParam().pieces.size());
  for (std::size_t k = 0; k < added.size(); ++k) {
    const TJwwEntLine& l = jg().EntLine[added[k].no];
    EXPECT_EQ(l.x1, GetParam().pieces[k][0]);
    EXPECT_EQ(l.x2, GetParam().pieces[k][1]);
    EXPECT_EQ(l.att.Col, GetParam().pieces[k][2] == 1 ? kNewCol : kOwnCol);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Engine, LineEnds,
    ::testing::Values(LineCase{"BeforeFirstNode", 10, {{0, 30, 1}, {30, 100, 0}}},
                      LineCase{"AfterLastNode", 90, {{0, 70, 0}, {70, 100, 1}}}),
    CaseName());

TEST_F(Engine, LineWithoutNodesTakesTheNewPenWhole) {
  Line(0, 0, 100, 0);
  EXPECT_EQ(Recolour(50, 1), -1);
  const auto added = AddedSince(1);
  ASSERT_EQ(added.size(), 1u);
  const TJwwEntLine& l = jg().EntLine[added[0].no];
  EXPECT_EQ(l.x2, 100.0);
  EXPECT_EQ(l.att.Col, kNewCol);
}

TEST_F(Engine, NodeAtLineEndLeavesNoEmptyPiece) {
  Line(0, 0, 100, 0);
  Line(100, -10, 100, 10);  // meets the line at its second end
  Line(30, -10, 30, 10);
  EXPECT_EQ(Recolour(50, 1), 0);
  const auto added = AddedSince(3);  // 0..30 own, 30..100 new, 100..100 dropped by the store
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(jg().EntLine[added[1].no].x2, 100.0);
  EXPECT_EQ(jg().EntLine[added[1].no].att.Col, kNewCol);
}

TEST_F(Engine, CircleWithOneNodeStaysACircleWithTheNewPen) {
  Circle(0, 0, 10);
  Line(10, -10, 10, 10);  // touches at 0 degrees
  Recolour(-10.5, 0);
  const auto added = AddedSince(2);
  ASSERT_EQ(added.size(), 1u);
  ASSERT_EQ(added[0].yn, kKindCircle);
  EXPECT_EQ(jg().EntCirc[added[0].no].cr, 10.0);
  EXPECT_EQ(jg().EntCirc[added[0].no].att.Col, kNewCol);
}

struct ArcPiece {
  double sa, ea;
  bool newPen;
};
void ExpectArcs(const TJGdata& jg, const std::vector<TJwwEntNo>& added,
                const std::vector<ArcPiece>& expected) {
  ASSERT_EQ(added.size(), expected.size());
  for (std::size_t k = 0; k < added.size(); ++k) {
    ASSERT_EQ(added[k].yn, kKindArc) << k;
    const TJwwEntArc& a = jg.EntArc[added[k].no];
    EXPECT_NEAR(a.sa, expected[k].sa, 1e-9) << k;
    EXPECT_NEAR(a.ea, expected[k].ea, 1e-9) << k;
    EXPECT_EQ(a.att.Col, expected[k].newPen ? kNewCol : kOwnCol) << k;
    EXPECT_EQ(a.att.Ltp, kOwnLtp) << k;
  }
}

TEST_F(Engine, CircleFootBetweenNodes) {
  Circle(0, 0, 10);
  Line(0, -20, 0, 20);
  EXPECT_EQ(Recolour(-10.5, 0), 1);
  ExpectArcs(jg(), AddedSince(2), {{270, 90, false}, {90, 270, true}});
}

TEST_F(Engine, CircleFootAcrossTheStart) {
  Circle(0, 0, 10);
  Line(0, -20, 0, 20);
  EXPECT_EQ(Recolour(10.5, 1), 0);
  ExpectArcs(jg(), AddedSince(2), {{90, 270, false}, {270, 90, true}});
}

TEST_F(Engine, OpenArcFootBeforeItsNode) {
  Arc(0, 0, 10, 30, 120);
  const double t = 60.0 / 180.0 * M_PI;
  Line(0, 0, 20 * std::cos(t), 20 * std::sin(t));  // from the centre out through 60 degrees
  const double f = 45.0 / 180.0 * M_PI;
  EXPECT_EQ(Recolour(10.5 * std::cos(f), 10.5 * std::sin(f)), 0);
  ExpectArcs(jg(), AddedSince(2), {{60, 120, false}, {30, 60, true}});
}

TEST_F(Engine, OpenArcNodeOnItsStartSkipsTheEmptyOwnPiece) {
  Arc(0, 0, 10, 0, 90);
  Line(-20, 0, 20, 0);
  EXPECT_EQ(Recolour(7.5, 7.5), 1);
  ExpectArcs(jg(), AddedSince(2), {{0, 90, true}});
}

TEST_F(Engine, OpenArcMiddleStretchRestoresTheOwnPen) {
  Arc(0, 0, 10, 0, 180);
  Line(5, -20, 5, 20);    // 60 degrees
  Line(-5, -20, -5, 20);  // 120 degrees
  EXPECT_EQ(Recolour(0, 10.5), 1);
  ExpectArcs(jg(), AddedSince(3), {{0, 60, false}, {60, 120, true}, {120, 180, false}});
}

TEST_F(Engine, PiecesCarryTheStoresIndicatedPointNumber) {
  Line(0, 0, 100, 0);
  jg().w_IPNo = 4;
  Recolour(50, 1);
  EXPECT_EQ(jg().EntLine[jg().EntNo[1].no].att.IPNo, 4);
}

// ---- Run driver ----------------------------------------------------------------------------

class Run : public Engine {
 protected:
  Run() { form.ExeFolder = U(dir.Path().string() + "/"); }
  void Point(int k, double x, double y) { jg().IPoints[k] = TJwwIndPoint{true, x, y, 0}; }
  std::string Answer() {
    jg().S_Init();
    form.RunGaibuProc();
    return ReadBytes(dir.Path() / "JWC_TEMP.TXT");
  }
  ScratchDir dir;
};

TEST_F(Run, WalkStopsAtTheFirstEmptySlot) {
  Line(0, 0, 10, 0);
  Line(0, 5, 10, 5);
  Line(0, 9, 10, 9);
  Point(1, 5, 0.5);
  Point(3, 5, 9.5);                                 // after the gap: not looked at
  jg().IPoints[0] = TJwwIndPoint{true, 5, 5.5, 0};  // slot 0 is never used
  const std::string answer = Answer();
  EXPECT_EQ(answer,
            "hd\r\nlg3\r\nly7\r\nlc5\r\nlt3\r\nz1\r\n0 5 10 5\r\nz1\r\n0 9 10 9\r\nlc2\r\nz1\r\n"
            "0 0 10 0\r\nlg0\r\nly0\r\n");
  EXPECT_TRUE(form.cp.empty());
  EXPECT_TRUE(form.ch.empty());
}

TEST_F(Run, SecondPointOnTheSameLineSplitsAPiece) {
  Line(0, 0, 100, 0);
  Line(30, -10, 30, 10);
  Line(70, -10, 70, 10);
  Point(1, 50, 1);
  Point(2, 10, 1);
  Answer();
  // First point: 0-30 own, 30-70 new, 70-100 own. Second point: the piece 0-30, whose only node
  // is the crossing at its end (the pieces beside it lie on it and give none), so stretch -1:
  // 0-30 with the new pen, and the empty rest 30-30 is dropped by the store.
  std::vector<std::vector<double>> live;  // x1, x2, new pen
  for (int32_t i = 0; i < jg().EntN; ++i) {
    const TJwwEntNo& e = jg().EntNo[i];
    if (e.yn != kKindLine || jg().EntLine[e.no].y1 != 0.0) continue;
    const TJwwEntLine& l = jg().EntLine[e.no];
    live.push_back({l.x1, l.x2, l.att.Col == kNewCol ? 1.0 : 0.0});
  }
  const std::vector<std::vector<double>> expected = {{30, 70, 1}, {70, 100, 0}, {0, 30, 1}};
  EXPECT_EQ(live, expected);
}

// ---- Escape during the run ------------------------------------------------------------------

// A line crossed by many short lines, with points on it: the node collection and its sort are
// passes long enough to look at Escape many times.
void FillLongRun(TJGdata& jg) {
  jg.CurLGrp = 2;
  jg.CurLay = 11;
  jg.CurCol = kNewCol;
  jg.w_Col = kOwnCol;
  jg.A_Line(0, 0, 1500, 0);
  for (int k = 0; k < 1500; ++k) jg.A_Line(k + 0.5, -1, k + 0.5, 1);
  jg.IPoints[1] = TJwwIndPoint{true, 700.2, 0.1, 0};
  jg.IPoints[2] = TJwwIndPoint{true, 3000, 3000, 0};  // picks nothing
  jg.IPoints[3] = TJwwIndPoint{true, 20.2, -0.1, 0};
}

// Escape is seen from the escapeAt-th look on.
int escapeLooks = 0;
int escapeAt = 0;
bool EscapeAtLook() { return ++escapeLooks >= escapeAt; }

// The form's runs see Escape from the at-th look on, counting from now.
void EscapeFromLook(TForm1& form, int at) {
  escapeLooks = 0;
  escapeAt = at;
  form.EscapeKey = &EscapeAtLook;
}

// The answer of a run of a fresh form on what fill puts in its store, Escape seen from the
// stopAtLook-th look on; looks, when given, gets how many looks the run made.
std::string AnswerOfRun(void (*fill)(TJGdata&), int stopAtLook, int* looks = nullptr,
                        const NodeOptions& nodeTuning = {}) {
  platform::NullWindow window;
  TForm1 other(window);
  other.NodeTuning = nodeTuning;
  other.JG = std::make_unique<TJGdata>();
  fill(*other.JG);
  other.JG->S_Init();
  ScratchDir scratch;
  other.ExeFolder = U(scratch.Path().string() + "/");
  {
    EscapeFromLook(other, stopAtLook);
    other.RunGaibuProc();
    if (looks != nullptr) *looks = escapeLooks;
  }
  return ReadBytes(scratch.Path() / "JWC_TEMP.TXT");
}

// Wherever Escape is seen, between points or within a pass, the answer is that of a run whose
// writing Escape stops at once: the host's layer group and layer only. Seen by no look, the
// run ends as usual.
TEST_F(Run, EscapeStopsTheEngineAtAnyLook) {
  std::string whole;
  {
    EscapeFromLook(form, 1 << 30);
    FillLongRun(jg());
    whole = Answer();
  }
  const int looks = escapeLooks;
  EXPECT_NE(whole.find("lc2\r\n"), std::string::npos);
  // Three looks between points, and many more within the passes.
  EXPECT_GT(looks, 20);
  for (int at = 1; at <= looks + 1; ++at) {
    SCOPED_TRACE(at);
    EXPECT_EQ(AnswerOfRun(FillLongRun, at), at <= looks ? "lg2\r\nlyB\r\n" : whole);
  }
}

// Elliptic arcs crossing circles and one another, with points on arcs: each point's pass holds
// elliptic searches, many of which find crossings.
void FillEllipticRun(TJGdata& jg) {
  jg.CurLGrp = 2;
  jg.CurLay = 11;
  jg.CurCol = kNewCol;
  jg.w_Col = kOwnCol;
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::size_t points = 0;
  for (int k = 0; k < 60; ++k) {
    const double cx = 40.0 * unit(rng) - 20.0, cy = 40.0 * unit(rng) - 20.0;
    const double r = 3.0 + 9.0 * unit(rng);
    if (k % 4 == 0) {
      jg.A_Circle(cx, cy, r);
      continue;
    }
    const double he = 0.3 + 0.6 * unit(rng), tilt = 180.0 * unit(rng);
    jg.A_Arc(cx, cy, r, 0.0, 300.0, he, tilt);
    // A point on the arc at 150 degrees of its own angle.
    if (k % 2 == 1) {
      const double t = 150.0 / 180.0 * M_PI, a = tilt / 180.0 * M_PI;
      const double u = r * std::cos(t), v = r * he * std::sin(t);
      jg.IPoints[++points] = TJwwIndPoint{true, cx + u * std::cos(a) - v * std::sin(a),
                                          cy + u * std::sin(a) + v * std::cos(a), 0};
    }
  }
}

// A pause of up to 50 microseconds, on whichever thread calls it.
void RandomSearchPause() {
  thread_local std::mt19937 rng(
      static_cast<uint32_t>(std::hash<std::thread::id>{}(std::this_thread::get_id())));
  std::this_thread::sleep_for(std::chrono::microseconds(rng() % 50));
}

// Elliptic searches worked out ahead on a helper thread, at any pace, or in the pass alone: the
// same answer, Escape looked at as often, and wherever Escape is seen the answer of a stopped
// run.
TEST_F(Run, SearchesAheadDoNotDependOnTiming) {
  int looks = 0;
  auto answer = [&](int32_t aheadFrom, void (*pause)(), int escapeAtLook) {
    return AnswerOfRun(FillEllipticRun, escapeAtLook, &looks, NodeOptions{aheadFrom, pause});
  };
  const std::string alone = answer(1 << 30, nullptr, 1 << 30);
  const int aloneLooks = looks;
  // Pieces with the new pen: the points picked arcs and cut them at their crossings.
  EXPECT_GT(std::count(alone.begin(), alone.end(), '\n'), 100);
  EXPECT_NE(alone.find("lc2\r\n"), std::string::npos);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(answer(1, RandomSearchPause, 1 << 30), alone);
    EXPECT_EQ(looks, aloneLooks);
  }
  for (int at = 1; at <= aloneLooks; at += std::max(1, aloneLooks / 12)) {
    SCOPED_TRACE(at);
    EXPECT_EQ(answer(1, RandomSearchPause, at), "lg2\r\nlyB\r\n");
  }
}

#ifndef _WIN32
// With the real key: Escape down from the start (SIGINT on POSIX) gives, byte for byte, the
// answer of a run whose writing it stops.
TEST_F(Run, EscapeDownGivesTheAnswerOfAStoppedWriting) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::WatchEscape();
    std::raise(SIGINT);
    FillLongRun(jg());
    const std::string stopped = Answer();
    // The same drawing without points: nothing for the engine, the writing stops.
    platform::NullWindow otherWindow;
    TForm1 other(otherWindow);
    other.JG = std::make_unique<TJGdata>();
    FillLongRun(*other.JG);
    for (TJwwIndPoint& p : other.JG->IPoints) p.flg = false;
    other.JG->S_Init();
    ScratchDir scratch;
    other.ExeFolder = U(scratch.Path().string() + "/");
    other.RunGaibuProc();
    const std::string written = ReadBytes(scratch.Path() / "JWC_TEMP.TXT");
    // Nothing was replaced either.
    _exit(stopped == written && stopped == "lg2\r\nlyB\r\n" && jg().EntN == 1501 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

// Entities far from the drawing, which stretch the index's extent.
enum class Far {
  kNone,
  kHuge,              // a line at 1e160 and a circle of radius 1e154
  kBeyondTheDoubles,  // a line from -1e308 to 1e308: no grid can span it
  kAway,              // the whole drawing some 1e7 from the origin
  kBoxOverflows,      // a line ending at the largest double, whose box overflows
};

// The spatial index of the driver must give the very answers of the plain passes. A share of
// the lines, circles and arcs can be made ten times bigger, so that the index holds entities of
// many sizes on several of its levels. Mirrored drawings give every elliptic arc a random sign
// of flatness.
void FillRandomDrawing(TJGdata& jg, uint32_t seed, int count, double bigShare = 0.0,
                       Far far = Far::kNone, bool mirrored = false) {
  jg.CurCol = kNewCol;
  jg.CurLtp = kNewLtp;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> pos(-100.0, 100.0);
  std::uniform_real_distribution<double> len(0.5, 40.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> snaps;  // coordinates shared between entities, so that ends touch
  const double away = far == Far::kAway ? 12345678.9 : 0.0;
  for (int i = 0; i < count; ++i) {
    auto coord = [&] {
      if (!snaps.empty() && unit(rng) < 0.3) return snaps[rng() % snaps.size()];
      const double v = away + std::round(pos(rng) * 4.0) / 4.0;
      snaps.push_back(v);
      return v;
    };
    const double kind = unit(rng);
    const double size = bigShare > 0.0 && unit(rng) < bigShare ? 10.0 : 1.0;
    jg.w_Col = 1 + static_cast<int32_t>(rng() % 9);
    // Near misses around the tolerances: a segment that stops short of an earlier line by a
    // gap from nothing to 1e-3, and a circle that touches it within such a gap.
    const double gaps[] = {0, 1e-11, 5e-9, 1e-8, 2e-8, 1e-6, 1e-4, 1e-3};
    if (kind < 0.1 && jg.EntLineN > 0) {
      const TJwwEntLine l = jg.EntLine[rng() % jg.EntLineN];
      const double gap = gaps[rng() % 8];
      const double dx = l.x2 - l.x1, dy = l.y2 - l.y1, length = std::hypot(dx, dy);
      if (length < 1e-6) continue;
      const double nx = -dy / length, ny = dx / length, u = unit(rng);
      const double px = l.x1 + u * dx + gap * nx, py = l.y1 + u * dy + gap * ny;
      if (unit(rng) < 0.5) {
        jg.A_Line(px, py, px + 10 * nx, py + 10 * ny);
      } else {
        const double r = len(rng) / 4;
        jg.A_Circle(px + r * nx, py + r * ny, r);
      }
      continue;
    }
    if (kind < 0.55) {
      const double x = coord(), y = coord();
      const double a = std::round(unit(rng) * 8.0) * 45.0 / 180.0 * M_PI;
      const double l = unit(rng) < 0.1 ? 1e-11 : size * len(rng);
      jg.A_Line(x, y, x + l * std::cos(a), y + l * std::sin(a));
      if (unit(rng) < 0.05) {
        TJwwEntLine& d = jg.AddEntity(kKindLine, jg.EntLine, jg.EntLineN);
        d.x1 = d.x2 = x;  // a line of no length, kept by the store as the reader would
        d.y1 = d.y2 = y;
      }
    } else if (kind < 0.7) {
      jg.A_Circle(coord(), coord(), size * (unit(rng) < 0.5 ? len(rng) / 2 : 10.0));
    } else if (kind < 0.85) {
      jg.A_Arc(coord(), coord(), size * len(rng) / 2, std::round(unit(rng) * 8) * 45,
               std::round(unit(rng) * 8) * 45 - 360 * (unit(rng) < 0.1), 1.0,
               unit(rng) < 0.3 ? 30.0 : 0.0);
    } else {
      // Some flat ones (flatness 0): they cross nothing but can still be picked.
      const double u = unit(rng);
      const double flatness = u < 0.1 ? 0.0 : 0.3 + u;
      jg.A_Arc(coord(), coord(), size * len(rng) / 2, unit(rng) * 360, unit(rng) * 360,
               mirrored && rng() % 2 == 0 ? -flatness : flatness, unit(rng) * 180);
    }
  }
  if (far == Far::kHuge) {
    jg.A_Line(0, 1e160, 1, 1e160);
    jg.A_Circle(0, 0, 1e154);
  } else if (far == Far::kBeyondTheDoubles) {
    jg.A_Line(-1e308, 1e300, 1e308, 1e300);
  } else if (far == Far::kBoxOverflows) {
    jg.A_Line(0.0, 5.0, std::numeric_limits<double>::max(), 5.0);
  }
  for (int k = 1; k <= 20; ++k) {
    jg.IPoints[k] = TJwwIndPoint{true, away + pos(rng), away + pos(rng), 0};
  }
  jg.IPoints[21] = TJwwIndPoint{true, 1e6, -1e6, 0};
  jg.IPoints[22] = TJwwIndPoint{true, 0.0, 0.0, 0};
  // Points on the far entities, which pick them.
  jg.IPoints[23] = TJwwIndPoint{true, 0.5, 1e160, 0};
  jg.IPoints[24] = TJwwIndPoint{true, 1e154, 0.0, 0};
  jg.IPoints[25] = TJwwIndPoint{true, 3e307, 1e300, 0};
  jg.IPoints[26] = TJwwIndPoint{true, 1e308, 5.5, 0};
}

void ExpectSameStore(const TJGdata& a, const TJGdata& b) {
  ASSERT_EQ(a.EntN, b.EntN);
  for (int32_t i = 0; i < a.EntN; ++i) {
    ASSERT_EQ(a.EntNo[i].yn, b.EntNo[i].yn) << i;
    ASSERT_EQ(a.EntNo[i].no, b.EntNo[i].no) << i;
  }
  ASSERT_EQ(a.EntLineN, b.EntLineN);
  for (int32_t i = 0; i < a.EntLineN; ++i) {
    const TJwwEntLine &p = a.EntLine[i], &q = b.EntLine[i];
    EXPECT_TRUE(p.x1 == q.x1 && p.y1 == q.y1 && p.x2 == q.x2 && p.y2 == q.y2) << i;
    EXPECT_EQ(p.att.Col, q.att.Col) << i;
  }
  ASSERT_EQ(a.EntArcN, b.EntArcN);
  for (int32_t i = 0; i < a.EntArcN; ++i) {
    const TJwwEntArc &p = a.EntArc[i], &q = b.EntArc[i];
    EXPECT_TRUE(p.cx == q.cx && p.cy == q.cy && p.cr == q.cr && p.sa == q.sa && p.ea == q.ea &&
                p.he == q.he && p.ka == q.ka)
        << i;
    EXPECT_EQ(p.att.Col, q.att.Col) << i;
  }
  ASSERT_EQ(a.EntCircN, b.EntCircN);
  for (int32_t i = 0; i < a.EntCircN; ++i) {
    const TJwwEntCircle &p = a.EntCirc[i], &q = b.EntCirc[i];
    EXPECT_TRUE(p.cx == q.cx && p.cy == q.cy && p.cr == q.cr) << i;
  }
}

struct AgreementCase {
  uint32_t seed;
  double bigShare;
};

// Readable test names, and none from the padding bytes of the case.
void PrintTo(const AgreementCase& c, std::ostream* os) {
  *os << "seed " << c.seed << ", big share " << c.bigShare;
}

class IndexAgreement : public Run, public ::testing::WithParamInterface<AgreementCase> {
 protected:
  // The driver on the fixture's form against the plain passes, step by step through the form's
  // methods on a second form; returns how many points picked something.
  int32_t ExpectDriverMatchesPlainPasses(Far far, bool mirrored) {
    const AgreementCase& c = GetParam();
    // Even seeds build the index in parts at once, as a big selection does: two, or five.
    if (c.seed % 2 == 0) {
      form.IndexTuning.partsFrom = 0;
      form.IndexTuning.parts = c.seed % 4 == 0 ? 2 : 5;
    }
    // Seeds 3k lay the grid over the extent of a few entities, as a big selection does, with
    // many entities outside it; seeds 3k + 1 find too many outside and lay it again.
    if (c.seed % 3 != 2) {
      form.IndexTuning.extentSamples = 16;
      form.IndexTuning.outsideLimit = c.seed % 3 == 0 ? 1 << 20 : 0;
    }
    FillRandomDrawing(jg(), c.seed, 400, c.bigShare, far, mirrored);
    jg().S_Init();
    platform::NullWindow otherWindow;
    TForm1 plain(otherWindow);
    plain.JG = std::make_unique<TJGdata>();
    FillRandomDrawing(*plain.JG, c.seed, 400, c.bigShare, far, mirrored);
    plain.JG->S_Init();
    int32_t picked = 0;
    for (int k = 1; k <= 99 && plain.JG->IPoints[k].flg; ++k) {
      int32_t kind = 0, index = -1;
      double fx = 0, fy = 0;
      const int32_t pos = plain.PickNearestEntity(kind, index, plain.JG->IPoints[k].x,
                                                  plain.JG->IPoints[k].y, fx, fy);
      if (pos < 0) continue;
      ++picked;
      plain.ReplaceEntity(pos, kind, index, plain.CollectNodes(pos, kind, index, fx, fy));
    }
    form.RunGaibuProc();
    ExpectSameStore(jg(), *plain.JG);
    return picked;
  }
};

TEST_P(IndexAgreement, DriverMatchesThePlainPasses) {
  EXPECT_GT(ExpectDriverMatchesPlainPasses(Far::kNone, false), 10);
}

// Seeds 1 to 40 of entities of one size, then 1 to 30 with a fifth and with half of them big.
// The Windows build, run under an emulation layer with its slower correctly rounded sines,
// takes a share of the seeds: the index is the same code on both systems.
#ifdef _WIN32
constexpr uint32_t kSeedShare = 4;
#else
constexpr uint32_t kSeedShare = 1;
#endif

std::vector<AgreementCase> AgreementCases() {
  std::vector<AgreementCase> cases;
  for (uint32_t seed = 1; seed <= 40 / kSeedShare; ++seed) cases.push_back({seed, 0.0});
  for (uint32_t seed = 1; seed <= 30 / kSeedShare; ++seed) {
    cases.push_back({seed, seed % 2 == 0 ? 0.2 : 0.5});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Engine, IndexAgreement, ::testing::ValuesIn(AgreementCases()));

// Far entities stretch the index's extent to 1e160, or beyond the largest double, where no grid
// can be laid: the answers stay those of the plain passes. The far entities are picked too.
class HugeIndexAgreement : public IndexAgreement {};

TEST_P(HugeIndexAgreement, DriverMatchesThePlainPasses) {
  EXPECT_GT(ExpectDriverMatchesPlainPasses(Far::kHuge, true), 12);
}

TEST_P(HugeIndexAgreement, NoGridStillMatchesThePlainPasses) {
  EXPECT_GT(ExpectDriverMatchesPlainPasses(Far::kBeyondTheDoubles, true), 11);
}

// A line whose box overflows is kept aside, and the rest of the drawing is still gridded.
TEST_P(HugeIndexAgreement, OverflowingBoxStillMatchesThePlainPasses) {
  EXPECT_GT(ExpectDriverMatchesPlainPasses(Far::kBoxOverflows, true), 11);
}

std::vector<AgreementCase> HugeAgreementCases() {
  std::vector<AgreementCase> cases;
  for (uint32_t seed = 1; seed <= 10 / kSeedShare; ++seed) cases.push_back({seed, 0.0});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Engine, HugeIndexAgreement, ::testing::ValuesIn(HugeAgreementCases()));

// Far from the origin the cells' edges and the boxes carry rounding of the coordinates' size, not
// of the drawing's, and the single-precision boxes of the upper levels are a unit wider than the
// entities' own on every side: the index must still skip no entity that the plain passes would
// pick or cross. Half of the entities are big, so that many lie above level 0.
class AwayIndexAgreement : public IndexAgreement {};

TEST_P(AwayIndexAgreement, DriverMatchesThePlainPasses) {
  EXPECT_GT(ExpectDriverMatchesPlainPasses(Far::kAway, true), 10);
}

std::vector<AgreementCase> AwayAgreementCases() {
  std::vector<AgreementCase> cases;
  for (uint32_t seed = 1; seed <= 12 / kSeedShare; ++seed) cases.push_back({seed, 0.5});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Engine, AwayIndexAgreement, ::testing::ValuesIn(AwayAgreementCases()));

// An entity's level is the finest whose cells are as wide as its box: a level too fine lets it
// reach further beyond its cell than the passes allow for; one too coarse only costs time.
TEST(IndexLevel, FinestLevelAsWideAsTheBox) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double size;
    std::size_t level;
  } cases[] = {{0.0, 0},
               {1e-300, 0},
               {0.5, 0},
               {1.0, 0},
               {std::nextafter(1.0, 2.0), 1},
               {1.5, 1},
               {2.0, 1},
               {std::nextafter(2.0, 3.0), 2},
               {3.0, 2},
               {4.0, 2},
               {1024.0, 10},
               {1025.0, 11},
               {std::numeric_limits<double>::max(), 1024},
               {inf, 1024}};
  for (const auto& c : cases) EXPECT_EQ(detail::LevelOfSize(c.size), c.level) << c.size;
  // Over sizes of every scale: within the level, and beyond the level below.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> exponent(-4.0, 40.0);
  for (int k = 0; k < 100000; ++k) {
    const double size = std::exp2(exponent(rng));
    const std::size_t level = detail::LevelOfSize(size);
    ASSERT_LE(size, std::ldexp(1.0, static_cast<int>(level))) << size;
    if (level > 0) {
      ASSERT_GT(size, std::ldexp(1.0, static_cast<int>(level) - 1)) << size;
    }
  }
}

// The single-precision box holds the box it was made from, and is the tightest that does.
TEST(FloatBox, HoldsItsBoxTightly) {
  const float kMax = std::numeric_limits<float>::max();
  const float inf = std::numeric_limits<float>::infinity();
  const double values[] = {0.0,        -0.0,        1.0,        -1.0,       0.1,   -0.1,
                           12345678.9, -12345678.9, 1e-46,      -1e-46,     1e-40, -1e-40,
                           3e38,       -3e38,       kMax,       -kMax,      4e38,  -4e38,
                           1e308,      -1e308,      16777217.0, -16777217.0};
  for (const double lo : values) {
    for (const double hi : values) {
      const detail::FloatBox f = detail::OutwardFloatBox(detail::Box{lo, lo, hi, hi});
      EXPECT_LE(static_cast<double>(f.minX), lo) << lo;
      EXPECT_GE(static_cast<double>(f.maxX), hi) << hi;
      EXPECT_EQ(f.minX, f.minY);
      EXPECT_EQ(f.maxX, f.maxY);
      // One float further in would no longer hold the side.
      if (f.minX < kMax) {
        EXPECT_GT(static_cast<double>(std::nextafter(f.minX, inf)), lo) << lo;
      }
      if (f.maxX > -kMax) {
        EXPECT_LT(static_cast<double>(std::nextafter(f.maxX, -inf)), hi) << hi;
      }
    }
  }
}

}  // namespace
}  // namespace tomarigi::test
