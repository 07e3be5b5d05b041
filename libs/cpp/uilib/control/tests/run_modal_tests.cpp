// A dialog a control runs modally over its window while the client, from a timer the
// dialog's loop runs, lets the control go or destroys the container: the dialog and the
// control's window are each freed once, the control's window not before the run is over, and
// the answer says whether the command may go on.
#include "control_fixture.h"

#include "uilib/control/run_modal.h"

#include "forms/testing.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

namespace
{

enum class ClientDoes { nothing, releaseControl, destroyContainer };

struct ModalCase {
    const char* name;
    ClientDoes does;
    bool answered;
};

class RunModal : public ControlFixture, public ::testing::WithParamInterface<ModalCase>
{
};

TEST_P(RunModal, TheRunEndsOverWhatTheClientLeft)
{
    const ModalCase& c = GetParam();
    auto host = std::make_unique<uilib::ControlHost>();
    host->resize(100, 50);
    ASSERT_EQ(host->CreateControl(kSwatchProgId), S_OK);
    QPointer<QWidget> window = host->ControlWindow();
    ASSERT_TRUE(window);
    bool windowDuringRun = false;
    QPointer<QDialog> dialog;
    const auto answer =
        uilib::RunModal(window.data(), std::make_unique<QDialog>(window.data()), [&](QDialog& running) {
            dialog = &running;
            QTimer::singleShot(0, [&] {
                switch (c.does) {
                case ClientDoes::nothing:
                    break;
                case ClientDoes::releaseControl:
                    host->ReleaseControl();
                    break;
                case ClientDoes::destroyContainer:
                    host.reset();
                    break;
                }
                windowDuringRun = bool(window);
                if (dialog)
                    dialog->done(7);
            });
            return running.exec();
        });
    EXPECT_EQ(answer.has_value(), c.answered) << c.name;
    if (answer)
        EXPECT_EQ(*answer, 7) << c.name;
    EXPECT_TRUE(windowDuringRun) << c.name << ": the control's window went under the run";
    EXPECT_FALSE(dialog) << c.name << ": the dialog outlived the run";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(bool(window), c.does == ClientDoes::nothing) << c.name;
    host.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

const ModalCase kCases[] = {
    {"nothing", ClientDoes::nothing, true},
    {"releaseControl", ClientDoes::releaseControl, false},
    {"destroyContainer", ClientDoes::destroyContainer, false},
};

INSTANTIATE_TEST_SUITE_P(Clients, RunModal, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A message box has no window of the control's to watch: the same answers come from the
// control's window alone, the box answered by the scripted user once the client acted.
class RunMessageBox : public RunModal
{
};

TEST_P(RunMessageBox, TheBoxEndsOverWhatTheClientLeft)
{
    const ModalCase& c = GetParam();
    auto host = std::make_unique<uilib::ControlHost>();
    host->resize(100, 50);
    ASSERT_EQ(host->CreateControl(kSwatchProgId), S_OK);
    QPointer<QWidget> window = host->ControlWindow();
    ASSERT_TRUE(window);
    bool windowDuringRun = false;
    forms::testing::ScriptedMessageBoxes boxes;
    boxes.Answer(forms::msg::No);
    boxes.WhileNextShown([&] {
        if (c.does == ClientDoes::releaseControl)
            host->ReleaseControl();
        else if (c.does == ClientDoes::destroyContainer)
            host.reset();
        windowDuringRun = bool(window);
    });
    const auto answer = uilib::RunMessageBox(window.data(), QStringLiteral("Go on?"), forms::msg::YesNo,
                                             QStringLiteral("Swatch"));
    EXPECT_EQ(answer.has_value(), c.answered) << c.name;
    if (answer)
        EXPECT_EQ(*answer, forms::msg::No) << c.name;
    ASSERT_EQ(boxes.Shown().size(), 1u) << c.name;
    EXPECT_EQ(boxes.Shown()[0].prompt, "Go on?");
    EXPECT_TRUE(windowDuringRun) << c.name << ": the control's window went under the box";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(bool(window), c.does == ClientDoes::nothing) << c.name;
    host.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

INSTANTIATE_TEST_SUITE_P(Clients, RunMessageBox, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
