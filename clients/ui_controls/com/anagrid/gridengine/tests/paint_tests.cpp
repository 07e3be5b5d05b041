#include "gridengine/mergable_grid_manager.h"

#include "pixel_at.h"

#include <QColor>
#include <gtest/gtest.h>

#include <set>

using namespace gridengine;
using uilib::GetSysColor;

namespace
{

// A grid of rows of 20 pixels and columns of 50 (margins included), painted at 96 DPI.
struct TestGrid : CMergableGridManager {
    std::set<std::pair<int, int>> selected;
    int customCalls = 0;
    TestGrid(int rows, int columns, int fixedRows, int fixedColumns)
    {
        SetGridSize(rows, columns, fixedRows, fixedColumns, true);
        for (int r = 0; r < RowCount(); ++r)
            SetRowHeightPixels(r, 20, true);
        for (int c = 0; c < ColCount(); ++c)
            SetColWidthPixels(c, 50, true);
    }
    int IsCellSelected(int row, int column) override { return selected.count({row, column}) ? 1 : 0; }
    int DrawCellCustom(int, int, HDC, const RECT&, int) override
    {
        ++customCalls;
        return 0;
    }
};

// The grid painted on a memory bitmap of the size.
QImage Paint(CMergableGridManager& grid, int width, int height)
{
    grid.UpdateLayout(false, width, height, true);
    const HDC dc = uilib::CreateCompatibleDC(0);
    const uilib::HBITMAP bitmap = uilib::CreateCompatibleBitmap(dc, width, height);
    const uilib::HGDIOBJ previous = uilib::SelectObject(dc, bitmap);
    grid.PaintGrid(dc, RECT{0, 0, width, height}, nullptr);
    uilib::SelectObject(dc, previous);
    uilib::DeleteDC(dc);
    QImage image = uilib::BitmapImage(bitmap);
    uilib::DeleteObject(bitmap);
    return image;
}

} // namespace

TEST(GridPaint, EmptyGridIsTheWindowColour)
{
    TestGrid grid(0, 0, 0, 0);
    const QImage image = Paint(grid, 40, 30);
    for (int y = 0; y < 30; y += 7)
        for (int x = 0; x < 40; x += 7)
            ASSERT_EQ(At(image, x, y), GetSysColor(uilib::COLOR_WINDOW)) << x << "," << y;
}

TEST(GridPaint, ProbesOfHeadersSelectionHiddenRowsAndMerges)
{
    const COLORREF face = GetSysColor(uilib::COLOR_BTNFACE), shadow = GetSysColor(uilib::COLOR_BTNSHADOW),
                   light = GetSysColor(uilib::COLOR_BTNHIGHLIGHT), window = GetSysColor(uilib::COLOR_WINDOW);
    {
        // Two raised header cells meet in a shadow-highlight joint.
        TestGrid grid(3, 3, 1, 0);
        const QImage image = Paint(grid, 200, 100);
        EXPECT_EQ(At(image, 51, 8), shadow);
        EXPECT_EQ(At(image, 52, 8), light);
        EXPECT_EQ(At(image, 25, 8), face);
    }
    {
        // A selected flat cell first in its block: top and left edges in the selected colour.
        TestGrid grid(3, 3, 0, 0);
        grid.selected.insert({0, 0});
        const QImage image = Paint(grid, 200, 100);
        const COLORREF highlight = grid.GetCell(0, 0, false)->Format().SelectedBackColor;
        EXPECT_EQ(At(image, 0, 10), highlight);
        EXPECT_EQ(At(image, 20, 0), highlight);
        EXPECT_EQ(At(image, 51, 10), uilib::RGB(192, 192, 192)); // the grid line on its right
        EXPECT_EQ(At(image, 60, 10), window);
    }
    {
        // A hidden fixed row takes no space: the corner holds one raised cell, its lower
        // shadow one pixel into the separator, and face colour right of it.
        TestGrid grid(4, 3, 2, 1);
        grid.SetRowVisible(1, false);
        const QImage image = Paint(grid, 200, 100);
        EXPECT_EQ(grid.PaneOffsetY(0), 23);
        EXPECT_EQ(At(image, 20, 22), shadow);
        EXPECT_EQ(At(image, 52, 10), face);
        EXPECT_EQ(At(image, 20, 23), window); // the first scrolling row's top edge
    }
    {
        // A merged range is painted once, without its inner grid lines.
        TestGrid grid(3, 3, 0, 0);
        auto table = std::make_unique<CMergeTable>();
        table->Add(CellRange{0, 0, 2, 2});
        grid.SetMergeTable(std::move(table));
        const QImage image = Paint(grid, 200, 100);
        EXPECT_EQ(grid.customCalls, 9 - 3);
        EXPECT_EQ(At(image, 51, 10), window);
        EXPECT_EQ(At(image, 25, 21), window);
        EXPECT_EQ(At(image, 102, 10), uilib::RGB(192, 192, 192));
    }
}

TEST(GridPaint, NarrowNumbersShowStarsAndStringsAreClipped)
{
    TestGrid grid(1, 2, 0, 0);
    grid.SetColWidthPixels(0, 20, true);
    grid.SetColWidthPixels(1, 20, true);
    grid.GetCellForWrite(0, 0, false)->SetInt(123456789);
    grid.GetCellForWrite(0, 1, false)->SetString(u"WWWWWWWWWW");
    const QImage image = Paint(grid, 100, 30);
    const HDC dc = uilib::CreateCompatibleDC(0);
    MapToTwips(dc);
    OLECHAR buffer[kDisplayBufferSize];
    // The number column's text is not the number once it is too wide.
    const SIZE wide =
        MeasureText(dc, FontPool().GetFont(FontPool().DefaultHandle()).GetFontHandle(),
                    grid.GetCell(0, 0, false)->GetDisplayText(nullptr, buffer, kDisplayBufferSize), 9);
    uilib::DeleteDC(dc);
    EXPECT_GT(grid.TwipsToPixelsX(wide.cx), 16);
    // Nothing of the string crosses into the next pixel column after its cell.
    for (int y = 2; y < 18; ++y)
        EXPECT_NE(At(image, 42, y), uilib::RGB(0, 0, 0)) << y;
}
