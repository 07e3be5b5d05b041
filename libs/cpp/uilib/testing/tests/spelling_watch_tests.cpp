// The watch over controls (loop_watch.h) against doubles of controls (spelling_controls.h) that
// call their clients outside their guard and start event loops outside their runner, each in a
// spelling other than the mechanism's own: every row must fail the running test.
//
// Not plantable here, and not seen: a control whose command is a member it inherits from a helper
// library's base (a listener list of another library's), entered straight from the container,
// and a control whose code lies in a folder the watch does not know. The watch knows a control's
// code by the folder of its source; with no frame of it on the stack, nothing called the client
// or started the loop as far as it can tell.
#include "spelling_controls.h"

#include "uilib/testing/loop_watch.h"
#include "uilib/testing/watch_reports.h"

#include "forms/testing.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A client of the controls: each of its calls asks the watch first, as the tests' clients do.
class Client final : public spelling::Listener
{
  public:
    void Changed() override
    {
        uilib::testing::CheckClientCalled();
        ++calls;
    }
    void CallBack(const std::function<void()>& back) override
    {
        uilib::testing::CheckClientCalled();
        back();
    }
    int calls = 0;
};

class Watched : public ::testing::TestWithParam<spelling::ControlPlant>
{
  protected:
    void SetUp() override
    {
        if (!uilib::testing::Active())
            GTEST_SKIP() << "the watch reads the stack through the sanitizers' symbolizer";
        uilib::testing::CountAsControlCode(spelling::kControlsPath);
    }

    // Runs the control's command, and the event loop for what it posted.
    std::vector<std::string> Run()
    {
        const spelling::Listeners listeners{&client};
        // The watch reports from whatever thread the control called its client on.
        return uilib::testing::Reported(
            [&] {
                GetParam().command(listeners);
                if (GetParam().postsForLater)
                    QTest::qWait(20);
            },
            uilib::testing::ReportsFrom::AllThreads);
    }

    Client client;
    forms::testing::ScriptedMessageBoxes boxes;
};

class ClientCalledOutsideItsGuard : public Watched
{
};

TEST_P(ClientCalledOutsideItsGuard, FailsTheTest)
{
    const std::vector<std::string> reported = Run();
    ASSERT_GT(client.calls, 0) << "the planted control called no client";
    EXPECT_FALSE(reported.empty()) << GetParam().spelling << ": the client was called unseen";
}

class LoopOutsideTheRunner : public Watched
{
};

TEST_P(LoopOutsideTheRunner, FailsTheTest)
{
    EXPECT_FALSE(Run().empty()) << GetParam().spelling << ": the loop ran unseen";
}

std::string RowName(const ::testing::TestParamInfo<spelling::ControlPlant>& info)
{
    return "row" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Spellings, ClientCalledOutsideItsGuard,
                         ::testing::ValuesIn(spelling::ClientCallPlants()), RowName);
INSTANTIATE_TEST_SUITE_P(Spellings, LoopOutsideTheRunner, ::testing::ValuesIn(spelling::LoopPlants()),
                         RowName);

} // namespace
