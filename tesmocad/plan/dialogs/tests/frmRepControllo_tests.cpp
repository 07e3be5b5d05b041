// The network check report shows the text of the layer's last check.
#include "plan/dialogs/frmRepControllo.h"
#include "plan/dialogs/tests/dialog_fixture.h"

#include "core/modPrincipale.h"

TEST_F(PlanDialogTest, ReportShowsTheLayersCheckTextInTheCurrentLanguage)
{
    layer->repReti = QStringLiteral("Rete 12: Err01\nRete 14: OK");
    frmRepControllo& report = Windows::Get<frmRepControllo>();
    QString shown;
    modals.On(QStringLiteral("frmRepControllo"), [&](forms::Form&) { shown = report.Testo(); });
    report.ShowModal();
    EXPECT_EQ(shown, layer->repReti);
    EXPECT_EQ(report.Caption(), QStringLiteral("Verifica reti"));

    // A later check shows its own text, in the language chosen meanwhile.
    english();
    layer->repReti = QStringLiteral("all fine");
    report.ShowModal();
    EXPECT_EQ(shown, QStringLiteral("all fine"));
    EXPECT_EQ(report.Caption(), QStringLiteral("Network check"));
}
