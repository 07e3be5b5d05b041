// The plant dialogs tell a failure of their data in the user's words, naming what it is about;
// the database's own words go to the log, not to the user.
#include "plan/dialogs/frmLocale.h"
#include "plan/dialogs/frmPipeLenght.h"
#include "plan/dialogs/frmUE.h"
#include "plan/dialogs/frmUI.h"
#include "plan/dialogs/tests/dialog_fixture.h"

#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "core/tests/NoticeLog.h"
#include "forms/dialogs.h"

#include <QFile>

#include <functional>

using namespace dialog_test;

namespace
{

using DataFailureTest = PlanDialogTest;

// Each case breaks one data source and runs one dialog. It then expects exactly one message: the
// code's Italian text, plus a blank line and the object the case names when there is one, under a
// title ending with the code, in the case's style. The database's words must be in the log. The
// case then undoes its damage.
TEST_F(DataFailureTest, EachDialogTellsWhatFailedAndLogsTheDatabasesWords)
{
    // Registers, under the form's name, a handler that plays `user` on the dialog. When no user is
    // given, the dialog is left as it opened.
    const auto show = [&](const char* form, std::function<void(forms::Form&)> user = {}) {
        modals.On(QString::fromLatin1(form), [user](forms::Form& d) {
            // An empty std::function throws if it is called, so this check lets a case pass no
            // user.
            if (user)
                user(d);
        });
    };
    // One failure: how to break the data, how to run the dialog, and which message code, style and
    // log word must follow.
    struct Case {
        const char* what;
        std::function<void()> guasta;
        std::function<QString()> usa; // runs the dialog; what the message must name
        // The message code: it looks up the expected text and must end the message title.
        const char* codice;
        // Compared with the style of the one message shown.
        int stile;
        const char* parolaDelDatabase; // in the log, not shown
        std::function<void()> ripara;  // nullptr: nothing to put back
    };
    const Case cases[] = {
        {"pipe length refused",
         [&] {
             // Drawing layer 1 of a cleared drawing is bound to the layer file, as the pipe
             // dialog's own test does before it adds segments.
             cad().clearDrawing(sheetBase(*layer));
             engine->SetCurrentLayer(1);
             engine->BindLayerFile((sheetBase(*layer) + "_base").toStdString());
             // Segment 7 of layer L1 has a stored effective length of 0. The dialog therefore has
             // a row to show, and a changed length to write.
             db().Execute(
                 QStringLiteral("INSERT INTO Pipe (codProgetto, CodLayer, Tratto, IDTratto, Metri, LEff) "
                                "VALUES ('P1', 'L1', 7, 'x', 3, 0)"));
             // The trigger aborts every UPDATE on Pipe, so the write of the typed length fails.
             // "refused by trigger" is the text the log must hold.
             db().Execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Pipe "
                                         "BEGIN SELECT RAISE(ABORT, 'refused by trigger'); END"));
         },
         [&] {
             show("frmPipeLenght", [](forms::Form& d) {
                 // 5 differs from the stored 0, so Return leads to a write, and the trigger
                 // refuses it.
                 d(QStringLiteral("txtLenght")).SetText(QStringLiteral("5"));
                 pressKey(d(QStringLiteral("txtLenght")), Qt::Key_Return);
             });
             Windows::Get<frmPipeLenght>().ShowModal();
             // The refused segment's Tratto number, which the message must name.
             return QStringLiteral("7");
         },
         "Fin06", forms::msg::Exclamation, "refused by trigger",
         [&] { db().Execute(QStringLiteral("DROP TRIGGER refuse")); }},
        {"pipe sections unreadable",
         [&] { db().Execute(QStringLiteral("ALTER TABLE Pipe RENAME TO PipeX")); },
         [&] {
             show("frmPipeLenght");
             Windows::Get<frmPipeLenght>().ShowModal();
             return QStringLiteral("L1");
         },
         "Fin05", forms::msg::Exclamation, "Pipe",
         [&] { db().Execute(QStringLiteral("ALTER TABLE PipeX RENAME TO Pipe")); }},
        {"room not saved",
         [&] {
             // A drawn room is made current so the dialog opens. Renaming Locali then makes the
             // save fail.
             layer->curLocale = &drawRoom(0, 0);
             db().Execute(QStringLiteral("ALTER TABLE Locali RENAME TO LocaliX"));
         },
         [&] {
             frmLocale& dialog = Windows::Get<frmLocale>();
             // In "update" mode, OK writes the room's row, and that write fails here.
             dialog.tipoOperazione = QStringLiteral("update");
             show("frmLocale", [](forms::Form& d) {
                 d(QStringLiteral("txtCodLocale")).SetText(QString());
                 type(d(QStringLiteral("txtCodLocale")), QStringLiteral("NEW"));
                 press(d, "cmdConferma");
                 // The dialog stays open after the failure, so Quit is needed to end ShowModal.
                 EXPECT_TRUE(d.IsLoaded()) << "the user may try again";
                 press(d, "cmdAnnulla");
             });
             dialog.ShowModal();
             // The message names the code that was typed, not the room's old code.
             return QStringLiteral("NEW");
         },
         "Fin07", forms::msg::Critical, "Locali",
         [&] { db().Execute(QStringLiteral("ALTER TABLE LocaliX RENAME TO Locali")); }},
        {"fan-coil models unreadable",
         [&] { ASSERT_TRUE(QFile::remove(folder->File(QStringLiteral("Archivi/FCM.mdb")))); },
         [&] {
             // The dialog opens with no current unit.
             layer->curui = nullptr;
             show("frmUI");
             Windows::Get<frmUI>().ShowModal();
             // An empty object: the prompt must be the message text alone, with no blank line.
             return QString();
         },
         "Fin08", forms::msg::Exclamation, "FCM", nullptr},
        {"super-master codes unreadable",
         [&] { ASSERT_TRUE(QFile::remove(folder->File(QStringLiteral("Archivi/SuperMaster.mdb")))); },
         [&] {
             layer->curui = nullptr;
             QString tipo;
             show("frmUE", [&](forms::Form& d) {
                 messages.Clear(); // the codes of the first type, if the dialog reads them when it opens
                 // Entry 1's text is taken before it is chosen, because the message must name that
                 // type.
                 tipo = combo(d, "cmbSuperMaster").itemText(1);
                 choose(combo(d, "cmbSuperMaster"), 1);
             });
             Windows::Get<frmUE>().ShowModal();
             return tipo;
         },
         "Fin10", forms::msg::Exclamation, "SuperMaster", nullptr},
        {"super-master types unreadable",
         [&] { ASSERT_TRUE(QFile::remove(folder->File(QStringLiteral("Archivi/Terminali.mdb")))); },
         [&] {
             layer->curui = nullptr;
             show("frmUE");
             Windows::Get<frmUE>().ShowModal();
             return QString();
         },
         "Fin09", forms::msg::Exclamation, "Terminali", nullptr},
    };
    // The cases run one after another on the same fixture.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Italian first. The expected text is taken in this language and later compared with the
        // English one.
        traduzioni->linguaVideo = 0;
        c.guasta();
        // Cleared after the damage, so only a message the dialog shows is counted. The log is
        // taken at the same point.
        messages.Clear();
        const NoticeLog log;
        const QString oggetto = c.usa();

        ASSERT_EQ(messages.Shown().size(), 1u);
        const auto& shown = messages.Shown()[0];
        const QString testo = traduzioni->GetMessage(QLatin1String(c.codice));
        // Example: for Fin06 the prompt is the text, then "\n\n", then "7". For Fin08 and Fin09
        // the object is empty, so the prompt is the text alone.
        EXPECT_EQ(shown.prompt, oggetto.isEmpty() ? testo : testo + QStringLiteral("\n\n") + oggetto);
        EXPECT_TRUE(shown.title.endsWith(QLatin1String(c.codice))) << shown.title.toStdString();
        EXPECT_EQ(shown.style, c.stile);
        EXPECT_TRUE(log.Text().contains(QLatin1String(c.parolaDelDatabase))) << log.Text().toStdString();
        // Switching to English and comparing shows the code has a text of its own in each
        // language.
        english();
        EXPECT_NE(traduzioni->GetMessage(QLatin1String(c.codice)), testo) << "a text of each language";
        // The cases share one database, so a trigger or renamed table left behind would break
        // every case after it.
        if (c.ripara)
            c.ripara();
    }
}

} // namespace
