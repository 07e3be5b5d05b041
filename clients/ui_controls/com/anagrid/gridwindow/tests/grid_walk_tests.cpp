// The grid window walked as a user: edges and splitters dragged, a block selected past the
// pane's edge, a cell button pressed, the keys, rows deleted under a selection.
#include "grid_window_fixture.h"
#include "gridengine/button_cell_hook.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <rapidcheck.h>

namespace gridtest
{

TEST_F(GridWindowTest, ColumnEdgeDragsResizeAndEscapeOrALimitStopsThem)
{
    const int column = 3;
    const int before = Grid().GetColWidthPixels(column, true);
    const POINT edge{ColumnEdge(column), 8};
    Move(edge);
    EXPECT_EQ(window->CursorShape(), GetSizerCursor(SizerCursor::CellWidth));

    // 30 pixels right: 30 pixels wider; the bar shows while dragging and goes with it.
    Press(edge);
    ASSERT_NE(dynamic_cast<CGridWindow::CCellSizeDragger*>(window->Dragger()), nullptr);
    Move(POINT{edge.x + 30, edge.y});
    ASSERT_EQ(window->OverlayBars().size(), 1u);
    EXPECT_EQ(window->OverlayBars()[0].left, edge.x + 30 - 1);
    Release(POINT{edge.x + 30, edge.y});
    EXPECT_EQ(Grid().GetColWidthPixels(column, true), before + 30);
    EXPECT_TRUE(window->OverlayBars().empty());

    // Escape: the width stays.
    const POINT wider{ColumnEdge(column), 8};
    Press(wider);
    Move(POINT{wider.x + 40, wider.y});
    Key(Qt::Key_Escape);
    EXPECT_EQ(window->Dragger(), nullptr);
    EXPECT_TRUE(window->OverlayBars().empty());
    Release(POINT{wider.x + 40, wider.y});
    EXPECT_EQ(Grid().GetColWidthPixels(column, true), before + 30);

    // Far to the left: the column stops at 4 pixels.
    Drag(POINT{ColumnEdge(column), 8}, POINT{2, 8});
    EXPECT_EQ(Grid().GetColWidthPixels(column, true), 4);

    // Rows alike by their bottom edge.
    const int height = Grid().GetRowHeightPixels(2, true);
    Drag(POINT{30, RowEdge(2)}, POINT{30, RowEdge(2) + 12});
    EXPECT_EQ(Grid().GetRowHeightPixels(2, true), height + 12);
}

// The bar of a column drag is drawn over the window and taken off again: once the drag is
// given up, every pixel, the separator under the fixed row included, is as it was before.
TEST_F(GridWindowTest, AColumnDragLeavesNoTrail)
{
    const auto shown = [&] {
        QApplication::processEvents();
        return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    window->repaint();
    const QImage before = shown();
    const POINT edge{ColumnEdge(2), 8};
    Move(edge);
    Press(edge);
    for (int x = edge.x + 2; x < edge.x + 80; x += 3) {
        Move(POINT{x, edge.y});
        QApplication::processEvents(); // the bar's old and new strips painted
    }
    Key(Qt::Key_Escape);
    Release(POINT{edge.x + 80, edge.y});
    const QImage after = shown();
    if (const QString folder = qEnvironmentVariable("TESMOCAD_SCREENSHOTS"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        after.save(folder + "/grid_after_column_drag.png");
    }
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            changed += after.pixel(x, y) != before.pixel(x, y);
    EXPECT_EQ(changed, 0);
}

TEST_F(GridWindowTest, SplitHandlesAndSplittersMakeAndRemovePanes)
{
    const auto handleAt = [&] {
        const RECT h = window->ColumnSplitHandleRect();
        return POINT{(h.left + h.right) / 2, (h.top + h.bottom) / 2};
    };
    // 8 pixels make no pane; 50 make two.
    POINT h = handleAt();
    Drag(h, POINT{h.x + 8, h.y});
    EXPECT_EQ(Grid().ColPanes().Count(), 1);
    h = handleAt();
    Drag(h, POINT{h.x + 50, h.y});
    ASSERT_EQ(Grid().ColPanes().Count(), 2);
    EXPECT_EQ(Grid().ColPanes()[0].size, 50);
    EXPECT_TRUE(window->ScrollBar(false, 1) && window->ScrollBar(false, 1)->isVisible());

    // A splitter dragged to 5 pixels from the window's edge removes the pane on that side.
    const int splitter = Grid().PaneOffsetX(0) + Grid().ColPanes()[0].size + 3;
    Drag(POINT{splitter, 100}, POINT{window->ClientRect().right - 5, 100});
    EXPECT_EQ(Grid().ColPanes().Count(), 1);

    // Rows: the handle at the top of the vertical bar.
    const RECT r = window->RowSplitHandleRect();
    const POINT rowHandle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    Drag(rowHandle, POINT{rowHandle.x, rowHandle.y + 80});
    EXPECT_EQ(Grid().RowPanes().Count(), 2);
    EXPECT_TRUE(window->ScrollBar(true, 1) && window->ScrollBar(true, 1)->isVisible());
}

class GridAutoScroll : public GridWindowTest
{
  public:
    // A press on row 3, then the mouse below the pane: the drag asks for scrolling.
    void StartBelow()
    {
        start = CellCentre(3, 2);
        Move(start);
        Press(start);
        below = POINT{start.x, window->ClientRect().bottom - 2};
        Move(below);
    }
    POINT start{}, below{};
};

TEST_F(GridAutoScroll, BelowThePaneARowPerTickUntilTheMouseComesBack)
{
    StartBelow();
    ASSERT_TRUE(window->HasTimer(kAutoScrollTimer));
    const int first = Grid().FirstRowOfPane(0);
    window->HandleMessage(uilib::WM_TIMER, kAutoScrollTimer, 0);
    window->HandleMessage(uilib::WM_TIMER, kAutoScrollTimer, 0);
    EXPECT_EQ(Grid().FirstRowOfPane(0), first + 2);
    const int lastShown = Grid().LastFullyVisibleRow(nullptr, 0);
    EXPECT_GE(window->Selection().row + window->Selection().rows - 1, lastShown - 1) << "the block follows";
    EXPECT_EQ(window->Selection().row, 3);

    // The real timer ticks on its own.
    QTRY_VERIFY_WITH_TIMEOUT(Grid().FirstRowOfPane(0) > first + 2, 2000);

    // Back inside: no more scrolling.
    Move(CellCentre(5, 2));
    EXPECT_FALSE(window->HasTimer(kAutoScrollTimer));
    const int stopped = Grid().FirstRowOfPane(0);
    window->HandleMessage(uilib::WM_TIMER, kAutoScrollTimer, 0);
    EXPECT_EQ(Grid().FirstRowOfPane(0), stopped);

    // Escape keeps the block selected so far.
    const GridSelection kept = window->Selection();
    Key(Qt::Key_Escape);
    EXPECT_EQ(window->Dragger(), nullptr);
    EXPECT_EQ(window->Selection().rows, kept.rows);
    EXPECT_EQ(window->Selection().row, kept.row);
}

TEST_F(GridAutoScroll, EveryWayOutEndsTheScrolling)
{
    const struct {
        const char* road;
        std::function<void(GridAutoScroll&)> end;
    } roads[] = {
        {"button up", [](GridAutoScroll& t) { t.Release(t.below); }},
        {"escape", [](GridAutoScroll& t) { t.Key(Qt::Key_Escape); }},
        {"cancel mode", [](GridAutoScroll& t) { t.window->HandleMessage(uilib::WM_CANCELMODE, 0, 0); }},
        {"another window takes the mouse",
         [](GridAutoScroll& t) {
             DemoGridWindow other;
             other.SetCapture();
             other.ReleaseCapture();
         }},
    };
    for (const auto& r : roads) {
        StartBelow();
        ASSERT_TRUE(window->HasTimer(kAutoScrollTimer)) << r.road;
        r.end(*this);
        EXPECT_FALSE(window->HasTimer(kAutoScrollTimer)) << r.road;
        EXPECT_EQ(window->Dragger(), nullptr) << r.road;
        EXPECT_FALSE(window->HasCapture()) << r.road;
        Release(below);
    }
    // Destroyed while scrolling: nothing of it ticks afterwards.
    StartBelow();
    window.reset();
    QTest::qWait(150);
}

TEST_F(GridWindowTest, CellButtonNotifiesThePressAndAClickOnlyWhenReleasedOnIt)
{
    const RECT cell =
        Grid().GetCellRect(DemoGridWindow::kButtonRow, DemoGridWindow::kHookColumn, false, 0, 0);
    const POINT onButton{cell.right - 6, (cell.top + cell.bottom) / 2};
    const POINT offButton = CellCentre(8, 4);
    auto* button = static_cast<CButtonCellHook*>(
        Grid().GetCell(DemoGridWindow::kButtonRow, DemoGridWindow::kHookColumn, false)->Hook());

    Move(onButton);
    Press(onButton);
    EXPECT_FALSE(button->IsButtonUp()) << "shown pressed";
    Release(onButton);
    EXPECT_TRUE(button->IsButtonUp());
    EXPECT_EQ(window->notifications, (std::vector<int>{qgcn_BtnLButtonDown, qgcn_BtnLClick}));

    window->notifications.clear();
    Press(onButton);
    Move(offButton);
    EXPECT_TRUE(button->IsButtonUp()) << "up while the pointer is off it";
    Release(offButton);
    EXPECT_EQ(window->notifications, (std::vector<int>{qgcn_BtnLButtonDown}));
    EXPECT_FALSE(window->HasCapture());

    // The mouse taken away while pressed: the button comes up, no click.
    window->notifications.clear();
    Press(onButton);
    window->HandleMessage(uilib::WM_CANCELMODE, 0, 0);
    Release(onButton);
    EXPECT_TRUE(button->IsButtonUp());
    EXPECT_EQ(window->notifications, (std::vector<int>{qgcn_BtnLButtonDown}));

    // The window closed while the button is held: nothing is left behind.
    Press(onButton);
    window.reset();
}

TEST_F(GridWindowTest, ShiftArrowsGrowAndShrinkFromTheFocusAndCtrlMovesAPage)
{
    const POINT cell = CellCentre(5, 3);
    Press(cell);
    Release(cell);
    ASSERT_EQ(window->FocusRow(), 5);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(window->FocusRow(), 5) << "the focus is the anchor";
    EXPECT_EQ(window->Selection().row, 5);
    EXPECT_EQ(window->Selection().rows, 3);
    Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(window->Selection().row, 5);
    EXPECT_EQ(window->Selection().rows, 2);
    Key(Qt::Key_Up, Qt::ShiftModifier);
    Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(window->Selection().row, 4) << "past the anchor the block grows upward";
    EXPECT_EQ(window->Selection().rows, 2);

    const int page = Grid().RowsPerHeight(window->ClientRect().bottom) - 2;
    Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(window->FocusRow(), 5 + page);
    EXPECT_EQ(window->Selection().row, 5 + page);
    EXPECT_EQ(window->Selection().rows, 1);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(window->FocusRow(), 5 + 2 * page);
    EXPECT_LE(Grid().FirstRowOfPane(0), window->FocusRow());
    EXPECT_GE(Grid().LastFullyVisibleRow(nullptr, 0), window->FocusRow()) << "scrolled into view";
    Key(Qt::Key_End);
    EXPECT_EQ(window->FocusColumn(), DemoGridWindow::kColumns);
    Key(Qt::Key_Home);
    EXPECT_EQ(window->FocusColumn(), 1);
}

TEST_F(GridWindowTest, WithoutAFocusModeKeysScrollAndHomeAndEndDoNothing)
{
    window->SetFocusMode(qgfm_None);
    const struct {
        Qt::Key key;
        int firstRow;
        int firstColumn;
    } steps[] = {{Qt::Key_Down, 2, 1}, {Qt::Key_Right, 2, 2}, {Qt::Key_Home, 2, 2}, {Qt::Key_End, 2, 2},
                 {Qt::Key_Up, 1, 2},   {Qt::Key_Up, 1, 2},    {Qt::Key_Left, 1, 1}};
    for (const auto& s : steps) {
        Key(s.key);
        EXPECT_EQ(Grid().FirstRowOfPane(0), s.firstRow) << s.key;
        EXPECT_EQ(Grid().FirstColOfPane(0), s.firstColumn) << s.key;
    }
}

TEST_F(GridWindowTest, TheFocusRectangleFollowsTheKeyboardFocus)
{
    QLineEdit other;
    other.show();
    const POINT cell = CellCentre(2, 2);
    Press(cell);
    Release(cell);
    const int pane = window->FocusPaneId();
    EXPECT_EQ(window->IsFocus(2, 2, pane), 1);
    QApplication::setActiveWindow(&other);
    other.setFocus();
    QTRY_VERIFY(!window->FocusShown());
    EXPECT_EQ(window->IsFocus(2, 2, pane), 0);
    QApplication::setActiveWindow(window.get());
    window->setFocus();
    QTRY_VERIFY(window->FocusShown());
    EXPECT_EQ(window->IsFocus(2, 2, pane), 1);
}

TEST_F(GridWindowTest, ClicksSelectByTheModeAndARightClickKeepsASelectedCell)
{
    const struct {
        const char* what;
        int mode;
        int row;
        int column;
        Qt::MouseButton button;
        bool rowSelected; // row `row`, column 2 selected afterwards
    } cases[] = {
        {"row mode, a body cell selects its row", qgsm_Row, 4, 3, Qt::LeftButton, true},
        {"row mode, a row header selects the row", qgsm_Row, 6, 0, Qt::LeftButton, true},
        {"row mode, a column header selects nothing", qgsm_Row, 0, 3, Qt::LeftButton, false},
        {"cell mode, a right click elsewhere moves the selection", qgsm_Cell, 7, 2, Qt::RightButton, true},
    };
    for (const auto& c : cases) {
        window->SetSelectMode(c.mode);
        const POINT p = CellCentre(c.row, c.column);
        QTest::mouseClick(window.get(), c.button, {}, W(p));
        EXPECT_EQ(window->IsSelected(c.row, 2), c.rowSelected) << c.what;
    }
    // A right click on a selected cell keeps the selection and the focus.
    window->SetSelectMode(qgsm_MultiCell);
    window->SetSelection(3, 2, 2, 2, true, false);
    QTest::mouseClick(window.get(), Qt::RightButton, {}, W(CellCentre(4, 3)));
    EXPECT_EQ(window->Selection().rows, 2);
    EXPECT_EQ(window->FocusRow(), 3) << "moved with the selection set from outside";
    EXPECT_EQ(window->FocusColumn(), 2);
    // Shift+click spans from the focus.
    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::ShiftModifier, W(CellCentre(6, 3)));
    EXPECT_EQ(window->Selection().row, 3);
    EXPECT_EQ(window->Selection().rows, 4);
    EXPECT_EQ(window->Selection().columns, 2);
    EXPECT_EQ(window->FocusRow(), 3);
}

TEST_F(GridWindowTest, DeletingRowsUnderASelectionPaintsAndNavigatesSafely)
{
    Grid().EnsureRowVisible(900, 0, false);
    window->SetSelection(900, 3, 40, 2, false, false);
    ASSERT_EQ(window->FocusRow(), 900);
    Grid().DeleteRows(800, 201);
    window->UpdateScrollBars();
    EXPECT_EQ(Grid().RowCount(), 800);
    (void)window->grab(); // paints with the stale block and focus
    EXPECT_FALSE(window->IsSelected(900, 3)) << "reads beyond the grid are not selected";
    Key(Qt::Key_Down);
    EXPECT_EQ(window->FocusRow(), 799) << "from the nearest row that exists";
    Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(window->Selection().row, 798);
    (void)window->grab();
}

// Only a press on a cell changes the selection: a press on the blank area past the last column
// or row leaves the block (and the focus) as they were, in cell and in whole-row modes alike,
// and a row header's press selects its row without a drag taking it back to the focus.
TEST_F(GridWindowTest, APressOnNoCellKeepsTheSelection)
{
    Grid().SetGridSize(13, 4, 1, 1, true);
    window->UpdateScrollBars();
    const int right = ColumnEdge(3) + 12, below = RowEdge(12) + 12;
    ASSERT_LT(right, window->ClientRect().right - 20) << "the window shows blank area right of the grid";
    ASSERT_LT(below, window->ClientRect().bottom - 20) << "and below it";
    const GridSelection block{8, 1, 3, 3}, record{8, 1, 3, 3};
    const struct {
        const char* what;
        int mode;
        GridSelection before;
        POINT press;
        GridSelection after;
    } cases[] = {
        {"a block, right of the last column", qgsm_MultiCell, block, POINT{right, CellCentre(9, 1).y}, block},
        {"a block, below the last row", qgsm_MultiCell, block, POINT{CellCentre(9, 2).x, below}, block},
        {"a block, past both", qgsm_MultiCell, block, POINT{right, below}, block},
        {"whole records, right of the last column", qgsm_MultiRow, record, POINT{right, CellCentre(9, 1).y},
         record},
        {"whole records, below the last row", qgsm_MultiRow, record, POINT{CellCentre(9, 2).x, below},
         record},
        {"whole records, a row header", qgsm_MultiRow, record, CellCentre(4, 0), GridSelection{4, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        window->SetSelectMode(c.mode);
        window->SetSelection(c.before.row, c.before.column, c.before.rows, c.before.columns, true, false);
        ASSERT_EQ(window->FocusRow(), c.before.row) << c.what;
        const int focusColumn = window->FocusColumn();
        Move(c.press);
        Press(c.press);
        Move(POINT{c.press.x + 1, c.press.y + 1});
        Release(POINT{c.press.x + 1, c.press.y + 1});
        const GridSelection& s = window->Selection();
        EXPECT_EQ(s.row, c.after.row) << c.what;
        EXPECT_EQ(s.rows, c.after.rows) << c.what;
        if ((c.mode & qgsm_SingleClkMask) == qgsm_Cell) {
            EXPECT_EQ(s.column, c.after.column) << c.what;
            EXPECT_EQ(s.columns, c.after.columns) << c.what;
        }
        EXPECT_EQ(window->FocusRow(), c.before.row) << c.what << ": the focus stays";
        EXPECT_EQ(window->FocusColumn(), focusColumn) << c.what << ": the focus stays";
    }
}

// Over generated shapes, blocks and points: a press on no cell changes neither the selection
// nor the focus; a press on a body cell makes that cell (its row, in row mode) the selection
// and the focus.
TEST_F(GridWindowTest, APressChangesTheSelectionOnlyWhereItHitsACell)
{
    const RECT client = window->ClientRect();
    const bool holds = rc::check("generated presses", [&] {
        const int rows = *rc::gen::inRange(3, 40), columns = *rc::gen::inRange(3, 8);
        const int mode = *rc::gen::element(int(qgsm_MultiCell), int(qgsm_MultiRow));
        Grid().SetGridSize(rows, columns, 1, 1, true);
        window->UpdateScrollBars();
        window->SetSelectMode(mode);
        const int row = *rc::gen::inRange(1, rows), column = *rc::gen::inRange(1, columns);
        window->SetSelection(row, column, *rc::gen::inRange(1, rows - row + 1),
                             *rc::gen::inRange(1, columns - column + 1), false, false);
        const GridSelection before = window->Selection();
        const int focusRow = window->FocusRow(), focusColumn = window->FocusColumn();
        // Anywhere but over the scroll bars and their split handles.
        const POINT at{*rc::gen::inRange(0, int(client.right) - 20),
                       *rc::gen::inRange(0, int(client.bottom) - 20)};
        int pane = 0;
        const int hitRow = Grid().HitTestRow(at.y, 0, &pane), hitColumn = Grid().HitTestCol(at.x, 0, &pane);
        Press(at);
        Release(at);
        const GridSelection after = window->Selection();
        if (hitRow < 0 || hitColumn < 0) {
            RC_ASSERT(after.row == before.row && after.column == before.column);
            RC_ASSERT(after.rows == before.rows && after.columns == before.columns);
            RC_ASSERT(window->FocusRow() == focusRow && window->FocusColumn() == focusColumn);
        } else if (hitRow >= 1 && hitColumn >= 1) {
            RC_ASSERT(window->FocusRow() == hitRow && window->FocusColumn() == hitColumn);
            RC_ASSERT(after.row == hitRow && after.rows == 1);
            RC_ASSERT(mode == qgsm_MultiRow || (after.column == hitColumn && after.columns == 1));
        }
    });
    EXPECT_TRUE(holds);
}

// When a click moves the focus, the screen (not only a fresh rendering of the window) loses the
// frame at the old focus cell at once, whichever button moved it.
TEST_F(GridWindowTest, AClickTakesTheFocusFrameOffTheOldCellOnScreen)
{
    const auto area = [&](const RECT& cell) {
        return QRect(cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top)
            .translated(window->ClientOrigin());
    };
    const auto onScreen = [&](const RECT& cell) {
        QApplication::processEvents();
        const QRect a = area(cell);
        return window->screen()
            ->grabWindow(window->winId(), a.x(), a.y(), a.width(), a.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const auto rendered = [&](const RECT& cell) {
        return window->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(area(cell));
    };
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, W(CellCentre(2, 2)));
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        Key(Qt::Key_Home, Qt::ControlModifier);
        Key(Qt::Key_Home);
        ASSERT_EQ(window->FocusRow(), 1) << button;
        ASSERT_EQ(window->FocusColumn(), 1) << button;
        const RECT old = Grid().GetCellRect(1, 1, false, 0, 0);
        const QImage framed = onScreen(old);
        QTest::mouseClick(window.get(), button, {}, W(CellCentre(13, 4)));
        ASSERT_EQ(window->FocusRow(), 13) << button;
        const QImage shown = onScreen(old);
        EXPECT_NE(shown, framed) << button << ": the old cell was repainted";
        EXPECT_EQ(shown, rendered(old)) << button << ": no focus frame left at the old cell";
    }
}

// A picture of the demo: two row panes, a selected block, the focus cell, the button pressed
// and a column resize bar. Runs only when TESMOCAD_SCREENSHOTS names a folder.
TEST_F(GridWindowTest, Screenshot)
{
    const QString folder = qEnvironmentVariable("TESMOCAD_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "TESMOCAD_SCREENSHOTS not set";
    window->resize(760, 520);
    StageScene(*window);
    QDir().mkpath(folder);
    ASSERT_TRUE(window->grab().save(folder + "/grid_window.png"));
}

} // namespace gridtest
