// A client that, from a timer the Locate Table dialog's loop runs, lets the editor go or drops
// its model while the dialog is up: the dialog and the editor's window are freed once each,
// and the call ends over what is left. Under the address sanitizer any touch of what went
// ends the test.
#include "editor_fixture.h"

#include "editors/tests/stopped_command.h"
#include "testmain/watchdog.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

namespace
{

enum class LocateRunAct { releaseControl, dropModel };

struct LocateRunCase {
    const char* name;
    LocateRunAct act;
};

class LocateTableClient : public EditorFixture, public ::testing::WithParamInterface<LocateRunCase>
{
};

TEST_P(LocateTableClient, TheCallEndsOverWhatTheClientLeft)
{
    const testmain::Watchdog watchdog("the editor");

    const LocateRunCase& c = GetParam();
    Open(kChainSchema);
    QPointer<QWidget> surface(Surface());
    bool up = false;
    QTimer::singleShot(0, [&] {
        QPointer<QDialog> dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        up = bool(dialog);
        switch (c.act) {
        case LocateRunAct::releaseControl:
            host_.ReleaseControl();
            break;
        case LocateRunAct::dropModel:
            editor_->put_Model(nullptr);
            break;
        }
        if (dialog)
            dialog->reject();
    });
    // A window ended stops the prompt, which says so; a model let go leaves the windows to pick.
    const HRESULT hr = self_->PromptLocateTable();
    if (c.act == LocateRunAct::releaseControl)
        EXPECT_TRUE(stoppedcommand::StoppedBecause(hr, u"PromptLocateTable",
                                                   stoppedcommand::Stop::WindowEnded,
                                                   u"QuarzelReports10.CommonControl.LinkEditor.1"))
            << c.name;
    else
        EXPECT_EQ(hr, S_OK) << c.name;
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(up) << c.name << ": the dialog was not up";
    EXPECT_EQ(bool(surface), c.act != LocateRunAct::releaseControl) << c.name;
}

const LocateRunCase kLocateRunCases[] = {
    {"releaseControl", LocateRunAct::releaseControl},
    {"dropModel", LocateRunAct::dropModel},
};

INSTANTIATE_TEST_SUITE_P(Clients, LocateTableClient, ::testing::ValuesIn(kLocateRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
