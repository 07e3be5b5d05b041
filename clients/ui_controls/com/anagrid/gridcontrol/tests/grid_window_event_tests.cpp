// The hosted grid control's window raising the control's events: who may draw and take
// clicks, mouse and key events with their buttons and shift states, painting, selection
// and focus, and a sink that releases the control from inside an event.
#include "hosted_grid_fixture.h"

#include "uilib/gdi/device.h"

#include <QImage>
#include <QLineEdit>

namespace
{
using namespace gridtest;

// In design mode (ambient user mode false) custom draw and cell notification are switched on, yet
// neither DrawCell nor CellNotify may be raised; in user mode both must come.
TEST_F(HostedGrid, OutOfUserModeNeitherDrawCellNorCellNotifyIsRaised)
{
    struct Case {
        bool userMode;
        bool drawAndNotify;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userMode ? "user mode" : "design mode");
        // Each case sets the mode first and then puts both enables and the mask again, so the
        // ambient mode is the only thing that differs between the two cases.
        host->SetAmbientProperty(DISPID_AMBIENT_USERMODE, CComVariant(c.userMode));
        ASSERT_EQ(control->put_CustomDrawEnable(VARIANT_TRUE), S_OK);
        ASSERT_EQ(control->put_CellNotifyEnable(VARIANT_TRUE), S_OK);
        ASSERT_EQ(control->put_WindowsEventMask(qgwem_MouseEvents), S_OK);
        // Cleared so that only this case's paint and click are counted.
        log.clear();
        Paint();
        // W adds the grid window's ClientOrigin to the cell centre, which is in client pixels, to
        // give the point QTest needs in widget coordinates.
        QTest::mouseClick(&Window(), Qt::LeftButton, {}, W(CellCentre(2, 2)));
        EXPECT_EQ(!Events(EVENTID_QG_DRAWCELL).empty(), c.drawAndNotify);
        EXPECT_EQ(!Events(EVENTID_QG_CELL_NOTIFY).empty(), c.drawAndNotify);
        // Exactly one mouse-down comes in both modes, because user mode does not gate mouse
        // events.
        EXPECT_EQ(Events(kEventMouseDown).size(), 1u) << "the mask alone decides mouse events";
    }
}

TEST_F(HostedGrid, MouseEventsCarryTheirButtonAndOnlyWhenTheMaskAsks)
{
    ASSERT_EQ(control->put_WindowsEventMask(qgwem_MouseEvents), S_OK);
    const QPoint at = W(CellCentre(3, 2));
    struct Case {
        Qt::MouseButton button;
        std::vector<DISPID> ids;
        // The expected first argument of both events: "1" for the left button and "2" for the
        // right. The middle button raises neither event, so its list is empty.
        std::string buttonText;
    } cases[] = {
        {Qt::LeftButton, {kEventMouseDown, kEventMouseUp}, "1"},
        {Qt::RightButton, {kEventMouseDown, kEventMouseUp}, "2"},
        {Qt::MiddleButton, {}, ""},
    };
    for (const Case& c : cases) {
        log.clear();
        // mouseClick presses and then releases, so the events are expected as down followed by up.
        QTest::mouseClick(&Window(), c.button, {}, at);
        std::vector<DISPID> mouse;
        for (const LoggedEvent& e : log)
            if (e.id == kEventMouseDown || e.id == kEventMouseUp) {
                mouse.push_back(e.id);
                // Argument 2 is the x in client pixels. Subtracting the origin undoes W: with the
                // origin at x 10 and the centre at client x 75, at.x() is 85 and the argument must
                // read 75.
                ASSERT_EQ(e.arguments.size(), 4u);
                EXPECT_EQ(e.arguments[0], c.buttonText);
                EXPECT_EQ(e.arguments[2], std::to_string(at.x() - Window().ClientOrigin().x()));
            }
        // The whole sequence is compared, so a missing, extra or reordered event fails the case.
        EXPECT_EQ(mouse, c.ids) << c.button;
    }
    // A double click raises no mouse event; with cell notification on it is a cell's.
    ASSERT_EQ(control->put_CellNotifyEnable(VARIANT_TRUE), S_OK);
    log.clear();
    QTest::mouseDClick(&Window(), Qt::LeftButton, {}, at);
    const auto notified = Events(EVENTID_QG_CELL_NOTIFY);
    ASSERT_FALSE(notified.empty());
    // Only the last notification is checked, so notifications raised earlier by the same gesture
    // do not count; its argument 2 must be the double-click code.
    EXPECT_EQ(notified.back().arguments[2], std::to_string(qgcn_LButtonDblClk));

    // With the mask at qgwem_None, the same click must raise neither mouse event.
    ASSERT_EQ(control->put_WindowsEventMask(qgwem_None), S_OK);
    log.clear();
    QTest::mouseClick(&Window(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(Events(kEventMouseDown).empty());
    EXPECT_TRUE(Events(kEventMouseUp).empty());
}

// Two paints must give four notifications whose first argument alternates "false" then "true": one
// pair per paint, in that order. The log starts empty after the fixture's SetUp.
TEST_F(HostedGrid, EachPaintIsBracketedByPaintingNotify)
{
    Paint();
    Paint();
    std::vector<std::string> painting;
    for (const LoggedEvent& e : Events(EVENTID_QG_PAINTING_NOTIFY))
        painting.push_back(e.arguments.at(0));
    EXPECT_EQ(painting, (std::vector<std::string>{"false", "true", "false", "true"}));
}

TEST_F(HostedGrid, ADrawCellSinkColoursItsCell)
{
    com::EventSink painter(DIID__QuarzelGridEvents);
    painter.On(EVENTID_QG_DRAWCELL, [](DISPPARAMS& p) {
        // The sink acts only on row 2, column 3, given in arguments 0 and 1. Any other cell
        // returns untouched and is left to the grid.
        if (com::EventArgument(p, 0).intVal != 2 || com::EventArgument(p, 1).intVal != 3)
            return S_OK;
        // Argument 2 carries the device context as an integer. Arguments 3 to 6 carry the cell
        // rectangle as left, top, right and bottom.
        const auto dc = HDC(com::EventArgument(p, 2).intVal);
        const uilib::RECT r{com::EventArgument(p, 3).intVal, com::EventArgument(p, 4).intVal,
                            com::EventArgument(p, 5).intVal, com::EventArgument(p, 6).intVal};
        // The brush is made and deleted within each call, so no GDI object outlives the draw.
        const uilib::HBRUSH red = uilib::CreateSolidBrush(uilib::RGB(255, 0, 0));
        uilib::FillRect(dc, &r, red);
        uilib::DeleteObject(red);
        *com::EventArgument(p, 8).pboolVal = VARIANT_TRUE;
        return S_OK;
    });
    ASSERT_EQ(painter.Advise(control), S_OK);
    ASSERT_EQ(control->put_CustomDrawEnable(VARIANT_TRUE), S_OK);
    // The cell gets text, yet its centre must read pure red, so the window shows what the sink
    // drew.
    ASSERT_EQ(control->SetCellValue(2, 3, CComVariant(u"under the paint")), S_OK);
    // The screen's paint asks the sink; a picture taken then shows what it drew.
    Paint();
    const QImage shown = Window().grab().toImage();
    // Cell (2, 1) is in the same row but must not be red, which shows the fill stays within the
    // cell the sink chose.
    const QPoint drawn = W(CellCentre(2, 3)), other = W(CellCentre(2, 1));
    EXPECT_EQ(shown.pixelColor(drawn), QColor(255, 0, 0));
    EXPECT_NE(shown.pixelColor(other), QColor(255, 0, 0));
    // The sink is local, so it is unadvised before it goes out of scope.
    painter.Unadvise();
}

TEST_F(HostedGrid, AKeyDownSinkThatOverridesKeepsTheFocusCell)
{
    ASSERT_EQ(control->put_GridWindowFlags(qgwf_Default | qgwf_HandleArrowKeys), S_OK);
    ASSERT_EQ(control->put_FocusMode(qgfm_SingleClick), S_OK);
    ASSERT_EQ(control->put_WindowsEventMask(qgwem_KeyEvents), S_OK);
    // Captured by reference, so each case switches the sink's answer without advising it again.
    bool overrideKeys = false;
    com::EventSink keys(DIID__QuarzelGridEvents);
    keys.On(EVENTID_QG_KEYDOWN, [&](DISPPARAMS& p) {
        *com::EventArgument(p, 2).pboolVal = overrideKeys ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
    ASSERT_EQ(keys.Advise(control), S_OK);
    struct Case {
        bool overridden;
        LONG rowAfterDown;
    } cases[] = {{true, 4}, {false, 5}};
    for (const Case& c : cases) {
        overrideKeys = c.overridden;
        // The focus is reset to (4, 2) in each case, so both cases start from the same cell.
        ASSERT_EQ(control->SetFocusedCell(4, 2), S_OK);
        // The key must reach the grid window, so the window takes the focus first.
        Window().setFocus();
        log.clear();
        QTest::keyClick(&Window(), Qt::Key_Down, Qt::ShiftModifier);
        LONG row = -1, col = -1;
        ASSERT_EQ(control->GetFocusedCell(&row, &col), S_OK);
        EXPECT_EQ(row, c.rowAfterDown) << c.overridden;
        // The arrow's release, with Shift still held (Shift's own release follows).
        const auto up = Events(kEventKeyUp);
        ASSERT_FALSE(up.empty());
        EXPECT_EQ(up[0].arguments, (std::vector<std::string>{std::to_string(uilib::VK_DOWN), "1"}));
    }
    keys.Unadvise();
}

TEST_F(HostedGrid, SelectionFocusAndHitTestsFromTheControl)
{
    ASSERT_EQ(control->put_SelectMode(qgsm_MultiCell), S_OK);
    // Four cells from (2, 1): rows 2 to 4 and columns 1 to 2. The notification and the getters
    // below report this as start row 2, start column 1, 3 rows and 2 columns.
    ASSERT_EQ(control->SetSelectedEx(2, 1, 3, 2), S_OK);
    const auto selected = Events(EVENTID_QG_SELECT_NOTIFY);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].arguments, (std::vector<std::string>{"2", "1", "3", "2", "false"}));
    LONG value = 0;
    struct Get {
        // A table of getter member pointers. Each getter is checked once for its value and once
        // for E_POINTER on a null out-pointer.
        HRESULT (IQuarzelGridControl::*get)(LONG*);
        LONG expected;
    } gets[] = {{&IQuarzelGridControl::get_SelectedRow, 2},
                {&IQuarzelGridControl::get_SelectedCol, 1},
                {&IQuarzelGridControl::get_NumSelectedRows, 3},
                {&IQuarzelGridControl::get_NumSelectedCols, 2}};
    for (const Get& g : gets) {
        ASSERT_EQ((control.get()->*g.get)(&value), S_OK);
        EXPECT_EQ(value, g.expected);
        EXPECT_EQ((control.get()->*g.get)(nullptr), E_POINTER);
    }
    // A single-cell selection brings the row count back to 1.
    ASSERT_EQ(control->SetSelected(2, 1), S_OK);
    ASSERT_EQ(control->get_NumSelectedRows(&value), S_OK);
    EXPECT_EQ(value, 1);

    ASSERT_EQ(control->put_FocusMode(qgfm_SingleClick), S_OK);
    // Cleared just before SetFocusedCell, so exactly one FocusNotify, for (5, 3), must be logged.
    log.clear();
    ASSERT_EQ(control->SetFocusedCell(5, 3), S_OK);
    const auto focused = Events(EVENTID_QG_FOCUS_NOTIFY);
    ASSERT_EQ(focused.size(), 1u);
    EXPECT_EQ(focused[0].arguments, (std::vector<std::string>{"5", "3", "false"}));

    // FindRow takes the centre's y and FindCol its x, both in the client pixels CellCentre gives.
    const uilib::POINT centre = CellCentre(4, 2);
    LONG row = -2, col = -2;
    ASSERT_EQ(control->FindRow(centre.y, &row), S_OK);
    ASSERT_EQ(control->FindCol(centre.x, &col), S_OK);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(col, 2);
    // A y below every row still succeeds, with -1 standing for no row.
    ASSERT_EQ(control->FindRow(5000, &row), S_OK);
    EXPECT_EQ(row, -1);

    // Rows that fit the first row pane, counted from its first scrolled row.
    ASSERT_EQ(control->get_VisibleRowCount(&value), S_OK);
    // Assumes rows of equal height: the count of rows times the height of row 1 must fit within
    // the first row pane's size.
    const int rowPitch = Impl().Grid().GetRowHeightPixels(1, true);
    EXPECT_GT(value, 0);
    EXPECT_LE(value * rowPitch, Impl().Grid().RowPanes()[0].size);
    log.clear();
    // The pane's position must become exactly 6. The last scroll notification reads 1, 18, 6, as
    // the streamed message says for the vertical bar of a grid whose 20 rows include 1 fixed row.
    ASSERT_EQ(control->SetScrolledRows(6), S_OK);
    EXPECT_EQ(Impl().Grid().RowPanes()[0].position, 6);
    const auto scrolled = Events(EVENTID_QG_SCROLL_NOTIFY);
    ASSERT_FALSE(scrolled.empty());
    EXPECT_EQ(scrolled.back().arguments, (std::vector<std::string>{"1", "18", "6"})) << "vertical, 19 rows";
}

// Whatever the window's height, down to less than one row, the focus cell is in view after
// every navigation key and after EnsureVisibility: the first scrolled row or column of the
// pane at most, and no further than the last one that fits whole (or the first, when none
// fits whole).
TEST_F(HostedGrid, TheFocusCellStaysInViewInWindowsOfOneRowOrLess)
{
    ASSERT_EQ(control->put_GridWindowFlags(qgwf_Default | qgwf_HandleArrowKeys), S_OK);
    ASSERT_EQ(control->put_FocusMode(qgfm_SingleClick), S_OK);
    auto& grid = Impl().Grid();
    // Rows 1 to 19 get 60 pixels each, so the window heights below give panes from less than one
    // row to several.
    for (int row = 1; row < 20; ++row)
        grid.SetRowHeightPixels(row, 60, false);
    // std::max takes firstRow by reference, so it reads the first row that LastFullyVisibleRow
    // wrote. When no row fits whole, as in a 50-pixel window, the range shrinks to that first row
    // alone.
    const auto inView = [&](const char* after) {
        LONG row = -1, col = -1;
        ASSERT_EQ(control->GetFocusedCell(&row, &col), S_OK);
        int firstRow = 0, firstCol = 0;
        const int lastRow = std::max(grid.LastFullyVisibleRow(&firstRow, 0), firstRow);
        const int lastCol = std::max(grid.LastFullyVisibleCol(&firstCol, 0), firstCol);
        EXPECT_TRUE(row >= firstRow && row <= lastRow)
            << after << ": focus row " << row << ", rows " << firstRow << " to " << lastRow;
        EXPECT_TRUE(col >= firstCol && col <= lastCol)
            << after << ": focus column " << col << ", columns " << firstCol << " to " << lastCol;
    };
    // The keys go down and back, page both ways, then go right and to the row ends and corners;
    // the focus is checked after each key.
    struct Key {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
    } const keys[] = {
        {"Down", Qt::Key_Down, Qt::NoModifier},           {"Down", Qt::Key_Down, Qt::NoModifier},
        {"Down", Qt::Key_Down, Qt::NoModifier},           {"Up", Qt::Key_Up, Qt::NoModifier},
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier},  {"Right", Qt::Key_Right, Qt::NoModifier},
        {"Right", Qt::Key_Right, Qt::NoModifier},         {"End", Qt::Key_End, Qt::NoModifier},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier},   {"Up", Qt::Key_Up, Qt::NoModifier},
        {"Page Up", Qt::Key_PageUp, Qt::NoModifier},      {"Home", Qt::Key_Home, Qt::NoModifier},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier},
    };
    // Less than a row, about one, about two, and several rows in the pane; one narrow width.
    const QSize sizes[] = {{400, 50}, {400, 85}, {400, 100}, {400, 150}, {400, 300}, {150, 120}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        // The resize's events are delivered before the scroll positions are reset and the checks
        // measure the panes.
        host->resize(size);
        QApplication::processEvents();
        ASSERT_EQ(control->SetScrolledRows(0), S_OK);
        ASSERT_EQ(control->SetScrolledCols(0), S_OK);
        // Every size starts from the top-left with the focus on (4, 1) brought into view.
        ASSERT_EQ(control->SetFocusedCell(4, 1), S_OK);
        ASSERT_EQ(control->EnsureVisibility(4, 1), S_OK);
        inView("EnsureVisibility(4, 1)");
        Window().setFocus();
        for (const Key& k : keys) {
            QTest::keyClick(&Window(), Qt::Key(k.key), k.modifiers);
            inView(k.name);
        }
        // The column is 5 - row % 5: rows 1, 10, 19, 5, 6 and 4 give columns 4, 5, 1, 5, 4 and 1,
        // all inside columns 1 to 5.
        for (const LONG row : {1, 10, 19, 5, 6, 4}) {
            ASSERT_EQ(control->SetFocusedCell(row, 5 - row % 5), S_OK);
            ASSERT_EQ(control->EnsureVisibility(row, 5 - row % 5), S_OK);
            inView("EnsureVisibility");
        }
    }
}

TEST_F(HostedGrid, TabLeavesTheGridForTheTabStopsBesideIt)
{
    // The edits are children of the host, so Qt deletes them along with the host in TearDown.
    auto* before = new QLineEdit(host.get());
    auto* after = new QLineEdit(host.get());
    before->move(0, 260);
    after->move(200, 260);
    before->show();
    after->show();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QWidget* focused;
    } cases[] = {{Qt::Key_Tab, {}, before}, {Qt::Key_Backtab, Qt::ShiftModifier, after}};
    for (const Case& c : cases) {
        Window().setFocus();
        // Checked first, so a failed setFocus cannot be mistaken for the grid keeping Tab.
        ASSERT_TRUE(Window().hasFocus());
        QTest::keyClick(&Window(), c.key, c.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), c.focused) << c.key;
    }
}

// A sink that lets the control go from inside an event: the window raising it finishes its
// message without the control.
TEST_F(HostedGrid, ASinkMayReleaseTheControlInsideAnEvent)
{
    ASSERT_EQ(control->put_WindowsEventMask(qgwem_MouseEvents | qgwem_KeyEvents), S_OK);
    ASSERT_EQ(control->put_CellNotifyEnable(VARIANT_TRUE), S_OK);
    // Taken before the press, because Window() goes through `control`, which the handler nulls.
    QWidget* window = &Window();
    const QPoint at = W(CellCentre(2, 2));
    com::EventSink releasing(DIID__QuarzelGridEvents);
    // From inside the notification, the handler unadvises itself and the fixture's sink, drops the
    // test's reference, and has the host let go of the control.
    releasing.On(EVENTID_QG_CELL_NOTIFY, [&](DISPPARAMS&) {
        releasing.Unadvise();
        sink.Unadvise();
        control.Release();
        host->ReleaseControl();
        return S_OK;
    });
    ASSERT_EQ(releasing.Advise(control), S_OK);
    // The press alone raises the CellNotify that releases everything. The window must then finish
    // handling the press without the control.
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    EXPECT_FALSE(control);
    EXPECT_FALSE(host->HasControl());
    // Deletions deferred during the release run here, while the test is still going.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
