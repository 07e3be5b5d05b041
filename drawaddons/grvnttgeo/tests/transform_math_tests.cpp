// Angles and point transforms against the engine's constants.
#include "grvnttgeo/transform_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace grvnttgeo
{
namespace
{

TEST(VectorAngle, ExactConstantsOnTheAxesAndQuadrantsElsewhere)
{
    struct Case {
        double x1, y1, x2, y2, angle;
    } cases[] = {
        {1, 1, 1, 1, 0},
        {0, 0, 0, 5, kQuarterTurn},
        {0, 0, 0, -5, kThreeQuarterTurn},
        {0, 0, 3, 0, 0},
        {0, 0, -3, 0, kHalfTurn},
        {0, 0, 1, 1, std::acos(1 / std::sqrt(2.0))},
        {0, 0, 1, -1, kTurn - std::acos(1 / std::sqrt(2.0))},
        {0, 0, -1, -1, std::acos(1 / std::sqrt(2.0)) + kHalfTurn},
        {0, 0, -1, 1, kHalfTurn - std::acos(1 / std::sqrt(2.0))},
    };
    // Exact equality is expected: axis cases return the constants, and quadrant cases use the same
    // acos expression as the code.
    for (const auto& c : cases)
        EXPECT_EQ(VectorAngle(c.x1, c.y1, c.x2, c.y2), c.angle) << c.x2 << "," << c.y2;
}

TEST(Normalize, WrapsByWholeTurnsAndLeavesTheRestAlone)
{
    // Wrapping adds or removes whole turns only: 370 gives 10, -90 gives 270, and 359.5 stays as
    // it is.
    EXPECT_EQ(NormalizeDegrees(370), 10);
    EXPECT_EQ(NormalizeDegrees(360), 0);
    EXPECT_EQ(NormalizeDegrees(-90), 270);
    EXPECT_EQ(NormalizeDegrees(359.5), 359.5);
    EXPECT_EQ(NormalizeRadians(-1), kTurn - 1);
    EXPECT_EQ(NormalizeRadians(kTurn), 0);
    // Far-off and not-finite angles end without turning for ever.
    EXPECT_GE(NormalizeDegrees(1e300), 0);
    EXPECT_LT(NormalizeDegrees(1e300), 360);
    EXPECT_TRUE(std::isnan(NormalizeDegrees(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE(std::isinf(NormalizeRadians(-std::numeric_limits<double>::infinity())));
    EXPECT_EQ(RadToDeg(1), 57.29577951308239);
}

TEST(PointTransforms, MoveScaleRotate)
{
    const PlanePoint m = MovePoint({1, 2}, 3, -4);
    EXPECT_EQ(m.x, 4);
    EXPECT_EQ(m.y, -2);
    const PlanePoint s = ScalePoint({3, 5}, 1, 1, -2);
    EXPECT_EQ(s.x, -3);
    EXPECT_EQ(s.y, -7);
    // A factor of 0 puts every point on the base (1, 1).
    const PlanePoint z = ScalePoint({3, 5}, 1, 1, 0);
    EXPECT_EQ(z.x, 1);
    EXPECT_EQ(z.y, 1);
    const PlanePoint q = RotatePoint({1, 0}, 0, 0, kQuarterTurn);
    // (1, 0) has direction exactly 0, so the result is exactly cos and sin of the turn.
    EXPECT_EQ(q.x, std::cos(kQuarterTurn));
    EXPECT_EQ(q.y, std::sin(kQuarterTurn));
    EXPECT_NEAR(q.x, 0, 1e-14); // the engine's quarter turn is not pi/2 to the last bit
    EXPECT_NEAR(q.y, 1, 1e-14);
    // A point on the centre has distance 0 and is returned exactly.
    const PlanePoint c = RotatePoint({2.5, -7.25}, 2.5, -7.25, 1.234);
    EXPECT_EQ(c.x, 2.5);
    EXPECT_EQ(c.y, -7.25);
}

} // namespace
} // namespace grvnttgeo
