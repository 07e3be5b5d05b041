// The report window as the plan window's Print command opens it: tables pointed at the
// application's databases, the print language recorded, the busy pointer until the single
// tick, and the viewer scripted as the user drives it.
#include "bom_fixture.h"

#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "core/Windows.h"
#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "core/tests/NoticeLog.h"
#include "output/bom/PuntaDatabase.h"
#include "output/bom/ReportDistinta.h"
#include "output/bom/StampaDistinta.h"
#include "output/bom/frmPrint.h"
#include "report/report.h"
#include "report/tests/pdf_text.h"
#include "report/tests/scripted_viewer_dialogs.h"
#include "report/viewer.h"
#include "userfile/tests/user_file_property.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// The stored path is matched by its file name and mapped below the application folder. An empty
// result leaves the table's settings alone. The cases show that the match is case-sensitive,
// except for Disegni.mdb in a subreport. When several known names appear, a fixed order decides,
// not their place in the string: Offerte beats Testi. ReportFooter beats Testi in a main report,
// but Testi wins in a subreport.
TEST(NuovoNomeDatabase, KnownFileNamesGoBelowTheApplicationFolder)
{
    const QString app = QStringLiteral("/opt/tesmo/");
    struct Case {
        const char* stored;
        bool subreport;
        const char* expected; // below the application folder; "" keeps the table's settings
    };
    const Case cases[] = {
        {"C:\\Program Files\\Tesmo\\Archivi\\Listino.mdb", false, "Archivi/Listino.mdb"},
        {"Offerte.mdb", false, "Archivi/Offerte.mdb"},
        {"D:\\old\\Progetti.mdb", true, "Progetti/Progetti.mdb"},
        {"ReportFooter.mdb", true, "Archivi/ReportFooter.mdb"},
        {"Anagrafe.mdb", false, "Archivi/Anagrafe.mdb"},
        // The drawing database: any case in a subreport, only as written in the main report.
        {"c:\\data\\disegni.mdb", true, "Archivi/Disegni.mdb"},
        {"c:\\data\\disegni.mdb", false, ""},
        {"c:\\data\\Disegni.mdb", false, "Archivi/Disegni.mdb"},
        // The first name in the order wins.
        {"Testi.mdb;Offerte.mdb", false, "Archivi/Offerte.mdb"},
        {"ReportFooter.mdb Testi.mdb", false, "Archivi/ReportFooter.mdb"},
        {"ReportFooter.mdb Testi.mdb", true, "Archivi/Testi.mdb"},
        {"listino.mdb", false, ""},
        {"Other.mdb", true, ""},
    };
    for (const Case& c : cases) {
        // AppPath builds the expected path the same way the code under test does, so the
        // separators agree.
        const QString expected = *c.expected ? AppPath(app, QLatin1String(c.expected)) : QString();
        EXPECT_EQ(NuovoNomeDatabase(QLatin1String(c.stored), app, c.subreport), expected)
            << c.stored << (c.subreport ? " (subreport)" : "");
    }
}

// Every test here starts from a millimetre layer holding one unit (serial card 2, one probe) and
// one 12 m C-Bus network with 2 terminals. That gives CTRFC01, SCCB01, SN01 and 12+2 = 14 m of
// CB2X050.
class frmPrintTest : public bom_test::BomTest
{
  protected:
    void SetUp() override
    {
        BomTest::SetUp();
        addLayer(QStringLiteral("P1"), QStringLiteral("L1"), 0);
        addUnit({.serialCard = 2, .probes = 1});
        addNetwork({"RetiCB", "CB2X050", 12, 2}); // 12 m
    }

    // Answers the viewer's file dialogs with the paths a test puts in pdfAnswer or printAnswer,
    // and records the names the viewer offered in suggestions.
    test_support::ScriptedViewerDialogs viewerDialogs;
};

// Builds the report the window shows and points its tables, then opens every embedded subreport.
// Each table of each report must name an existing file inside the test folder and carry the
// projects password.
TEST_F(frmPrintTest, TheReportTablesPointAtTheApplicationsDatabasesWithThePassword)
{
    auto report = CreaReportDistinta();
    PuntaDatabase(*report, percorsoApp, AppSettings::ProjectsPassword());
    std::vector<report::Report*> reports{report.get()};
    for (const report::Section& section : report->ReportSections())
        for (const report::ReportObject& object : section.objects)
            if (object.Kind == report::ObjectKind::Subreport)
                reports.push_back(&report::Report::OpenEmbeddedReport(object));
    // Exactly one subreport, the cables.
    ASSERT_EQ(reports.size(), 2u) << "the cable subreport";
    for (report::Report* r : reports) {
        for (const report::DatabaseTable& table : r->GetReportDatabase().DatabaseTables()) {
            const auto& connection = table.TableConnectionProperties();
            const QString file = connection.Item(report::ConnectionProperties::DatabaseName);
            EXPECT_TRUE(file.startsWith(QDir::cleanPath(folder->Path()))) << file.toStdString();
            EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
            EXPECT_EQ(connection.Item(report::ConnectionProperties::DatabasePassword),
                      AppSettings::ProjectsPassword());
        }
    }
}

// StampaDistinta runs the bill and opens frmPrint modally. The handler given to modals.On plays
// the user while the window is up, and the bill returns only after the handler unloads the window.
TEST_F(frmPrintTest, PrintShowsTheReportOnceTheTimerTicksAndTheUserSavesItAsPdf)
{
    traduzioni->linguaVideo = 1;
    bool scripted = false;
    modals.On(QStringLiteral("frmPrint"), [&](forms::Form& form) {
        auto& window = static_cast<frmPrint&>(form);
        scripted = true;
        EXPECT_EQ(window.Caption(), QStringLiteral("PreView"));
        EXPECT_TRUE(window.Maximized());
        // Until the single tick: the busy pointer, nothing shown yet.
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EXPECT_TRUE(window.Timer1().isActive());
        EXPECT_EQ(window.Timer1().interval(), 1500);
        EXPECT_TRUE(window.Timer1().isSingleShot());
        EXPECT_EQ(window.QZViewer1().PageCount(), 0);
        // Load has already recorded the screen language, 1, as the print language.
        EXPECT_EQ(column("Archivi/Offerte.mdb", QStringLiteral("SELECT LinguaDiStampa FROM LinguaDiStampa")),
                  QStringList{"1"});

        // Calling the tick handler directly plays the single-shot timer without waiting 1500 ms,
        // and it is meant to run once.
        window.Timer1_Timer();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(window.Timer1().isActive());
        report::Viewer& viewer = window.QZViewer1();
        ASSERT_EQ(viewer.PageCount(), 1);
        // At 100 % zoom the shown page is wider than 700 pixels.
        viewer.SetZoom(100);
        EXPECT_GT(viewer.ShownPageSize().width(), 700);

        viewerDialogs.pdfAnswer = folder->File(QStringLiteral("shown.pdf"));
        ASSERT_TRUE(viewer.SaveAsPdf());
        const QString text = test_support::pdfText(viewerDialogs.pdfAnswer);
        // English texts, because the language is 1. The value 14.0 is the 12 m network plus one
        // metre for each of its 2 terminals.
        for (const char* expected : {"Controls bill of materials", "P1", "L1", "CTRFC01", "SCCB01", "SN01",
                                     "CB2X050", "14.0", "Total", "Page 1 / 1"})
            EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
        // Unloading ends the modal loop, so StampaDistinta can return.
        form.Unload();
    });
    EXPECT_TRUE(StampaDistinta(QStringLiteral("P1"), QStringLiteral("L1")));
    EXPECT_TRUE(scripted);
    // A clean run shows no message and leaves no override cursor.
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The bill's Print (into a PDF file where no printer is installed) and its Save as PDF replace the
// file the user named whole or leave it as it was: the writer's property under the file watch
// (userfile/tests/user_file_property.h).
TEST_F(frmPrintTest, PrintAndSaveAsPdfReplaceTheFileWholeOrLeaveItAsItWas)
{
    modals.On(QStringLiteral("frmPrint"), [&](forms::Form& form) {
        auto& window = static_cast<frmPrint&>(form);
        window.Timer1_Timer();
        report::Viewer& viewer = window.QZViewer1();
        for (const bool print : {true, false}) {
            SCOPED_TRACE(print ? "Print" : "Save as PDF");
            // Puts the target into the answer for the dialog of the chosen command, then runs that
            // command.
            const auto write = [&](const std::filesystem::path& target) {
                QString& answer = print ? viewerDialogs.printAnswer : viewerDialogs.pdfAnswer;
                answer = QString::fromStdString(target.string());
                return print ? viewer.PrintReport() : viewer.SaveAsPdf();
            };
            // Print and Save as PDF each work in their own scratch folder.
            const std::filesystem::path scratch =
                folder->File(print ? QStringLiteral("printed") : QStringLiteral("saved")).toStdString();
            std::filesystem::create_directories(scratch);
            EXPECT_TRUE(userfile::testing::HoldsWholeOrOld(
                scratch,
                [&](const std::string&) {
                    return userfile::testing::Prepared{write, {}, userfile::testing::IsWholePdf};
                },
                6));
        }
        form.Unload();
    });
    EXPECT_TRUE(StampaDistinta(QStringLiteral("P1"), QStringLiteral("L1")));
}

// A bill not written into its file is told with the file's name and the cause, in the user's
// language, and the file stays as it was: a read-only file, a folder that is not there, a full
// disk (in a child whose files may not grow past 4 KiB), by Print and by Save as PDF.
TEST_F(frmPrintTest, ABillNotWrittenIsToldWithItsFileAndWhy)
{
    // Both files get a known content, so the end of the test can check that nothing overwrote it.
    const QString readOnly = folder->File(QStringLiteral("read-only.pdf"));
    const QString full = folder->File(QStringLiteral("full.pdf"));
    for (const QString& file : {readOnly, full}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the bill before");
    }
    // Only the owner may read: writing over this file fails.
    QFile(readOnly).setPermissions(QFileDevice::ReadOwner);
    // Each cause and the message key that must tell it: read-only file, a folder that does not
    // exist, full disk.
    const struct {
        QString file;
        const char* message;
        bool fullDisk;
    } cases[] = {
        {readOnly, "STP11", false},
        {folder->File(QStringLiteral("none/bill.pdf")), "STP13", false},
        {full, "STP10", true},
    };
    for (const int16_t language : {int16_t(0), int16_t(1)}) {
        traduzioni->linguaVideo = language;
        modals.On(QStringLiteral("frmPrint"), [&](forms::Form& form) {
            auto& window = static_cast<frmPrint&>(form);
            window.Timer1_Timer();
            report::Viewer& viewer = window.QZViewer1();
            for (const bool print : {true, false}) {
                for (const auto& c : cases) {
                    SCOPED_TRACE(QStringLiteral("%1 %2, language %3")
                                     .arg(print ? "Print" : "Save as PDF", c.message)
                                     .arg(language)
                                     .toStdString());
                    (print ? viewerDialogs.printAnswer : viewerDialogs.pdfAnswer) = c.file;
                    // The expected text is the message in the current screen language, filled with
                    // the file name in native separators.
                    const QString expected = traduzioni->GetMessage(QString::fromLatin1(c.message))
                                                 .arg(QDir::toNativeSeparators(c.file));
                    messages.Clear();
                    // Without the full-disk case, the command itself returns false and shows
                    // exactly one message.
                    if (!c.fullDisk) {
                        EXPECT_FALSE(print ? viewer.PrintReport() : viewer.SaveAsPdf());
                        ASSERT_EQ(messages.Shown().size(), 1u);
                        EXPECT_EQ(messages.Shown()[0].prompt, expected);
                        continue;
                    }
                    // The full disk is made in a forked child, so the file-size limit and any
                    // messages touch only the child. The child reports through its exit status: 0
                    // only if the command failed and told exactly the expected message.
                    const pid_t child = ::fork();
                    if (child == 0) {
                        // With SIGXFSZ ignored, a write past the limit fails with an error instead
                        // of killing the child.
                        std::signal(SIGXFSZ, SIG_IGN);
                        const rlimit limit{4096, 4096};
                        ::setrlimit(RLIMIT_FSIZE, &limit);
                        const bool done = print ? viewer.PrintReport() : viewer.SaveAsPdf();
                        ::_exit(!done && messages.Shown().size() == 1 &&
                                        messages.Shown()[0].prompt == expected
                                    ? 0
                                    : 1);
                    }
                    int status = 0;
                    ASSERT_EQ(::waitpid(child, &status, 0), child);
                    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                        << "a full disk is not told as such";
                }
            }
            form.Unload();
        });
        EXPECT_TRUE(StampaDistinta(QStringLiteral("P1"), QStringLiteral("L1")));
    }
    traduzioni->linguaVideo = 0;
    // After both languages and both commands, each file still holds its first bytes, and no folder
    // named none was created.
    for (const QString& file : {readOnly, full}) {
        QFile kept(file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("the bill before")) << file.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(folder->File(QStringLiteral("none"))));
}

// The bill speaks the program's language: the file it proposes and the project's operator, as
// the project windows call that field. A window maximised on a desktop without window frames
// has no close box, so the viewer's Close and Escape close it.
TEST_F(frmPrintTest, TheBillSpeaksTheProgramsLanguageAndClosesByCloseOrEscape)
{
    // Language 0 closes the window by the viewer's close button, language 1 by Escape.
    const struct {
        int16_t language;
        const char* pdfName;
        const char* operatorLabel;
        bool byEscape;
    } cases[] = {
        {0, "Distinta_materiali.pdf", "Progettista", false},
        {1, "Bill_of_materials.pdf", "Operator", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "language " << c.language);
        traduzioni->linguaVideo = c.language;
        // Cleared so that the size check counts only this save's suggestion.
        viewerDialogs.suggestions.clear();
        bool closed = false;
        modals.On(QStringLiteral("frmPrint"), [&](forms::Form& form) {
            auto& window = static_cast<frmPrint&>(form);
            window.Timer1_Timer();
            viewerDialogs.pdfAnswer = folder->File(QStringLiteral("bill.pdf"));
            ASSERT_TRUE(window.QZViewer1().SaveAsPdf());
            ASSERT_EQ(viewerDialogs.suggestions.size(), 1);
            EXPECT_EQ(QFileInfo(viewerDialogs.suggestions[0]).fileName(), QLatin1String(c.pdfName));
            const QString text = test_support::pdfText(viewerDialogs.pdfAnswer);
            EXPECT_TRUE(text.contains(QLatin1String(c.operatorLabel))) << text.toStdString();

            // The key goes to the viewer, so the window must be active before the click is sent.
            if (c.byEscape) {
                window.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                QTest::keyClick(&window.QZViewer1(), Qt::Key_Escape);
            } else {
                auto* close = window.QZViewer1().findChild<QToolButton*>(QStringLiteral("close"));
                ASSERT_NE(close, nullptr);
                ASSERT_TRUE(close->isVisibleTo(&window));
                close->click();
            }
            // Closed counts only if the window is both unloaded and hidden. Otherwise it is
            // unloaded here, so the bill returns and EXPECT_TRUE(closed) reports the failure.
            closed = !window.IsLoaded() && !window.isVisible();
            if (!closed)
                form.Unload();
        });
        EXPECT_TRUE(StampaDistinta(QStringLiteral("P1"), QStringLiteral("L1")));
        EXPECT_TRUE(closed);
    }
    traduzioni->linguaVideo = 0;
}

// Prints in language 1, then 0. After each print, LinguaDiStampa and Lingua each hold just that
// print's language, so the second print replaces the first rather than keeping it.
TEST_F(frmPrintTest, EachPrintRecordsThePrintLanguageAfresh)
{
    modals.On(QStringLiteral("frmPrint"), [](forms::Form& form) { form.Unload(); });
    for (int16_t language : {int16_t(1), int16_t(0)}) {
        traduzioni->linguaVideo = language;
        ASSERT_TRUE(StampaDistinta(QStringLiteral("P1"), QStringLiteral("L1")));
        EXPECT_EQ(column("Archivi/Offerte.mdb", QStringLiteral("SELECT LinguaDiStampa FROM LinguaDiStampa")),
                  QStringList{QString::number(language)});
        EXPECT_EQ(column("Archivi/Offerte.mdb", QStringLiteral("SELECT Lingua FROM Lingua")),
                  QStringList{QString::number(language)});
    }
    // One window for each print.
    EXPECT_EQ(modals.Ran().size(), 2);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The first print fills List. Dropping the view qrCTB makes the second bill fail. It must show
// BOM01 alone, send the database's words only to the log, open no window and leave List as it was.
TEST_F(frmPrintTest, ABillOfMaterialsThatFailsIsToldAndOpensNoWindow)
{
    modals.On(QStringLiteral("frmPrint"), [](forms::Form& form) { form.Unload(); });
    ASSERT_TRUE(StampaDistinta(QStringLiteral("P1"), QStringLiteral("L1")));
    const QStringList before =
        column("Archivi/Offerte.mdb", QStringLiteral("SELECT CodProdotto FROM List ORDER BY ID"));
    ASSERT_FALSE(before.isEmpty());

    database("Progetti/Progetti.mdb")->Execute(QStringLiteral("DROP VIEW qrCTB"));
    const NoticeLog log;
    EXPECT_FALSE(StampaDistinta(QStringLiteral("P1"), QStringLiteral("L1")));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_TRUE(messages.Shown()[0].title.endsWith(QLatin1String("BOM01")));
    EXPECT_EQ(messages.Shown()[0].prompt, traduzioni->GetMessage(QStringLiteral("BOM01")));
    EXPECT_TRUE(log.Text().contains(QLatin1String("qrCTB"))) << "the database's words go to the log";
    EXPECT_EQ(modals.Ran().size(), 1) << "the window of the first print only";
    EXPECT_EQ(column("Archivi/Offerte.mdb", QStringLiteral("SELECT CodProdotto FROM List ORDER BY ID")),
              before);
}

// Load writes the print language into LinguaDiStampa. With that table dropped, load fails: BOM02
// is told, the busy pointer is gone and frmPrint is not loaded.
TEST_F(frmPrintTest, AReportWindowThatCannotLoadIsToldAndLeavesNoBusyPointer)
{
    database("Archivi/Offerte.mdb")->Execute(QStringLiteral("DROP TABLE LinguaDiStampa"));
    EXPECT_FALSE(StampaDistinta(QStringLiteral("P1"), QStringLiteral("L1")));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_TRUE(messages.Shown()[0].title.endsWith(QLatin1String("BOM02")));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(Windows::Get<frmPrint>().IsLoaded());
}

// Without ReportFooter.mdb, the bill and the window still open. The failure comes at the tick,
// when the viewer reads the data. It is told once as BOM03 in the screen language, without the
// file name, and the viewer's own dialogs tell nothing.
TEST_F(frmPrintTest, AReportThatCannotReadItsDataIsToldInTheUsersLanguage)
{
    traduzioni->linguaVideo = 1;
    ASSERT_TRUE(QFile::remove(folder->File(QStringLiteral("Archivi/ReportFooter.mdb"))));
    const NoticeLog log;
    modals.On(QStringLiteral("frmPrint"), [](forms::Form& form) {
        static_cast<frmPrint&>(form).Timer1_Timer();
        form.Unload();
    });
    EXPECT_TRUE(StampaDistinta(QStringLiteral("P1"), QStringLiteral("L1")));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_TRUE(messages.Shown()[0].title.endsWith(QLatin1String("BOM03")));
    EXPECT_EQ(messages.Shown()[0].prompt, traduzioni->GetMessage(QStringLiteral("BOM03")));
    EXPECT_FALSE(messages.Shown()[0].prompt.contains(QLatin1String("ReportFooter")));
    EXPECT_TRUE(viewerDialogs.told.isEmpty());
    EXPECT_TRUE(log.Text().contains(QLatin1String("ReportFooter.mdb"))) << "the detail goes to the log";
}

TEST_F(frmPrintTest, PrintingLeavesTheShippedTextsDatabaseAsItWas)
{
    const QString testi = folder->File(QStringLiteral("Archivi/Testi.mdb"));
    // Hash of the whole file, or an empty array if it cannot be opened.
    auto bytes = [&] {
        QFile f(testi);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                           : QByteArray();
    };
    const QByteArray before = bytes();
    ASSERT_FALSE(before.isEmpty());
    for (int16_t language : {int16_t(1), int16_t(0)}) {
        traduzioni->linguaVideo = language;
        // Text of the saved PDF, read to check the cable subreport's language.
        QString cables;
        modals.On(QStringLiteral("frmPrint"), [&](forms::Form& form) {
            auto& window = static_cast<frmPrint&>(form);
            window.Timer1_Timer();
            ASSERT_EQ(window.QZViewer1().PageCount(), 1);
            viewerDialogs.pdfAnswer = folder->File(QStringLiteral("bom.pdf"));
            ASSERT_TRUE(window.QZViewer1().SaveAsPdf());
            cables = test_support::pdfText(viewerDialogs.pdfAnswer);
            form.Unload();
        });
        ASSERT_TRUE(StampaDistinta(QStringLiteral("P1"), QStringLiteral("L1")));
        // The cable subreport still speaks the print language.
        EXPECT_TRUE(cables.contains(QLatin1String(language == 1 ? "Cables" : "Cavi")))
            << cables.toStdString();
    }
    EXPECT_TRUE(messages.Shown().empty());
    // Two prints in both languages leave the file byte for byte as it was, and leave no -wal file
    // next to it.
    EXPECT_EQ(bytes(), before) << "not written, nor switched to a write-ahead log";
    EXPECT_FALSE(QFile::exists(testi + QStringLiteral("-wal")));
}

} // namespace
