#include "gridengine/cell_matrix.h"
#include "gridengine/grid_limits.h"

#include <gtest/gtest.h>

using namespace gridengine;

namespace
{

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

// Block operations over rows never written leave them without cells: the rows share what
// the block gave them, and a row gets its own cells, with that look, on its first write.
TEST(GridMatrix, BlocksOverUnwrittenRowsShareTheirCells)
{
    const auto kinds = [](CCellDataManager& grid, int row) {
        std::string out;
        for (int c = 0; c < grid.ColCount(); ++c)
            out += grid.GetCell(row, c, false)->Type();
        return out;
    };
    CCellDataManager grid;
    ASSERT_TRUE(grid.ResizeCells(200000, 4));
    grid.GetCellForWrite(7, 0, false)->SetInt(1);
    ASSERT_TRUE(grid.SetBlockDeferred(0, 1, grid.RowCount(), 2));
    EXPECT_EQ(kinds(grid, 7), "I??0");
    EXPECT_EQ(kinds(grid, 150000), "0??0");
    EXPECT_EQ(grid.GetRowByLogical(150000)->CellCount(), 0);

    // Another block over part of the same rows, then a look over all of them.
    ASSERT_TRUE(grid.SetBlockNull(100000, 2, 50000, 1));
    CFormatDescriptor face;
    face.BackgroundColor = uilib::RGB(9, 9, 9);
    ASSERT_TRUE(grid.SetBlockFormat(0, 3, grid.RowCount(), 1, face, qgfm_BackgroundColor));
    EXPECT_EQ(kinds(grid, 120000), "0?00");
    EXPECT_EQ(kinds(grid, 170000), "0??0");
    EXPECT_EQ(grid.GetCell(170000, 3, false)->Format().BackgroundColor, uilib::RGB(9, 9, 9));
    EXPECT_EQ(grid.GetCell(170000, 2, false)->FormatHandle(), FormatPool().DefaultHandle());
    EXPECT_EQ(grid.GetRowByLogical(170000)->CellCount(), 0);

    // A write gives the row its own cells, as they looked.
    grid.GetCellForWrite(170000, 0, false)->SetInt(2);
    EXPECT_EQ(kinds(grid, 170000), "I??0");
    EXPECT_EQ(grid.GetCell(170000, 3, false)->Format().BackgroundColor, uilib::RGB(9, 9, 9));
    EXPECT_EQ(kinds(grid, 170001), "0??0");

    // Columns deleted, moved and added keep each row's cells in their columns; rows that
    // still share theirs follow the default cell only where no block reached.
    ASSERT_TRUE(grid.MoveCols(2, 1, 0));
    ASSERT_TRUE(grid.ResizeCells(grid.RowCount(), 3)); // the coloured column goes
    EXPECT_EQ(kinds(grid, 120000), "00?");
    EXPECT_EQ(kinds(grid, 170000), "?I?");
    ASSERT_TRUE(grid.ResizeCells(grid.RowCount(), 4));
    grid.DefaultCell().SetDeferred();
    EXPECT_EQ(kinds(grid, 120000), "00??");
    EXPECT_EQ(kinds(grid, 170000), "?I??");
    EXPECT_EQ(grid.GetCell(120000, 3, false)->FormatHandle(), FormatPool().DefaultHandle());

    // Many different blocks, one row each: past a few dozen shared rows of cells, rows get
    // cells of their own; every row still reads what it was given.
    for (int r = 0; r < 200; ++r)
        ASSERT_TRUE(r % 2 ? grid.SetBlockNull(1000 + r, r % 4, 1, 1)
                          : grid.SetBlockDeferred(1000 + r, 0, 1, 4));
    EXPECT_EQ(kinds(grid, 1198), "????");
    EXPECT_EQ(kinds(grid, 1199), "?0?0");
    EXPECT_EQ(kinds(grid, 120000), "00??");
}

// Sizes and counts past the engine's limits are refused with the grid as it was; runs that
// reach past the end stop at it.
TEST(GridMatrix, CountsPastTheLimitsChangeNothing)
{
    CCellDataManager grid;
    ASSERT_TRUE(grid.ResizeCells(3, 2));
    Fill(grid);
    const struct {
        int rows, cols;
    } refused[] = {{kMaxRows + 1, 2}, {3, kMaxCols + 1}, {-1, 2}, {3, -5}, {2147483647, 2147483647}};
    for (const auto& c : refused) {
        EXPECT_FALSE(grid.ResizeCells(c.rows, c.cols)) << c.rows << " x " << c.cols;
        EXPECT_EQ(grid.RowCount(), 3);
        EXPECT_EQ(grid.ColCount(), 2);
        EXPECT_EQ(Column(grid, 1), (std::vector<int>{1, 101, 201}));
    }
    EXPECT_TRUE(grid.SetBlockNull(1, 1, 2147483647, 2147483647));
    EXPECT_TRUE(grid.SetBlockDeferred(-2147483647, 0, 2147483647, 1));
    EXPECT_EQ(Column(grid, 1), (std::vector<int>{1, -1, -1}));
    EXPECT_EQ(grid.GetCell(0, 0, false)->Type(), kCellInt);
}
