#include "cell_matrix.h"

#include <gtest/gtest.h>

using namespace gridengine;

namespace {

// A grid whose cell (r, c) holds r * 100 + c.
void Fill(CCellDataManager& grid)
{
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c)
            grid.GetCellForWrite(r, c, false)->SetInt(r * 100 + c);
}

std::vector<int> Column(CCellDataManager& grid, int c)
{
    std::vector<int> values;
    for (int r = 0; r < grid.RowCount(); ++r) {
        const CCellData* cell = grid.GetCell(r, c, false);
        values.push_back(cell->Type() == kCellInt ? cell->Int() : -1);
    }
    return values;
}

} // namespace

TEST(GridMatrix, CellsAreAllocatedOnTheFirstWriteOfARow)
{
    CCellDataManager grid;
    ASSERT_TRUE(grid.ResizeCells(3, 4));
    EXPECT_EQ(grid.GetCell(1, 2, false), &grid.DefaultCell());
    EXPECT_EQ(grid.GetRowByLogical(1)->CellCount(), 0);
    grid.GetCellForWrite(1, 2, false)->SetInt(5);
    EXPECT_EQ(grid.GetRowByLogical(1)->CellCount(), 4);
    EXPECT_EQ(grid.GetCell(1, 2, false)->Int(), 5);
    EXPECT_EQ(grid.GetCellForWrite(3, 0, false), nullptr);
    EXPECT_EQ(grid.GetCellForWrite(0, 4, false), nullptr);

    // Shrinking the columns and growing them again gives default cells.
    ASSERT_TRUE(grid.ResizeCells(3, 2));
    ASSERT_TRUE(grid.ResizeCells(3, 4));
    EXPECT_EQ(grid.GetCell(1, 2, false)->Type(), kCellNull);
    ASSERT_TRUE(grid.ResizeCells(0, 4));
    EXPECT_EQ(grid.RowCount(), 0);
}

TEST(GridMatrix, MovingAndShrinkingKeepCellsWithTheirRows)
{
    struct Case {
        const char* name;
        int from, count, to;
        std::vector<int> expected;
    } cases[] = {
        {"two to the top", 3, 2, 0, {300, 400, 0, 100, 200, 500}},
        {"one up by one", 2, 1, 1, {0, 200, 100, 300, 400, 500}},
        {"nothing", 2, 2, 2, {0, 100, 200, 300, 400, 500}},
        {"count past the end", 4, 9, 1, {0, 400, 500, 100, 200, 300}},
    };
    for (const Case& c : cases) {
        CCellDataManager grid;
        ASSERT_TRUE(grid.ResizeCells(6, 2));
        Fill(grid);
        ASSERT_TRUE(grid.MoveRows(c.from, c.count, c.to)) << c.name;
        EXPECT_EQ(Column(grid, 0), c.expected) << c.name;
    }
    CCellDataManager grid;
    ASSERT_TRUE(grid.ResizeCells(6, 3));
    Fill(grid);
    ASSERT_TRUE(grid.MoveRows(4, 2, 1));
    ASSERT_TRUE(grid.ResizeCells(4, 3)); // drops the rows now last: 200 and 300
    EXPECT_EQ(Column(grid, 0), (std::vector<int>{0, 400, 500, 100}));
    ASSERT_TRUE(grid.MoveCols(2, 1, 0));
    ASSERT_TRUE(grid.ResizeCells(4, 2));
    EXPECT_EQ(Column(grid, 0), (std::vector<int>{2, 402, 502, 102}));
    EXPECT_EQ(Column(grid, 1), (std::vector<int>{0, 400, 500, 100}));
    EXPECT_FALSE(grid.MoveRows(1, 1, 3)); // only upward moves
}

TEST(GridMatrix, BlockFormatsFollowTheFirstCell)
{
    CCellDataManager grid;
    ASSERT_TRUE(grid.ResizeCells(4, 4));
    // The first cell has its own selected colours; mask 0x30F hands them on too.
    CFormatDescriptor firstLook;
    firstLook.SelectedBackColor = uilib::RGB(1, 1, 1);
    ASSERT_TRUE(grid.SetBlockFormat(0, 0, 1, 1, firstLook, qgfm_SelectedBackColor));
    CFormatDescriptor source;
    source.BackgroundColor = uilib::RGB(7, 7, 7);
    source.SelectedBackColor = uilib::RGB(2, 2, 2);
    ASSERT_TRUE(grid.SetBlockFormat(0, 0, 2, 3, source, 0x30F));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            const CFormatDescriptor& look = grid.GetCell(r, c, false)->Format();
            EXPECT_EQ(look.BackgroundColor, uilib::RGB(7, 7, 7));
            EXPECT_EQ(look.SelectedBackColor, uilib::RGB(1, 1, 1));
        }
    EXPECT_EQ(grid.GetCell(2, 0, false)->FormatHandle(), FormatPool().DefaultHandle());

    // Zero columns and blocks past the grid change nothing outside it.
    EXPECT_TRUE(grid.SetBlockFormat(1, 1, 2, 0, source, qgfm_BackgroundColor));
    EXPECT_TRUE(grid.SetBlockNull(-5, -5, 100, 100));
    EXPECT_TRUE(grid.SetBlockDeferred(3, 3, 10, 10));
    EXPECT_EQ(grid.GetCell(3, 3, false)->Type(), kCellDeferred);
    EXPECT_EQ(grid.GetCell(2, 3, false)->Type(), kCellNull);
}

TEST(GridMatrix, DeferredCellsAskTheOwnerWhenResolved)
{
    struct Owner : CCellDataManager {
        int asked = 0;
        bool ResolveDeferredValue(int row, int column, CCellData& cell) override
        {
            ++asked;
            cell.SetInt(row * 10 + column);
            return true;
        }
    } grid;
    ASSERT_TRUE(grid.ResizeCells(2, 2));
    grid.DefaultCell().SetDeferred();
    EXPECT_EQ(grid.GetCell(1, 1, false)->Type(), kCellDeferred);
    EXPECT_EQ(grid.asked, 0);
    EXPECT_EQ(grid.GetCell(1, 1, true)->Int(), 11);
    EXPECT_EQ(grid.GetCell(1, 1, true)->Int(), 11);
    EXPECT_EQ(grid.asked, 1);
}
