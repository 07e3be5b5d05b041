// Pictures of every plant dialog in each language, for looking at them. Runs only when
// TESMOCAD_SCREENSHOTS names a folder (run it on a real display, e.g. under xvfb-run with the
// xcb platform); otherwise skipped.
#include "plan/dialogs/frmLocale.h"
#include "plan/dialogs/frmPipeLenght.h"
#include "plan/dialogs/frmRepControllo.h"
#include "plan/dialogs/frmReti.h"
#include "plan/dialogs/frmUE.h"
#include "plan/dialogs/frmUI.h"
#include "plan/dialogs/tests/dialog_fixture.h"

#include "plan/clsReti.h"

#include <QDir>

using namespace dialog_test;

namespace
{

// Shows F modally and, from its modal handler, runs `prepare`, shows the window, lets five rounds
// of events lay it out and paint it, saves a grab as folder/name.png and unloads the dialog so
// ShowModal returns.
template <class F>
void picture(const QString& folder, const QString& name, const std::function<void(F&)>& prepare = {})
{
    F& dialog = Windows::Get<F>();
    // A runner local to this call, registered under the dialog's own Name.
    forms::testing::ScriptedModalRunner runner;
    runner.On(dialog.Name(), [&](forms::Form&) {
        if (prepare)
            prepare(dialog);
        dialog.show();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        dialog.grab().save(folder + '/' + name + ".png");
        dialog.Unload();
    });
    dialog.ShowModal();
}

} // namespace

TEST_F(PlanDialogTest, Screenshots)
{
    const QString folder = qEnvironmentVariable("TESMOCAD_SCREENSHOTS");
    // Without a target folder the test skips; otherwise the folder is created if it does not
    // exist.
    if (folder.isEmpty())
        GTEST_SKIP() << "TESMOCAD_SCREENSHOTS not set";
    QDir().mkpath(folder);

    // Data so every dialog has content: a named room, a C-Bus and a t-LAN network with counts,
    // lengths and cables, a report with an error line, and a pipe row tied to a line drawn on
    // layer 1.
    clsLocale& room = drawRoom(0, 0);
    room.codLocale = QStringLiteral("UFF1");
    room.Descrizione = QStringLiteral("Ufficio direzione");
    ASSERT_TRUE(layer->addReteC_Bus(QStringLiteral("12"), QStringLiteral("C-Bus")));
    layer->curReteCB->NTerminali = 8;
    layer->curReteCB->LungRete = 42.5f;
    layer->curReteCB->KindOfCable = QStringLiteral("FG7-2x1");
    ASSERT_TRUE(layer->addReteT_Lan(QStringLiteral("31")));
    layer->curReteTL->NTerminali = 4;
    layer->curReteTL->LungRete = 12.75f;
    layer->curReteTL->KindOfCable = QStringLiteral("TL-3x0.5");
    layer->repReti = QStringLiteral("C-Bus 12 : OK\nC-Bus 14 : Err01 Lunghezza massima del cavo superata\n"
                                    "t-LAN 31 : OK\nt-LAN 33 : OK\n");
    cad().clearDrawing(sheetBase(*layer));
    engine->SetCurrentLayer(1);
    engine->BindLayerFile((sheetBase(*layer) + "_base").toStdString());
    engine->AddLine("", 0, 0, 5, 0);
    // The pipe row's IDTratto is the id of the line just added, read from the engine before any
    // other entity is drawn.
    db().Execute(QStringLiteral("INSERT INTO Pipe (codProgetto, CodLayer, Tratto, IDTratto, Metri, LEff) "
                                "VALUES ('P1', 'L1', 1, ?, 5, 5)"),
                 {QString::fromStdString(engine->GetEntityId())});

    // Language 0 gives the "_it" pictures and 1 the "_en" ones.
    for (int16_t language : {0, 1}) {
        traduzioni->linguaVideo = language;
        const QString tag = language == 0 ? QStringLiteral("_it") : QStringLiteral("_en");
        // With no current unit, frmUI opens as for a new unit.
        layer->curui = nullptr;
        picture<frmUI>(folder, "frmUI" + tag, [](frmUI& d) {
            choose(combo(d, "cmbTerminali"), 4);
            // The buttons are clicked through their widgets, so the dialog's own click handlers
            // set the switches.
            static_cast<QAbstractButton*>(d(QStringLiteral("ChkCTB")).widget())->click();
            static_cast<QAbstractButton*>(d(QStringLiteral("chkOption"), 2).widget())->click();
        });
        picture<frmUE>(folder, "frmUE" + tag, [](frmUE& d) {
            choose(combo(d, "cmbSuperMaster"), 1);
            d(QStringLiteral("txtcodUE")).SetText(QStringLiteral("SM1"));
        });
        // frmLocale shows the current room, so it is set before its picture.
        layer->curLocale = &room;
        picture<frmLocale>(folder, "frmLocale" + tag);
        picture<frmRetiCB>(folder, "frmRetiCB" + tag);
        picture<frmRetiTL>(folder, "frmRetiTL" + tag);
        picture<frmRepControllo>(folder, "frmRepControllo" + tag);
        picture<frmPipeLenght>(folder, "frmPipeLenght" + tag);
    }
}
