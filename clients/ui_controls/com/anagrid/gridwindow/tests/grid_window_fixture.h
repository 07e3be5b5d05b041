// A demo grid window shown and active, with the library's sizer cursors, and the user's
// mouse and keys scripted through QTest in client coordinates.
#pragma once

#include "com/library.h"
#include "gridwindow/demo/demo_grid.h"
#include "gridwindow/grid_draggers.h"
#include "gridwindow/sizer_cursors.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace gridtest
{

using namespace gridengine;
using uilib::POINT;
using uilib::RECT;

class GridWindowTest : public ::testing::Test
{
  public:
    static void SetUpTestSuite() { SetSizerCursorModule(com::LoadModule(ANAGRID_MODULE)); }

    void SetUp() override
    {
        window = std::make_unique<DemoGridWindow>();
        window->resize(500, 400);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Offscreen the window becomes active; on a display without a window manager
        // (pictures under Xvfb) it may not, and nothing there needs it.
        QApplication::setActiveWindow(window.get());
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->setFocus();
    }
    void TearDown() override { window.reset(); }

    CGridWindowManager& Grid() { return window->Grid(); }
    // Client points to widget points.
    QPoint W(POINT p) const { return QPoint(p.x, p.y) + window->ClientOrigin(); }
    void Press(POINT p, Qt::KeyboardModifiers m = {})
    {
        QTest::mousePress(window.get(), Qt::LeftButton, m, W(p));
    }
    void Release(POINT p) { QTest::mouseRelease(window.get(), Qt::LeftButton, {}, W(p)); }
    void Move(POINT p) { QTest::mouseMove(window.get(), W(p)); }
    void Drag(POINT from, POINT to)
    {
        Move(from);
        Press(from);
        Move(to);
        Release(to);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers m = {}) { QTest::keyClick(window.get(), key, m); }
    // The right edge of a column (its grid line), in the first column pane.
    int ColumnEdge(int column)
    {
        return Grid().GetCellOrigin(0, column, false, 0, 0).x + Grid().GetColWidthPixels(column, true);
    }
    int RowEdge(int row)
    {
        return Grid().GetCellOrigin(row, 0, false, 0, 0).y + Grid().GetRowHeightPixels(row, true);
    }
    // The middle of a cell in pane (0, 0).
    POINT CellCentre(int row, int column)
    {
        const RECT r = Grid().GetCellRect(row, column, false, 0, 0);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    std::unique_ptr<DemoGridWindow> window;
};

} // namespace gridtest
