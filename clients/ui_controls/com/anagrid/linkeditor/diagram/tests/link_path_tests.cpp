// The route of a link, what a click near it hits, the marks at its ends and where it meets
// a table.
#include "linkeditor/diagram/link_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace linkdiagram;

TEST(LinkPath, RunsFromTheSideFacingTheTarget)
{
    const Rect left = Rect::FromSize(30, 10, 170, 115);
    const Rect right = Rect::FromSize(300, 40, 170, 115);
    const LinkPath forwards = RouteLink(left, right, 50, 60);
    EXPECT_TRUE(forwards.rightwards);
    EXPECT_EQ(forwards.Points(),
              (std::array<Point, 4>{Point{200, 50}, Point{210, 50}, Point{290, 60}, Point{300, 60}}));
    // From a table on the right to one on the left: the source's left edge to the target's
    // right edge.
    const LinkPath backwards = RouteLink(right, left, 60, 50);
    EXPECT_FALSE(backwards.rightwards);
    EXPECT_EQ(backwards.Points(),
              (std::array<Point, 4>{Point{300, 60}, Point{290, 60}, Point{210, 50}, Point{200, 50}}));
}

TEST(LinkPath, AClickHitsWithinTwoPixels)
{
    // Start (200, 50) -> (210, 50) -> (290, 90) -> (300, 90).
    const LinkPath path =
        RouteLink(Rect::FromSize(30, 10, 170, 115), Rect::FromSize(300, 40, 170, 115), 50, 90);
    struct Case {
        Point point;
        bool hit;
    };
    const std::vector<Case> cases = {
        {{205, 48}, true},                                          // 2 above the start piece
        {{205, 47}, false},                                         // 3 above it
        {{205, 52}, true},   {{205, 53}, false}, {{198, 50}, true}, // 2 inside the source table
        {{197, 50}, false},  {{295, 88}, true},                     // 2 above the end piece
        {{295, 87}, false},  {{302, 90}, true},  {{303, 90}, false},
        {{250, 70}, true}, // on the slanted middle piece
        {{251, 72}, true},   {{250, 74}, false}, {{250, 66}, false},
        {{100, 300}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        EXPECT_EQ(HitsLink(path, c.point), c.hit);
    }
    // Leftwards the boxes mirror.
    const LinkPath leftwards =
        RouteLink(Rect::FromSize(300, 40, 170, 115), Rect::FromSize(30, 10, 170, 115), 90, 50);
    EXPECT_TRUE(HitsLink(leftwards, {302, 90}));
    EXPECT_FALSE(HitsLink(leftwards, {303, 90}));
    EXPECT_TRUE(HitsLink(leftwards, {198, 52}));
    EXPECT_FALSE(HitsLink(leftwards, {197, 50}));
}

TEST(LinkPath, EndsShowArrowheadsOrStubsByDirection)
{
    const LinkPath path = RouteLink(Rect::FromSize(0, 0, 100, 50), Rect::FromSize(200, 0, 100, 50), 20, 30);
    // Arrowhead into the target: the tip 2 before its edge, the 7-pixel base 4 before it.
    const std::vector<Rect> oneWay = LinkEndMarks(path, ArrowDirection::OneWay);
    EXPECT_EQ(oneWay, (std::vector<Rect>{
                          {100, 19, 102, 22}, {198, 29, 199, 32}, {197, 28, 198, 33}, {196, 27, 197, 34}}));
    // Two ways: a head pointing into the source too, 1 to 3 pixels out of its edge.
    const std::vector<Rect> twoWay = LinkEndMarks(path, ArrowDirection::TwoWay);
    EXPECT_EQ(twoWay.front(), (Rect{101, 19, 102, 22}));
    EXPECT_EQ(twoWay[2], (Rect{103, 17, 104, 24}));
    EXPECT_EQ(twoWay.size(), 6u);
    // No direction: stubs at both ends, the end one just outside the target.
    EXPECT_EQ(LinkEndMarks(path, ArrowDirection::None),
              (std::vector<Rect>{{100, 19, 102, 22}, {198, 29, 200, 32}}));
    // Leftwards the end head has its tip on the target's right edge.
    const LinkPath back = RouteLink(Rect::FromSize(200, 0, 100, 50), Rect::FromSize(0, 0, 100, 50), 30, 20);
    EXPECT_EQ(
        LinkEndMarks(back, ArrowDirection::OneWay),
        (std::vector<Rect>{{198, 29, 200, 32}, {100, 19, 101, 22}, {101, 18, 102, 23}, {102, 17, 103, 24}}));
}

TEST(LinkPath, StrokesAndAnchors)
{
    EXPECT_EQ(LinkStrokeOffsets(true, false), (std::vector<int>{0, -1, 1}));
    EXPECT_EQ(LinkStrokeOffsets(false, true), (std::vector<int>{0, -1}));
    EXPECT_EQ(LinkStrokeOffsets(false, false), (std::vector<int>{0}));

    struct Case {
        std::string name;
        int row;
        int expected;
    };
    // List from 130 to 230, caption with frame 21 high, row 2 first in view, row middle 160.
    const std::vector<Case> cases = {
        {"table link source", -1, 130 - 14},
        {"table link target", -2, 130 - 7},
        {"row scrolled out above", 1, 129},
        {"row in view", 4, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AnchorY(c.row, 130, 230, 21, 2, 160), c.expected);
    }
    EXPECT_EQ(AnchorY(40, 130, 230, 21, 2, 900), 228); // scrolled out below: the bottom edge
}
