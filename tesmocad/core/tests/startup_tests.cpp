#include "fixture.h"

#include "core/GestioErrori.h"
#include "core/HelpWindow.h"
#include "core/StartupReadAhead.h"
#include "core/Windows.h"
#include "core/clsTraduzioni.h"
#include "core/frmStart.h"
#include "core/modPrincipale.h"
#include "dao/dao.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <string>

#include <utility>

namespace {

using StartupTest = ProgramTest;

TEST_F(StartupTest, StartsWithItalianAndShowsTheStartPage)
{
    ASSERT_TRUE(Main(folder->Path()));
    EXPECT_EQ(linguaCorrente, 0);
    EXPECT_EQ(traduzioni->linguaVideo, 0);
    EXPECT_EQ(descrizioniUM[2], QStringLiteral("UM: metri"));
    EXPECT_TRUE(percorsoApp.endsWith('/'));
    ASSERT_NE(Windows::Existing<frmStart>(), nullptr);
    EXPECT_TRUE(Windows::Existing<frmStart>()->isVisible());
    EXPECT_FALSE(browserGuida->Visible());
}

// The pictures are read ahead of the page on worker threads: the page still shows the files
// of its own folder, whole.
TEST_F(StartupTest, TheStartPageShowsThePicturesOfItsFolder)
{
    ASSERT_TRUE(Main(folder->Path()));
    frmStart* page = Windows::Existing<frmStart>();
    ASSERT_NE(page, nullptr);
    for (const auto& [control, file] : {std::pair{"PicBanner", "Immagini/Pravel_Banner_04.bmp"},
                                         std::pair{"PicLogo", "Immagini/Start_02.bmp"}}) {
        SCOPED_TRACE(control);
        const QImage expected(folder->File(QString::fromLatin1(file)));
        ASSERT_FALSE(expected.isNull());
        EXPECT_EQ((*page)(QString::fromLatin1(control)).Picture().toImage(), expected);
    }
}

// The other program of the test below: a second process of this test program, started on
// the folder that TESMOCAD_OTHER_PROGRAM names, running until it is killed.
TEST_F(StartupTest, OtherProgram)
{
    const QString other = qEnvironmentVariable("TESMOCAD_OTHER_PROGRAM");
    if (other.isEmpty())
        GTEST_SKIP() << "the other program of OneProgramPerDataFolder";
    ASSERT_TRUE(Main(other));
    std::fputs("started\n", stdout);
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

TEST_F(StartupTest, OneProgramPerDataFolderAndAKilledOneLeavesNoLockBehind)
{
    QProcess other;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESMOCAD_OTHER_PROGRAM"), folder->Path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    other.setProcessEnvironment(environment);
    other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=StartupTest.OtherProgram")});
    QByteArray said;
    while (!said.contains("started\n") && other.waitForReadyRead(60000))
        said += other.readAllStandardOutput();
    ASSERT_TRUE(said.contains("started\n")) << said.toStdString();

    for (bool readAhead : {false, true}) {
        SCOPED_TRACE(readAhead ? "read ahead" : "read in line");
        messages.Clear();
        if (readAhead)
            StartReadingAhead(folder->Path());
        EXPECT_FALSE(Main(folder->Path()));
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_TRUE(messages.Shown()[0].title.endsWith(QLatin1String("ROB07"))) << messages.Shown()[0].title.toStdString();
        EXPECT_EQ(traduzioni, nullptr);
    }

    // kill -9: the lock of a program that is gone does not keep the folder.
    other.kill();
    other.waitForFinished();
    messages.Clear();
    EXPECT_TRUE(Main(folder->Path()));
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(StartupTest, AMissingDatabaseIsNamedAndNothingStarts)
{
    for (const char* file : {"Archivi/Testi.mdb", "Progetti/Progetti.mdb"})
        for (bool readAhead : {false, true}) {
            SCOPED_TRACE(file + std::string(readAhead ? ", read ahead" : ", read in line"));
            AppFolder broken;
            QFile::remove(broken.File(QString::fromLatin1(file)));
            messages.Clear();
            if (readAhead)
                StartReadingAhead(broken.Path());
            EXPECT_FALSE(Main(broken.Path()));
            ASSERT_EQ(messages.Shown().size(), 1u);
            EXPECT_TRUE(messages.Shown()[0].prompt.contains(QString::fromLatin1(file)));
            EXPECT_EQ(traduzioni, nullptr);
            EXPECT_FALSE(QFile::exists(broken.File(QString::fromLatin1(file))));
        }
}

// The start page's first look at its commands takes what start-up read, ahead or in line; the
// next look asks the database again.
TEST_F(StartupTest, OpenProjectIsOfferedFromTheStartExactlyWithProjects)
{
    const QColor black(Qt::black), grey(0x80, 0x80, 0x80);
    auto addProject = [](const AppFolder& f) {
        dao::OpenDatabase(f.File(QStringLiteral("Progetti/Progetti.mdb")))
            ->Execute(QStringLiteral("INSERT INTO Progetti (codProgetto, Denominazione) VALUES ('P1', 'Offices')"));
    };
    for (bool withProject : {false, true})
        for (bool readAhead : {false, true}) {
            SCOPED_TRACE(std::string(withProject ? "a project" : "no project") +
                         (readAhead ? ", read ahead" : ", read in line"));
            AppFolder f;
            if (withProject)
                addProject(f);
            if (readAhead)
                StartReadingAhead(f.Path());
            ASSERT_TRUE(Main(f.Path()));
            frmStart& page = *Windows::Existing<frmStart>();
            forms::Control& open = page(QStringLiteral("lbComandi"), 1);
            EXPECT_EQ(open.Enabled(), withProject);
            EXPECT_EQ(open.ForeColor(), withProject ? black : grey);
            if (!withProject) {
                addProject(f);
                page.Activate();
                EXPECT_TRUE(open.Enabled());
            }
            Windows::ReleaseAll();
            RilasciaGlobali();
        }
}

// Reading ahead for one folder and starting on another: the other is read in line, and the
// first folder can still be started on afterwards.
TEST_F(StartupTest, WhatWasReadAheadForAnotherFolderIsDropped)
{
    AppFolder first;
    StartReadingAhead(first.Path());
    ASSERT_TRUE(Main(folder->Path()));
    EXPECT_EQ(percorsoApp, folder->Path());
    EXPECT_TRUE(messages.Shown().empty());
    Windows::ReleaseAll();
    RilasciaGlobali();
    EXPECT_TRUE(Main(first.Path()));
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(StartupTest, HelpOpensInTheBottomRightCornerAndComesBackToTheFront)
{
    StartServices();
    ApriGuida();
    ASSERT_TRUE(browserGuida->Visible());
    EXPECT_TRUE(browserGuida->Address().endsWith(QStringLiteral("WebHelp_I/tesmocad.htm")));
    EXPECT_EQ(browserGuida->geometry(), QRect(1200 - 800, 900 - 300, 800, 300));

    // Asked again after a language change: the page shown stays.
    traduzioni->linguaVideo = 1;
    ApriGuida();
    EXPECT_TRUE(browserGuida->Address().endsWith(QStringLiteral("WebHelp_I/tesmocad.htm")));

    // Closed by the user: the next request opens a new window with the current language.
    browserGuida->close();
    ApriGuida();
    EXPECT_TRUE(browserGuida->Visible());
    EXPECT_TRUE(browserGuida->Address().endsWith(QStringLiteral("WebHelp_E/tesmocad.htm")));
}

// Whether a modal window blocks the watched window, as Qt tells the window.
class BlockWatch : public QObject
{
  public:
    bool blocked = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowBlocked)
            blocked = true;
        else if (event->type() == QEvent::WindowUnblocked)
            blocked = false;
        return false;
    }
};

// Help asked for in a modal window (the plan window, a dialog over it) answers the user at once.
TEST_F(StartupTest, HelpOpenedFromAModalWindowCanBeUsed)
{
    StartServices();
    BlockWatch watch;
    browserGuida->installEventFilter(&watch);
    QWidget plan;
    plan.setWindowModality(Qt::ApplicationModal);
    plan.show();
    QWidget dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    ApriGuida();
    ASSERT_TRUE(browserGuida->Visible());
    EXPECT_FALSE(watch.blocked) << "opened from the dialog";
    dialog.close();
    EXPECT_FALSE(watch.blocked) << "still usable over the plan";
    plan.close();
    browserGuida->removeEventFilter(&watch);
}

TEST_F(StartupTest, TheErrorReportIgnoresNoErrorAndACancelledDialog)
{
    int ended = 0;
    SetErrorTerminator([&] { ++ended; });
    MostraErrore(0, QString());
    MostraErrore(32755, QStringLiteral("Cancel"));
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(ended, 0);

    MostraErrore(13, QStringLiteral("Type mismatch"));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].prompt, QStringLiteral("Errore 13: Type mismatch"));
    EXPECT_EQ(messages.Shown()[0].title, QStringLiteral("Meridano"));
    EXPECT_EQ(messages.Shown()[0].style, forms::msg::Critical);
    EXPECT_EQ(ended, 1);
    SetErrorTerminator(nullptr);
}

}  // namespace
