// Small plane-geometry functions of the polygon cut. Their exact conventions (angles in degrees
// from 0 up to 360, the thresholds, the way a foot point is clamped) are part of how the cut
// decides where a line enters a polygon, so they are kept as they are.
#pragma once

namespace gravikaux
{

double MinOf(double a, double b);
double MaxOf(double a, double b);

double PointDistance(double x1, double y1, double x2, double y2);
// Direction of the segment in degrees, 0 up to 360; a segment shorter than 1e-9 gives 0.
double SegmentAngle(double x1, double y1, double x2, double y2);
// The point at the distance from (x, y) in the direction (degrees).
void PolarPoint(double x, double y, double distance, double angle, double& outX, double& outY);
// Intersection of the line through (x1, y1)-(x2, y2) with the line through (x3, y3)-(x4, y4).
// False when the lines are parallel; coincide is then set when they are the same line.
bool LineIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                      double& outX, double& outY, bool& coincide);
// Distance from the point to the segment, measured to the foot of the perpendicular with its x
// and y clamped separately into the segment's ranges.
double PointSegmentDistance(double px, double py, double x1, double y1, double x2, double y2);

} // namespace gravikaux
