// Pictures of the print dialog, the pen table and the preview, for looking at them. Runs only
// when TESMOCAD_SCREENSHOTS names a folder (on a real display, e.g. under xvfb-run with the xcb
// platform); otherwise skipped.
#include "forms/testing.h"
#include "output/printing/PenTable.h"
#include "output/printing/PlanPrintSettings.h"
#include "output/printing/PrinterDialog.h"
#include "output/printing/frmAnteprimaDWG.h"
#include "output/printing/frmPenne.h"
#include "output/printing/frmStampa.h"

#include "core/Windows.h"
#include "drawing/layer/tests/layer_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QListWidget>

namespace
{

// Shows the form and lets five rounds of pending events run, so its layout and painting are done
// before the grab is written as folder/name.png.
void save(forms::Form& form, const QString& folder, const char* name)
{
    form.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    form.grab().save(folder + '/' + QString::fromLatin1(name) + ".png");
}

using forms::testing::click;

class PrintScreenshots : public LayerTest
{
};

TEST_F(PrintScreenshots, Screenshots)
{
    const QString folder = qEnvironmentVariable("TESMOCAD_SCREENSHOTS");
    // Without the variable the test is skipped; mkpath creates the folder and any missing parents.
    if (folder.isEmpty())
        GTEST_SKIP() << "TESMOCAD_SCREENSHOTS not set";
    QDir().mkpath(folder);
    openNewLayer(QStringLiteral("L1"));
    // Unit 1 is the one the unit cases print as centimetres, so the plan below is 10 x 7 m.
    edificio->setUMSelectedLayer(1);
    // A small plan: rooms as outlines, a bus line across them.
    engine->SetCurrentLayer(clsGRAVIK::oLayerLoc);
    // Each row is x1, y1, x2, y2 of a room drawn as four lines. The rooms share edges, such as x =
    // 600, and at 1:50 the 1000 cm width prints 200 mm.
    const double rooms[][4] = {{0, 0, 600, 400}, {600, 0, 1000, 400}, {0, 400, 1000, 700}};
    for (const auto& r : rooms) {
        engine->AddLine("", r[0], r[1], r[2], r[1]);
        engine->AddLine("", r[2], r[1], r[2], r[3]);
        engine->AddLine("", r[2], r[3], r[0], r[3]);
        engine->AddLine("", r[0], r[3], r[0], r[1]);
    }
    engine->SetCurrentLayer(clsGRAVIK::oLayerC_Bas);
    engine->AddLine("", 100, 200, 900, 200);
    // Pen 5 gets a width of its own, so the pen table shows a changed row. Item 4, selected below,
    // is pen 5.
    penTable().setWidthMm(5, 0.5);

    ScriptedPrinterDialog printers;
    printers.pdf(folder + "/plan.pdf");
    frmStampa& dialog = Windows::Get<frmStampa>();
    // Each handler runs when its form is shown modally. In the print dialog: whole drawing, at
    // scale 1:50, a header with its text, then Command1 2 opens the preview, whose handler grabs
    // it.
    modals.On(QStringLiteral("frmStampa"), [&](forms::Form&) {
        click(dialog, "Option1", 1);
        click(dialog, "Option3", 0);
        dialog(QStringLiteral("Combo1"), 0).SetText(QStringLiteral("50"));
        click(dialog, "Check1", 2);
        dialog(QStringLiteral("Text1")).SetText(QStringLiteral("Piano terra - impianto di controllo"));
        click(dialog, "Check1", 6);
        save(dialog, folder, "frmStampa");
        click(dialog, "Command1", 6);
        click(dialog, "Command1", 2);
        dialog.Unload();
    });
    modals.On(QStringLiteral("frmPenne"), [&](forms::Form& f) {
        auto& pens = static_cast<frmPenne&>(f);
        pens.lista().item(4)->setSelected(true);
        save(pens, folder, "frmPenne");
        pens.Unload();
    });
    modals.On(QStringLiteral("frmAnteprimaDWG"), [&](forms::Form& f) {
        save(f, folder, "frmAnteprimaDWG");
        f.Unload();
    });
    StampaPianta();
    // Reset so that later tests start from the default pen widths and print settings.
    penTable().reset();
    planPrintSettings().reset();
}

} // namespace
