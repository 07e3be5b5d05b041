// The grid window's areas, cursors and scroll bars.
#include "grid_window_fixture.h"

#include <QPainter>
#include <QWheelEvent>

#include <vector>

namespace gridtest
{

namespace
{

// Integer midpoint of a rectangle, rounded toward zero: {10, 0, 21, 6} gives (15, 3). It aims at
// the middle of a handle or size-box rectangle, away from its edges.
POINT Middle(const RECT& r)
{
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

} // namespace

// Adds a two-by-two pane layout to the basic fixture, plus points on the splitters and inside each
// pane.
class GridWindowAreas : public GridWindowTest
{
  protected:
    // Two column panes and two row panes.
    void Split()
    {
        Grid().ColPanes().SplitPane(0, 150, true);
        Grid().RowPanes().SplitPane(0, 120, true);
        // The layout is recalculated after both splits and before any pane rectangle, offset or
        // size is read below.
        Grid().RecalcLayout();
    }
    // A point 3 pixels past the end of the first column pane, counted from that pane's offset. The
    // cases below expect it to hit the column splitter.
    int SplitterX() { return Grid().PaneOffsetX(0) + Grid().ColPanes()[0].size + 3; }
    int SplitterY() { return Grid().PaneOffsetY(0) + Grid().RowPanes()[0].size + 3; }
    // 20 pixels right and 10 down from the pane's top-left corner, so the point lies inside the
    // pane and not on its border.
    POINT InPane(int columnPane, int rowPane)
    {
        const RECT pane = Grid().GetPaneRect(columnPane, rowPane);
        return POINT{pane.left + 20, pane.top + 10};
    }
};

// The point (3, 3) in the fixed header expects the same code as pane (0, 0). A point just above
// the client bottom under the second column pane, and one a pixel past the right edge, both expect
// 0.
TEST_F(GridWindowAreas, SplitAreaCodes)
{
    // One pane each way: the handles and the size box.
    EXPECT_EQ(window->HitTestSplitArea(Middle(window->RowSplitHandleRect())), kAreaRowSplitHandle);
    EXPECT_EQ(window->HitTestSplitArea(Middle(window->ColumnSplitHandleRect())), kAreaColumnSplitHandle);
    EXPECT_EQ(window->HitTestSplitArea(Middle(window->SizeBoxRect())), kAreaSizeBox);

    Split();
    const RECT client = window->ClientRect();
    const struct {
        const char* where;
        POINT point;
        int area;
    } cases[] = {
        {"pane (0, 0)", InPane(0, 0), 5},
        {"second row pane", InPane(0, 1), 7},
        {"second column pane", InPane(1, 0), 13},
        {"both second panes", InPane(1, 1), 15},
        {"a fixed header cell", POINT{3, 3}, 5},
        {"column splitter", POINT{SplitterX(), InPane(0, 0).y}, kAreaColumnSplitter},
        {"row splitter", POINT{InPane(0, 0).x, SplitterY()}, kAreaRowSplitter},
        {"both splitters", POINT{SplitterX(), SplitterY()}, kAreaBothSplitters},
        {"a scroll bar", POINT{InPane(1, 0).x, client.bottom - 3}, 0},
        {"outside the client", POINT{client.right + 1, 10}, 0},
    };
    // The `where` text labels each failing case, since all cases share one expectation.
    for (const auto& c : cases)
        EXPECT_EQ(window->HitTestSplitArea(c.point), c.area) << c.where;
}

TEST_F(GridWindowAreas, CursorsForEdgesSplittersAndHandles)
{
    // The expectations compare cursor pointers. A missing cursor would be null and would match the
    // "inside a cell" case, so every cursor must load first.
    for (const auto which : {SizerCursor::SplitX, SizerCursor::SplitY, SizerCursor::SplitXY,
                             SizerCursor::CellWidth, SizerCursor::CellHeight})
        ASSERT_TRUE(GetSizerCursor(which)) << "from the library's resources";
    Split();
    // Cell (4, 1) lies in pane (0, 0) after the split. The edge points keep one of its coordinates
    // and sit on the right grid line of column 1 or the bottom line of row 4.
    const POINT inCell = CellCentre(4, 1);
    const POINT columnEdge{ColumnEdge(1), inCell.y};
    const POINT rowEdge{inCell.x, RowEdge(4)};
    const struct {
        const char* where;
        POINT point;
        const QCursor* cursor;
    } cases[] = {
        {"inside a cell", inCell, nullptr},
        {"column edge", columnEdge, GetSizerCursor(SizerCursor::CellWidth)},
        {"row edge", rowEdge, GetSizerCursor(SizerCursor::CellHeight)},
        {"column splitter", POINT{SplitterX(), InPane(0, 0).y}, GetSizerCursor(SizerCursor::SplitX)},
        {"row splitter", POINT{InPane(0, 0).x, SplitterY()}, GetSizerCursor(SizerCursor::SplitY)},
        {"both splitters", POINT{SplitterX(), SplitterY()}, GetSizerCursor(SizerCursor::SplitXY)},
    };
    // The cursor depends on both the point and the area code the hit test gives for it.
    for (const auto& c : cases)
        EXPECT_EQ(window->GetCursorForHit(c.point.x, c.point.y, window->HitTestSplitArea(c.point)), c.cursor)
            << c.where;
    // For the split handles the point is (0, 0): only the area code chooses the cursor.
    EXPECT_EQ(window->GetCursorForHit(0, 0, kAreaRowSplitHandle), GetSizerCursor(SizerCursor::SplitY));
    EXPECT_EQ(window->GetCursorForHit(0, 0, kAreaColumnSplitHandle), GetSizerCursor(SizerCursor::SplitX));

    // Without the resize flags an edge is just a cell.
    window->SetGridWindowFlags(qgwf_3DFrame);
    EXPECT_EQ(window->GetCursorForHit(columnEdge.x, columnEdge.y, 5), nullptr);
    // What the mouse shows follows the point.
    Move(columnEdge);
    // The mouse stays on the edge while the flags come back. The next move, one pixel down and
    // still on the edge, must pick up the width cursor.
    window->SetGridWindowFlags(qgwf_Default);
    Move(POINT{columnEdge.x, columnEdge.y + 1});
    EXPECT_EQ(window->CursorShape(), GetSizerCursor(SizerCursor::CellWidth));
    Move(inCell);
    EXPECT_EQ(window->CursorShape(), nullptr);
}

TEST_F(GridWindowTest, ScrollBarsFollowTheFlagsAndTheFixedArea)
{
    // A bar that does not exist counts as hidden, the same as one that is not visible.
    const auto shown = [&](bool vertical) {
        auto* bar = window->ScrollBar(vertical, 0);
        return bar && bar->isVisible();
    };
    const struct {
        const char* what;
        int flags;
        bool allFixed;
        bool horizontal;
        bool vertical;
    } cases[] = {
        {"default", qgwf_Default, false, true, true},
        {"no horizontal bars", qgwf_Default | qgwf_NoHoriScrollBars, false, false, true},
        {"no vertical bars", qgwf_Default | qgwf_NoVertScrollBars, false, true, false},
        {"every row fixed", qgwf_Default, true, false, false},
    };
    for (const auto& c : cases) {
        // Each case sets both the fixed rows and the flags, so no case depends on the one before.
        // Fixing every row leaves nothing to scroll either way.
        Grid().SetFixed(c.allFixed ? Grid().RowCount() : 1, 1, false);
        window->SetGridWindowFlags(c.flags);
        EXPECT_EQ(shown(false), c.horizontal) << c.what;
        EXPECT_EQ(shown(true), c.vertical) << c.what;
    }
    // A bar that was never wanted was never made.
    CGridWindow fresh;
    // The flags are set before the grid is sized or shown, so the window never asks for a
    // horizontal bar.
    fresh.SetGridWindowFlags(qgwf_Default | qgwf_NoHoriScrollBars);
    fresh.Grid().SetGridSize(50, 30, 1, 1, true);
    fresh.resize(300, 200);
    fresh.show();
    ASSERT_NE(fresh.ScrollBar(true, 0), nullptr);
    EXPECT_EQ(fresh.ScrollBar(false, 0), nullptr);
}

// Row 0 is fixed, so the bar value is the first row of pane 0 minus one. At the start row 1 is
// first and the value is 0.
TEST_F(GridWindowTest, VerticalBarCodesScrollTheRows)
{
    auto* bar = window->ScrollBar(true, 0);
    ASSERT_TRUE(bar);
    const int last = Grid().RowCount() - 1;
    // The steps run in order, each from where the one before stopped. Two line-downs go from row 1
    // to 2 and then 3, and a line-up returns to 2. Page down starts from row 1: if 20 rows fit the
    // client height, row 19 becomes first.
    const struct {
        const char* what;
        std::function<void()> act;
        int firstRow;
    } steps[] = {
        {"line down", [&] { bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); }, 2},
        {"line down", [&] { bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); }, 3},
        {"line up", [&] { bar->triggerAction(QAbstractSlider::SliderSingleStepSub); }, 2},
        {"bottom shows the last row", [&] { bar->triggerAction(QAbstractSlider::SliderToMaximum); }, last},
        {"top shows the first scrolling row", [&] { bar->triggerAction(QAbstractSlider::SliderToMinimum); },
         1},
        {"page down", [&] { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); },
         1 + Grid().RowsPerHeight(window->ClientRect().bottom) - 2},
        {"thumb released at 500",
         [&] {
             // The thumb is pressed, moved and released in that order. Value 500 maps to first row
             // 501 by the same offset of one.
             bar->setSliderDown(true);
             bar->setSliderPosition(500);
             bar->setSliderDown(false);
         },
         501},
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(Grid().FirstRowOfPane(0), s.firstRow) << s.what;
        EXPECT_EQ(bar->value(), Grid().FirstRowOfPane(0) - 1) << s.what;
    }
}

// With row 10 first, each hidden row above the pane lowers the value by one. Hidden rows anywhere
// lower the maximum: hiding rows 3 and 5 gives value 7 and maximum rows - 4.
TEST_F(GridWindowTest, HiddenRowsCountNeitherInTheVerticalRangeNorInItsPosition)
{
    auto* bar = window->ScrollBar(true, 0);
    ASSERT_TRUE(bar);
    const int rows = Grid().RowCount(); // row 0 fixed
    const struct {
        const char* what;
        std::vector<int> hidden;
        int value;
        int maximum;
    } cases[] = {
        {"none hidden", {}, 9, rows - 2},
        {"two hidden above the pane", {3, 5}, 7, rows - 4},
        {"one hidden below the pane", {rows - 2}, 9, rows - 3},
        {"hidden on both sides", {2, rows - 2}, 8, rows - 4},
    };
    for (const auto& c : cases) {
        // All rows are shown again first, so hidden rows from the previous case do not carry over.
        for (int row = 0; row < rows; ++row)
            Grid().SetRowVisible(row, true);
        for (int row : c.hidden)
            Grid().SetRowVisible(row, false);
        window->ScrollRowsTo(9, 0, false); // row 10 first in the pane
        // The bars are updated explicitly before their value and range are read.
        window->UpdateScrollBars();
        EXPECT_EQ(bar->value(), c.value) << c.what;
        EXPECT_EQ(bar->maximum(), c.maximum) << c.what;
    }
}

TEST_F(GridWindowTest, TheMouseWheelDoesNothing)
{
    // One notch down (-120) sent straight to the window. Pane 0 must still start at row 1.
    QWheelEvent wheel(QPointF(100, 100), QPointF(window->mapToGlobal(QPoint(100, 100))), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window.get(), &wheel);
    EXPECT_EQ(Grid().FirstRowOfPane(0), 1);
}

// Setting column 5 makes the columns before it read 0. The call with -1 changes nothing, since
// column -1 still reads 0. A column past the end also reads 0.
TEST_F(GridWindowTest, ColumnFormatOptionsGrowWithZeros)
{
    window->SetColumnFormat(5, 7);
    window->SetColumnFormat(-1, 9);
    EXPECT_EQ(window->GetColumnFormat(5), 7);
    EXPECT_EQ(window->GetColumnFormat(2), 0);
    EXPECT_EQ(window->GetColumnFormat(50), 0);
    EXPECT_EQ(window->GetColumnFormat(-1), 0);
}

TEST_F(GridWindowTest, RenderingToAPictureLooksLikeTheWindow)
{
    // The picture is two pixels wider and taller than the rendered area and starts magenta, so
    // pixels the render does not reach stay distinct.
    QImage picture(502, 402, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    {
        // The painter lives only in this block, and the DC is deleted before it, so drawing has
        // ended before the picture is read.
        QPainter painter(&picture);
        const HDC dc = uilib::CreatePainterDC(painter);
        window->RenderTo(dc, RECT{0, 0, 500, 400}, 0);
        uilib::DeleteDC(dc);
    }
    const QImage screen = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The frame and a header cell land where the window has them.
    for (const QPoint p : {QPoint(0, 0), QPoint(1, 250), QPoint(30, 10), QPoint(200, 200)})
        EXPECT_EQ(picture.pixelColor(p), screen.pixelColor(p)) << p.x() << "," << p.y();
}

} // namespace gridtest
