// The wiring window played as a user walks it: opened from the browser for every layer of the
// selected project; exporting, clearing, redrawing and closing it through its menu. The road
// from the plan window is in plan_road_tests.cpp.
#include "core/HelpWindow.h"
#include "core/Windows.h"
#include "core/browser/frmOpen.h"
#include "core/clsTraduzioni.h"
#include "core/frmStart.h"
#include "core/projects/clsDatiProgetto.h"
#include "core/projects/clsProgetti.h"
#include "core/tests/NoticeLog.h"
#include "output/wiring/DxfFileChooser.h"
#include "output/wiring/frmWiring.h"
#include "output/wiring/tests/wiring_fixture.h"
#include "userfile/tests/user_file_property.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// The user's answer to the save dialog: a file, or a cancel (empty).
class ScriptedDxfFile : public DxfFileChooser
{
  public:
    explicit ScriptedDxfFile(QString answer) : answer_(std::move(answer)) { SetDxfFileChooser(this); }
    ~ScriptedDxfFile() override { SetDxfFileChooser(nullptr); }
    QString Salva(QWidget*, const QString& proposed) override
    {
        proposed_ = proposed;
        return answer_;
    }
    QString proposed_;

  private:
    QString answer_;
};

void menu(forms::Form& form, const char* item)
{
    form(QLatin1String(item)).action()->trigger();
}

class WiringWindowTest : public WiringTest
{
  protected:
    // Everything below the projects folder that belongs to a wiring sheet.
    QStringList sheetFiles() const
    {
        QStringList found;
        QDirIterator it(AppPath(percorsoApp, QStringLiteral("Progetti")),
                        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (it.fileName().contains(QLatin1String("wiring"), Qt::CaseInsensitive))
                found << it.filePath();
        }
        return found;
    }
    // A project of two layers, with a C-Bus on each and a t-LAN of its own on the second.
    void twoLayerProject()
    {
        clsDatiProgetto record;
        record.Code = QStringLiteral("P1");
        record.customer = QStringLiteral("Customer");
        clsProgetti(percorsoApp).addProgetto(record);
        layer("L2");
        layer("L1");
        cBus({.id = "1", .layer = "L1"});
        cBus({.id = "2", .layer = "L2"});
        tLan({.id = "3", .layer = "L2"});
        for (int k = 1; k <= 3; ++k)
            unit(
                {.id = QStringLiteral("1%1").arg(k), .canBus = "1", .posCB = k, .address = k, .layer = "L1"});
        unit({.id = "21", .canBus = "2", .posCB = 1, .address = 1, .superMaster = 1, .layer = "L2"});
        unit({.id = "22", .canBus = "2", .posCB = 2, .address = 2, .serialCard = 2, .layer = "L2"});
        unit({.id = "3", .tLan = "3", .posTL = 1, .interface = 1, .bit = "000001", .layer = "L2"});
        unit({.id = "4", .tLan = "3", .posTL = 2, .sv = 1, .layer = "L2"});
    }
    static QStringList layerRows(const frmWiring& w)
    {
        QStringList rows;
        for (int n = 1; n <= w.wiring()->nr(); ++n)
            rows << w.wiring()->rete(n).NomeLayer + QLatin1Char(':') + w.wiring()->rete(n).IDGrafico;
        return rows;
    }
    // The entities of the window's wiring layer, as the fixture reads them.
    std::vector<std::string> drawnIn(frmWiring& w)
    {
        std::vector<std::string> out;
        const grvocx::DrawingLayer* l = w.motore().layer(clsGRAVIK::oLayerWiring);
        if (!l)
            return out;
        for (const grvocx::Record& r : l->records()) {
            if (r.section != "E" || r.deleted)
                continue;
            if (r.is(grvocx::kind::Insert))
                out.push_back("INSERT " + r.block);
            else if (r.is(grvocx::kind::Line))
                out.push_back("LINE");
            else
                out.push_back(r.kind + " " + r.text);
        }
        return out;
    }
};

} // namespace

// The browser's Wiring shows every layer of the selected project in code order, in a sheet that
// is gone when the window closes.
TEST_F(WiringWindowTest, FromTheBrowserEveryLayerOfTheSelectedProject)
{
    twoLayerProject();
    frmStart& start = Windows::Get<frmStart>();
    start.Load();
    start.EseguiComando(1);
    frmOpen* browser = Windows::Existing<frmOpen>();
    ASSERT_TRUE(browser && browser->IsLoaded());

    QStringList rows;
    QStringList filesWhileOpen;
    modals.On(QStringLiteral("frmWiring"), [&](forms::Form& form) {
        auto& w = static_cast<frmWiring&>(form);
        rows = layerRows(w);
        filesWhileOpen = sheetFiles();
        EXPECT_EQ(w.Caption(), QStringLiteral("SCHEMA ELETTRICO")); // translated (Italian)
        // The Files menu's separators are lines without a stray "-".
        for (const char* name : {"mnuSep1", "mnuSep2"}) {
            QAction* separator = w(QString::fromLatin1(name)).action();
            EXPECT_TRUE(separator->isSeparator()) << name;
            EXPECT_TRUE(separator->text().isEmpty()) << name;
        }
        menu(w, "mnuQuit");
    });
    static_cast<QPushButton*>((*browser)(QStringLiteral("cmdWiring")).widget())->click();

    EXPECT_EQ(modals.Ran(), QStringList{QStringLiteral("frmWiring")});
    EXPECT_EQ(rows, (QStringList{"L1:1", "L2:2", "L2:3"}));
    EXPECT_EQ(filesWhileOpen.filter(QStringLiteral("_Wiring.dbf")).size(), 1)
        << filesWhileOpen.join(' ').toStdString();
    EXPECT_EQ(sheetFiles(), QStringList{});
    EXPECT_TRUE(messages.Shown().empty());
}

// Export DXF proposes the application folder's Wiring.dxf; the file written opens in another
// DXF reader with the diagram's blocks, switches and lines. A cancelled dialog writes nothing.
TEST_F(WiringWindowTest, ExportDxf)
{
    twoLayerProject();
    const QString target = folder->Path() + QStringLiteral("out/diagram.dxf");
    QDir().mkpath(folder->Path() + QStringLiteral("out"));
    frmWiring& wiring = Windows::Get<frmWiring>();
    wiring.Progetto = QStringLiteral("P1");
    {
        ScriptedDxfFile cancel{QString()};
        modals.On(QStringLiteral("frmWiring"), [&](forms::Form& w) { menu(w, "mnuExportDxf"); });
        wiring.ShowModal();
        EXPECT_EQ(cancel.proposed_, folder->Path() + QStringLiteral("Wiring.dxf"));
        EXPECT_FALSE(QFile::exists(cancel.proposed_));
    }
    ScriptedDxfFile chosen(target);
    wiring.ShowModal();
    ASSERT_TRUE(QFile::exists(target));

    const QString python = QStringLiteral(WIRING_PYTHON);
    if (python.isEmpty() || python.endsWith(QLatin1String("NOTFOUND")))
        GTEST_SKIP() << "python3 is missing";
    QProcess reader;
    reader.start(python, {QStringLiteral(WIRING_DXF_CHECK), target});
    ASSERT_TRUE(reader.waitForFinished(60000));
    const QString output = QString::fromUtf8(reader.readAllStandardOutput());
    if (reader.exitCode() == 77)
        GTEST_SKIP() << output.toStdString();
    ASSERT_EQ(reader.exitCode(), 0) << output.toStdString() << reader.readAllStandardError().toStdString();
    // Three C-Bus units on L1; a TE and a TI with its C-Bus card on L2; the t-LAN of L2 with
    // its interface and valve card. Two C-Bus connections on L1, one on L2, one t-LAN bracket;
    // three headers of six texts and five addresses.
    EXPECT_EQ(output.toStdString(), "ATTRIB 000000 6\n"
                                    "ATTRIB 000001 1\n"
                                    "INSERT Interfaccia 1\n"
                                    "INSERT SchedaSerialeCB 1\n"
                                    "INSERT SchedaValvole 1\n"
                                    "INSERT TE 1\n"
                                    "INSERT TI 6\n"
                                    "LINE 12\n"
                                    "TEXT 23\n");
}

// The exported diagram replaces the file the user named whole or leaves it as it was: the
// writer's property under the file watch (userfile/tests/user_file_property.h).
TEST_F(WiringWindowTest, AnExportReplacesTheFileWholeOrLeavesItAsItWas)
{
    twoLayerProject();
    const std::filesystem::path scratch = (folder->Path() + QStringLiteral("exports")).toStdString();
    std::filesystem::create_directories(scratch);
    frmWiring& wiring = Windows::Get<frmWiring>();
    wiring.Progetto = QStringLiteral("P1");
    modals.On(QStringLiteral("frmWiring"), [&](forms::Form& w) {
        // Exports into `target` as the user does; true when no failure was told.
        const auto exportTo = [&](const std::filesystem::path& target) {
            ScriptedDxfFile chosen(QString::fromStdString(target.string()));
            const size_t before = messages.Shown().size();
            menu(w, "mnuExportDxf");
            return messages.Shown().size() == before;
        };
        const auto wholeDxf = [](const std::string& content) {
            return content.starts_with("0\nSECTION\n") && content.ends_with("0\nENDSEC\n0\nEOF\n");
        };
        const std::filesystem::path sized = scratch / "sized.dxf";
        ASSERT_TRUE(exportTo(sized));
        ASSERT_GT(std::filesystem::file_size(sized), 4096u) << "a full file system would not stop it";
        EXPECT_TRUE(userfile::testing::HoldsWholeOrOld(
            scratch / "property",
            [&](const std::string&) {
                return userfile::testing::Prepared{exportTo, {}, wholeDxf};
            },
            6));
    });
    wiring.ShowModal();
}

// An export that cannot be written names the file and the cause the writer met, as the plan's
// export and a print into a file do, and leaves the file there as it was: a read-only file, a
// folder under the name, a full disk.
TEST_F(WiringWindowTest, AnExportNotWrittenSaysWhichFileAndWhy)
{
    twoLayerProject();
    const QString exports = folder->Path() + QStringLiteral("exports/");
    QDir().mkpath(exports + QStringLiteral("a folder.dxf"));
    const QString readOnly = exports + QStringLiteral("read-only.dxf");
    {
        QFile before(readOnly);
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write("the export before");
    }
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QString full = exports + QStringLiteral("full.dxf");
    const auto told = [](const char* code, const QString& file) {
        return traduzioni->GetMessage(QLatin1String(code)).arg(QDir::toNativeSeparators(file));
    };
    frmWiring& wiring = Windows::Get<frmWiring>();
    wiring.Progetto = QStringLiteral("P1");
    modals.On(QStringLiteral("frmWiring"), [&](forms::Form& w) {
        const struct {
            QString file;
            const char* message;
        } cases[] = {
            {readOnly, "STP11"},
            {exports + QStringLiteral("a folder.dxf"), "STP12"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.message);
            ScriptedDxfFile chosen(c.file);
            messages.Clear();
            menu(w, "mnuExportDxf");
            ASSERT_EQ(messages.Shown().size(), 1u);
            EXPECT_EQ(messages.Shown().back().prompt, told(c.message, c.file));
        }
        // A full disk, in a child whose files may not grow past 4 KiB (the diagram is larger).
        ScriptedDxfFile chosen(full);
        messages.Clear();
        const pid_t child = ::fork();
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            menu(w, "mnuExportDxf");
            ::_exit(messages.Shown().size() == 1 && messages.Shown().back().prompt == told("STP10", full)
                        ? 0
                        : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a full disk is not told as such";
    });
    wiring.ShowModal();
    QFile kept(readOnly);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the export before"));
    EXPECT_FALSE(QFile::exists(full));
}

// Clear empties the wiring sheet and nothing else: the plan's drawing files stay as they are.
TEST_F(WiringWindowTest, ClearEmptiesOnlyTheWiringSheet)
{
    twoLayerProject();
    const QString planBase = folder->Path() + QStringLiteral("Progetti/L0000001");
    {
        grvocx::Grvocx plan;
        clsGRAVIK cad;
        cad.schema = &plan;
        cad.ApriFoglioSchema(planBase, 255, 255, 255);
        plan.SetCurrentLayer(clsGRAVIK::oLayerC_Bas);
        plan.AddLine("", 0, 0, 10, 0);
        cad.ChiudiFoglioSchema(planBase);
    }
    auto contents = [&] {
        QStringList all;
        for (const char* suffix : clsGRAVIK::fileSuffixes()) {
            QFile f(planBase + QLatin1String(suffix) + QStringLiteral(".dbf"));
            all << (f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().toHex()) : QString());
        }
        return all;
    };
    const QStringList before = contents();

    size_t drawnBefore = 0, afterClear = 0, afterRedraw = 0;
    modals.On(QStringLiteral("frmWiring"), [&](forms::Form& form) {
        auto& w = static_cast<frmWiring&>(form);
        drawnBefore = drawnIn(w).size();
        menu(w, "mnuClear");
        afterClear = drawnIn(w).size();
        menu(w, "mnuRedraw");
        afterRedraw = drawnIn(w).size();
    });
    frmWiring& wiring = Windows::Get<frmWiring>();
    wiring.Progetto = QStringLiteral("P1");
    wiring.ShowModal();

    EXPECT_GT(drawnBefore, 0u);
    EXPECT_EQ(afterClear, 0u);
    EXPECT_EQ(afterRedraw, 0u);
    EXPECT_EQ(contents(), before);
    EXPECT_TRUE(messages.Shown().empty());
}

// Two wiring windows each draw in a sheet of their own; closing one leaves the other's, and
// opening again makes a new sheet.
TEST_F(WiringWindowTest, EachOpeningHasASheetOfItsOwn)
{
    twoLayerProject();
    frmWiring a, b;
    a.Progetto = b.Progetto = QStringLiteral("P1");
    a.Load();
    b.Load();
    ASSERT_FALSE(a.foglio().isEmpty());
    EXPECT_NE(a.foglio(), b.foglio());
    EXPECT_EQ(a.wiring()->nr(), 3);
    EXPECT_EQ(b.wiring()->nr(), 3);
    const QString aSheet = a.foglio();
    EXPECT_EQ(sheetFiles().filter(QStringLiteral("_Wiring.dbf")).size(), 2);

    a.Unload();
    EXPECT_FALSE(QFile::exists(aSheet));
    EXPECT_EQ(sheetFiles().filter(QStringLiteral("_Wiring.dbf")).size(), 1);
    EXPECT_EQ(b.wiring()->nr(), 3);

    a.Load();
    EXPECT_NE(a.foglio(), aSheet);
    EXPECT_EQ(sheetFiles().filter(QStringLiteral("_Wiring.dbf")).size(), 2);
    a.Unload();
    b.Unload();
    EXPECT_EQ(sheetFiles(), QStringList{});
}

// The window as the user sees it: two networks drawn and painted in the view. With
// WIRING_SCREENSHOT set to a file name the window's picture is written there (run under a
// display server to look at it).
TEST_F(WiringWindowTest, ShowsTheDiagramPainted)
{
    clsDatiProgetto record;
    record.Code = QStringLiteral("HOTEL");
    clsProgetti(percorsoApp).addProgetto(record);
    layer("PT", "HOTEL");
    cBus({.id = "101", .length = 42.3, .cable = "2", .layer = "PT"}, "HOTEL");
    network("RetiCB", {.id = "201", .tipo = "RS485", .length = 18.7, .cable = "FG7", .layer = "PT"}, "HOTEL");
    tLan({.id = "102", .layer = "PT"}, "HOTEL");
    unit({.id = "101",
          .canBus = "101",
          .posCB = 1,
          .address = 1,
          .superMaster = 1,
          .interface = 1,
          .bit = "010000",
          .layer = "PT"},
         "HOTEL");
    unit({.id = "102",
          .canBus = "101",
          .tLan = "102",
          .posCB = 2,
          .posTL = 1,
          .address = 2,
          .father = 2,
          .serialCard = 2,
          .sv = 1,
          .bit = "100100",
          .layer = "PT"},
         "HOTEL");
    unit({.id = "103", .tLan = "102", .posTL = 2, .sv = 1, .bit = "100010", .layer = "PT"}, "HOTEL");
    unit({.id = "104", .tLan = "102", .posTL = 3, .interface = 2, .bit = "100011", .layer = "PT"}, "HOTEL");
    unit({.id = "105",
          .canBus = "101",
          .posCB = 3,
          .address = 3,
          .father = 2,
          .serialCard = 2,
          .bit = "110000",
          .layer = "PT"},
         "HOTEL");
    for (int k = 1; k <= 3; ++k)
        unit({.id = QString::number(200 + k),
              .canBus = "201",
              .posCB = k,
              .address = 10 + k,
              .superMaster = k == 1 ? 2 : -1,
              .serialCard = k == 1 ? 0 : 3,
              .bit = QStringLiteral("00%1").arg(k) + QStringLiteral("000"),
              .layer = "PT"},
             "HOTEL");

    traduzioni->linguaVideo = 1;
    QImage picture;
    int networks = 0;
    modals.On(QStringLiteral("frmWiring"), [&](forms::Form& form) {
        auto& w = static_cast<frmWiring&>(form);
        networks = w.wiring()->nr();
        w.show();
        QApplication::processEvents();
        picture = w.grab().toImage();
    });
    frmWiring& wiring = Windows::Get<frmWiring>();
    wiring.Progetto = QStringLiteral("HOTEL");
    wiring.ShowModal();

    EXPECT_EQ(networks, 2);
    ASSERT_FALSE(picture.isNull());
    // Something besides the sheet's background is painted.
    const QRgb background = picture.pixel(picture.width() / 2, picture.height() - 2);
    int drawnPixels = 0;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2)
            drawnPixels += picture.pixel(x, y) != background;
    EXPECT_GT(drawnPixels, 500);
    if (const QString file = qEnvironmentVariable("WIRING_SCREENSHOT"); !file.isEmpty())
        picture.save(file);
}

// A diagram that cannot be read, or an export that cannot be written, is told in the user's
// language, the database's words going to the log only; the window stays usable and its sheet
// still goes when it closes.
TEST_F(WiringWindowTest, FailuresAreToldAndTheSheetStillGoes)
{
    twoLayerProject();
    db->Execute(QStringLiteral("DROP VIEW qrTL"));
    ScriptedDxfFile unwritable(folder->Path() + QStringLiteral("no/such/folder/Wiring.dxf"));
    QString texts[2];
    for (const int16_t lingua : {0, 1}) {
        SCOPED_TRACE(lingua);
        traduzioni->linguaVideo = lingua;
        texts[lingua] = traduzioni->GetMessage(QStringLiteral("Fin02"));
        messages.Clear();
        const NoticeLog log;
        modals.On(QStringLiteral("frmWiring"), [&](forms::Form& w) {
            EXPECT_EQ(messages.Shown().size(), 1u); // the load
            menu(w, "mnuExportDxf");
            EXPECT_EQ(messages.Shown().size(), 2u);
            menu(w, "mnuRedraw");
        });
        frmWiring& wiring = Windows::Get<frmWiring>();
        wiring.Progetto = QStringLiteral("P1");
        wiring.ShowModal();

        ASSERT_EQ(messages.Shown().size(), 2u);
        const auto& load = messages.Shown()[0];
        EXPECT_EQ(load.style, forms::msg::Critical);
        EXPECT_TRUE(load.title.endsWith(QLatin1String("Fin02"))) << load.title.toStdString();
        EXPECT_TRUE(load.prompt.startsWith(texts[lingua])) << load.prompt.toStdString();
        EXPECT_TRUE(load.prompt.endsWith(QLatin1String("P1"))) << load.prompt.toStdString();
        EXPECT_FALSE(load.prompt.contains(QLatin1String("qrTL"))) << "the database's own words";
        // The export names the file and why it was not written.
        EXPECT_EQ(
            messages.Shown()[1].prompt,
            traduzioni->GetMessage(QStringLiteral("STP13"))
                .arg(QDir::toNativeSeparators(folder->Path() + QStringLiteral("no/such/folder/Wiring.dxf"))));
        EXPECT_TRUE(log.Text().contains(QLatin1String("qrTL"))) << log.Text().toStdString();
        EXPECT_FALSE(QFile::exists(folder->Path() + QStringLiteral("no/such/folder/Wiring.dxf")));
        EXPECT_EQ(sheetFiles(), QStringList{});
    }
    EXPECT_NE(texts[0], texts[1]) << "a text of each language";
}

// The help menu opens the help page of the current language.
TEST_F(WiringWindowTest, HelpMenuOpensTheHelpPage)
{
    modals.On(QStringLiteral("frmWiring"), [&](forms::Form& w) { menu(w, "mnuHelp"); });
    frmWiring& wiring = Windows::Get<frmWiring>();
    wiring.Progetto = QStringLiteral("P1");
    wiring.ShowModal();
    ASSERT_TRUE(browserGuida);
    EXPECT_TRUE(browserGuida->Address().contains(QLatin1String("tesmocad.htm"), Qt::CaseInsensitive))
        << browserGuida->Address().toStdString();
}
