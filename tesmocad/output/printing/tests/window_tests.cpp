// The plan print dialog, the pen table and the preview driven as the user drives them, without
// a display: a plan of the building's current layer, the printer dialog answered with PDF
// files, the window pick with scripted points, the pages read back from the PDF.
#include "forms/testing.h"
#include "output/printing/PenTable.h"
#include "output/printing/PlanPrintSettings.h"
#include "output/printing/PrinterDialog.h"
#include "output/printing/frmAnteprimaDWG.h"
#include "output/printing/frmPenne.h"
#include "output/printing/frmStampa.h"
#include "pdf_page.h"

#include "core/Windows.h"
#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "core/tests/NoticeLog.h"
#include "drawing/layer/tests/layer_fixture.h"
#include "userfile/tests/user_file_property.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace printing_test;

namespace
{

using forms::testing::click;

class PrintWindowTest : public LayerTest
{
  protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        layer = &openNewLayer(QStringLiteral("L1"));
        penTable().reset();
    }
    void TearDown() override
    {
        penTable().reset();
        planPrintSettings().reset();
        LayerTest::TearDown();
    }
    // Lines on the plan's rooms layer, in drawing units.
    void line(double x1, double y1, double x2, double y2)
    {
        engine->SetCurrentLayer(clsGRAVIK::oLayerLoc);
        engine->AddLine("", x1, y1, x2, y2);
    }
    QString pdf(const char* name) const { return folder->File(QString::fromLatin1(name)); }
    // Forks once the engine's indexes built aside are done: a child would wait for a thread it
    // does not have.
    pid_t forkSettled() const
    {
        for (int n : engine->layerNumbers())
            if (const grvocx::DrawingLayer* layer = engine->layer(n))
                layer->awaitIndexes();
        return ::fork();
    }
    frmStampa& dialog()
    {
        frmStampa& d = Windows::Get<frmStampa>();
        d.Load();
        return d;
    }

    clsLayer* layer = nullptr;
    ScriptedPrinterDialog printers;
};

struct UnitCase {
    const char* name;
    int16_t unit;
    double tenMetres;
};

void PrintTo(const UnitCase& c, std::ostream* os)
{
    *os << c.name;
}

class PrintWindowUnitTest : public PrintWindowTest, public ::testing::WithParamInterface<UnitCase>
{
};

TEST_P(PrintWindowUnitTest, AtOneToAHundredTenMetresOfTheLayersUnitPrintTenCentimetres)
{
    const UnitCase& c = GetParam();
    edificio->setUMSelectedLayer(c.unit);
    line(0, 0, c.tenMetres, 0);
    frmStampa& d = dialog();
    EXPECT_EQ(d(QStringLiteral("Combo1"), 1).Text(), frmStampa::testoUnita(c.unit));
    click(d, "Option1", 1); // the whole drawing
    click(d, "Option3", 0); // at scale
    d(QStringLiteral("Combo1"), 0).SetText(QStringLiteral("100"));
    printers.pdf(pdf("scale.pdf"));
    click(d, "Command1", 1);

    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(printers.shown(), 1); // no printer chosen: the dialog came first
    const QImage page = renderPdf(pdf("scale.pdf"));
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(inkBounds(page).width() / (kPdfDpi / 25.4), 100, 0.5);
    // The job hides the dialog and keeps it loaded with its choices.
    EXPECT_TRUE(d.IsLoaded());
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d(QStringLiteral("Combo1"), 0).Text(), QStringLiteral("100"));
}

INSTANTIATE_TEST_SUITE_P(, PrintWindowUnitTest,
                         ::testing::Values(UnitCase{"Millimetres", 0, 10000},
                                           UnitCase{"Centimetres", 1, 1000}, UnitCase{"Metres", 2, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintWindowTest, TheUnitAndAPickedWindowAreThoseOfTheLayerPrintedNow)
{
    // A metre layer printed first, the dialog kept loaded, then a millimetre layer: its
    // 10,000 mm line prints 100 mm at 1:100, not 100 m.
    edificio->setUMSelectedLayer(2);
    line(0, 0, 10, 0);
    frmStampa& d = dialog();
    click(d, "Option1", 2); // a picked window
    click(d, "Option3", 0);
    d(QStringLiteral("Combo1"), 0).SetText(QStringLiteral("100"));
    printers.pdf(pdf("metres.pdf"));
    points.point(-1, -1);
    points.point(11, 1);
    click(d, "Command1", 1);
    ASSERT_TRUE(QFile::exists(pdf("metres.pdf")));

    openNewLayer(QStringLiteral("L2"));
    edificio->setUMSelectedLayer(0);
    line(0, 0, 10000, 0);
    const size_t asked = points.requests().size();
    points.point(-100, -100);
    points.point(10100, 100);
    printers.pdf(pdf("metres.pdf"));  // the same file named again
    messages.Answer(forms::msg::Yes); // the file printed before is replaced
    click(d, "Command1", 1);
    EXPECT_EQ(points.requests().size(), asked + 2); // the window is picked on this layer
    EXPECT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(d(QStringLiteral("Combo1"), 1).Text(), frmStampa::testoUnita(0));
    const QImage page = renderPdf(pdf("metres.pdf"));
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(inkBounds(page).width() / (kPdfDpi / 25.4), 100, 0.5);
}

// A plan over a background drawing (walls of 16 x 10 m, an inner wall and a pillar), with a room
// of 7 x 5 m, printed at 1:100 by each area choice: the whole drawing, the window shown after
// Zoom all, a window picked around the walls. Every background line is on the page where the
// scale puts it: the walls' 16 m are 160.00 mm, their 10 m 100.00 mm; the preview shows the walls
// in their proportions.
TEST_F(PrintWindowTest, EveryAreaChoicePrintsTheBackgroundAsTheViewShowsIt)
{
    edificio->setUMSelectedLayer(2); // metres
    const QString dxf = folder->File(QStringLiteral("walls.dxf"));
    struct Linea {
        double x1, y1, x2, y2;
    };
    const Linea sfondo[] = {{0, 0, 16, 0}, {16, 0, 16, 10}, {16, 10, 0, 10},
                            {0, 10, 0, 0}, {6, 0, 6, 10},   {12, 7, 13, 7}};
    {
        QFile file(dxf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray text = "0\nSECTION\n2\nENTITIES\n";
        for (const Linea& l : sfondo)
            text += QStringLiteral("0\nLINE\n8\nWALLS\n10\n%1\n20\n%2\n11\n%3\n21\n%4\n")
                        .arg(l.x1)
                        .arg(l.y1)
                        .arg(l.x2)
                        .arg(l.y2)
                        .toLatin1();
        file.write(text + "0\nENDSEC\n0\nEOF\n");
    }
    cad().setBackGround(dxf);
    line(7, 2, 14, 2); // the room, inside the walls
    line(14, 2, 14, 7);
    line(14, 7, 7, 7);
    line(7, 7, 7, 2);
    ASSERT_FALSE(engine->fullExtents().empty());

    const struct {
        const char* nome;
        int area; // Option1: 0 the window shown, 1 the whole drawing, 2 a picked window
    } scelte[] = {{"Finestra corrente", 0}, {"Disegno intero", 1}, {"window picked", 2}};
    for (const auto& c : scelte) {
        SCOPED_TRACE(c.nome);
        engine->ZoomMode(0); // the view's Zoom all
        frmStampa& d = dialog();
        click(d, "Option1", c.area);
        click(d, "Option3", 0); // at scale
        d(QStringLiteral("Combo1"), 0).SetText(QStringLiteral("100"));
        if (c.area == 2) {
            points.point(-1, -1);
            points.point(17, 11);
        }
        const QString file = pdf((std::string("area") + std::to_string(c.area) + ".pdf").c_str());
        printers.pdf(file);
        messages.Clear();
        // The shown window and the whole drawing are printed from their preview, which shows the
        // walls in their proportions; the picked window straight away.
        QImage anteprima;
        if (c.area == 2) {
            click(d, "Command1", 1);
        } else {
            modals.On(QStringLiteral("frmAnteprimaDWG"), [&](forms::Form& f) {
                anteprima = static_cast<frmAnteprimaDWG&>(f).immagine();
                click(f, "Stampa");
            });
            click(d, "Command1", 2);
            const QRect visti = inkBounds(anteprima);
            ASSERT_FALSE(visti.isEmpty());
            EXPECT_NEAR(double(visti.width()) / visti.height(), 1.6, 0.05);
        }
        for (const auto& m : messages.Shown())
            ADD_FAILURE() << "said: " << m.prompt.toStdString();
        const QImage page = renderPdf(file);
        ASSERT_FALSE(page.isNull());
        // The walls are the outermost ink: 16 x 10 m at 1:100.
        const double pxPerMm = kPdfDpi / 25.4;
        const QRect muri = inkBounds(page);
        EXPECT_NEAR(muri.width() / pxPerMm, 160, 0.5);
        EXPECT_NEAR(muri.height() / pxPerMm, 100, 0.5);
        // Every background line has ink at its middle, where the scale puts it.
        for (const Linea& l : sfondo) {
            const double mx = (l.x1 + l.x2) / 2, my = (l.y1 + l.y2) / 2;
            const int px = muri.left() + int(std::lround(mx / 16 * muri.width()));
            const int py = muri.top() + int(std::lround((10 - my) / 10 * muri.height()));
            EXPECT_FALSE(inkBounds(page, QRect(px - 3, py - 3, 7, 7)).isEmpty())
                << "no ink at (" << mx << ", " << my << ")";
        }
        click(d, "Command1", 5); // "&Annulla": the next choice asks for its printer and window
    }
}

// Every print into a file names its file as a save does, whatever file the print before wrote:
// the printer dialog first, then, for a file that exists, the question once, about the file
// chosen (none when the dialog asked itself, as Qt's does); No brings the dialog back, and a
// cancel there writes nothing.
TEST_F(PrintWindowTest, APrintIntoAFileShowsTheDialogFirstAndAsksOnceAboutTheFileChosen)
{
    line(0, 0, 10, 5);
    frmStampa& d = dialog();
    click(d, "Option1", 1); // the whole drawing
    printers.pdf(pdf("before.pdf"));
    click(d, "Command1", 1);
    ASSERT_TRUE(QFile::exists(pdf("before.pdf")));
    const auto contents = [&](const char* name) {
        QFile f(pdf(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    constexpr int Yes = forms::msg::Yes, No = forms::msg::No;
    const struct {
        const char* name;
        bool dialogAsks;                 // as Qt's dialog does
        std::vector<const char*> chosen; // in the dialog, in order; "" cancels it
        std::vector<int> answers;        // to the question
        std::vector<const char*> asked;  // the files the question named
        const char* printed;             // nullptr: nothing
    } cases[] = {
        {"a new file", false, {"new.pdf"}, {}, {}, "new.pdf"},
        {"the file printed before, Yes", false, {"before.pdf"}, {Yes}, {"before.pdf"}, "before.pdf"},
        {"another file, Yes", false, {"other.pdf"}, {Yes}, {"other.pdf"}, "other.pdf"},
        {"No, then a new file", false, {"other.pdf", "new.pdf"}, {No}, {"other.pdf"}, "new.pdf"},
        {"No, then a cancel", false, {"other.pdf", ""}, {No}, {"other.pdf"}, nullptr},
        {"a dialog that asked itself", true, {"other.pdf"}, {}, {}, "other.pdf"},
        {"the dialog cancelled", false, {""}, {}, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"before.pdf", "other.pdf"}) {
            QFile f(pdf(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(name) + " as it was");
        }
        QFile::remove(pdf("new.pdf"));
        printers.askBeforeReplacing(c.dialogAsks);
        for (const char* file : c.chosen)
            *file ? printers.pdf(pdf(file)) : printers.cancel();
        for (const int answer : c.answers)
            messages.Answer(answer);
        messages.Clear();
        const int shown = printers.shown();
        click(d, "Command1", 1);

        EXPECT_EQ(printers.shown() - shown, int(c.chosen.size())) << "the dialog comes first, every time";
        ASSERT_EQ(messages.Shown().size(), c.asked.size());
        for (size_t i = 0; i < c.asked.size(); ++i) {
            EXPECT_EQ(messages.Shown()[i].prompt, traduzioni->GetMessage(QStringLiteral("STP01"))
                                                      .arg(QDir::toNativeSeparators(pdf(c.asked[i]))));
            EXPECT_EQ(messages.Shown()[i].style & 0x107, forms::msg::YesNo | forms::msg::DefaultButton2);
        }
        for (const char* name : {"before.pdf", "other.pdf", "new.pdf"}) {
            if (c.printed && std::string_view(name) == c.printed)
                EXPECT_TRUE(contents(name).startsWith("%PDF")) << name;
            else
                EXPECT_FALSE(contents(name).startsWith("%PDF")) << name;
        }
    }
    printers.askBeforeReplacing(false);
}

// Every file the plan print writes where the user names it, as a row: printed from the dialog
// and from the preview. Each is checked by the writer's property under the file watch
// (userfile/tests/user_file_property.h): the file printed before whole or the new print whole.
TEST_F(PrintWindowTest, EveryPrintIntoAFileIsWholeOrTheOldAndGoesThroughTheWriter)
{
    for (int i = 0; i < 40; ++i)
        line(i, 0, 40 - i, 25);
    frmStampa& d = dialog();
    click(d, "Option1", 1); // the whole drawing
    click(d, "Check1", 2);  // with a header that embeds its font: the file passes 4 KiB
    d(QStringLiteral("Text1")).SetText(QStringLiteral("Pianta del piano terra, stampa di prova 0123456789"));
    // Prints into `target` through the dialog's command or the preview's; true when the user was
    // told of no failure.
    const auto print = [&](const std::filesystem::path& target, bool fromPreview) {
        planPrintSettings().reset(); // the printer chosen anew, for this file
        printers.pdf(QString::fromStdString(target.string()));
        if (QFileInfo::exists(QString::fromStdString(target.string())))
            messages.Answer(forms::msg::Yes); // the file printed before is replaced
        const size_t before = messages.Shown().size();
        if (fromPreview) {
            modals.On(QStringLiteral("frmAnteprimaDWG"), [](forms::Form& f) { click(f, "Stampa"); });
            click(d, "Command1", 2);
        } else {
            click(d, "Command1", 1);
        }
        for (size_t i = before; i < messages.Shown().size(); ++i)
            if ((messages.Shown()[i].style & 0x7) != forms::msg::YesNo)
                return false;
        return true;
    };
    // Larger than the property's full file system takes.
    const std::filesystem::path sized = pdf("sized.pdf").toStdString();
    ASSERT_TRUE(print(sized, false));
    ASSERT_GT(std::filesystem::file_size(sized), 4096u);
    for (const bool fromPreview : {false, true}) {
        SCOPED_TRACE(fromPreview ? "from the preview" : "from the dialog");
        const std::filesystem::path scratch =
            folder->File(fromPreview ? QStringLiteral("preview") : QStringLiteral("dialog")).toStdString();
        std::filesystem::create_directories(scratch);
        EXPECT_TRUE(userfile::testing::HoldsWholeOrOld(
            scratch,
            [&](const std::string&) {
                return userfile::testing::Prepared{
                    [&](const std::filesystem::path& target) { return print(target, fromPreview); },
                    {},
                    userfile::testing::IsWholePdf};
            },
            6));
    }
}

// The user reads which file was not written and why, in the windows' language, and the file
// printed before is kept: a read-only file, a folder under the name, a folder that is not there,
// a full disk.
TEST_F(PrintWindowTest, APrintIntoAFileNotWrittenSaysWhichAndWhy)
{
    line(0, 0, 10, 5);
    frmStampa& d = dialog();
    click(d, "Option1", 1);
    QFile readOnly(pdf("read-only.pdf"));
    ASSERT_TRUE(readOnly.open(QIODevice::WriteOnly));
    readOnly.write("the print before");
    readOnly.close();
    readOnly.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    ASSERT_TRUE(QDir(folder->File(QString())).mkpath(QStringLiteral("a folder.pdf")));
    const struct {
        QString file;
        const char* message;
    } cases[] = {
        {pdf("read-only.pdf"), "STP11"},
        {pdf("a folder.pdf"), "STP12"},
        {pdf("none/plan.pdf"), "STP13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        planPrintSettings().reset();
        messages.Clear();
        printers.pdf(c.file);
        if (QFileInfo::exists(c.file))
            messages.Answer(forms::msg::Yes);
        click(d, "Command1", 1);
        ASSERT_FALSE(messages.Shown().empty());
        EXPECT_EQ(
            messages.Shown().back().prompt,
            traduzioni->GetMessage(QString::fromLatin1(c.message)).arg(QDir::toNativeSeparators(c.file)));
    }
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    EXPECT_EQ(readOnly.readAll(), QByteArray("the print before"));

    // A full disk, in a child whose files may not grow past 4 KiB.
    const QString full = pdf("full.pdf");
    planPrintSettings().reset();
    messages.Clear();
    printers.pdf(full);
    click(d, "Check1", 2);
    d(QStringLiteral("Text1")).SetText(QStringLiteral("Pianta del piano terra, stampa di prova 0123456789"));
    const pid_t child = forkSettled();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const NoticeLog log;
        click(d, "Command1", 1);
        const QString expected =
            traduzioni->GetMessage(QStringLiteral("STP10")).arg(QDir::toNativeSeparators(full));
        const bool told = !messages.Shown().empty() && messages.Shown().back().prompt == expected;
        // Beside the message, the log keeps the file system's own words, as for the other outputs.
        const bool logged = log.Text().startsWith(expected + QStringLiteral(" : ")) &&
                            log.Text().size() > expected.size() + 3;
        ::_exit(!told ? 1 : !logged ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 1) << "a full disk is not told as such";
    EXPECT_NE(WEXITSTATUS(status), 2) << "a full disk is not logged with its cause";
    EXPECT_FALSE(QFileInfo::exists(full));
}

// A print into a folder the user may not write, the file there missing or one the user may
// write: the message tells no read-only file that is not one. The user is another than root (a
// child of the test that gives up root), since root writes into any folder.
TEST_F(PrintWindowTest, APrintIntoAFolderTheUserMayNotWriteIsNotToldAsAReadOnlyFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to become another user";
    line(0, 0, 10, 5);
    frmStampa& d = dialog();
    click(d, "Option1", 1);
    char made[] = "/tmp/locked-XXXXXX";
    ASSERT_NE(::mkdtemp(made), nullptr);
    const QString locked = QString::fromLatin1(made);
    QFile writable(locked + QStringLiteral("/writable.pdf"));
    ASSERT_TRUE(writable.open(QIODevice::WriteOnly));
    writable.write("the print before");
    writable.close();
    ASSERT_EQ(::chmod(QFile::encodeName(writable.fileName()).constData(), 0666), 0);
    ASSERT_EQ(::chmod(made, 0555), 0);
    const QString readOnlyText = traduzioni->GetMessage(QStringLiteral("STP11"));
    const struct {
        const char* name;
        QString file;
    } cases[] = {
        {"a missing file", locked + QStringLiteral("/plan.pdf")},
        {"a file the user may write", writable.fileName()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The printer dialog's answer and the question's are the child's own.
        const pid_t child = forkSettled();
        if (child == 0) {
            planPrintSettings().reset();
            messages.Clear();
            printers.pdf(c.file);
            if (QFileInfo::exists(c.file))
                messages.Answer(forms::msg::Yes);
            if (::setegid(65534) != 0 || ::seteuid(65534) != 0)
                ::_exit(2);
            click(d, "Command1", 1);
            if (messages.Shown().empty())
                ::_exit(3);
            std::fprintf(stderr, "told: %s\n", messages.Shown().back().prompt.toUtf8().constData());
            ::_exit(messages.Shown().back().prompt == readOnlyText.arg(QDir::toNativeSeparators(c.file)) ? 1
                                                                                                         : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 3) << "the failed print was not told";
        EXPECT_NE(WEXITSTATUS(status), 1) << "told as a file that is read-only for this user";
    }
    ASSERT_TRUE(writable.open(QIODevice::ReadOnly));
    EXPECT_EQ(writable.readAll(), QByteArray("the print before"));
    writable.close();
    ::chmod(made, 0755);
    QDir(locked).removeRecursively();
}

TEST_F(PrintWindowTest, TheDialogOpensAsDesignedAndItsOptionsEnableTheirBoxes)
{
    frmStampa& d = dialog();
    EXPECT_EQ(d.Caption(), QStringLiteral(" Stampa"));
    EXPECT_EQ(d(QStringLiteral("Option1"), 0).Value(), 1);
    EXPECT_EQ(d(QStringLiteral("Option3"), 1).Value(), 1);
    EXPECT_EQ(d(QStringLiteral("Combo1"), 0).Text(), QStringLiteral("2000"));
    EXPECT_EQ(d(QStringLiteral("Combo1"), 1).Text(), QStringLiteral("m    (1000)")); // no unit chosen yet
    EXPECT_FALSE(d(QStringLiteral("Combo1"), 0).Enabled());
    EXPECT_FALSE(d(QStringLiteral("Option3"), 2).Visible());
    EXPECT_FALSE(d(QStringLiteral("Frame1"), 1).Visible());
    EXPECT_EQ(d(QStringLiteral("Check2")).Value(), 1);

    click(d, "Option3", 0);
    EXPECT_TRUE(d(QStringLiteral("Combo1"), 0).Enabled());
    EXPECT_TRUE(d(QStringLiteral("Label1"), 0).Enabled());
    click(d, "Option3", 1);
    EXPECT_FALSE(d(QStringLiteral("Combo1"), 0).Enabled());
    EXPECT_EQ(d(QStringLiteral("Check1"), 1).Value(), 0);
    EXPECT_FALSE(d(QStringLiteral("Check1"), 1).Enabled());

    click(d, "Check1", 2); // "Intestazione"
    EXPECT_TRUE(d(QStringLiteral("Text1")).Visible());
    EXPECT_TRUE(d(QStringLiteral("Command1"), 0).Enabled());
    EXPECT_TRUE(d(QStringLiteral("Check1"), 6).Enabled());
    click(d, "Check1", 2);
    EXPECT_FALSE(d(QStringLiteral("Text1")).Visible());
    EXPECT_FALSE(d(QStringLiteral("Check1"), 3).Enabled());
}

TEST_F(PrintWindowTest, AfterAnnullaTheDialogOpensAsDesigned)
{
    frmStampa& d = dialog();
    click(d, "Option1", 1);
    click(d, "Option3", 0); // "Stampa in scala"
    d(QStringLiteral("Combo1"), 0).SetText(QStringLiteral("100"));
    click(d, "Check1", 2);   // "Intestazione"
    click(d, "Command1", 5); // "&Annulla"
    ASSERT_FALSE(d.IsLoaded());

    dialog();
    EXPECT_EQ(d(QStringLiteral("Option1"), 0).Value(), 1);
    EXPECT_EQ(d(QStringLiteral("Option1"), 1).Value(), 0);
    EXPECT_EQ(d(QStringLiteral("Option3"), 0).Value(), 0);
    EXPECT_EQ(d(QStringLiteral("Option3"), 1).Value(), 1);
    EXPECT_FALSE(d(QStringLiteral("Combo1"), 0).Enabled());
    EXPECT_EQ(d(QStringLiteral("Combo1"), 0).Text(), QStringLiteral("2000"));
    EXPECT_EQ(d(QStringLiteral("Check1"), 2).Value(), 0);
    EXPECT_FALSE(d(QStringLiteral("Text1")).Visible());
    const auto choices = d.leggiScelte();
    ASSERT_TRUE(choices.has_value());
    EXPECT_EQ(choices->fit, PageFit::WholeSheet);
}

TEST_F(PrintWindowTest, TheChoicesAsTheJobReadsThem)
{
    frmStampa& d = dialog();
    click(d, "Option3", 0);
    const struct {
        const char* scale;
        const char* unit;
        double expectedScale, expectedUnit;
        const char* message; // none: accepted
    } cases[] = {
        {"100", "m    (1000)", 100, 1000, nullptr},
        {"1,5", "M", 1.5, 1000, nullptr}, // a unit found by its name, in any case
        {"50", "cm", 50, 10, nullptr},
        {"50", "2,5", 50, 2.5, nullptr},       // a number of millimetres
        {"0,5", "m    (1000)", 0, 0, "NUM10"}, // the factor its message names: not below 1
        {"0", "m    (1000)", 0, 0, "NUM10"},
        {"-5", "m    (1000)", 0, 0, "NUM10"},
        {"cento", "m    (1000)", 0, 0, "NUM10"},
        {"100", "piedi", 0, 0, "NUM11"},
        {"100", "0,5", 0, 0, "NUM11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scale) + " " + c.unit);
        messages.Clear();
        d(QStringLiteral("Combo1"), 0).SetText(QString::fromUtf8(c.scale));
        d(QStringLiteral("Combo1"), 1).SetText(QString::fromUtf8(c.unit));
        const auto choices = d.leggiScelte();
        if (!c.message) {
            ASSERT_TRUE(choices.has_value());
            EXPECT_EQ(choices->fit, PageFit::AtScale);
            EXPECT_DOUBLE_EQ(choices->scale, c.expectedScale);
            EXPECT_DOUBLE_EQ(choices->unitMm, c.expectedUnit);
            EXPECT_TRUE(messages.Shown().empty());
        } else {
            EXPECT_FALSE(choices.has_value());
            ASSERT_EQ(messages.Shown().size(), 1u);
            EXPECT_EQ(messages.Shown()[0].prompt, traduzioni->GetMessage(QString::fromLatin1(c.message)));
            EXPECT_EQ(messages.Shown()[0].title, QStringLiteral("Meridano"));
        }
    }

    // The header: only with a text that is not blank, with its font and style.
    d(QStringLiteral("Combo1"), 1).SetText(QStringLiteral("m    (1000)"));
    click(d, "Check1", 2);
    d(QStringLiteral("Text1")).SetText(QStringLiteral("   "));
    EXPECT_FALSE(d.leggiScelte()->header.has_value());
    d(QStringLiteral("Text1")).SetText(QStringLiteral("TEST"));
    click(d, "Check1", 6);
    const auto header = d.leggiScelte()->header;
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->text, "TEST");
    EXPECT_EQ(header->font, "Arial");
    EXPECT_EQ(header->points, 20);
    EXPECT_TRUE(header->frame);
    EXPECT_FALSE(header->bold);
}

// The scale and the reduction are read in the language of the windows, whatever the system's
// locale; a number that reads as a grouped whole number as well is refused, not taken as 1000
// times itself.
TEST_F(PrintWindowTest, TheScaleAndTheReductionAreReadInTheWindowsLanguage)
{
    ASSERT_NE(traduzioni, nullptr);
    frmStampa& d = dialog();
    const QLocale saved;
    const struct {
        int16_t lingua;
        const char* text;
        std::optional<double> value;
    } cases[] = {{0, "1,500", 1.5}, {0, "2,5", 2.5},       {0, "2.5", 2.5}, {0, "1.500", {}},
                 {0, "100", 100},   {1, "1,500", {}},      {1, "2.5", 2.5}, {1, "2,5", 2.5},
                 {1, "1.500", 1.5}, {1, "1,234.5", 1234.5}};
    for (const char* system : {"C", "en_US", "it_IT", "de_DE"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(system)));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(system) + (c.lingua ? " English " : " Italian ") + c.text);
            traduzioni->linguaVideo = c.lingua;
            for (int reduced : {0, 1}) {
                messages.Clear();
                d(QStringLiteral("Option3"), reduced ? 2 : 0).SetValue(1);
                d(QStringLiteral("Combo1"), reduced ? 2 : 0).SetText(QString::fromLatin1(c.text));
                const auto choices = d.leggiScelte();
                ASSERT_EQ(choices.has_value(), c.value.has_value());
                EXPECT_EQ(messages.Shown().size(), c.value ? 0u : 1u);
                if (c.value)
                    EXPECT_DOUBLE_EQ(reduced ? choices->reduction : choices->scale, *c.value);
            }
        }
    }
    traduzioni->linguaVideo = 0;
    QLocale::setDefault(saved);
}

TEST_F(PrintWindowTest, ARefusedScaleSendsNothingAndKeepsTheDialog)
{
    line(0, 0, 10, 5);
    frmStampa& d = dialog();
    d.show();
    click(d, "Option3", 0);
    d(QStringLiteral("Combo1"), 0).SetText(QStringLiteral("0"));
    click(d, "Command1", 1);
    EXPECT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(printers.shown(), 0);
    EXPECT_TRUE(d.isVisible());
}

TEST_F(PrintWindowTest, APickedWindowPrintsOnlyWhenBothCornersWereGivenAndIsKept)
{
    line(0, 0, 10, 5);
    frmStampa& d = dialog();
    click(d, "Option1", 2);
    points.point(1, 1);
    points.cancel();
    click(d, "Command1", 1);
    EXPECT_EQ(beeps.Count(), 1);
    EXPECT_EQ(printers.shown(), 0); // nothing printed
    EXPECT_FALSE(planPrintSettings().finestraScelta);

    points.point(2, 1);
    points.point(2, 4); // no width
    click(d, "Command1", 1);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_TRUE(messages.Shown()[0].prompt.contains(QStringLiteral("larghezza")));
    EXPECT_EQ(printers.shown(), 0);
    EXPECT_FALSE(planPrintSettings().finestraScelta);

    // The window kept is printed without asking again; reloading the dialog forgets it.
    points.point(0, 0);
    points.point(5, 5);
    printers.pdf(pdf("picked.pdf"));
    click(d, "Command1", 1);
    EXPECT_TRUE(QFile::exists(pdf("picked.pdf")));
    EXPECT_TRUE(planPrintSettings().finestraScelta);
    const size_t asked = points.requests().size();
    printers.pdf(pdf("picked again.pdf"));
    click(d, "Command1", 1); // the window kept
    EXPECT_EQ(points.requests().size(), asked);
    EXPECT_TRUE(QFile::exists(pdf("picked again.pdf")));

    click(d, "Command1", 5); // "&Annulla"
    EXPECT_FALSE(d.IsLoaded());
    EXPECT_EQ(beeps.Count(), 2);
    dialog();
    EXPECT_FALSE(planPrintSettings().finestraScelta);
    EXPECT_FALSE(planPrintSettings().stampante);
}

TEST_F(PrintWindowTest, ACancelledPrinterDialogPrintsNothing)
{
    line(0, 0, 10, 5);
    frmStampa& d = dialog();
    printers.cancel();
    click(d, "Command1", 1);
    EXPECT_EQ(printers.shown(), 1);
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_FALSE(planPrintSettings().stampante);
}

TEST_F(PrintWindowTest, ThePreviewShowsThePageAndPrintsIt)
{
    line(0, 0, 10, 5);
    frmStampa& d = dialog();
    click(d, "Option1", 1);
    printers.pdf(pdf("preview.pdf"));
    QImage seen;
    modals.On(QStringLiteral("frmAnteprimaDWG"), [&](forms::Form& f) {
        auto& preview = static_cast<frmAnteprimaDWG&>(f);
        EXPECT_EQ(preview.Caption(), QStringLiteral("Print settings"));
        seen = preview.immagine();
        click(preview, "Stampa");
        EXPECT_EQ(preview.retval, 0);
    });
    click(d, "Command1", 2);
    ASSERT_FALSE(seen.isNull());
    const PlanPrintSettings& s = planPrintSettings();
    EXPECT_NEAR(static_cast<double>(seen.height()) / seen.width(), s.rapportoPagina, 0.01);
    EXPECT_EQ(seen.height(), frmAnteprimaDWG::kAltezzaPagina);
    EXPECT_FALSE(inkBounds(seen).isEmpty());
    // The page printed from the preview is the page previewed: the drawing in the same place.
    const QImage page = renderPdf(pdf("preview.pdf"));
    ASSERT_FALSE(page.isNull());
    const QRect a = inkBounds(seen), b = inkBounds(page);
    const double printableWidthPx = s.larghezzaPagina * kPdfDpi / 25.4;
    EXPECT_NEAR(static_cast<double>(a.width()) / seen.width(), b.width() / printableWidthPx, 0.02);
    EXPECT_NEAR(static_cast<double>(a.height()) / a.width(), static_cast<double>(b.height()) / b.width(),
                0.03);
    EXPECT_EQ(printers.shown(), 1);
}

TEST_F(PrintWindowTest, PreviewingAPickedWindowBringsTheDialogBack)
{
    line(0, 0, 10, 5);
    frmStampa& d = dialog();
    click(d, "Option1", 2);
    printers.pdf(pdf("unused.pdf"));
    int dialogShown = 0, previews = 0;
    modals.On(QStringLiteral("frmStampa"), [&](forms::Form& f) {
        ++dialogShown;
        f.hide(); // the user goes on printing: the dialog stays loaded
    });
    modals.On(QStringLiteral("frmAnteprimaDWG"), [&](forms::Form&) { ++previews; });
    points.point(0, 0);
    points.point(4, 4);
    click(d, "Command1", 2);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(dialogShown, 1);
    EXPECT_TRUE(planPrintSettings().finestraScelta);
    EXPECT_EQ(planPrintSettings().stampaX2, 4);

    points.cancel(); // a new pick cancelled: no preview, the window kept before stays
    click(d, "Command1", 2);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(beeps.Count(), 1);
    EXPECT_TRUE(planPrintSettings().finestraScelta);
}

TEST_F(PrintWindowTest, ThePrintCommandShowsTheDialogOnlyWithAPlan)
{
    StampaPianta();
    EXPECT_EQ(modals.Ran(), QStringList{QStringLiteral("frmStampa")});
    cad().schema = nullptr;
    StampaPianta();
    EXPECT_EQ(modals.Ran().size(), 1);
    cad().schema = engine.get();
}

class PenTableWindowTest : public PrintWindowTest
{
  protected:
    void SetUp() override
    {
        PrintWindowTest::SetUp();
        pens = &Windows::Get<frmPenne>();
        pens->Load();
    }
    QListWidget& list() { return pens->lista(); }
    void select(std::initializer_list<int> pensToSelect)
    {
        list().clearSelection();
        for (int pen : pensToSelect)
            list().item(pen - 1)->setSelected(true);
    }
    QString width(int pen) { return frmPenne::spessoreRiga(list().item(pen - 1)->text()); }
    forms::Control& box() { return (*pens)(QStringLiteral("TxtNumPenna")); }
    frmPenne* pens = nullptr;
};

TEST_F(PenTableWindowTest, EveryPenIsListedWithItsColourAndDrawnWidth)
{
    EXPECT_EQ(pens->Caption(), QStringLiteral("  Spessore delle penne"));
    ASSERT_EQ(list().count(), 255);
    int r = 0, g = 0, b = 0;
    engine->GetPenColor(1, r, g, b);
    EXPECT_EQ(list().item(0)->text(), QStringLiteral("\t1\t%1\tDisegno").arg(frmPenne::nomeColore(r, g, b)));
    EXPECT_EQ(frmPenne::nomeColore(255, 0, 0), QStringLiteral("ROSSO"));
    EXPECT_EQ(frmPenne::nomeColore(0, 0, 128), QStringLiteral("BLUE SCURO"));
    EXPECT_EQ(frmPenne::nomeColore(128, 128, 128), QStringLiteral("RGB(128,128,128)"));

    select({3});
    EXPECT_EQ((*pens)(QStringLiteral("LblColor")).Caption(), QStringLiteral("Colore"));
    select({3, 4});
    EXPECT_TRUE((*pens)(QStringLiteral("LblColor")).Caption().isEmpty());
}

// A width is read in the language of the windows, whatever the system's locale: "0,250" mm
// is a quarter millimetre, never 250; a width that also reads as a grouped whole is refused.
TEST_F(PenTableWindowTest, WidthsAreReadInTheWindowsLanguageInEveryLocale)
{
    ASSERT_NE(traduzioni, nullptr);
    const QLocale saved;
    const struct {
        int16_t lingua;
        const char* text;
        std::optional<double> mm;
    } cases[] = {{0, "0,250", 0.25}, {0, "0.35", 0.35}, {0, "1.500", {}},
                 {1, "0,250", 0.25}, {1, "0.35", 0.35}, {1, "2,700", {}}};
    for (const char* system : {"C", "en_US", "it_IT", "de_DE"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(system)));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(system) + (c.lingua ? " English " : " Italian ") + c.text);
            traduzioni->linguaVideo = c.lingua;
            penTable().reset();
            messages.Clear();
            pens->Load();
            select({3});
            click(*pens, "OptCustom");
            box().SetText(QString::fromLatin1(c.text));
            click(*pens, "CmdOK");
            EXPECT_EQ(pens->IsLoaded(), !c.mm);
            EXPECT_EQ(messages.Shown().size(), c.mm ? 0u : 1u);
            EXPECT_EQ(penTable().widthMm(3), c.mm);
            pens->Unload();
        }
    }
    traduzioni->linguaVideo = 0;
    QLocale::setDefault(saved);
}

TEST_F(PenTableWindowTest, WidthsTypedInTheLocaleReachThePenTableOnOk)
{
    struct ItalianLocale {
        QLocale previous;
        ItalianLocale() { QLocale::setDefault(QLocale(QLocale::Italian)); }
        ~ItalianLocale() { QLocale::setDefault(previous); }
    };
    std::optional<ItalianLocale> italian(std::in_place);
    select({3});
    click(*pens, "OptCustom");
    EXPECT_EQ(width(3), QStringLiteral("0,25")); // "Personalizza" starts at 0.25, as the window writes it
    EXPECT_TRUE(box().Enabled());
    box().SetText(QStringLiteral("0,5"));
    EXPECT_EQ(width(3), QStringLiteral("0,5"));
    select({7});
    click(*pens, "OptCustom"); // another pen: "Personalizza" again, as a user does
    box().SetText(QStringLiteral("1.4"));
    EXPECT_EQ(width(7), QStringLiteral("1.4"));

    // Wrong widths are refused when confirmed and change nothing.
    box().SetText(QStringLiteral("abc"));
    QTest::keyClick(box().widget(), Qt::Key_Return);
    box().SetText(QStringLiteral("0"));
    QTest::keyClick(box().widget(), Qt::Key_Return);
    ASSERT_EQ(messages.Shown().size(), 2u);
    EXPECT_EQ(messages.Shown()[0].prompt, traduzioni->GetMessage(QStringLiteral("NUM14")));
    EXPECT_EQ(messages.Shown()[1].prompt, traduzioni->GetMessage(QStringLiteral("NUM14")));
    EXPECT_EQ(width(7), QStringLiteral("1.4"));
    click(*pens, "CmdOK"); // nor is a wrong width in the box confirmed by "&Ok"
    EXPECT_EQ(messages.Shown().size(), 3u);
    EXPECT_TRUE(pens->IsLoaded());
    box().SetText(QStringLiteral("1.4"));

    click(*pens, "CmdOK");
    italian.reset();
    EXPECT_FALSE(pens->IsLoaded());
    EXPECT_EQ(penTable().widthMm(3), 0.5);
    EXPECT_EQ(penTable().widthMm(7), 1.4);
    EXPECT_EQ(penTable().widthMm(4), std::nullopt);

    // It opens again with the table's widths, written as the windows read them back.
    pens->Load();
    EXPECT_EQ(width(3), QStringLiteral("0,5"));
    EXPECT_EQ(width(4), QStringLiteral("Disegno"));
}

TEST_F(PenTableWindowTest, WidthsBelowOneMillimetreAreTypedKeyByKey)
{
    const struct {
        const char* keys;
        double mm;
    } cases[] = {{"0.5", 0.5}, {"0.05", 0.05}, {".3", 0.3}, {"2", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        messages.Clear();
        pens->Load();
        select({3});
        click(*pens, "OptCustom");
        static_cast<QLineEdit*>(box().widget())->clear();
        QTest::keyClicks(box().widget(), QString::fromLatin1(c.keys));
        QTest::keyClick(box().widget(), Qt::Key_Return);
        EXPECT_TRUE(messages.Shown().empty());
        EXPECT_EQ(width(3), QString::fromLatin1(c.keys));
        click(*pens, "CmdOK");
        EXPECT_FALSE(pens->IsLoaded());
        EXPECT_EQ(penTable().widthMm(3), c.mm);
    }
}

TEST_F(PenTableWindowTest, AllPensBackToDrawnAndClosingWithoutOkChangesNothing)
{
    penTable().setWidthMm(5, 0.7);
    pens->Unload();
    pens->Load();
    click(*pens, "CmdSelectAll");
    EXPECT_EQ(list().selectedItems().size(), 255);
    click(*pens, "OptCustom");
    EXPECT_EQ(width(200), QStringLiteral("0,25"));
    click(*pens, "OptDisegno");
    EXPECT_EQ(width(5), QStringLiteral("Disegno"));
    EXPECT_FALSE(box().Enabled());
    pens->Unload(); // closed, not confirmed
    EXPECT_EQ(penTable().widthMm(5), 0.7);

    pens->Load();
    click(*pens, "CmdSelectAll");
    click(*pens, "OptDisegno");
    click(*pens, "CmdOK");
    EXPECT_EQ(penTable().widthMm(5), std::nullopt);
}

} // namespace
