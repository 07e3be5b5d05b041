// A client that reshapes the grid from inside any event a user's input or a command raises:
// the grid cut to nothing, to one cell, to fixed rows or columns only, its rows or columns
// deleted, grown, or scrolled away. Whatever it leaves, the running command ends over what is
// there now: under the address sanitizer any read past what is left ends the test.
#include "hosted_grid_fixture.h"

#include <functional>

namespace gridtest
{
namespace
{

struct Reshape {
    const char* name;
    std::function<void(IQuarzelGridControl&)> run;
};

const Reshape kReshapes[] = {
    {"cut to nothing", [](IQuarzelGridControl& c) { c.ResizeGrid(0, 0, 0, 0, VARIANT_FALSE, qgse_SetNone); }},
    {"cut to one cell",
     [](IQuarzelGridControl& c) { c.ResizeGrid(1, 1, 0, 0, VARIANT_FALSE, qgse_SetNone); }},
    {"fixed rows only",
     [](IQuarzelGridControl& c) { c.ResizeGrid(2, -1, 2, -1, VARIANT_FALSE, qgse_SetNone); }},
    {"focused row deleted",
     [](IQuarzelGridControl& c) {
         LONG row = -1, column = -1;
         c.GetFocusedCell(&row, &column);
         c.DeleteRows(row < 0 ? 1 : row, 1);
     }},
    {"grown by rows and columns",
     [](IQuarzelGridControl& c) { c.ResizeGrid(400, 30, -1, -1, VARIANT_FALSE, qgse_SetAllDeferred); }},
};

const DISPID kEvents[] = {EVENTID_QG_REQUESTDEFERREDVALUE,
                          EVENTID_QG_PAINTING_NOTIFY,
                          EVENTID_QG_DRAWCELL,
                          EVENTID_QG_CELL_NOTIFY,
                          EVENTID_QG_SELECT_NOTIFY,
                          EVENTID_QG_FOCUS_NOTIFY,
                          EVENTID_QG_SCROLL_NOTIFY,
                          EVENTID_QG_CELL_DIMENSION_CHANGE,
                          EVENTID_QG_KEYDOWN,
                          kEventKeyPress,
                          kEventKeyUp,
                          kEventMouseDown,
                          kEventMouseMove,
                          kEventMouseUp};

class ReshapeInEvent;
struct Stimulus {
    const char* name;
    std::function<void(ReshapeInEvent&)> run;
};

class ReshapeInEvent : public HostedGrid, public ::testing::WithParamInterface<Stimulus>
{
  public:
    // The grid as each round starts it: deferred cells drawn by the client, every event on.
    void Reset()
    {
        ASSERT_EQ(control->ResizeGrid(20, 6, 1, 1, VARIANT_TRUE, qgse_SetAllDeferred), S_OK);
        control->put_CustomDrawEnable(VARIANT_TRUE);
        control->put_CellNotifyEnable(VARIANT_TRUE);
        control->put_WindowsEventMask(qgwem_MouseEvents | qgwem_KeyEvents);
        control->put_SelectMode(qgsm_MultiCell);
        control->put_GridWindowFlags(qgwf_Default | qgwf_HandleArrowKeys);
        control->SetScrolledRows(0);
        control->SetFocusedCell(2, 2);
        control->SetSelected(2, 2);
        Window().setFocus();
        QApplication::processEvents();
    }

    // What the client does, kept here: events posted by one round may arrive in the next.
    const Reshape* reshape = nullptr;
    DISPID trigger = 0;
    bool done = false;
    int calls = 0;
};

TEST_P(ReshapeInEvent, TheCommandEndsOverWhatTheClientLeft)
{
    int hits = 0;
    for (const Reshape& reshape : kReshapes)
        for (const DISPID id : kEvents) {
            SCOPED_TRACE(std::string(reshape.name) + " in event " + std::to_string(id));
            this->reshape = nullptr;
            Reset();
            // Watchdog: the client reshapes once, and stops answering after many calls.
            this->reshape = &reshape;
            trigger = id;
            done = false;
            calls = 0;
            sink.OnAny([this](DISPID fired, DISPPARAMS&) {
                if (++calls > 5000 || done || !this->reshape || fired != trigger)
                    return S_OK;
                done = true;
                this->reshape->run(*control);
                return S_OK;
            });
            GetParam().run(*this);
            QApplication::processEvents();
            EXPECT_LE(calls, 5000) << "the events did not settle";
            hits += done ? 1 : 0;
            // The user goes on over what is left.
            Paint();
            QTest::keyClick(&Window(), Qt::Key_Down);
            QTest::mouseClick(&Window(), Qt::LeftButton, {}, QPoint(30, 30) + Window().ClientOrigin());
            Paint();
        }
    this->reshape = nullptr;
    EXPECT_GT(hits, 0) << "no event of the stimulus was heard";
}

void Key(ReshapeInEvent& t, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(&t.Window(), key, modifiers);
}

INSTANTIATE_TEST_SUITE_P(
    UserAndCommands, ReshapeInEvent,
    ::testing::Values(
        Stimulus{"Down", [](ReshapeInEvent& t) { Key(t, Qt::Key_Down); }},
        Stimulus{"PageDown", [](ReshapeInEvent& t) { Key(t, Qt::Key_PageDown); }},
        Stimulus{"CtrlEnd", [](ReshapeInEvent& t) { Key(t, Qt::Key_End, Qt::ControlModifier); }},
        Stimulus{"ShiftCtrlEnd",
                 [](ReshapeInEvent& t) { Key(t, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier); }},
        Stimulus{"ShiftRight", [](ReshapeInEvent& t) { Key(t, Qt::Key_Right, Qt::ShiftModifier); }},
        Stimulus{"Click",
                 [](ReshapeInEvent& t) {
                     QTest::mouseClick(&t.Window(), Qt::LeftButton, {}, t.W(t.CellCentre(4, 3)));
                 }},
        Stimulus{"Drag",
                 [](ReshapeInEvent& t) {
                     const QPoint from = t.W(t.CellCentre(3, 2)), to = t.W(t.CellCentre(8, 4));
                     QTest::mousePress(&t.Window(), Qt::LeftButton, {}, from);
                     for (int step = 1; step <= 4; ++step)
                         QTest::mouseMove(&t.Window(), from + (to - from) * step / 4);
                     QTest::mouseRelease(&t.Window(), Qt::LeftButton, {}, to);
                 }},
        Stimulus{"Paint", [](ReshapeInEvent& t) { t.Paint(); }},
        Stimulus{"RecalcWidths",
                 [](ReshapeInEvent& t) {
                     VARIANT none{};
                     t.control->RecalcWidths(0, 6, none, none);
                 }},
        Stimulus{"RecalcHeights", [](ReshapeInEvent& t) { t.control->RecalcHeights(0, 20, Bool(true)); }}),
    [](const ::testing::TestParamInfo<Stimulus>& info) { return std::string(info.param.name); });

} // namespace
} // namespace gridtest
