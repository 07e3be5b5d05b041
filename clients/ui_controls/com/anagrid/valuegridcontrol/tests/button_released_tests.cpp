// The user presses in a cell of the value grid and lets the button go while the client, inside
// the OnSelectionChanged the press raised, runs the event loop or shows a box closed with
// Return. The grid ends the drag and its mouse grab there: a move afterwards
// selects nothing more, and the next click selects the one cell it hits.
#include "gridcontrol/tests/client_loop.h"
#include "hosted_value_grid.h"

#include <tuple>

namespace valuegridtest
{
namespace
{

enum class ClientShows { eventLoop, box };

class ButtonReleased : public HostedValueGrid, public ::testing::WithParamInterface<ClientShows>
{
  protected:
    void TearDown() override
    {
        if (control_)
            control_->put_ValueGrid(nullptr);
        HostedValueGrid::TearDown();
    }
    std::tuple<LONG, LONG, LONG, LONG> Selection()
    {
        LONG row = -9, col = -9, rows = -9, cols = -9;
        control_->GetCurrentSelection(&row, &col, &rows, &cols);
        return {row, col, rows, cols};
    }
};

TEST_P(ButtonReleased, TheDragEndsWithTheButton)
{
    const ClientShows shows = GetParam();
    ASSERT_EQ(control_->put_ValueGrid(&source_), S_OK);
    paint();
    QApplication::processEvents();
    QWidget& grid = *gridWindow_;
    const QPoint pressed = cellPoint(3, 1);
    bool pressing = false, released = false;
    com::EventSink client{DIID__ISAValueGridControlEvents};
    client.On(DISPID_ISAValueGridControlEvents_OnSelectionChanged, [&](DISPPARAMS&) {
        if (!pressing || released)
            return S_OK;
        released = true;
        const auto letGo = [&] { clientloop::Release(grid, pressed); };
        if (shows == ClientShows::eventLoop)
            clientloop::RunEventLoop(letGo);
        else
            clientloop::ShowBox(letGo);
        return S_OK;
    });
    ASSERT_EQ(client.Advise(control_), S_OK);
    pressing = true;
    clientloop::Press(grid, pressed);
    pressing = false;
    ASSERT_TRUE(released) << "the event did not come while the button was held";
    const auto selected = Selection();
    clientloop::Move(grid, cellPoint(9, 3));
    clientloop::Move(grid, cellPoint(14, 4));
    EXPECT_EQ(Selection(), selected) << "a move with no button held selected more";
    EXPECT_EQ(uilib::MessageWidget::CaptureWindow(), nullptr) << "the grid keeps the mouse";

    client.Unadvise();
    const QPoint next = cellPoint(7, 2);
    clientloop::Press(grid, next);
    clientloop::Release(grid, next);
    EXPECT_EQ(Selection(), std::tuple(6, 2, 1, 1)) << "the next click";
}

INSTANTIATE_TEST_SUITE_P(Clients, ButtonReleased, ::testing::Values(ClientShows::eventLoop, ClientShows::box),
                         [](const auto& info) {
                             return info.param == ClientShows::box ? "ShowsABox" : "RunsTheEventLoop";
                         });

} // namespace
} // namespace valuegridtest
