/*
 * Plane helpers for the polygon cut, with angles in degrees. SegmentAngle gives a direction,
 * PolarPoint steps along one, and LineIntersection meets two infinite lines. PointSegmentDistance
 * uses all three to drop a perpendicular onto a segment.
 */
#include "gravikaux/plane_geometry.h"

#include <cmath>

namespace gravikaux
{

namespace
{
constexpr double kDelta = 1e-9;
constexpr double kRadToDeg = 57.29577951308239;
constexpr double kDegToRad = 0.017453292519943278;
} // namespace

double MinOf(double a, double b)
{
    return a < b ? a : b;
}

double MaxOf(double a, double b)
{
    return a > b ? a : b;
}

double PointDistance(double x1, double y1, double x2, double y2)
{
    return std::sqrt((y2 - y1) * (y2 - y1) + (x2 - x1) * (x2 - x1));
}

double SegmentAngle(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double length = PointDistance(x1, y1, x2, y2);
    if ((std::abs(dx) < kDelta && std::abs(dy) < kDelta) || length == 0)
        return 0;
    if (std::abs(dx) < kDelta)
        return y2 > y1 ? 90 : 270;
    if (std::abs(dy) < kDelta)
        return x1 < x2 ? 0 : 180;
    // The acute angle to the x axis comes from |dx|/length, clamped to 1 against rounding, and is
    // then placed in its quadrant. For example, (0,0)-(-1,-1) gives 45, and with x1 > x2 and y2 <
    // y1 the result is 225.
    const double a = std::acos(MinOf(1, std::abs(dx) / length)) * kRadToDeg;
    if (x1 < x2)
        return y2 > y1 ? a : 360 - a;
    return y2 < y1 ? a + 180 : 180 - a;
}

void PolarPoint(double x, double y, double distance, double angle, double& outX, double& outY)
{
    // fmod instead of repeated steps of 360: a huge or infinite angle must not loop forever.
    angle = std::fmod(angle, 360.0);
    if (angle < 0)
        angle += 360;
    const double rad = angle * kDegToRad;
    outX = x + distance * std::cos(rad);
    outY = y + distance * std::sin(rad);
}

bool LineIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                      double& outX, double& outY, bool& coincide)
{
    coincide = false;
    const bool vertical1 = std::abs(x1 - x2) < kDelta;
    const bool vertical2 = std::abs(x3 - x4) < kDelta;
    if (vertical1 && vertical2) {
        coincide = std::abs(x1 - x3) < kDelta;
        return false;
    }
    if (vertical1 || vertical2) {
        const double vx = vertical1 ? x1 : x3;
        const double ax = vertical1 ? x3 : x1, ay = vertical1 ? y3 : y1;
        const double bx = vertical1 ? x4 : x2, by = vertical1 ? y4 : y2;
        outX = vx;
        // The vertical line's x is put into the other line's equation. That line is not vertical,
        // so |bx - ax| is at least 1e-9.
        outY = ay + (by - ay) / (bx - ax) * (vx - ax);
        return true;
    }
    const double m1 = (y2 - y1) / (x2 - x1), m2 = (y4 - y3) / (x4 - x3);
    const double b1 = y1 - m1 * x1, b2 = y3 - m2 * x3;
    // Slopes are compared exactly, so only equal slopes count as parallel.
    if (m1 == m2) {
        coincide = std::abs(b1 - b2) < kDelta;
        return false;
    }
    outX = (b2 - b1) / (m1 - m2);
    outY = m1 * outX + b1;
    return true;
}

double PointSegmentDistance(double px, double py, double x1, double y1, double x2, double y2)
{
    double ox = 0, oy = 0;
    // A second point 10 units away along the perpendicular fixes the normal through the point, and
    // its meeting with the segment's line is the foot. If no intersection is found, fx and fy stay
    // at that second point.
    PolarPoint(px, py, 10, SegmentAngle(x1, y1, x2, y2) + 90, ox, oy);
    double fx = ox, fy = oy;
    bool coincide = false;
    LineIntersection(px, py, ox, oy, x1, y1, x2, y2, fx, fy, coincide);
    // x and y are clamped separately. Take segment (0,0)-(2,2) and point (4,2): the foot is (3,3),
    // which clamps to (2,2), giving a distance of 2.
    if (fx < MinOf(x1, x2))
        fx = MinOf(x1, x2);
    if (fx > MaxOf(x1, x2))
        fx = MaxOf(x1, x2);
    if (fy < MinOf(y1, y2))
        fy = MinOf(y1, y2);
    if (fy > MaxOf(y1, y2))
        fy = MaxOf(y1, y2);
    return PointDistance(px, py, fx, fy);
}

} // namespace gravikaux
