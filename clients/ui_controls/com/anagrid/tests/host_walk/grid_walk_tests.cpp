// The grid control in a form of the client's own, filled with a few thousand deferred rows
// from a model that answers late, while the client's answers and events show a box, run the
// event loop, change the grid or close the form, and the user's mouse, keys and wheel arrive
// meanwhile. After each walk the control answers, holds no grab, ended the drag with the
// button, and the screen shows what a full repaint shows.
#include "host_form.h"

#include "gridcontrol/grid_control_interfaces.h"
#include "gridcontrol/tests/client_loop.h"

#include "com/events.h"

#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <string>

namespace hostwalk
{
namespace
{

// The grid is sized to kRows by kCols, and ScrollToEnd aims at its last cell.
constexpr LONG kRows = 3000, kCols = 6;

// For example, row 5, column 3 gives 503; values stay distinct per cell while columns stay below
// 100.
LONG CellValue(LONG row, LONG col)
{
    return row * 100 + col;
}

// Answers nothing for a cell the first time it is asked and its value once the client's
// next round of the event loop has come; `duringRead` runs inside each read.
class LateModel final : public IGridValueModel
{
  public:
    std::function<void()> duringRead;
    std::function<void()> answered; // the values are there: the client asks for a redraw
    // A single flag shared by every cell: once the timer has fired, every cell answers.
    bool ready = false;

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IUnknown::iid || iid == IGridValueModel::iid) {
            *object = static_cast<IGridValueModel*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // `refs` only counts references. Release never deletes, because the model is a fixture member
    // and lives as long as the fixture.
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    ULONG refs = 0;

    // `duringRead` runs before either answer. While the model is not ready, a read returns S_OK
    // and leaves `value` untouched. Only the first such read schedules the zero-delay timer,
    // because `pending` then stays true.
    HRESULT GetGridValue(LONG row, LONG col, VARIANT* value) override
    {
        if (duringRead)
            duringRead();
        if (!ready) {
            if (!pending) {
                pending = true;
                QTimer::singleShot(0, [this] {
                    ready = true;
                    if (answered)
                        answered();
                });
            }
            return S_OK;
        }
        // Once ready, every read answers the cell's CellValue as a VT_I4.
        value->vt = VT_I4;
        value->lVal = CellValue(row, col);
        return S_OK;
    }

  private:
    bool pending = false;
};

enum class Site { ModelRead, DrawCell, SelectNotify, FocusNotify, ScrollNotify, KeyDown };
enum class Act { Box, Loop, DeleteRows, InsertRows, ResizeSmall, DropModel, ScrollToEnd, CloseForm };
enum class Input { Release, Keys, Wheel, Click };

const char* Name(Site s)
{
    const char* names[] = {"ModelRead", "DrawCell", "SelectNotify", "FocusNotify", "ScrollNotify", "KeyDown"};
    return names[int(s)];
}
const char* Name(Act a)
{
    const char* names[] = {"Box",         "Loop",      "DeleteRows",  "InsertRows",
                           "ResizeSmall", "DropModel", "ScrollToEnd", "CloseForm"};
    return names[int(a)];
}
const char* Name(Input i)
{
    const char* names[] = {"Release", "Keys", "Wheel", "Click"};
    return names[int(i)];
}

// ModelRead maps to 0 through the default branch; that site hooks `duringRead` instead of an
// event.
DISPID EventOf(Site site)
{
    switch (site) {
    case Site::DrawCell:
        return EVENTID_QG_DRAWCELL;
    case Site::SelectNotify:
        return EVENTID_QG_SELECT_NOTIFY;
    case Site::FocusNotify:
        return EVENTID_QG_FOCUS_NOTIFY;
    case Site::ScrollNotify:
        return EVENTID_QG_SCROLL_NOTIFY;
    case Site::KeyDown:
        return EVENTID_QG_KEYDOWN;
    default:
        return 0;
    }
}

// The widget point is mapped into its QWindow and the wheel event is sent to that window
// synchronously. When there is no window, nothing is sent. UserInput sends -360, three times the
// -120 of the walk itself.
void Wheel(QWidget& widget, QPoint at, int delta)
{
    QWindow* window = clientloop::WindowOf(widget);
    if (!window)
        return;
    const QPointF local(clientloop::InWindow(widget, at));
    QWheelEvent wheel(local, window->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window, &wheel);
}

class GridWalk : public HostWalk
{
  protected:
    void SetUp() override
    {
        HostWalk::SetUp();
        form = std::make_unique<HostForm>();
        ASSERT_EQ(form->Create(u"QuarzelGridControl"), S_OK);
        grid = form->host->Control<IQuarzelGridControl>();
        ASSERT_TRUE(grid);
        ASSERT_EQ(grid->ResizeGrid(kRows, kCols, 1, 1, VARIANT_TRUE, qgse_SetAllDeferred), S_OK);
        ASSERT_EQ(grid->put_CustomDrawEnable(VARIANT_TRUE), S_OK);
        ASSERT_EQ(grid->put_SelectMode(qgsm_MultiCell), S_OK);
        ASSERT_EQ(grid->put_FocusMode(qgfm_SingleClick), S_OK);
        // Runs when the late model becomes ready. It checks `grid` because CloseForm may already
        // have released it.
        model.answered = [this] {
            if (grid)
                grid->Invalidate(qgia_RedrawOnly);
        };
        Settle();
    }
    void TearDown() override
    {
        // Unadvise comes first so that no event handler capturing the finished test's locals runs
        // while the grid is released.
        events.Unadvise();
        grid.Release();
        form.reset();
        HostWalk::TearDown();
    }

    QWidget* Window() { return form->Open() ? form->host->ControlWindow() : nullptr; }
    // The middle of a cell, found through the grid's own hit tests.
    QPoint CellPoint(LONG row, LONG col)
    {
        // Scans pixels from 0 with the grid's own hit tests and takes the first pixel that falls
        // in the row or column, plus 4. For example, if row 2 first appears at y 40, the point's y
        // is 44. A row or column that is not visible, or a missing window, leaves -1.
        QWidget* window = Window();
        int y = -1, x = -1;
        for (int at = 0; window && at < window->height() && y < 0; ++at) {
            LONG found = -1;
            if (grid->FindRow(at, &found) == S_OK && found == row)
                y = at + 4;
        }
        for (int at = 0; window && at < window->width() && x < 0; ++at) {
            LONG found = -1;
            if (grid->FindCol(at, &found) == S_OK && found == col)
                x = at + 4;
        }
        return QPoint(x, y);
    }

    // What the client does the first time the walk reaches its site.
    void Act(Act act, const std::function<void()>& meanwhile)
    {
        // Each grid call after the event loop checks `grid`, which CloseForm sets to null.
        switch (act) {
        case Act::Box:
            clientloop::ShowBox(meanwhile);
            break;
        case Act::Loop:
            clientloop::RunEventLoop(meanwhile);
            break;
        case Act::DeleteRows:
            clientloop::RunEventLoop(meanwhile);
            if (grid)
                grid->DeleteRows(1, kRows - 10);
            break;
        case Act::InsertRows: {
            clientloop::RunEventLoop(meanwhile);
            VARIANT deferred{};
            deferred.vt = VT_BOOL;
            deferred.boolVal = VARIANT_TRUE;
            if (grid)
                grid->InsertRows(1, 500, deferred);
            break;
        }
        // ResizeSmall is the only grid change made after a box rather than after running the event
        // loop.
        case Act::ResizeSmall:
            clientloop::ShowBox(meanwhile);
            if (grid)
                grid->ResizeGrid(4, 3, 1, 1, VARIANT_TRUE, qgse_SetNone);
            break;
        case Act::DropModel:
            clientloop::RunEventLoop(meanwhile);
            if (grid)
                grid->put_GridValueModel(nullptr);
            break;
        case Act::ScrollToEnd:
            clientloop::RunEventLoop(meanwhile);
            if (grid)
                grid->EnsureVisibility(kRows - 1, kCols - 1);
            break;
        case Act::CloseForm:
            clientloop::RunEventLoop(meanwhile);
            // The grid reference is dropped before the form is deleted, and `grid` stays null for
            // the rest of the test.
            grid.Release();
            form->Close();
            break;
        }
    }

    std::function<void()> UserInput(Input input)
    {
        // Cell points are computed when the closure runs, so they follow where the rows are at
        // that moment.
        return [this, input] {
            QWidget* window = Window();
            if (!window)
                return;
            switch (input) {
            case Input::Release:
                // A release with no press of its own. If the act runs during the walk's drag, this
                // ends the drag before the walk's own release.
                clientloop::Release(*window, CellPoint(5, 3));
                break;
            case Input::Keys:
                clientloop::Type(Qt::Key_Down);
                clientloop::Type(Qt::Key_PageDown);
                break;
            case Input::Wheel:
                Wheel(*window, CellPoint(3, 2), -360);
                break;
            case Input::Click:
                clientloop::Press(*window, CellPoint(2, 4));
                clientloop::Release(*window, CellPoint(2, 4));
                break;
            }
        };
    }

    std::unique_ptr<HostForm> form;
    CComPtr<IQuarzelGridControl> grid;
    LateModel model;
    com::EventSink events{DIID__QuarzelGridEvents};
};

struct GridCase {
    Site site;
    Act act;
    Input input;
};

// 6 sites × 8 acts × 4 inputs give 192 cases.
std::vector<GridCase> AllGridCases()
{
    std::vector<GridCase> cases;
    for (Site site : {Site::ModelRead, Site::DrawCell, Site::SelectNotify, Site::FocusNotify,
                      Site::ScrollNotify, Site::KeyDown})
        for (enum Act act : {Act::Box, Act::Loop, Act::DeleteRows, Act::InsertRows, Act::ResizeSmall,
                             Act::DropModel, Act::ScrollToEnd, Act::CloseForm})
            for (Input input : {Input::Release, Input::Keys, Input::Wheel, Input::Click})
                cases.push_back({site, act, input});
    return cases;
}

class GridWalkCase : public GridWalk, public ::testing::WithParamInterface<GridCase>
{
};

// The user's walk: a drag over the grid, keys, the wheel; the client acts once, inside the
// first call out of its site.
TEST_P(GridWalkCase, ControlAnswersAndShowsWhatItHoldsAfterTheWalk)
{
    const GridCase c = GetParam();
    bool acted = false;
    // `acted` is set before Act, so a site reached again during Act itself does not act again.
    const auto actOnce = [&] {
        if (acted)
            return;
        acted = true;
        Act(c.act, UserInput(c.input));
    };
    // ModelRead hooks the model's reads. Every other site registers a handler for its event that
    // answers S_OK.
    if (c.site == Site::ModelRead)
        model.duringRead = actOnce;
    else
        events.On(EventOf(c.site), [&](DISPPARAMS&) {
            actOnce();
            return S_OK;
        });
    // Advised before the model is put, so that events raised by the put and by the redraw reach
    // the handler.
    ASSERT_EQ(events.Advise(grid), S_OK);
    // The client's data arrive as the user starts: every cell is read again, late.
    ASSERT_EQ(grid->put_GridValueModel(&model), S_OK);
    ASSERT_EQ(grid->Invalidate(qgia_SetDeferred), S_OK);

    QTest::lastMouseTimestamp +=
        2 * QApplication::doubleClickInterval(); // no double click with the last walk's
    // A drag from cell (2,1) over (3,2), (5,3) and (6,4). The window is looked up again at each
    // step because the act may have closed the form.
    if (QWidget* window = Window()) {
        window->setFocus();
        clientloop::Press(*window, CellPoint(2, 1));
    }
    for (const auto& [row, col] : {std::pair{3, 2}, {5, 3}, {6, 4}})
        if (QWidget* window = Window())
            clientloop::Move(*window, CellPoint(row, col));
    if (QWidget* window = Window())
        clientloop::Release(*window, CellPoint(6, 4));
    clientloop::Type(Qt::Key_Down);
    if (QWidget* window = Window())
        Wheel(*window, CellPoint(3, 2), -120);
    Settle();
    // KeyDown and ScrollNotify are exempt, since the walk's single Down key and wheel notch may
    // not raise them.
    if (!acted && c.site != Site::KeyDown && c.site != Site::ScrollNotify)
        ADD_FAILURE() << "the walk never reached " << Name(c.site);
    // Both hooks are cleared before the checks, so the reads and events those checks cause run
    // nothing.
    model.duringRead = nullptr;
    events.Unadvise();
    QWidget* window = Window();
    if (!window)
        return;
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << "the control still holds the mouse";
    // Only the call's result is checked; the row count itself is not compared.
    LONG rows = 0;
    EXPECT_EQ(grid->get_Rows(&rows), S_OK);
    // A move with no button held selects nothing more than the click did.
    ASSERT_EQ(grid->EnsureVisibility(2, 2), S_OK);
    Settle();
    clientloop::Press(*window, CellPoint(2, 2));
    clientloop::Release(*window, CellPoint(2, 2));
    clientloop::Move(*window, CellPoint(3, 3));
    Settle();
    LONG selectedRows = 0, selectedCols = 0;
    grid->get_NumSelectedRows(&selectedRows);
    grid->get_NumSelectedCols(&selectedCols);
    // Expects exactly one selected cell, that is 1 × 1. If the buttonless move had extended the
    // selection to (3,3), this would give 2 × 2 = 4.
    EXPECT_EQ(selectedRows * selectedCols, 1) << selectedRows << "x" << selectedCols;
    EXPECT_EQ(ScreenBesideFullRepaint(*window), 0) << "pixels the screen shows otherwise than a full repaint";
}

INSTANTIATE_TEST_SUITE_P(EveryClientAction, GridWalkCase, ::testing::ValuesIn(AllGridCases()),
                         [](const ::testing::TestParamInfo<GridCase>& info) {
                             return std::string(Name(info.param.site)) + "_" + Name(info.param.act) + "_" +
                                    Name(info.param.input);
                         });

} // namespace
} // namespace hostwalk
