// A client moves its windows around from inside an answer the grid asks while it paints on
// screen: it puts the control's container into another form, repaints or hides its own
// form, or closes the form the grid was painting in.
#include "com/tests/hostile_client.h"
#include "hosted_grid_fixture.h"
#include "scripted_value_model.h"

#include <QPointer>

#include <memory>

namespace gridtest
{
namespace
{

enum WindowAction { MoveToOtherForm, RepaintForm, HideForm, CloseOtherFormAfterMove };

class WindowMovedInPaint : public HostedGrid, public ::testing::WithParamInterface<WindowAction>
{
  protected:
    void TearDown() override
    {
        HostedGrid::TearDown();
        delete other_.data();
    }
    QPointer<QWidget> other_;
};

TEST_P(WindowMovedInPaint, GridPaintingOnScreenSurvivesTheClientMovingItsWindows)
{
    const hostile::Watchdog watchdog;
    ScriptedValueModel model;
    ASSERT_EQ(control->put_GridValueModel(&model), S_OK);
    ASSERT_EQ(control->ResizeGrid(-1, -1, -1, -1, VARIANT_TRUE, qgse_SetAllDeferred), S_OK);
    bool acted = false;
    model.answer = [&](LONG row, LONG col, VARIANT* value) {
        value->vt = VT_I4;
        value->lVal = row * 10 + col;
        if (acted || row < 2)
            return S_OK;
        acted = true;
        switch (GetParam()) {
        case MoveToOtherForm:
        case CloseOtherFormAfterMove:
            other_ = new QWidget;
            other_->resize(500, 400);
            host->setParent(other_);
            other_->show();
            if (GetParam() == CloseOtherFormAfterMove) {
                // The form goes with the container in it: the host is the form's now.
                host.release();
                control.Release();
                sink.Unadvise();
                delete other_.data();
            }
            break;
        case RepaintForm:
            host->repaint();
            break;
        case HideForm:
            host->hide();
            QApplication::processEvents();
            break;
        }
        return S_OK;
    };
    host->repaint();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(acted) << "the paint asked no value";
    model.answer = nullptr;
    if (control && host) {
        host->show();
        host->repaint();
        QApplication::processEvents();
        EXPECT_EQ(control->put_GridValueModel(nullptr), S_OK);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryAction, WindowMovedInPaint,
                         ::testing::Values(MoveToOtherForm, RepaintForm, HideForm, CloseOtherFormAfterMove));

} // namespace
} // namespace gridtest
