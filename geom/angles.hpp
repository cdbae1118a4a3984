// Tolerant comparisons, angle folding, rotation, distance and points on tilted, flattened
// ellipses. Radians inside, degrees in the routines whose names end in Deg.
#pragma once

namespace tomarigi {

bool SameReal(double a, double b);
// Two angles in degrees that name the same place on a curve: equal within kEps, or a full turn
// apart within kEps.
bool SameAngleDeg(double a, double b);
bool SamePoint(double x1, double y1, double x2, double y2);
// Tolerance 10^-level for levels 0..14, otherwise 1e-10.
bool SamePointTol(int level, double x1, double y1, double x2, double y2);

// Folds degrees into [0, 360); always returns, also for huge or non-finite angles.
double NormalizeDeg(double angle);
// Direction in [0, 6.28318530717958); 0 for a vector shorter than 1e-14 in both components.
double VectorAngle(double dx, double dy);
double VectorAngleDeg(double dx, double dy);

double RotateX(double x, double y, double cx, double cy, double angle);
double RotateY(double x, double y, double cx, double cy, double angle);
void RotatePoint(double x, double y, double cx, double cy, double angle, double& rx, double& ry);
void RotatePointDeg(double x, double y, double cx, double cy, double angle, double& rx, double& ry);
double PointDistance(double x1, double y1, double x2, double y2);

bool AngleInSweep(double angle, double start, double sweep);
bool AngleInArc(double angle, double sa, double ea);

void EllipsePoint(double cx, double cy, double r, double he, double tilt, double t, double& x,
                  double& y);
void EllipsePointDeg(double cx, double cy, double r, double he, double tilt, double t, double& x,
                     double& y);
// A negative flatness is a mirrored ellipse: the same curve, its parameter running the other
// way round. Only a flatness of 0 is replaced (by 1).
double EllipseParamAngle(double px, double py, double cx, double cy, double r, double he,
                         double tilt);
double EllipseParamAngleDeg(double px, double py, double cx, double cy, double r, double he,
                            double tilt);
// Foot at the point's parameter angle (not the exact nearest point of a flattened ellipse);
// returns the distance to it. A flatness within 1e-10 of 0 is taken as 1e-10.
double NearestOnEllipse(double px, double py, double cx, double cy, double r, double he,
                        double tilt, double& fx, double& fy, double& t);
double NearestOnEllipseDeg(double px, double py, double cx, double cy, double r, double he,
                           double tilt, double& fx, double& fy, double& t);

}  // namespace tomarigi
