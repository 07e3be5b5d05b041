// The grid control when the client, inside one of its events, ends what raised it: a drag
// ended by input sent or by running the event loop with the release queued, the control
// let go by its host in the middle of an on-screen repaint. The command under way goes on
// over what the client left or stops; under the address sanitizer any touch of what went
// ends the test.
#include "hosted_grid_fixture.h"

#include "gridwindow/grid_draggers.h"

#include <QMouseEvent>

#include <functional>

namespace
{
using namespace gridtest;

class ClientLeftInEvent : public HostedGrid
{
  public:
    void SetUp() override
    {
        HostedGrid::SetUp();
        ASSERT_EQ(control->put_SelectMode(qgsm_MultiCell), S_OK);
        ASSERT_EQ(control->put_FocusMode(qgfm_SingleClick), S_OK);
        ASSERT_EQ(control->put_CustomDrawEnable(VARIANT_TRUE), S_OK);
        Paint();
    }
    void TearDown() override
    {
        client.Unadvise();
        HostedGrid::TearDown();
    }

    // Runs `action` once, from inside the first `event` raised after `Arm`.
    void OnceIn(DISPID event, std::function<void()> action)
    {
        client.Unadvise();
        client.On(event, [this, action](DISPPARAMS&) {
            if (armed_) {
                armed_ = false;
                action();
            }
            return S_OK;
        });
        ASSERT_EQ(client.Advise(control), S_OK);
    }
    void Arm() { armed_ = true; }
    bool Fired() const { return !armed_; }

    // The host lets the control go: every reference of the test and of the host.
    void ReleaseControl()
    {
        client.Unadvise();
        sink.Unadvise();
        control.Release();
        host->ReleaseControl();
    }

    QPoint At(int row, int column) { return W(CellCentre(row, column)); }
    // A release of the left button, queued on the grid window as the user's would be.
    void QueueRelease(QPoint at)
    {
        QCoreApplication::postEvent(&Window(),
                                    new QMouseEvent(QEvent::MouseButtonRelease, at, Window().mapToGlobal(at),
                                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }

    com::EventSink client{DIID__QuarzelGridEvents};

  private:
    bool armed_ = false;
};

// A selection drag whose own SelectNotify ends it: by a release, a press or Escape sent, or
// by the event loop delivering the release the user made meanwhile. The drag ends once,
// the grid keeps the selection the client left, and nothing tracks a freed dragger.
TEST_F(ClientLeftInEvent, ADragEndedFromItsOwnEventEndsOnce)
{
    struct Case {
        const char* what;
        std::function<void(ClientLeftInEvent&, QPoint)> action;
    } cases[] = {
        {"a release sent",
         [](ClientLeftInEvent& t, QPoint at) { QTest::mouseRelease(&t.Window(), Qt::LeftButton, {}, at); }},
        {"a press sent",
         [](ClientLeftInEvent& t, QPoint at) { QTest::mousePress(&t.Window(), Qt::LeftButton, {}, at); }},
        {"Escape sent", [](ClientLeftInEvent& t, QPoint) { QTest::keyClick(&t.Window(), Qt::Key_Escape); }},
        {"the event loop run with the release queued",
         [](ClientLeftInEvent& t, QPoint at) {
             t.QueueRelease(at);
             QApplication::processEvents();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint from = At(2, 2), to = At(5, 4);
        OnceIn(EVENTID_QG_SELECT_NOTIFY, [&] { c.action(*this, to); });
        QTest::mouseMove(&Window(), from);
        QTest::mousePress(&Window(), Qt::LeftButton, {}, from);
        Arm();
        for (int step = 1; step <= 4 && !Fired(); ++step)
            QTest::mouseMove(&Window(), from + (to - from) * step / 4);
        EXPECT_TRUE(Fired());
        EXPECT_EQ(Window().Dragger(), nullptr);
        QTest::mouseRelease(&Window(), Qt::LeftButton, {}, to);
        QApplication::processEvents();
        EXPECT_EQ(Window().Dragger(), nullptr);
    }
}

// The auto-scroll timer's step tracks the drag; a client ending the drag in the
// SelectNotify of that step ends it there.
TEST_F(ClientLeftInEvent, ADragEndedInsideItsAutoScrollStepEndsThere)
{
    const QPoint from = At(2, 2);
    const QPoint below(from.x(), Window().height() + 40);
    OnceIn(EVENTID_QG_SELECT_NOTIFY, [&] { QTest::keyClick(&Window(), Qt::Key_Escape); });
    QTest::mouseMove(&Window(), from);
    QTest::mousePress(&Window(), Qt::LeftButton, {}, from);
    for (int step = 0; step < 3; ++step)
        QTest::mouseMove(&Window(), below);
    ASSERT_NE(Window().Dragger(), nullptr);
    Arm();
    for (int tick = 0; tick < 30 && !Fired(); ++tick)
        Window().OnTimer(gridengine::kAutoScrollTimer);
    EXPECT_TRUE(Fired());
    EXPECT_EQ(Window().Dragger(), nullptr);
    QTest::mouseRelease(&Window(), Qt::LeftButton, {}, below);
}

// The host lets the control go from inside an event of an on-screen repaint: the paint
// finishes without the control, and the control's windows end once it is over.
TEST_F(ClientLeftInEvent, AControlLetGoInsideAPaintEndsAfterIt)
{
    const DISPID events[] = {EVENTID_QG_PAINTING_NOTIFY, EVENTID_QG_DRAWCELL,
                             EVENTID_QG_REQUESTDEFERREDVALUE};
    for (const DISPID event : events) {
        SCOPED_TRACE(event);
        if (!control) {
            CComPtr<IUnknown> made;
            ASSERT_EQ(CreateQuarzelGridControl(nullptr, IUnknown::iid, made.out()), S_OK);
            ASSERT_EQ(host->AttachControl(made), S_OK);
            control = host->Control<IQuarzelGridControl>();
            ASSERT_EQ(control->put_CustomDrawEnable(VARIANT_TRUE), S_OK);
        }
        ASSERT_EQ(control->ResizeGrid(20, 6, 1, 1, VARIANT_TRUE, qgse_SetAllDeferred), S_OK);
        QApplication::processEvents();
        QPointer<QWidget> grid = &Window();
        OnceIn(event, [&] { ReleaseControl(); });
        Arm();
        grid->repaint();
        EXPECT_TRUE(Fired());
        EXPECT_FALSE(host->HasControl());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_TRUE(grid.isNull());
    }
}

// A client that changes the grid inside an event of an on-screen paint and then runs the
// event loop (a message box, DoEvents): the paint under way never paints with an ended
// painter, and the grid is painted again once it is over.
TEST_F(ClientLeftInEvent, AClientRunningTheEventLoopInsideAPaintLeavesThePaintWhole)
{
    ASSERT_EQ(control->ResizeGrid(200, 8, 1, 1, VARIANT_TRUE, qgse_SetAllDeferred), S_OK);
    const struct {
        const char* what;
        std::function<void(ClientLeftInEvent&)> change;
    } changes[] = {
        {"scrolled", [](ClientLeftInEvent& t) { t.control->SetScrolledRows(40); }},
        {"GridWindowFlags changed", [](ClientLeftInEvent& t) { t.control->put_GridWindowFlags(0); }},
        {"the host resized",
         [](ClientLeftInEvent& t) { t.host->resize(t.host->width() + 30, t.host->height() - 20); }},
    };
    const DISPID events[] = {EVENTID_QG_PAINTING_NOTIFY, EVENTID_QG_DRAWCELL,
                             EVENTID_QG_REQUESTDEFERREDVALUE};
    for (const auto& change : changes)
        for (const DISPID event : events) {
            SCOPED_TRACE(std::string(change.what) + " in event " + std::to_string(event));
            ASSERT_EQ(control->SetScrolledRows(0), S_OK);
            ASSERT_EQ(control->Invalidate(qgia_SetDeferred), S_OK);
            OnceIn(event, [&] {
                change.change(*this);
                QApplication::processEvents();
            });
            Arm();
            Window().repaint();
            EXPECT_TRUE(Fired());
            QApplication::processEvents();
            Paint();
        }
}

// A client that formats each deferred cell as it answers it: a format is not a reshape, so
// every answer is kept, the paint settles after the repaint the formats ask for, and the
// fits measure every row and column.
TEST_F(ClientLeftInEvent, FormattingTheCellItAnswersKeepsEveryAnswer)
{
    CComPtr<IFormatDesc> format;
    ASSERT_EQ(control->GetCellFormat(1, 1, Bool(true), &format), S_OK);
    int answers = 0, paints = 0;
    client.Unadvise();
    client.On(EVENTID_QG_REQUESTDEFERREDVALUE, [&](DISPPARAMS& p) {
        ++answers;
        const LONG row = com::EventArgument(p, 0).intVal, col = com::EventArgument(p, 1).intVal;
        VARIANT& value = *com::EventArgument(p, 2).pvarVal;
        value.vt = VT_I4;
        value.lVal = row * 100 + col;
        control->SetCellBlockFormat(row, col, 1, 1, format);
        return S_OK;
    });
    client.On(EVENTID_QG_PAINTING_NOTIFY, [&](DISPPARAMS&) { return ++paints, S_OK; });
    ASSERT_EQ(client.Advise(control), S_OK);
    const auto deferredLeft = [&](int rows, int cols) {
        int left = 0;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                left += Impl().Grid().GetCell(r, c, false)->Type() == gridengine::kCellDeferred;
        return left;
    };

    ASSERT_EQ(control->ResizeGrid(12, 4, 1, 1, VARIANT_TRUE, qgse_SetAllDeferred), S_OK);
    Paint();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    EXPECT_EQ(deferredLeft(12, 4), 0) << "every answer shown";
    EXPECT_EQ(answers, 12 * 4) << "each cell asked once";
    EXPECT_LE(paints, 8) << "the paint settles";

    ASSERT_EQ(control->ResizeGrid(30, 4, 1, 1, VARIANT_TRUE, qgse_SetAllDeferred), S_OK);
    const VARIANT missing{};
    ASSERT_EQ(control->RecalcHeights(0, 30, CComVariant(true)), S_OK);
    EXPECT_EQ(deferredLeft(30, 4), 0) << "RecalcHeights measures every row";
    ASSERT_EQ(control->ResizeGrid(30, 4, 1, 1, VARIANT_TRUE, qgse_SetAllDeferred), S_OK);
    ASSERT_EQ(control->RecalcWidths(0, 4, missing, missing), S_OK);
    EXPECT_EQ(deferredLeft(30, 4), 0) << "RecalcWidths measures every column";
}

} // namespace

namespace
{
using namespace gridtest;

// The host ends its whole window (the container the control sits in) from inside an event:
// the command under way must not run on in a window Qt deleted with its parent, and the
// control released afterwards must not end a window that is gone.
struct HostEndedCase {
    const char* what;
    DISPID event;
    void (*command)(ClientLeftInEvent&);
};
const HostEndedCase kHostEndedCases[] = {
    {"SetFocusedCell in its FocusNotify", EVENTID_QG_FOCUS_NOTIFY,
     [](ClientLeftInEvent& t) { t.control->SetFocusedCell(3, 2); }},
    {"SetSelectedEx in its SelectNotify", EVENTID_QG_SELECT_NOTIFY,
     [](ClientLeftInEvent& t) { t.control->SetSelectedEx(2, 1, 3, 2); }},
    {"a click in its SelectNotify", EVENTID_QG_SELECT_NOTIFY,
     [](ClientLeftInEvent& t) { QTest::mouseClick(&t.Window(), Qt::LeftButton, {}, t.At(4, 2)); }},
    {"an on-screen repaint in its PaintingNotify", EVENTID_QG_PAINTING_NOTIFY,
     [](ClientLeftInEvent& t) { t.Window().repaint(); }},
    {"an on-screen repaint in its DrawCell", EVENTID_QG_DRAWCELL,
     [](ClientLeftInEvent& t) { t.Window().repaint(); }},
    {"an on-screen repaint of deferred cells in its RequestDeferredValue", EVENTID_QG_REQUESTDEFERREDVALUE,
     [](ClientLeftInEvent& t) {
         QPointer<QWidget> grid = &t.Window();
         t.control->ResizeGrid(20, 6, 1, 1, VARIANT_TRUE, qgse_SetAllDeferred);
         if (grid)
             grid->repaint();
     }},
    {"a repaint asked by the event loop in its DrawCell", EVENTID_QG_DRAWCELL,
     [](ClientLeftInEvent& t) {
         t.Window().update();
         QApplication::processEvents();
     }},
};

class HostEndedInEvent : public ClientLeftInEvent, public ::testing::WithParamInterface<int>
{
};

TEST_P(HostEndedInEvent, AHostDestroyedInsideAnEventLeavesNothingRunningOnIt)
{
    const HostEndedCase& c = kHostEndedCases[GetParam()];
    SCOPED_TRACE(c.what);
    OnceIn(c.event, [this] {
        ReleaseControl();
        host.reset();
    });
    Arm();
    c.command(*this);
    EXPECT_TRUE(Fired());
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(host);
}
INSTANTIATE_TEST_SUITE_P(EveryEvent, HostEndedInEvent, ::testing::Range(0, int(std::size(kHostEndedCases))));

// A client that writes, from inside the paint's DrawCell, the value or format a cell already
// has: nothing changes, so the paint settles instead of asking for itself again.
TEST_F(ClientLeftInEvent, RewritingWhatACellHasInsideAPaintDoesNotRepaintForever)
{
    CComPtr<IFormatDesc> format;
    ASSERT_EQ(control->GetCellFormat(2, 2, Bool(true), &format), S_OK);
    ASSERT_EQ(control->SetCellValue(2, 2, CComVariant(LONG(42))), S_OK);
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"the same value", [&] { control->SetCellValue(2, 2, CComVariant(LONG(42))); }},
        {"the same format", [&] { control->SetCellBlockFormat(2, 2, 1, 1, format); }},
    };
    for (const auto& [what, write] : writes) {
        SCOPED_TRACE(what);
        int draws = 0;
        client.Unadvise();
        client.On(EVENTID_QG_DRAWCELL, [&, write = write](DISPPARAMS&) {
            ++draws;
            write();
            return S_OK;
        });
        ASSERT_EQ(client.Advise(control), S_OK);
        Paint();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        const int settled = draws;
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_GT(settled, 0);
        EXPECT_EQ(draws, settled);
    }
}

// A client that throws out of its event: the exception reaches the caller of the command,
// and the control still raises the event the next time.
TEST_F(ClientLeftInEvent, AClientThrowingFromItsEventLeavesTheControlWorking)
{
    int heard = 0;
    client.On(EVENTID_QG_FOCUS_NOTIFY, [&](DISPPARAMS&) -> HRESULT {
        if (++heard == 1)
            throw std::runtime_error("client script error");
        return S_OK;
    });
    ASSERT_EQ(client.Advise(control), S_OK);
    EXPECT_THROW(control->SetFocusedCell(3, 2), std::runtime_error);
    EXPECT_EQ(control->SetFocusedCell(5, 3), S_OK);
    EXPECT_EQ(heard, 2);
    LONG row = -1, col = -1;
    control->GetFocusedCell(&row, &col);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(col, 3);
}

// The client moves the control's window into a window of its own and deletes that from
// inside an event.
TEST_F(ClientLeftInEvent, AWindowReparentedAndDeletedInsideAnEventIsNotUsedAfter)
{
    auto* other = new QWidget;
    OnceIn(EVENTID_QG_FOCUS_NOTIFY, [this, other] {
        host->ControlWindow()->setParent(other);
        delete other;
    });
    Arm();
    control->SetFocusedCell(3, 2);
    EXPECT_TRUE(Fired());
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
