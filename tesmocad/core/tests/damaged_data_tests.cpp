// Damaged, missing and read-only data replayed on fresh copies of the application folder:
// each case ends in a message (or in silence where nothing is wrong for the user), never in
// an abort, and the files the case names are left byte for byte as they were.
#include "core/StartupReadAhead.h"
#include "core/Windows.h"
#include "core/browser/frmOpen.h"
#include "core/frmStart.h"
#include "core/modPrincipale.h"
#include "core/projects/frmProject.h"
#include "core/tests/fixture.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QTableWidget>

#include <sqlite3.h>

#include <functional>

namespace
{

// Runs SQL on a database file of the copy before the program touches it.
void sql(const QString& file, const char* statements)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    // sqlite3_exec runs the statements in order, stops at the first failure, and leaves its
    // message in error.
    const int rc = sqlite3_exec(db, statements, nullptr, nullptr, &error);
    // The message is copied before sqlite3_free because the assertion below prints it after the
    // free.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    // The handle is closed before the assertion, since a failing ASSERT_EQ returns from this
    // helper at once.
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Overwrites bytes in place from offset at. ReadWrite does not truncate, so bytes past the written
// range keep their values. A failing ASSERT here leaves only this helper.
void scrivi(const QString& file, const QByteArray& bytes, qint64 at = 0)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(at));
    f.write(bytes);
}

// Returns the SHA-256 of all the bytes, or "missing" when the file cannot be opened. A file that
// vanishes between two calls therefore compares unequal, while one missing both times compares
// equal.
QByteArray impronta(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return "missing";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// One Progetti row with code P1, the project that the Layers rows of progettoCon belong to.
const char* const kProgetto = "INSERT INTO Progetti (codProgetto, Cliente, Progettista, Data) VALUES ('P1', "
                              "'C', 'D', '2026-01-02T00:00:00');";

// The argument is a VALUES tuple that must give the twelve columns in the order listed; for
// example, its tenth value lands in Altezza.
std::string progettoCon(const char* layer)
{
    return std::string(kProgetto) +
           "INSERT INTO Layers (codProgetto, codLayer, Descrizione, UMSelected, StatoProgetto, ViewXMax, "
           "ViewXMin, ViewYMax, ViewYMin, Altezza, TipoImpianto, NumeroTubiImpianto) VALUES " +
           layer + ";";
}

// Avvio only starts the program; ApriProgetti then runs start-page command 1, and NuovoProgetto
// runs command 0.
enum class Azione { Avvio, ApriProgetti, NuovoProgetto };

enum class Esito {
    Silenzio,  // nothing is wrong for the user: no message
    Messaggio, // one or more messages, the window goes on
};

// invariato names the file whose bytes are compared before and after the run. verifica runs only
// when Main returned true. codice, when set, must end the first message's title.
struct Caso {
    const char* nome;
    std::function<void(const AppFolder&)> guasta;
    Azione azione;
    Esito esito;
    const char* invariato; // file that must keep its bytes, below the application folder
    std::function<void()> verifica = {};
    const char* codice = nullptr; // the message expected first, by its code
};

// Lets gtest show a failing case by its name instead of by the struct's bytes.
void PrintTo(const Caso& caso, std::ostream* os)
{
    *os << caso.nome;
}

const QString kProgetti = QStringLiteral("Progetti/Progetti.mdb");
const QString kClima = QStringLiteral("Localita/DatiClimatici.mdb");

// Builds the list anew on each call; the read-ahead suite gets its cases through casiDiAvvio.
std::vector<Caso> casi()
{
    return {
        {"date that is not a date is listed without one",
         [](const AppFolder& f) {
             // Only codProgetto and Data are given, and Data is not a date; the project must still
             // appear as one row.
             sql(f.File(kProgetti), "INSERT INTO Progetti (codProgetto, Data) VALUES ('P1', 'yesterday');");
         },
         Azione::ApriProgetti, Esito::Silenzio, nullptr,
         [] {
             auto& grid =
                 *static_cast<QTableWidget*>(Windows::Get<frmOpen>()(QStringLiteral("flxProgetti")).widget());
             EXPECT_EQ(grid.rowCount(), 1);
         }},
        {"text in a number column of Layers",
         [](const AppFolder& f) {
             // The tenth value, 'alto', is text in Altezza, where the other cases put 2.7.
             sql(f.File(kProgetti),
                 progettoCon("('P1', 'L1', 'x', 0, 0, 10, 0, 10, 0, 'alto', 0, 0)").c_str());
         },
         Azione::ApriProgetti, Esito::Messaggio, nullptr},
        {"Layers value out of its range",
         [](const AppFolder& f) {
             // The fourth value, 99999, goes into UMSelected.
             sql(f.File(kProgetti),
                 progettoCon("('P1', 'L1', 'x', 99999, 0, 10, 0, 10, 0, 2.7, 0, 0)").c_str());
         },
         Azione::ApriProgetti, Esito::Messaggio, nullptr},
        {"Layers id above 2^32",
         [](const AppFolder& f) {
             // 5000000000 is above 2^32 = 4294967296, so the ID does not fit in 32 bits.
             sql(f.File(kProgetti), (progettoCon("('P1', 'L1', 'x', 0, 0, 10, 0, 10, 0, 2.7, 0, 0)") +
                                     "UPDATE Layers SET ID = 5000000000;")
                                        .c_str());
         },
         Azione::ApriProgetti, Esito::Messaggio, nullptr},
        {"Layers table dropped",
         [](const AppFolder& f) {
             // The project row is written before the table goes, so P1 is listed while Layers no
             // longer exists.
             sql(f.File(kProgetti), (std::string(kProgetto) + "DROP TABLE Layers;").c_str());
         },
         Azione::ApriProgetti, Esito::Messaggio, nullptr},
        {"Progetti table dropped", [](const AppFolder& f) { sql(f.File(kProgetti), "DROP TABLE Progetti;"); },
         Azione::Avvio, Esito::Messaggio, nullptr,
         [] {
             // Start-up still reaches the start page, but Open project (index 1) must be disabled.
             frmStart& start = Windows::Get<frmStart>();
             EXPECT_TRUE(start.IsLoaded());
             EXPECT_FALSE(start(QStringLiteral("lbComandi"), 1).Enabled());
         }},
        {"Progetti.mdb overwritten with garbage",
         [](const AppFolder& f) { scrivi(f.File(kProgetti), QByteArray(8192, '\x07'), 0); }, Azione::Avvio,
         Esito::Messaggio, "Progetti/Progetti.mdb"},
        {"empty Progetti.mdb",
         [](const AppFolder& f) { QFile(f.File(kProgetti)).resize(0); },
         Azione::Avvio,
         Esito::Messaggio,
         "Progetti/Progetti.mdb",
         {},
         "ROB01"},
        {"full disk under Progetti.mdb",
         [](const AppFolder& f) {
             // Every write of the database's journal ends as on a full disk.
             sql(f.File(kProgetti), "PRAGMA journal_mode=DELETE;");
             ASSERT_TRUE(
                 QFile::link(QStringLiteral("/dev/full"), f.File(kProgetti) + QStringLiteral("-journal")));
         },
         Azione::Avvio,
         Esito::Messaggio,
         "Progetti/Progetti.mdb",
         {},
         "ROB08"},
        {"empty climate database on New project", [](const AppFolder& f) { QFile(f.File(kClima)).resize(0); },
         Azione::NuovoProgetto, Esito::Messaggio, "Localita/DatiClimatici.mdb"},
        {"climate database missing on New project", [](const AppFolder& f) { QFile::remove(f.File(kClima)); },
         Azione::NuovoProgetto, Esito::Messaggio, nullptr,
         [] {
             frmProject& dialog = Windows::Get<frmProject>();
             EXPECT_TRUE(dialog.IsLoaded());
             // The country the new project gets by default is still offered.
             EXPECT_EQ(static_cast<QComboBox*>(dialog(QStringLiteral("cmbCountry")).widget())->currentText(),
                       QStringLiteral("Italy"));
         }},
        {"climate database damaged on New project",
         [](const AppFolder& f) { scrivi(f.File(kClima), QByteArray(4096, '\x01'), 0); },
         Azione::NuovoProgetto, Esito::Messaggio, "Localita/DatiClimatici.mdb"},
        {"climate database without its localities",
         [](const AppFolder& f) { sql(f.File(kClima), "DROP TABLE Localita;"); }, Azione::NuovoProgetto,
         Esito::Messaggio, "Localita/DatiClimatici.mdb"},
        {"Testi.mdb overwritten with garbage",
         [](const AppFolder& f) {
             scrivi(f.File(QStringLiteral("Archivi/Testi.mdb")), QByteArray(8192, '\x05'), 0);
         },
         Azione::Avvio, Esito::Messaggio, "Archivi/Testi.mdb"},
        {"read-only Archivi and Testi.mdb",
         [](const AppFolder& f) {
             // With Archivi kept readable and enterable but not writable, nothing can be created
             // inside it; start-up must still show no message.
             QFile(f.File(QStringLiteral("Archivi/Testi.mdb"))).setPermissions(QFileDevice::ReadOwner);
             QFile(f.File(QStringLiteral("Archivi")))
                 .setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
         },
         Azione::Avvio, Esito::Silenzio, "Archivi/Testi.mdb",
         [] { EXPECT_TRUE(Windows::Get<frmStart>().IsLoaded()); }},
    };
}

class DamagedDataTest : public ProgramTest, public ::testing::WithParamInterface<Caso>
{
  protected:
    // Runs for every case, also where Archivi was never changed. The temporary folder is removed
    // later, when the fixture's AppFolder is destroyed.
    void TearDown() override
    {
        // The folder must be writable again for the temporary folder to be removed.
        QFile(folder->File(QStringLiteral("Archivi")))
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ProgramTest::TearDown();
    }

    // Damages the folder, starts the program on it (reading ahead first, as the program's
    // main does, when asked) and does the case's action.
    void replay(bool readAhead);
};

void DamagedDataTest::replay(bool readAhead)
{
    const Caso& caso = GetParam();
    caso.guasta(*folder);
    // An ASSERT failing inside sql or scrivi returned only from that helper; this stops the replay
    // on a copy that was not damaged as the case meant.
    if (HasFatalFailure())
        return;
    const QString invariato = caso.invariato ? folder->File(QString::fromLatin1(caso.invariato)) : QString();
    // The hash is taken after the damage, so the damaged bytes are what must stay; with no
    // invariato both values stay empty and the final comparison is skipped.
    const QByteArray prima = invariato.isEmpty() ? QByteArray() : impronta(invariato);

    bool avviato = false;
    // avviato stays false when Main returns false or throws, and verifica is then skipped.
    ASSERT_NO_THROW({
        if (readAhead)
            StartReadingAhead(folder->Path());
        avviato = Main(folder->Path());
        if (avviato && caso.azione != Azione::Avvio) {
            frmStart& start = Windows::Get<frmStart>();
            // Start-up messages are dropped, so for these actions only what the command shows is
            // judged.
            messages.Clear();
            start.EseguiComando(caso.azione == Azione::ApriProgetti ? 1 : 0);
        }
    });

    if (caso.esito == Esito::Silenzio) {
        // gtest builds the streamed text only when the expectation fails, so front() is reached
        // only with a message present.
        EXPECT_TRUE(messages.Shown().empty()) << messages.Shown().front().prompt.toStdString();
    } else {
        // Ending here when nothing was shown guarantees Shown()[0] below has an element.
        ASSERT_FALSE(messages.Shown().empty());
        // For example, codice "ROB01" passes a first title ending in "ROB01".
        if (caso.codice) {
            EXPECT_TRUE(messages.Shown()[0].title.endsWith(QLatin1String(caso.codice)))
                << messages.Shown()[0].title.toStdString() << ": "
                << messages.Shown()[0].prompt.toStdString();
        }
        // Every message is checked, not only the first: none may carry the missing-code text or,
        // in any case, SQLite's wording.
        for (const auto& shown : messages.Shown()) {
            EXPECT_FALSE(shown.prompt.contains(QStringLiteral("Error code not found")))
                << shown.prompt.toStdString();
            // The database's own words go to the log, not to the user.
            for (const char* technical : {"no such", "SQLITE", "malformed", "not a database", "datatype"})
                EXPECT_FALSE(shown.prompt.contains(QLatin1String(technical), Qt::CaseInsensitive))
                    << shown.prompt.toStdString();
        }
    }
    if (caso.azione == Azione::ApriProgetti) {
        frmOpen* browser = Windows::Existing<frmOpen>();
        // Existing gives null when no browser was made, and the && turns that into a failure.
        EXPECT_TRUE(browser && browser->IsLoaded()) << "the browser stays open on what it could read";
    }
    if (caso.verifica && avviato)
        caso.verifica();
    if (!invariato.isEmpty()) {
        // Releasing first means whatever the program writes while closing windows and services is
        // part of the second hash.
        Windows::ReleaseAll();
        RilasciaGlobali();
        EXPECT_EQ(impronta(invariato), prima);
    }
}

TEST_P(DamagedDataTest, EndsInAMessageAndKeepsTheData)
{
    replay(false);
}

// Start-up read ahead, on a worker thread before the application object, meets the damage
// where start-up reading in line does, and tells it alike.
class DamagedDataReadAheadTest : public DamagedDataTest
{
};

TEST_P(DamagedDataReadAheadTest, EndsInAMessageAndKeepsTheData)
{
    replay(true);
}

// Replaces each character that is not a letter or digit with '_', so "empty Progetti.mdb" becomes
// "empty_Progetti_mdb". The unsigned char cast keeps std::isalnum defined for bytes above 127.
std::string nomeDelCaso(const ::testing::TestParamInfo<Caso>& info)
{
    std::string name;
    for (const char* c = info.param.nome; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// Keeps the six start-up cases, since read ahead belongs to start-up only.
std::vector<Caso> casiDiAvvio()
{
    std::vector<Caso> avvio;
    for (const Caso& caso : casi())
        if (caso.azione == Azione::Avvio)
            avvio.push_back(caso);
    return avvio;
}

INSTANTIATE_TEST_SUITE_P(Casi, DamagedDataTest, ::testing::ValuesIn(casi()), nomeDelCaso);
// Both suites use the prefix Casi; their fixture names keep the full test names distinct.
INSTANTIATE_TEST_SUITE_P(Casi, DamagedDataReadAheadTest, ::testing::ValuesIn(casiDiAvvio()), nomeDelCaso);

} // namespace
