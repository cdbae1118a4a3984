// Closed-form intersections of segments, infinite lines, circles and circular arcs, and the
// position of a point relative to a segment. Angles in radians.
#pragma once

namespace tomarigi {

// Position codes: 0 outside (or off the line), 1 at the start, 2 at the end, 3 strictly between.
int FootOnSegment(double x1, double y1, double x2, double y2, double px, double py, double& fx,
                  double& fy, double& dist);
int PointOnSegment(double x1, double y1, double x2, double y2, double px, double py);
int PointOnSegmentAt(double x1, double y1, double len, double angle, double px, double py);

// 0 parallel or both vertical (x, y untouched); 1 meeting within both segments; 2 outside.
int SegmentCross(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2,
                 double by2, double& x, double& y);

// The routines below return the number of points, 0 to 2.
int LineCircleCross(double xa, double ya, double xb, double yb, double cx, double cy, double r,
                    double& x1, double& y1, double& x2, double& y2);
int SegmentCircleCross(double xa, double ya, double xb, double yb, double cx, double cy, double r,
                       double& x1, double& y1, double& x2, double& y2);
int SegmentArcCross(double xa, double ya, double xb, double yb, double cx, double cy, double r,
                    double start, double sweep, double& x1, double& y1, double& x2, double& y2);
int CircleCircleCross(double ax, double ay, double ar, double bx, double by, double br, double& x1,
                      double& y1, double& x2, double& y2);
int ArcArcCross(double ax, double ay, double ar, double asa, double asw, double bx, double by,
                double br, double bsa, double bsw, double& x1, double& y1, double& x2, double& y2);

}  // namespace tomarigi
