// Automatic arrangement on table rectangles: each case names the links, the tables' sizes
// and where every table must stand afterwards.
#include "linkeditor/diagram/arrange.h"
#include "linkeditor/diagram/auto_layouter.h"
#include "linkeditor/diagram/link_cycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace linkdiagram;

namespace
{

struct ArrangeCase {
    std::string name;
    LinkList links;
    std::vector<Point> sizes;    // width, height of tables 0, 1, ...
    std::vector<Point> expected; // top-left corners afterwards
};

// Tables start far from any arranged place, so a table left alone is easy to see.
std::vector<Rect> StartRects(const std::vector<Point>& sizes)
{
    std::vector<Rect> rects;
    for (size_t i = 0; i < sizes.size(); ++i)
        rects.push_back(Rect::FromSize(900 + static_cast<int>(i) * 7, 800 + static_cast<int>(i) * 3,
                                       sizes[i].x, sizes[i].y));
    return rects;
}

LinkEnds TableLink(int from, int to)
{
    return {from, to, kTableSourceRow, kTableTargetRow};
}
LinkEnds FieldLink(int from, int fromRow, int to, int toRow)
{
    return {from, to, fromRow, toRow};
}

} // namespace

TEST(Arrange, TablesStandWhereTheTreeOfLinksPutsThem)
{
    const std::vector<ArrangeCase> cases = {
        // A(0) -> B(1); C(2) alone: C goes below the taller of A and B, B right of the wider
        // of A and C.
        {"A to B with C alone",
         {TableLink(0, 1)},
         {{100, 50}, {80, 70}, {120, 40}},
         {{30, 10}, {30 + 120 + 30, 10}, {30, 10 + 70 + 10}}},
        // Parent P(0) in the first child's row: (r + r + 1) / 2 truncates to r.
        {"two children",
         {TableLink(0, 1), TableLink(0, 2)},
         {{100, 50}, {80, 60}, {80, 40}},
         {{30, 10}, {160, 10}, {160, 80}}},
        {"three children",
         {TableLink(0, 1), TableLink(0, 2), TableLink(0, 3)},
         {{100, 50}, {80, 60}, {80, 40}, {80, 30}},
         {{30, 80}, {160, 10}, {160, 80}, {160, 140}}},
        // Field links order the children by the row they start from, table links first.
        {"children in the order of their source rows",
         {FieldLink(0, 3, 1, 0), FieldLink(0, 1, 2, 0), TableLink(0, 3)},
         {{100, 50}, {80, 50}, {80, 50}, {80, 50}},
         {{30, 70}, {160, 130}, {160, 70}, {160, 10}}},
        // C(2) is reached from A(0) and from B(1): it stands under A only.
        {"second parent",
         {TableLink(0, 2), TableLink(1, 2)},
         {{100, 50}, {100, 50}, {80, 50}},
         {{30, 10}, {30, 70}, {160, 10}}},
        // B(1) and C(2) only link each other: no root reaches them, they keep their places.
        {"cycle without a root",
         {TableLink(1, 2), TableLink(2, 1)},
         {{100, 50}, {100, 50}, {80, 50}},
         {{30, 10}, {907, 803}, {914, 806}}},
        // A(0) -> B(1) -> C(2) -> B(1): the cycle is entered from A and laid out once.
        {"cycle with an entry",
         {TableLink(0, 1), TableLink(1, 2), TableLink(2, 1)},
         {{100, 50}, {100, 50}, {80, 50}},
         {{30, 10}, {160, 10}, {290, 10}}},
        // Roots that start links come first, in link order, before the unlinked ones.
        {"linked roots first",
         {TableLink(2, 1)},
         {{100, 50}, {100, 50}, {80, 50}},
         {{30, 70}, {160, 10}, {30, 10}}},
        // Tables have 5 rows: a link from row 7 leads nowhere, and B(1), its target, no root.
        {"a link from a row past the fields",
         {FieldLink(0, 7, 1, 0)},
         {{100, 50}, {80, 50}},
         {{30, 10}, {907, 803}}},
    };
    for (const ArrangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Rect> rects = StartRects(c.sizes);
        std::vector<int> fieldCounts(rects.size(), 5);
        ArrangeTables(c.links, fieldCounts, rects);
        for (size_t i = 0; i < rects.size(); ++i) {
            SCOPED_TRACE("table " + std::to_string(i));
            EXPECT_EQ((Point{rects[i].left, rects[i].top}), c.expected[i]);
            EXPECT_EQ((Point{rects[i].Width(), rects[i].Height()}), c.sizes[i]);
        }
    }
}

TEST(Arrange, ANodePlacedBeforeKeepsItsCellAndTheCallersRow)
{
    struct Chain : AutoLayouter::Model {
        void GetNeighbours(LayoutNode node, std::vector<LayoutNode>& out) override
        {
            if (node == 1)
                out = {2, 2};
        }
        Rect NodeRect(LayoutNode) override { return Rect::FromSize(0, 0, 10, 10); }
        void MoveNode(LayoutNode, Point) override {}
    } model;
    AutoLayouter layouter(model);
    layouter.AddRoot(1);
    // Node 2 was asked for twice: the second time nothing new is placed.
    EXPECT_EQ(layouter.NodeAt(AutoLayouter::kFirstNumber, AutoLayouter::kFirstNumber + 1), 2u);
    EXPECT_EQ(layouter.Place(2, 10007, 10003), (AutoLayouter::Cell{10007, 10003}));
    EXPECT_EQ(layouter.NodeAt(10007, 10003), 0u);
}

TEST(LinkCycle, ALinkBackToWhatTheTargetReachesClosesACycle)
{
    // Tables A 0, B 1, C 2, D 3 with A -> B and B -> C (a field link counts as its tables').
    const LinkList links = {{0, 1, kTableSourceRow, kTableTargetRow}, {1, 2, 3, 0}};
    struct Case {
        int from;
        int to;
        bool cycle;
    };
    const std::vector<Case> cases = {
        {0, 0, true},  // a table to itself
        {2, 0, true},  // C -> A after A -> B -> C
        {1, 0, true},  // B -> A
        {0, 2, false}, // A -> C, a second way down
        {3, 0, false}, // D -> A
        {2, 3, false}, // C -> D
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        EXPECT_EQ(WouldCloseCycle(links, c.from, c.to), c.cycle);
    }
}
