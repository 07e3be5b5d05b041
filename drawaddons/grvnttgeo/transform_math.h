// The plane arithmetic of the entity transforms: angles as the engine measures them and the
// three point transforms every coordinate pair of a record goes through.
//
// The constants are the engine's own (a turn is 6.28318530717958, not 2π to the last bit), so
// that transformed records come out exactly as the engine's other tools make them.
#pragma once

namespace grvnttgeo
{

inline constexpr double kTurn = 6.28318530717958;
inline constexpr double kHalfTurn = 3.14159265358979;
inline constexpr double kQuarterTurn = 1.570796326794895;
inline constexpr double kThreeQuarterTurn = 4.712388980384685;
inline constexpr double kDegreesPerRadian = 57.29577951308239;

// Direction of the vector from (x1, y1) to (x2, y2) in radians from 0 up to a turn; equal
// points give 0. Axis-parallel vectors give the exact quarter-turn constants.
double VectorAngle(double x1, double y1, double x2, double y2);
// The angle brought into 0 up to a turn by whole turns (not-finite angles stay as they are).
double NormalizeRadians(double angle);
double RadToDeg(double radians);
// Degrees brought into 0 up to 360 (not-finite angles stay as they are).
double NormalizeDegrees(double degrees);

struct PlanePoint {
    double x = 0, y = 0;
};

PlanePoint MovePoint(PlanePoint p, double dx, double dy);
// Scaled about the base point; negative factors mirror through it, 0 collapses onto it.
PlanePoint ScalePoint(PlanePoint p, double baseX, double baseY, double factor);
// Turned counter-clockwise about the centre; a point on the centre stays exactly where it is.
PlanePoint RotatePoint(PlanePoint p, double centerX, double centerY, double radAngle);

} // namespace grvnttgeo
