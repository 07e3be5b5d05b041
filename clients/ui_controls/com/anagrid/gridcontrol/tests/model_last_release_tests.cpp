// A model the client drops while it answers goes with its last Release, once it has answered
// (and once every answer it gives inside that one is over), and that Release is the client's
// code too: it may let the control go, reshape it or run the event loop while the paint or
// the read that asked is still under way.
#include "com/tests/counted_client.h"
#include "com/tests/hostile_client.h"
#include "hosted_grid_fixture.h"

#include <functional>
#include <tuple>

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
        ++answering_;
        if (duringAnswer)
            std::exchange(duringAnswer, nullptr)();
        value->vt = VT_I4;
        value->lVal = row * 100 + col;
        --answering_;
        return S_OK;
    }
    bool Answering() const { return answering_ > 0; }

    std::function<void()> duringAnswer, onLastRelease;

  private:
    void LastRelease() override
    {
        if (onLastRelease)
            onLastRelease();
    }
    int answering_ = 0;
};

enum LastReleaseAction { LetControlGo, EndHostWindow, Reshape, RunEventLoop, AttachAnother };
// What asks the model: a paint; a client's read of a cell; a client's read inside the model's
// answer to another read, the model dropped in the inner answer.
enum Asker { AskedByPaint, AskedByRead, AskedInsideAnswer };

class ModelLastRelease : public HostedGrid,
                         public ::testing::WithParamInterface<std::tuple<LastReleaseAction, Asker>>
{
};

TEST_P(ModelLastRelease, ModelDroppedInItsAnswerMayActInItsLastRelease)
{
    const auto [action, asker] = GetParam();
    const hostile::Watchdog watchdog;
    auto* model = new DroppedModel;
    ASSERT_EQ(control->put_GridValueModel(model), S_OK);
    Paint();
    ASSERT_EQ(control->ResizeGrid(-1, -1, -1, -1, VARIANT_TRUE, qgse_SetAllDeferred), S_OK);

    IQuarzelGridControl* grid = control.get();
    const auto drop = [grid] { grid->put_GridValueModel(nullptr); };
    if (asker == AskedInsideAnswer)
        model->duringAnswer = [grid, model, drop] {
            model->duringAnswer = drop;
            VARIANT inner{};
            grid->GetCellValue(3, 3, &inner);
        };
    else
        model->duringAnswer = drop;
    bool released = false;
    model->onLastRelease = [this, grid, model, &released, action] {
        released = true;
        EXPECT_FALSE(model->Answering()) << "let go while it still answered";
        switch (action) {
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
    if (asker == AskedByPaint) {
        Window().repaint();
    } else {
        VARIANT value{};
        EXPECT_EQ(grid->GetCellValue(2, 2, &value), S_OK);
        EXPECT_TRUE(released) << "the model was not let go once its answer was over";
    }
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(released) << "the model was not asked, or never let go";
    if (control) {
        LONG rows = 0;
        EXPECT_EQ(control->get_Rows(&rows), S_OK);
        if (host)
            Paint();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryAction, ModelLastRelease,
                         ::testing::Combine(::testing::Values(LetControlGo, EndHostWindow, Reshape,
                                                              RunEventLoop, AttachAnother),
                                            ::testing::Values(AskedByPaint, AskedByRead, AskedInsideAnswer)));

} // namespace
} // namespace gridtest
