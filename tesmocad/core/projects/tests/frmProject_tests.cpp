// The project dialog played as a user would: through the start page's New project, by
// typing into its boxes and pressing its buttons.
#include "core/Windows.h"
#include "core/clsEdificio.h"
#include "core/frmStart.h"
#include "core/modPrincipale.h"
#include "core/projects/clsProgetti.h"
#include "core/projects/frmProject.h"
#include "core/tests/fixture.h"
#include "dao/dao.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace
{

// The dialog's control `name` as a combo box; the cast assumes the control is one.
QComboBox& combo(frmProject& dialog, const char* name)
{
    return *static_cast<QComboBox*>(dialog(QString::fromLatin1(name)).widget());
}

// The entries of a combo box in order.
QStringList voci(const QComboBox& box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

// Keys as the keyboard sends them, one press per character.
void digita(forms::Control& box, const QString& text)
{
    // Each character goes as a key press with key code 0 and its text, so the code box's event
    // filter sees it as it would a typed key.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box.widget(), &press);
    }
}

// The user picks an entry of a drop-down list.
void scegli(QComboBox& box, const QString& text)
{
    // A missing entry fails the test; setCurrentIndex fires currentIndexChanged, which the dialog
    // reloads on, and activated follows as after a click.
    const int index = box.findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box.setCurrentIndex(index);
    emit box.activated(index);
}

void premi(frmProject& dialog, const char* button)
{
    // click() emits the button's clicked, which reaches the dialog's Click handler.
    static_cast<QPushButton*>(dialog(QString::fromLatin1(button)).widget())->click();
}

class ProjectDialogTest : public ProgramTest
{
  protected:
    void SetUp() override
    {
        // The services are started on the fixture's folder before any window is opened.
        ProgramTest::SetUp();
        StartServices();
    }

    frmStart& start()
    {
        // The start page is loaded each time it is fetched.
        frmStart& page = Windows::Get<frmStart>();
        page.Load();
        return page;
    }
    frmProject& nuovoProgetto()
    {
        // Command 0 of the start page opens the dialog; it is then found among the existing
        // windows, not created here.
        start().EseguiComando(0);
        frmProject* dialog = Windows::Existing<frmProject>();
        if (!dialog)
            throw std::runtime_error("New project opened no dialog");
        return *dialog;
    }
    frmProject& modificaProgetto(const QString& code)
    {
        // Opens the edit the way the browser does: Metodo "Upgrade", code box disabled, then the
        // stored row loaded.
        frmProject& dialog = Windows::Get<frmProject>();
        dialog.Load();
        dialog.Metodo = QStringLiteral("Upgrade");
        dialog(QStringLiteral("txtProjectCode")).SetEnabled(false);
        dialog.loadDatiProgetto(code);
        return dialog;
    }
    // A stored project with design values that the dialog does not show.
    void progettoEsistente(const QString& code)
    {
        // Spain/Madrid, a summer design value and category 4: values the dialog must show (place)
        // or leave untouched (the rest).
        clsDatiProgetto record;
        record.Code = code;
        record.customer = QStringLiteral("Old customer");
        record.Data = QStringLiteral("01/01/2020");
        record.Nazione = QStringLiteral("Spain");
        record.Localita = QStringLiteral("Madrid");
        record.TeEstiva = 37;
        record.codDestinazione = 4;
        // A separate register writes the row, so the dialog finds it only through the database.
        clsProgetti().addProgetto(record);
    }
    clsDatiProgetto salvato(const QString& code)
    {
        clsDatiProgetto record;
        // A fresh register reads back what is stored, not what the dialog holds.
        clsProgetti().loadDatiProgetto(code, record);
        return record;
    }
    QVariant colonna(const QString& code, const QString& column)
    {
        // Its own handle, to read columns the register does not load into the record.
        auto db = dao::OpenDatabase(folder->File(QStringLiteral("Progetti/Progetti.mdb")));
        auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM Progetti WHERE codProgetto = ?"), {code});
        return rs->RecordCount() > 0 ? rs->Value(column) : QVariant();
    }
    QStringList codiciMostrati() const
    {
        QStringList codes;
        // Each shown message's title carries its code after "Message: "; the codes are gathered in
        // the order shown.
        for (const auto& shown : messages.Shown())
            codes << shown.title.section(QStringLiteral("Message: "), 1);
        return codes;
    }
};

TEST_F(ProjectDialogTest, NewUserCreatesAProjectAndFindsItAfterARestart)
{
    // Entry 1 of the start page's command list stays disabled until a project exists.
    EXPECT_FALSE(start()(QStringLiteral("lbComandi"), 1).Enabled()) << "no project yet";

    frmProject& dialog = nuovoProgetto();
    ASSERT_TRUE(dialog.IsLoaded());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.Metodo, "New");
    EXPECT_EQ(beeps.Count(), 0) << "the window has its texts";
    // The translations applied at load replace the English captions set in code; no beep is
    // expected while they load.
    EXPECT_EQ(dialog.Caption(), "Dati progetto");
    EXPECT_EQ(dialog(QStringLiteral("cmdSave")).Caption(), "Salva");
    EXPECT_EQ(dialog(QStringLiteral("Command1")).Caption(), "?");
    for (const char* box : {"txtProjectCode", "txtProjectName", "txtCliente", "txtProgettista"})
        EXPECT_TRUE(dialog(QString::fromLatin1(box)).Text().isEmpty()) << box;
    // A new project's date box shows today as dd/MM/yyyy.
    EXPECT_EQ(dialog(QStringLiteral("txtData")).Text(),
              QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(voci(combo(dialog, "cmbCountry")), (QStringList{"Italy", "Spain"}));
    // The climate data offers Italy and Spain; a new project starts on Italy and Roma.
    EXPECT_EQ(combo(dialog, "cmbCountry").currentText(), "Italy");
    EXPECT_EQ(combo(dialog, "cmbLocalita").currentText(), "Roma");

    digita(dialog(QStringLiteral("txtProjectCode")), QStringLiteral("ab1 "));
    // Letters are upper-cased as typed; the trailing space stays in the box and goes only on save,
    // which stores "AB1".
    EXPECT_EQ(dialog(QStringLiteral("txtProjectCode")).Text(), "AB1 ");

    scegli(combo(dialog, "cmbCountry"), QStringLiteral("Spain"));
    // Choosing Spain reloads the localities from the climate data, first entry selected.
    EXPECT_EQ(voci(combo(dialog, "cmbLocalita")),
              (QStringList{"Barcelona", "Madrid", "Sevilla", "Valencia"}));
    EXPECT_EQ(combo(dialog, "cmbLocalita").currentText(), "Barcelona");
    scegli(combo(dialog, "cmbLocalita"), QStringLiteral("Sevilla"));

    digita(dialog(QStringLiteral("txtProjectName")), QStringLiteral("Offices"));
    digita(dialog(QStringLiteral("txtCliente")), QStringLiteral("Rossi & Co"));
    digita(dialog(QStringLiteral("txtProgettista")), QStringLiteral("anna"));
    dialog(QStringLiteral("txtData")).SetText(QStringLiteral("03/04/2024"));
    // A save with nothing to complain about shows no message, closes the dialog and makes AB1 the
    // building's project.
    premi(dialog, "cmdSave");

    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_FALSE(dialog.IsLoaded());
    EXPECT_EQ(edificio->codProgetto, "AB1");
    EXPECT_EQ(edificio->datiProgetto.customer, "Rossi & Co");

    // Quit and start again.
    Windows::ReleaseAll();
    // Globals are released and services restarted, so the row is read back as a new run would.
    RilasciaGlobali();
    StartServices();
    EXPECT_TRUE(start()(QStringLiteral("lbComandi"), 1).Enabled());
    const clsDatiProgetto row = salvato(QStringLiteral("AB1"));
    EXPECT_EQ(row.Denominazione, "Offices");
    EXPECT_EQ(row.customer, "Rossi & Co");
    EXPECT_EQ(row.salesRep, "anna") << "only the code is upper-cased";
    EXPECT_EQ(row.Data, "03/04/2024");
    EXPECT_EQ(row.Nazione, "Spain");
    EXPECT_EQ(row.Localita, "Sevilla");
    // The dialog holds no category or design values, so a new project stores zeros.
    EXPECT_EQ(colonna(QStringLiteral("AB1"), QStringLiteral("codDestinazione")).toInt(), 0);
    EXPECT_EQ(colonna(QStringLiteral("AB1"), QStringLiteral("TeEstiva")).toFloat(), 0.0f);
}

TEST_F(ProjectDialogTest, SaveChecksCodeDateAndOverwrite)
{
    struct Case {
        const char* what;
        const char* metodo;
        QString code;
        QString date;
        int answer;
        QStringList messages; // message codes shown, in order
        bool written;
        const char* damage = nullptr;  // SQL run on the project database before the save
        const char* longBox = nullptr; // a box given a text of `length` characters (pasted)
        int length = 0;
    } cases[] = {
        {"blank code", "New", QStringLiteral("   "), QStringLiteral("01/02/2024"), 0, {"015"}, false},
        {"blank code and bad date", "New", QString(), QStringLiteral("x"), 0, {"015"}, false},
        {"invalid date", "New", QStringLiteral("NEW1"), QStringLiteral("31/02/2024"), 0, {"019"}, false},
        {"existing code, No",
         "New",
         QStringLiteral("OLD"),
         QStringLiteral("01/02/2024"),
         forms::msg::No,
         {"016"},
         false},
        {"existing code, Yes",
         "New",
         QStringLiteral(" old "),
         QStringLiteral("01/02/2024"),
         forms::msg::Yes,
         {"016"},
         true},
        {"edit never asks", "Upgrade", QStringLiteral("OLD"), QStringLiteral("01/02/2024"), 0, {}, true},
        {"new code", "New", QStringLiteral("NEW1"), QStringLiteral("01/02/2024"), 0, {}, true},
        {"database refuses the row",
         "New",
         QStringLiteral("NEW1"),
         QStringLiteral("01/02/2024"),
         0,
         {"ROB03"},
         false,
         "CREATE TRIGGER refuse BEFORE INSERT ON Progetti BEGIN SELECT RAISE(ABORT, 'refused by trigger'); "
         "END"},
        // A text longer than its column is refused, not cut; one that fits is stored whole.
        {"name of 101",
         "New",
         QStringLiteral("NEW1"),
         QStringLiteral("01/02/2024"),
         0,
         {"LUN01"},
         false,
         nullptr,
         "txtProjectName",
         101},
        {"customer of 300",
         "Upgrade",
         QStringLiteral("OLD"),
         QStringLiteral("01/02/2024"),
         0,
         {"LUN01"},
         false,
         nullptr,
         "txtCliente",
         300},
        {"designer of 101",
         "New",
         QStringLiteral("NEW1"),
         QStringLiteral("01/02/2024"),
         0,
         {"LUN01"},
         false,
         nullptr,
         "txtProgettista",
         101},
        {"name of 100",
         "New",
         QStringLiteral("NEW1"),
         QStringLiteral("01/02/2024"),
         0,
         {},
         true,
         nullptr,
         "txtProjectName",
         100},
    };
    // Each case starts from a new folder with a stored OLD project and an empty message log, so no
    // case sees another's rows or messages.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Windows::ReleaseAll();
        RilasciaGlobali();
        folder = std::make_unique<AppFolder>();
        StartServices();
        progettoEsistente(QStringLiteral("OLD"));
        // The damage here is a trigger that aborts every insert, so the register's write fails
        // inside the save.
        if (c.damage)
            dao::OpenDatabase(folder->File(QStringLiteral("Progetti/Progetti.mdb")))
                ->Execute(QString::fromLatin1(c.damage));
        messages.Clear();

        frmProject& dialog = QString::fromLatin1(c.metodo) == "New" ? nuovoProgetto()
                                                                    : modificaProgetto(QStringLiteral("OLD"));
        // Set directly, bypassing the key filter: the save itself upper-cases and trims, as " old
        // " matching OLD shows.
        dialog(QStringLiteral("txtProjectCode")).SetText(c.code);
        dialog(QStringLiteral("txtCliente")).SetText(QStringLiteral("New customer"));
        dialog(QStringLiteral("txtData")).SetText(c.date);
        // A long text set in one go, as a paste would be; only the code box limits length as it is
        // typed.
        if (c.longBox)
            dialog(QString::fromLatin1(c.longBox)).SetText(QString(c.length, QLatin1Char('n')));
        // The answer queued for the overwrite question; 0 queues none.
        if (c.answer)
            messages.Answer(c.answer);
        premi(dialog, "cmdSave");

        // A blank code with a bad date shows only 015: the date is checked only once a code is
        // given.
        EXPECT_EQ(codiciMostrati(), c.messages);
        for (const auto& shown : messages.Shown())
            EXPECT_FALSE(shown.prompt.contains(QLatin1String("trigger")))
                << "the database's own words are for the log";
        // A written save closes the window; every refusal, the database's included, keeps it open.
        EXPECT_EQ(dialog.IsLoaded(), !c.written) << "a refused save keeps the window open";
        const QString stored = c.code.trimmed().toUpper();
        // A blank code stores nothing to look up, so the row checks are skipped.
        if (stored.isEmpty())
            continue;
        // "New customer" is found only where the save went through.
        EXPECT_EQ(salvato(stored).customer == "New customer", c.written);
        if (c.written && c.longBox)
            EXPECT_EQ(salvato(stored).Denominazione, QString(c.length, QLatin1Char('n')));
        if (c.written) {
            EXPECT_EQ(edificio->codProgetto, stored);
            EXPECT_EQ(salvato(stored).Data, "01/02/2024");
        }
        // Where OLD is rewritten (Yes to overwrite, or an edit), the stored summer value and
        // category stay as progettoEsistente wrote them.
        if (stored == "OLD") {
            // The design values and the use category are not the dialog's to overwrite.
            EXPECT_FLOAT_EQ(colonna(stored, QStringLiteral("TeEstiva")).toFloat(), 37.0f);
            EXPECT_EQ(colonna(stored, QStringLiteral("codDestinazione")).toInt(), 4);
        }
    }
}

TEST_F(ProjectDialogTest, EditShowsTheStoredProjectAndReportsTheSavedRow)
{
    progettoEsistente(QStringLiteral("OLD"));
    frmProject& dialog = modificaProgetto(QStringLiteral("OLD"));
    EXPECT_EQ(dialog(QStringLiteral("txtProjectCode")).Text(), "OLD");
    EXPECT_EQ(dialog(QStringLiteral("txtCliente")).Text(), "Old customer");
    EXPECT_EQ(dialog(QStringLiteral("txtData")).Text(), "01/01/2020");
    EXPECT_EQ(combo(dialog, "cmbCountry").currentText(), "Spain");
    // The locality list belongs to Spain; its first entry is Barcelona while the stored Madrid is
    // the one selected.
    EXPECT_EQ(voci(combo(dialog, "cmbLocalita")).first(), "Barcelona");
    EXPECT_EQ(combo(dialog, "cmbLocalita").currentText(), "Madrid");

    QStringList reported;
    // Connected with the dialog as context, so the connection ends with the dialog.
    QObject::connect(
        &dialog, &frmProject::ProgettoModificato, &dialog,
        [&](const QString& code, const QString& customer, const QString& designer, const QString& date) {
            reported = {code, customer, designer, date};
        });
    dialog(QStringLiteral("txtCliente")).SetText(QStringLiteral("  Trimmed  "));
    premi(dialog, "cmdSave");
    // Customer trimmed, designer empty since OLD was stored without one, date as stored.
    EXPECT_EQ(reported, (QStringList{"OLD", "Trimmed", "", "01/01/2020"}));
}

TEST_F(ProjectDialogTest, AStoredPlaceMissingFromTheClimateDataShowsTheFirstOne)
{
    clsDatiProgetto record;
    record.Code = QStringLiteral("FAR");
    record.Nazione = QStringLiteral("Atlantis");
    record.Localita = QStringLiteral("Poseidonia");
    clsProgetti().addProgetto(record);

    frmProject& dialog = modificaProgetto(QStringLiteral("FAR"));
    // Atlantis is not in the climate data, so the first country, Italy, stays selected with its
    // first locality.
    EXPECT_EQ(combo(dialog, "cmbCountry").currentText(), "Italy");
    EXPECT_EQ(combo(dialog, "cmbLocalita").currentText(), "Bari");
}

TEST_F(ProjectDialogTest, ASecondNewProjectKeepsTheHalfTypedDialog)
{
    frmProject& dialog = nuovoProgetto();
    digita(dialog(QStringLiteral("txtProjectCode")), QStringLiteral("half"));
    scegli(combo(dialog, "cmbCountry"), QStringLiteral("Spain"));

    // A second New project brings the same dialog forward without refilling it: the typed code and
    // Spain stay.
    frmProject& again = nuovoProgetto();
    EXPECT_EQ(&again, &dialog);
    EXPECT_EQ(dialog(QStringLiteral("txtProjectCode")).Text(), "HALF");
    EXPECT_EQ(combo(dialog, "cmbCountry").currentText(), "Spain");

    // Once closed, New project starts afresh.
    premi(dialog, "cmdFine");
    // QUIT unloads the dialog without saving.
    EXPECT_FALSE(dialog.IsLoaded());
    nuovoProgetto();
    // Reopened after unloading, the dialog starts from an empty code and Italy.
    EXPECT_TRUE(dialog(QStringLiteral("txtProjectCode")).Text().isEmpty());
    EXPECT_EQ(combo(dialog, "cmbCountry").currentText(), "Italy");
    // The half-typed code was never stored.
    EXPECT_FALSE(clsProgetti().esisteProgetto(QStringLiteral("HALF")));
}

} // namespace
