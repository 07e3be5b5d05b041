// The user presses in a cell and lets the button go while the client, inside an event the
// press or the drag raises (SelectNotify, FocusNotify, DrawCell), runs the event loop or
// shows a box closed with Return. The grid ends the drag and its mouse grab there: a move
// afterwards selects nothing more, and the next click selects the one cell it hits.
#include "client_loop.h"
#include "hosted_grid_fixture.h"

#include <functional>
#include <string>
#include <tuple>

namespace gridtest
{
namespace
{

enum class ClientRuns { eventLoop, box };

class ButtonReleasedInEvent : public HostedGrid,
                              public ::testing::WithParamInterface<std::tuple<DISPID, ClientRuns>>
{
};

TEST_P(ButtonReleasedInEvent, TheDragEndsWithTheButton)
{
    const auto [event, runs] = GetParam();
    ASSERT_EQ(control->put_SelectMode(qgsm_MultiCell), S_OK);
    ASSERT_EQ(control->put_FocusMode(qgfm_SingleClick), S_OK);
    ASSERT_EQ(control->put_CustomDrawEnable(VARIANT_TRUE), S_OK);
    QWidget& grid = Window();
    const QPoint pressed = W(CellCentre(3, 2));
    bool pressing = false, released = false;
    com::EventSink client{DIID__QuarzelGridEvents};
    client.On(event, [&, runs = runs](DISPPARAMS&) {
        if (!pressing || released)
            return S_OK;
        released = true;
        const auto letGo = [&] { clientloop::Release(grid, pressed); };
        if (runs == ClientRuns::eventLoop)
            clientloop::RunEventLoop(letGo);
        else
            clientloop::ShowBox(letGo);
        return S_OK;
    });
    ASSERT_EQ(client.Advise(control), S_OK);
    pressing = true;
    clientloop::Press(grid, pressed);
    // A paint while the button is held (DrawCell's), then the drag moves on.
    Paint();
    clientloop::Move(grid, W(CellCentre(5, 3)));
    pressing = false;
    ASSERT_TRUE(released) << "the event did not come while the button was held";
    clientloop::Move(grid, W(CellCentre(12, 5)));
    LONG rows = 0, cols = 0;
    control->get_NumSelectedRows(&rows);
    control->get_NumSelectedCols(&cols);
    EXPECT_EQ(rows * 10 + cols, 11) << "a move with no button held selected " << rows << "x" << cols;
    EXPECT_FALSE(Window().HasCapture()) << "the grid keeps the mouse";
    EXPECT_EQ(Window().Dragger(), nullptr) << "the drag goes on";

    client.Unadvise();
    const QPoint next = W(CellCentre(7, 1));
    clientloop::Press(grid, next);
    clientloop::Release(grid, next);
    LONG row = -1, col = -1;
    control->get_SelectedRow(&row);
    control->get_SelectedCol(&col);
    control->get_NumSelectedRows(&rows);
    control->get_NumSelectedCols(&cols);
    EXPECT_EQ(std::tuple(row, col, rows, cols), std::tuple(7, 1, 1, 1)) << "the next click";
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<DISPID, ClientRuns>>& info)
{
    const DISPID id = std::get<0>(info.param);
    const std::string event = id == EVENTID_QG_SELECT_NOTIFY  ? "SelectNotify"
                              : id == EVENTID_QG_FOCUS_NOTIFY ? "FocusNotify"
                                                              : "DrawCell";
    return event + (std::get<1>(info.param) == ClientRuns::box ? "ShowsABox" : "RunsTheEventLoop");
}

INSTANTIATE_TEST_SUITE_P(Clients, ButtonReleasedInEvent,
                         ::testing::Combine(::testing::Values(EVENTID_QG_SELECT_NOTIFY,
                                                              EVENTID_QG_FOCUS_NOTIFY, EVENTID_QG_DRAWCELL),
                                            ::testing::Values(ClientRuns::eventLoop, ClientRuns::box)),
                         CaseName);

} // namespace
} // namespace gridtest
