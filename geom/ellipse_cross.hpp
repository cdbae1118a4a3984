// Intersections of an ellipse with an infinite line (closed form) and with another ellipse
// (numeric search along the ellipse with the larger radius). Angles in radians.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tomarigi {

// One candidate of the ellipse-ellipse search.
struct TAngleBetween {
  bool fl;     // live: not replaced by finer candidates
  int32_t Lv;  // refinement level, 0 for the coarse scan
  double an;   // parameter angle on the scanned ellipse
  double de;   // distance function at an
};

// All four outputs are always written; with no point they hold the line's points mapped
// there and back.
int LineEllipseCross(double xa, double ya, double xb, double yb, double cx, double cy, double r,
                     double he, double tilt, double& x1, double& y1, double& x2, double& y2);
double EllipsePointDistance(double t, double cxA, double cyA, double rA, double heA, double tiltA,
                            double cxB, double cyB, double rB, double heB, double tiltB);
// Runs work(0) .. work(count - 1), perhaps several at once on other threads, and returns once
// all are done. Each call writes only what belongs to its own number.
using SpreadWork =
    std::function<void(std::size_t count, const std::function<void(std::size_t)>& work)>;

// How the ellipse-ellipse search runs. With its shortcuts, pairs shown apart are not searched,
// windows whose refinement can change nothing taken are not refined, and the refinement ends
// once nothing more can be taken; the answer is the same either way (tests turn them off to
// compare with the search alone).
struct EllipseCrossOptions {
  bool shortcuts = true;
  // With the shortcuts, the windows of a long refinement level are handed out through this,
  // when set; the answer is the same.
  SpreadWork spread;
};

// Up to four points; all eight outputs are set to 0 first. A flatness of 0 or NaN crosses
// nothing; a negative one is a mirrored ellipse, with the same points as its twin.
int EllipseEllipseCross(double cxA, double cyA, double rA, double heA, double tiltA, double cxB,
                        double cyB, double rB, double heB, double tiltB, double& x1, double& y1,
                        double& x2, double& y2, double& x3, double& y3, double& x4, double& y4,
                        const EllipseCrossOptions& options = {});

namespace detail {

// Whether the two ellipses are shown to stay farther apart than margin everywhere, each looked at
// in the other's frame; such pairs have no point and are not searched.
bool EllipsesApart(double cxA, double cyA, double rA, double heA, double tiltA, double cxB,
                   double cyB, double rB, double heB, double tiltB, double margin);
// The margin for a pair: the search's tolerance and far more than its rounding and the test's.
double EllipseApartMargin(double cxA, double cyA, double rA, double heA, double cxB, double cyB,
                          double rB, double heB);
}  // namespace detail

}  // namespace tomarigi
