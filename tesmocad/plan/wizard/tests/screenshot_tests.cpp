// Pictures of the wizard's five steps and of the progress window, for looking at them. Runs only
// when TESMOCAD_SCREENSHOTS names a folder (on a real display, e.g. under xvfb-run with the xcb
// platform); otherwise skipped.
#include "plan/wizard/frmPB.h"
#include "plan/wizard/frmWizard.h"
#include "plan/wizard/tests/wizard_hands.h"

#include "core/Windows.h"
#include "core/tests/fixture.h"

#include <QDir>
#include <QProgressBar>

#include <gtest/gtest.h>

using namespace wizard_test;

namespace
{

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

class WizardScreenshot : public ProgramTest
{
  protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        StartServices();
    }
};

TEST_F(WizardScreenshot, EveryStepAndTheProgressWindow)
{
    const QString folder = qEnvironmentVariable("TESMOCAD_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "TESMOCAD_SCREENSHOTS not set";
    QDir().mkpath(folder);

    frmWizard& w = Windows::Get<frmWizard>();
    modals.On(w.Name(), [&](forms::Form&) {
        w.show();
        auto shot = [&](int step, const QString& suffix = {}) {
            settle();
            w.grab().save(folder + QStringLiteral("/wizard_step%1%2.png").arg(step).arg(suffix));
        };
        // A count that makes no plant: the page says why "&Avanti >" is off.
        type(w, QStringLiteral("txtNFC"), QStringLiteral("2500"));
        shot(0, QStringLiteral("_refused"));
        type(w, QStringLiteral("txtNFC"), QStringLiteral("20"));
        shot(0);
        press(w, QStringLiteral("cmdNav"), Next);
        type(w, QStringLiteral("txtNZone"), QStringLiteral("3"));
        shot(1);
        press(w, QStringLiteral("cmdNav"), Next);
        choose(w, QStringLiteral("optInterface"), 2);
        shot(2);
        press(w, QStringLiteral("cmdNav"), Next);
        choose(w, QStringLiteral("optCentral"), 0);
        shot(3);
        press(w, QStringLiteral("cmdNav"), Next);
        choose(w, QStringLiteral("optacc"), 0);
        shot(4);
        press(w, QStringLiteral("cmdNav"), Cancel);
    });
    w.ShowModal();

    frmPB& pb = Windows::Get<frmPB>();
    pb.Show();
    pb.txtPrg().setText(QStringLiteral("Inizializing........"));
    pb.PB().setRange(1, 21);
    pb.PB().setValue(9);
    settle();
    pb.grab().save(folder + QStringLiteral("/progress.png"));
    pb.Chiudi();
    EXPECT_FALSE(pb.IsLoaded());
}

} // namespace
