// A model the client drops while it answers goes with its last Release, and that Release is
// the client's code too: it may let the control go, reshape it or run the event loop while
// the paint that asked is still under way.
#include "com/tests/counted_client.h"
#include "com/tests/hostile_client.h"
#include "hosted_grid_fixture.h"

#include <functional>

namespace gridtest
{
namespace
{

// Answers every cell with a number; its last Release runs `onLastRelease` and frees it.
class DroppedModel final : public comtest::FreeingClient<IGridValueModel>
{
  public:
    DroppedModel() : FreeingClient(0) {}
    HRESULT GetGridValue(LONG row, LONG col, VARIANT* value) override
    {
        if (duringAnswer)
            std::exchange(duringAnswer, nullptr)();
        value->vt = VT_I4;
        value->lVal = row * 100 + col;
        return S_OK;
    }

    std::function<void()> duringAnswer, onLastRelease;

  private:
    void LastRelease() override
    {
        if (onLastRelease)
            onLastRelease();
    }
};

enum LastReleaseAction { LetControlGo, EndHostWindow, Reshape, RunEventLoop, AttachAnother };

class ModelLastRelease : public HostedGrid, public ::testing::WithParamInterface<LastReleaseAction>
{
};

TEST_P(ModelLastRelease, ModelDroppedInItsAnswerMayActInItsLastRelease)
{
    const hostile::Watchdog watchdog;
    auto* model = new DroppedModel;
    ASSERT_EQ(control->put_GridValueModel(model), S_OK);
    Paint();
    ASSERT_EQ(control->ResizeGrid(-1, -1, -1, -1, VARIANT_TRUE, qgse_SetAllDeferred), S_OK);

    IQuarzelGridControl* grid = control.get();
    model->duringAnswer = [grid] { grid->put_GridValueModel(nullptr); };
    bool released = false;
    model->onLastRelease = [this, grid, &released] {
        released = true;
        switch (GetParam()) {
        case LetControlGo:
            sink.Unadvise();
            control.Release();
            host.reset();
            break;
        case EndHostWindow:
            host.reset();
            break;
        case Reshape:
            grid->ResizeGrid(1, 1, 0, 0, VARIANT_TRUE, qgse_SetAllDeferred);
            break;
        case RunEventLoop:
            QApplication::processEvents();
            break;
        case AttachAnother:
            grid->put_GridValueModel(new DroppedModel);
            break;
        }
    };
    Window().repaint();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(released) << "the paint did not ask the model";
    if (control) {
        LONG rows = 0;
        EXPECT_EQ(control->get_Rows(&rows), S_OK);
        if (host)
            Paint();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryAction, ModelLastRelease,
                         ::testing::Values(LetControlGo, EndHostWindow, Reshape, RunEventLoop,
                                           AttachAnother));

} // namespace
} // namespace gridtest
