// Table places, the scroll state of the surface and the Tab order.
#include "linkeditor/diagram/surface_scroll.h"
#include "linkeditor/diagram/tab_order.h"
#include "linkeditor/diagram/table_place.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace linkdiagram;

// Checks the helpers behind the link editor's surface: reading and writing a table's kept place,
// SurfaceScroll's range and pixel shifts, wheel deltas collected into lines, and the Tab order.
// The scroll and Tab tests drive one object or one loop step by step, so later expectations depend
// on the state that earlier calls left.
TEST(TablePlace, TheKeptTextOverridesTheDefaultAsFarAsItReads)
{
    const Rect fallback = DefaultTableRect(125); // 30, 135, 170 x 115
    ASSERT_EQ(fallback, Rect::FromSize(30, 135, 170, 115));
    struct Case {
        std::u16string text;
        Rect expected;
    };
    // "x,50" and the empty text fail on the first number and keep all of the fallback;
    // "99999999999" saturates and is cut to 1 << 24.
    const std::vector<Case> cases = {
        {u"100,50", Rect::FromSize(100, 50, 170, 115)},
        {u"100,50,-3,80", Rect::FromSize(100, 50, 5, 80)},
        {u"1, 2 ,3,4", Rect::FromSize(1, 2, 3, 4)},
        {u"x,50", fallback},
        {u"", fallback},
        {u"7,y,9,9", Rect::FromSize(7, 135, 170, 115)},
        {u"-20,-30,40,-1", Rect::FromSize(-20, -30, 40, 5)},
        {u"99999999999,1", Rect::FromSize(kLargestTableCoordinate, 1, 170, 115)},
    };
    for (const Case& c : cases) {
        // The texts are plain ASCII, so narrowing each char16_t keeps them readable.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(ParseTableDim(c.text, fallback), c.expected);
    }
    EXPECT_EQ(FormatTableDim(Rect::FromSize(100, 50, 5, 80)), u"100,50,5,80");
}

TEST(SurfaceScroll, PositionsStayInTheRangeTheExtentGives)
{
    EXPECT_EQ(ScrollMaximum(500, 600), 0);
    EXPECT_EQ(ScrollMaximum(600, 600), 0);
    EXPECT_EQ(ScrollMaximum(601, 600), 1);
    EXPECT_EQ(ScrollMaximum(625, 600), 3);

    SurfaceScroll scroll;
    scroll.Resize(400, 300);
    // A client 300 high under a bottom of 510 leaves 210 pixels over, 210 / 10 + 1 = 22 units; a
    // width of 200 fits in 400, so there is no horizontal range.
    EXPECT_TRUE(scroll.Extend(Rect::FromSize(30, 10, 170, 500))); // bottom 510: 22 units
    EXPECT_FALSE(scroll.Extend(Rect::FromSize(30, 10, 10, 10)));
    // The shift is old minus new, times ten: (0 - 22) x 10 = -220.
    EXPECT_EQ(scroll.ScrollTo(5, 30), (Point{0, -220})); // clamped to (0, 22)
    EXPECT_EQ(scroll.Origin(), (Point{0, -220}));
    // Content y is client y minus the origin: 5 + 220 = 225.
    EXPECT_EQ(scroll.ToContent(Point{40, 5}), (Point{40, 225}));
    EXPECT_EQ(scroll.ScrollTo(0, 22), (Point{0, 0}));
    // A taller window needs less scrolling: the position follows the new maximum.
    EXPECT_EQ(scroll.Resize(400, 450), (Point{0, 150}));
    // The resize brought 22 down to 7: 510 - 450 = 60 pixels over, 60 / 10 + 1 = 7 units, hence
    // the 150-pixel shift.
    EXPECT_EQ(scroll.Vertical(), 7);
    // Going back from 7 to 0 moves the content 70 pixels down.
    EXPECT_EQ(scroll.Reset(), (Point{0, 70}));
    EXPECT_EQ(scroll.Extent(), (Point{0, 0}));
}

TEST(SurfaceScroll, StepsBringARectangleToTheMiddle)
{
    const Rect view{0, 0, 400, 300};
    EXPECT_EQ(StepsIntoView(Rect::FromSize(10, 10, 100, 100), view), (Point{0, 0}));
    // Right of the view: its centre (560) to the view's (200) is 36 units.
    EXPECT_EQ(StepsIntoView(Rect::FromSize(500, 10, 120, 100), view), (Point{36, 0}));
    // Above: centre -45 to 150 is 19.5 units, truncated.
    EXPECT_EQ(StepsIntoView(Rect::FromSize(10, -100, 100, 110), view), (Point{0, -19}));
}

TEST(SurfaceScroll, HalfNotchesOfTheWheelAddUp)
{
    int remainder = 0;
    std::vector<int> lines;
    // The remainder runs 60, 120 (one line, 0 left), 60, 120 (one line), then -120 and -360, the
    // last taking three notches at once.
    for (int delta : {-60, -60, -60, -60, 120, 360})
        lines.push_back(WheelLines(remainder, delta));
    // Towards the user (negative) scrolls down one line every second message.
    EXPECT_EQ(lines, (std::vector<int>{0, 1, 0, 1, -1, -3}));
    EXPECT_EQ(remainder, 0);
}

TEST(TabOrder, TablesThenLinksThenOut)
{
    // Two tables, two links: forwards visits table 0, table 1, link 0, link 1, then leaves.
    int table = -1;
    int link = -1;
    std::vector<TabTarget> visited;
    for (int step = 0; step < 5; ++step) {
        const TabTarget next = NextTabTarget(2, table, 2, link, false);
        visited.push_back(next);
        // Each target becomes the active table or the selected link of the next call, with the
        // other reset to -1, as the editor's focus would be.
        table = next.kind == TabTarget::Table ? next.index : -1;
        link = next.kind == TabTarget::Link ? next.index : -1;
    }
    EXPECT_EQ(
        visited,
        (std::vector<TabTarget>{
            {TabTarget::Table, 0}, {TabTarget::Table, 1}, {TabTarget::Link, 0}, {TabTarget::Link, 1}, {}}));
    struct Case {
        std::string name;
        int tables, active, links, selected;
        TabTarget expected;
    };
    // Going backwards, the last table follows the first link or an empty selection, and Shift+Tab
    // from the first table leaves.
    const std::vector<Case> backwards = {
        {"from the first link to the last table", 2, -1, 2, 0, {TabTarget::Table, 1}},
        {"from the second link to the first", 2, -1, 2, 1, {TabTarget::Link, 0}},
        {"from nothing to the last table", 2, -1, 2, -1, {TabTarget::Table, 1}},
        {"from the first table out", 2, 0, 2, -1, {}},
        {"from the second table to the first", 2, 1, 2, -1, {TabTarget::Table, 0}},
        {"nothing at all", 0, -1, 0, -1, {}},
    };
    for (const Case& c : backwards) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NextTabTarget(c.tables, c.active, c.links, c.selected, true), c.expected);
    }
}
