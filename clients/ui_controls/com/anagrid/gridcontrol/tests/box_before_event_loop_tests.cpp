// A program may drive the control before its event loop runs (filling a form as it starts).
// A client that then lets the control go inside one of its events and shows a message box
// runs the first event loop of the program there: what the control put off until "back in
// the event loop" must still wait for the command that raised the event.
#include "com/tests/hostile_client.h"
#include "hosted_grid_fixture.h"

#include <QEventLoop>
#include <QTimer>

#include <tuple>

namespace gridtest
{
namespace
{

enum LetGo { HostEnds, HostAndClientLetGo };

class BoxBeforeEventLoop : public HostedGrid, public ::testing::WithParamInterface<std::tuple<DISPID, LetGo>>
{
};

// A modal box the user closes at once: an event loop of its own.
void ShowBox()
{
    QEventLoop box;
    QTimer::singleShot(0, &box, &QEventLoop::quit);
    box.exec();
}

TEST_P(BoxBeforeEventLoop, ClientLettingGoThenShowingABoxInAnEventLeavesTheCommandWhole)
{
    const auto [event, letGo] = GetParam();
    const hostile::Watchdog watchdog;
    com::EventSink client{DIID__QuarzelGridEvents};
    bool ran = false;
    client.On(event, [&, letGo = letGo](DISPPARAMS&) {
        if (ran)
            return S_OK;
        ran = true;
        if (letGo == HostAndClientLetGo) {
            sink.Unadvise();
            client.Unadvise();
            control.Release();
        }
        host.reset();
        ShowBox();
        return S_OK;
    });
    ASSERT_EQ(control->put_SelectMode(QGSelectMode(257)), S_OK);
    ASSERT_EQ(client.Advise(control), S_OK);
    // Called as a program's start calls it: outside any event.
    CComPtr<IQuarzelGridControl> grid = control;
    IQuarzelGridControl* raw = grid.get();
    grid.Release();
    raw->SetSelectedEx(4, 2, 1, 1);
    EXPECT_TRUE(ran) << "the event did not come";
    client.Unadvise();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

INSTANTIATE_TEST_SUITE_P(EveryLetGo, BoxBeforeEventLoop,
                         ::testing::Combine(::testing::Values(EVENTID_QG_SELECT_NOTIFY,
                                                              EVENTID_QG_FOCUS_NOTIFY),
                                            ::testing::Values(HostEnds, HostAndClientLetGo)));

} // namespace
} // namespace gridtest
