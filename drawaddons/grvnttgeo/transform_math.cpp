/*
 * Plane arithmetic for the record transforms, built on the engine's turn constants. RotatePoint
 * works in polar form: it takes the offset's direction from VectorAngle, adds the turn, wraps the
 * result and rebuilds the point with cos and sin.
 */
#include "grvnttgeo/transform_math.h"

#include "grvgdi32/periodic.h"

#include <algorithm>
#include <cmath>

namespace grvnttgeo
{

double VectorAngle(double x1, double y1, double x2, double y2)
{
    // Equal points give 0 before any division by a zero length.
    if (x1 == x2 && y1 == y2)
        return 0;
    if (x1 == x2)
        return y2 > y1 ? kQuarterTurn : kThreeQuarterTurn;
    if (y1 == y2)
        return x1 < x2 ? 0 : kHalfTurn;
    const double dx = x2 - x1, dy = y2 - y1;
    const double length = std::sqrt(dx * dx + dy * dy);
    // The acos of |dx|/length is the angle in the first quadrant, and min keeps rounding from
    // pushing the argument above 1. The sign tests below then pick the quadrant, e.g. (-1, -1)
    // gives a plus a half turn.
    const double a = std::acos(std::min(1.0, std::abs(dx) / length));
    if (x1 < x2)
        return y2 > y1 ? a : kTurn - a;
    return y2 < y1 ? a + kHalfTurn : kHalfTurn - a;
}

double NormalizeRadians(double angle)
{
    return drawaddons::wrapPeriod(angle, kTurn);
}

double RadToDeg(double radians)
{
    return radians * kDegreesPerRadian;
}

double NormalizeDegrees(double degrees)
{
    return drawaddons::wrapPeriod(degrees, 360.0);
}

PlanePoint MovePoint(PlanePoint p, double dx, double dy)
{
    return {p.x + dx, p.y + dy};
}

PlanePoint ScalePoint(PlanePoint p, double baseX, double baseY, double factor)
{
    return {baseX + (p.x - baseX) * factor, baseY + factor * (p.y - baseY)};
}

PlanePoint RotatePoint(PlanePoint p, double centerX, double centerY, double radAngle)
{
    const double dx = p.x - centerX, dy = p.y - centerY;
    const double r = std::sqrt(dx * dx + dy * dy);
    // The negated test also returns p for a NaN distance, and it keeps a point on the centre
    // exactly in place.
    if (!(r > 0))
        return p;
    const double a = NormalizeRadians(VectorAngle(0, 0, dx, dy) + radAngle);
    return {centerX + r * std::cos(a), centerY + r * std::sin(a)};
}

} // namespace grvnttgeo
