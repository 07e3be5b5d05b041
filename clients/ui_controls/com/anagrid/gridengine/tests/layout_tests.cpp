#include "gridengine/mergable_grid_manager.h"

#include <gtest/gtest.h>

using namespace gridengine;

namespace
{

// 1 fixed row and column, 10 rows of 20 pixels with margins (18 + 2) and columns of 50.
struct Grid : CMergableGridManager {
    Grid()
    {
        SetGridSize(11, 5, 1, 1, true);
        for (int r = 0; r < RowCount(); ++r)
            SetRowHeightPixels(r, 20, true);
        for (int c = 0; c < ColCount(); ++c)
            SetColWidthPixels(c, 50, true);
        UpdateLayout(false, 300, 200, true);
    }
};

} // namespace

TEST(GridLayout, RowFromOffsetByKind)
{
    Grid grid;
    // Row i of the scrolling rows spans [21 i, 21 i + 21) from the pane top.
    struct Case {
        int y, kind, expected;
    } cases[] = {
        {0, 0, 1},   {20, 0, 1},  {21, 0, 2}, {10, 1, -1}, {20, 1, 2},  {22, 1, 2},
        {23, 1, -1}, {19, 2, -1}, {20, 2, 1}, {22, 2, 1},  {10, 2, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.RowFromOffset(1, 10, c.y, c.kind), c.expected) << c.y << " kind " << c.kind;
    grid.SetRowVisible(2, false);
    EXPECT_EQ(grid.RowFromOffset(1, 10, 25, 0), 3);
    EXPECT_EQ(grid.ScrollRowsBy(0, 1), 2); // skips the hidden row 2
    EXPECT_EQ(grid.VisibleRowsFrom(0), 9);
}

TEST(GridLayout, HitTestingAcrossFixedRowsAndSplitPanes)
{
    Grid grid;
    // Fixed row: 21 pixels and a 2-pixel separator; the pane starts at 23.
    EXPECT_EQ(grid.PaneOffsetY(0), 23);
    int pane = -1;
    EXPECT_EQ(grid.HitTestRow(5, 0, &pane), 0);
    EXPECT_EQ(grid.HitTestRow(22, 0, &pane), -1);
    EXPECT_EQ(grid.HitTestRow(23, 0, &pane), 1);
    ASSERT_TRUE(grid.RowPanes().SplitPane(0, 60, true));
    grid.UpdateLayout(false, 300, 200, true);
    grid.SetRowScrollPos(4, 1);
    // Second pane: 23 + 60 + 6 = 89.
    EXPECT_EQ(grid.HitTestRow(89, 0, &pane), 5);
    EXPECT_EQ(pane, 1);
    EXPECT_EQ(grid.HitTestRow(85, 0, &pane), -1); // on the splitter
    const RECT cell = grid.GetCellRect(5, 1, false, 0, 1);
    EXPECT_EQ(cell.top, 90);
    EXPECT_EQ(cell.left, 54); // fixed column 51, separator 2, grid line 1
}

TEST(GridLayout, PaneSplitsAndDividers)
{
    PaneSet panes;
    panes.ResizeLast(30);
    EXPECT_FALSE(panes.SplitPane(0, 8, true));
    EXPECT_EQ(panes.Count(), 1);
    panes.ResizeLast(100);
    ASSERT_TRUE(panes.SplitPane(0, 40, true));
    EXPECT_EQ(panes[0].size, 40);
    EXPECT_EQ(panes[1].size, 54);
    panes.MoveDivider(0, 50, false, true); // the second falls below 10 and collapses
    EXPECT_EQ(panes.Count(), 1);
    EXPECT_EQ(panes[0].size, 100);
}

TEST(GridLayout, ShapeChangesKeepFixedCountsAndRows)
{
    Grid grid;
    for (int r = 0; r < grid.RowCount(); ++r)
        grid.GetCellForWrite(r, 1, false)->SetInt(r);
    ASSERT_TRUE(grid.InsertRows(3, 2));
    EXPECT_EQ(grid.GetCell(5, 1, false)->Int(), 3);
    EXPECT_EQ(grid.GetCell(3, 1, false)->Type(), kCellNull);
    ASSERT_TRUE(grid.DeleteRows(3, 2));
    EXPECT_EQ(grid.GetCell(3, 1, false)->Int(), 3);
    ASSERT_TRUE(grid.SetGridSize(11, 5, 0, 0, false));
    EXPECT_EQ(grid.FixedRows(), 1);
    grid.SetFixed(0, 0, false);
    EXPECT_EQ(grid.FixedRows(), 0);
    EXPECT_EQ(grid.ScrollPosToRow(0), 0);
    grid.SetFixed(11, 0, false);
    EXPECT_EQ(grid.ScrollPosToRow(0), -1);
}

TEST(GridLayout, EnsureVisibleScrollsByTheLeastAmount)
{
    Grid grid;
    grid.UpdateLayout(false, 300, 23 + 105, true); // five whole rows
    int first = 0;
    EXPECT_EQ(grid.LastFullyVisibleRow(&first, 0), 5);
    EXPECT_TRUE(grid.EnsureRowVisible(8, 0, false));
    EXPECT_EQ(grid.FirstRowOfPane(0), 5);
    EXPECT_FALSE(grid.EnsureRowVisible(6, 0, false));
    EXPECT_TRUE(grid.EnsureRowVisible(2, 0, false));
    EXPECT_EQ(grid.FirstRowOfPane(0), 2);
}

TEST(GridLayout, MergedRangesMapPointsToTheirCorners)
{
    Grid grid;
    auto table = std::make_unique<CMergeTable>();
    table->Add(CellRange{1, 1, 2, 2}); // columns 1-2, rows 1-2
    grid.SetMergeTable(std::move(table));
    int row, column;
    // A point inside the top-left cell of the range hits the bottom-right cell.
    ASSERT_TRUE(grid.CellFromPoint(POINT{60, 30}, row, column, 0, 0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 2);
    // Near the left edge of the range's first column: kept; of its second: none.
    EXPECT_TRUE(grid.CellFromPoint(POINT{54, 30}, row, column, 1, 0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(column, 1);
    EXPECT_FALSE(grid.CellFromPoint(POINT{105, 30}, row, column, 1, 0, nullptr, nullptr, nullptr, nullptr));
    const RECT merged = grid.GetCellRectMerged(1, 1, false, 0, 0);
    EXPECT_EQ(merged.right - merged.left, 101);
}
