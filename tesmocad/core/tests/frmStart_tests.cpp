/*
 * Tests the start page on a fresh folder whose services are started and whose page is shown in
 * SetUp. The tests cover which commands are enabled and their colours, the red highlight that
 * follows the mouse, and language switching. A language switch reaches the captions, Qt's own
 * texts, the folder dialog and the help. They also check the End command and the page's scaling to
 * the fixed screen. Projects are written straight into Progetti.mdb, and the page sees them only
 * when it is activated again or when the project dialog closes.
 */
#include "fixture.h"

#include "core/HelpWindow.h"
#include "core/Windows.h"
#include "core/clsTraduzioni.h"
#include "core/frmStart.h"
#include "core/modPrincipale.h"
#include "core/projects/frmProject.h"
#include "dao/dao.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

namespace
{

// The tests expect black for an enabled command, grey for a disabled one, and red for the command
// under the mouse or the chosen language.
const QColor kBlack(Qt::black);
const QColor kRed(Qt::red);
const QColor kGrey(0x80, 0x80, 0x80);

class StartPageTest : public ProgramTest
{
  protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        StartServices();
        page = &Windows::Get<frmStart>();
        page->Show();
    }

    // In these tests index 0 is New project, 1 is Open project, 2 is End and 4 opens the help.
    forms::Control& command(int i) { return (*page)(QStringLiteral("lbComandi"), i); }
    forms::Control& language(int i) { return (*page)(QStringLiteral("lbLingua"), i); }

    // Writes a project behind the page's back, as the project dialog's Save would.
    void addProject()
    {
        auto db = dao::OpenDatabase(folder->File(QStringLiteral("Progetti/Progetti.mdb")));
        db->Execute(QStringLiteral("INSERT INTO Progetti (codProgetto, Denominazione) VALUES (?, ?)"),
                    {QStringLiteral("P1"), QStringLiteral("Offices")});
    }

    frmStart* page = nullptr;
};

TEST_F(StartPageTest, OpenProjectIsAvailableOnlyWithProjects)
{
    // The test expects the copied Progetti.mdb to hold no project at first.
    EXPECT_FALSE(command(1).Enabled());
    EXPECT_EQ(command(1).ForeColor(), kGrey);

    addProject();
    page->Activate();
    EXPECT_TRUE(command(1).Enabled());
    EXPECT_EQ(command(1).ForeColor(), kBlack);
}

TEST_F(StartPageTest, OpenProjectBecomesAvailableWhenTheProjectDialogCloses)
{
    page->EseguiComando(0); // New project: the dialog opens beside the page
    frmProject* dialog = Windows::Existing<frmProject>();
    ASSERT_TRUE(dialog && dialog->IsLoaded());
    EXPECT_FALSE(command(1).Enabled());
    addProject(); // what the dialog's Save writes
    dialog->Unload();
    EXPECT_TRUE(command(1).Enabled()); // without the page being activated again
    EXPECT_EQ(command(1).ForeColor(), kBlack);
}

TEST_F(StartPageTest, OnlyTheCommandUnderTheMouseIsRed)
{
    // Emitting the control's MouseMove signal stands in for the mouse passing over it.
    emit command(0).MouseMove();
    EXPECT_EQ(command(0).ForeColor(), kRed);
    EXPECT_EQ(page->comandoEvidenziato(), 0);

    emit command(2).MouseMove();
    EXPECT_EQ(command(0).ForeColor(), kBlack);
    EXPECT_EQ(command(2).ForeColor(), kRed);

    // A move over the page itself, outside any command, clears the highlight and sets the index
    // back to -1.
    emit page->MouseMove();
    EXPECT_EQ(command(2).ForeColor(), kBlack);
    EXPECT_EQ(page->comandoEvidenziato(), -1);
}

TEST_F(StartPageTest, ChoosingALanguageTranslatesThePageAndTheHelp)
{
    const QString italian = command(0).Caption();
    // Index 0 is the Italian the page starts in, as the "&Sì" check below bears out.
    page->cambiaLingua(0); // already chosen: nothing changes
    EXPECT_EQ(language(0).ForeColor(), kRed);
    // Qt's own buttons and dialogs speak the chosen language too.
    const auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes"); };
    EXPECT_EQ(yes(), QStringLiteral("&Sì"));

    page->cambiaLingua(1);
    EXPECT_EQ(language(0).ForeColor(), kBlack);
    EXPECT_EQ(language(1).ForeColor(), kRed);
    EXPECT_EQ(linguaCorrente, 1);
    EXPECT_EQ(traduzioni->linguaVideo, 1);
    EXPECT_EQ(command(0).Caption(), QStringLiteral("New project"));
    EXPECT_NE(command(0).Caption(), italian);
    EXPECT_EQ(yes(), QStringLiteral("&Yes"));

    page->EseguiComando(4);
    ASSERT_TRUE(browserGuida);
    EXPECT_TRUE(browserGuida->Visible());
    // After the switch to language 1 the help opens from the WebHelp_E pages.
    EXPECT_TRUE(browserGuida->Address().endsWith(QStringLiteral("WebHelp_E/tesmocad.htm")));
}

// The folder chooser of Import project is Qt's own dialog: where no desktop dialog is at hand
// Qt draws it, and its texts follow the language chosen on the page.
TEST_F(StartPageTest, TheFolderDialogSpeaksTheChosenLanguage)
{
    struct Case {
        int16_t lingua;
        const char* lookIn;
        const char* name;
        const char* choose;
    } const cases[] = {
        {0, "Cerca in:", "Cartella:", "S&cegli"},
        {1, "Look in:", "Directory:", "&Choose"},
        {0, "Cerca in:", "Cartella:", "S&cegli"}, // and back again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lingua);
        page->cambiaLingua(c.lingua);
        QFileDialog dialog;
        // Forcing Qt's widget dialog lets its labels and buttons be found by object name.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        const auto label = [&](const char* name) {
            auto* widget = dialog.findChild<QLabel*>(QString::fromLatin1(name));
            // A missing label yields "(none)", so the comparison fails with readable text.
            return widget ? widget->text() : QStringLiteral("(none)");
        };
        EXPECT_EQ(label("lookInLabel"), QString::fromUtf8(c.lookIn));
        EXPECT_EQ(label("fileNameLabel"), QString::fromUtf8(c.name));
        auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_TRUE(buttons);
        // In Directory mode the accept button keeps the Open role, and its text is the one to
        // compare.
        ASSERT_TRUE(buttons->button(QDialogButtonBox::Open));
        EXPECT_EQ(buttons->button(QDialogButtonBox::Open)->text(), QString::fromUtf8(c.choose));
    }
}

TEST_F(StartPageTest, TheFlagChoosesTheLanguageToo)
{
    // Clicking flag 1 sets language 1, as cambiaLingua(1) does.
    emit (*page)(QStringLiteral("imFlag"), 1).Click();
    EXPECT_EQ(traduzioni->linguaVideo, 1);
}

TEST_F(StartPageTest, EndReleasesTheServicesAndEndsTheProgram)
{
    page->EseguiComando(2);
    EXPECT_EQ(traduzioni, nullptr);
    EXPECT_EQ(edificio, nullptr);
    // The count comes from the end handler that SetUp installs.
    EXPECT_EQ(programEnds, 1);
    EXPECT_FALSE(page->IsLoaded());
}

TEST_F(StartPageTest, ThePageFillsTheScreen)
{
    // 1200 x 900 pixels against a page designed for 800 x 603: every command moves with it.
    const double fx = 1200.0 * 15 / 12000;
    EXPECT_NEAR(command(2).Left(), qRound(9300 * fx), 1);
    EXPECT_FALSE((*page)(QStringLiteral("PicBanner")).Picture().isNull());
    EXPECT_FALSE((*page)(QStringLiteral("PicLogo")).Picture().isNull());
}

} // namespace
