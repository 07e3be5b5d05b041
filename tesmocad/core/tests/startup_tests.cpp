#include "fixture.h"

#include "core/BloccoCartella.h"
#include "core/CartellaAvviata.h"
#include "core/GestioErrori.h"
#include "core/HelpWindow.h"
#include "core/SegnalaErrore.h"
#include "core/StartupReadAhead.h"
#include "core/Windows.h"
#include "core/clsTraduzioni.h"
#include "core/frmStart.h"
#include "core/modPrincipale.h"
#include "dao/dao.h"
#include "testmain/child_process.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <utility>

namespace
{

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

// Starts OtherProgram below on `folder` and waits until it holds the folder. The process is
// tied to this thread: it ends when the test dies before it is done.
::testing::AssertionResult StartOtherProgram(QProcess& other, const QString& folder)
{
    const pid_t self = getpid();
    other.setChildProcessModifier([self] { testmain::TieToParent(self); });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESMOCAD_OTHER_PROGRAM"), folder);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    other.setProcessEnvironment(environment);
    other.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=StartupTest.OtherProgram")});
    QByteArray said;
    while (!said.contains("started\n") && other.waitForReadyRead(60000))
        said += other.readAllStandardOutput();
    if (said.contains("started\n"))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the other program never started: " << said.toStdString();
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

// The program of another user in the test below: a second process of this test program, run
// as that user; it starts on each folder that TESMOCAD_OTHER_USER_FOLDERS names (separated by
// newlines) in turn and says how start-up went.
TEST(StartupOfAnotherUser, Program)
{
    const QString folders = qEnvironmentVariable("TESMOCAD_OTHER_USER_FOLDERS");
    if (folders.isEmpty())
        GTEST_SKIP() << "the program of another user of ALockKeepsOutOnlyWhileALiveProgramHoldsIt";
    SetProgramEndHandler([] {});
    for (const QString& folder : folders.split(QLatin1Char('\n'))) {
        forms::testing::ScriptedMessageBoxes messages;
        const bool started = Main(folder);
        QStringList titles;
        for (const auto& m : messages.Shown())
            titles << m.title;
        std::printf("other user: started=%d messages=%s\n", started ? 1 : 0, qPrintable(titles.join('|')));
        Windows::ReleaseAll();
        RilasciaGlobali();
    }
    std::fflush(stdout);
    SetProgramEndHandler(nullptr);
}

// A user who cannot write the lock file of another user's killed program, or cannot write the
// folder at all, is not told that the program is open already: only a lock held by a live
// program keeps another one out. Run as root, with a second user through runuser.
TEST_F(StartupTest, ALockKeepsOutOnlyWhileALiveProgramHoldsIt)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the program as a second user (runuser -u nobody)";
    const QString runuser = QStandardPaths::findExecutable(
        QStringLiteral("runuser"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                    QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    const passwd* nobody = getpwnam("nobody");
    if (runuser.isEmpty() || !nobody || nobody->pw_uid == 0)
        GTEST_SKIP() << "needs runuser and the unprivileged user nobody";
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const QString self = QCoreApplication::applicationFilePath();
    const auto asNobody = [&](const QStringList& command, const QString& folders = {}) {
        QProcess p;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TESMOCAD_OTHER_USER_FOLDERS"), folders);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        environment.insert(QStringLiteral("HOME"), QDir::tempPath());
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        p.setProcessEnvironment(environment);
        p.start(runuser, QStringList({QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--")}) +
                             command);
        p.waitForFinished(120000);
        return std::pair{p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput())};
    };
    // Where a folder above this program is closed to the second user, it cannot run it: the locks
    // are then asked for by a child of this process that has taken that user's identity.
    const bool nobodyRunsThisProgram =
        asNobody({QStringLiteral("test"), QStringLiteral("-x"), self}).first == 0;

    // Three application folders, root's and open to read, each with a project database that is
    // nobody's to write. Only files of this test's own temporary folders change owner or mode.
    const auto encoded = [](const QString& path) { return QFile::encodeName(QDir::cleanPath(path)); };
    AppFolder unwritable, held;
    const AppFolder& stale = *folder;
    for (const AppFolder* app : std::initializer_list<const AppFolder*>{&unwritable, &held, &stale}) {
        ASSERT_EQ(::chmod(encoded(app->Path()).constData(), 0755), 0);
        QDirIterator all(app->Path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
        while (all.hasNext()) {
            const QString entry = all.next();
            ::chmod(encoded(entry).constData(), QFileInfo(entry).isDir() ? 0755 : 0644);
            if (entry.contains(QStringLiteral("/Progetti")))
                ASSERT_EQ(::chown(encoded(entry).constData(), uid, gid), 0);
        }
    }
    // A live program of another user (this one) holds the lock of the second.
    ASSERT_EQ(BloccaCartella(held.Path()), EsitoBlocco::Preso);
    // The third is nobody's to write, with the lock file of root's program that was killed
    // (mode 0644, held by no one).
    {
        QFile lock(stale.File(QStringLiteral("tesmocad.lock")));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::chmod(encoded(stale.File(QStringLiteral("tesmocad.lock"))).constData(), 0644), 0);
    ASSERT_EQ(::chown(encoded(stale.Path()).constData(), uid, gid), 0);

    if (!nobodyRunsThisProgram) {
        // A child would inherit this process's own record of the lock it holds: the live
        // program's lock is then held as that program holds it, on the file, not through it.
        SbloccaCartella();
        const int liveLock = ::open(encoded(held.File(QStringLiteral("tesmocad.lock"))).constData(),
                                    O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(liveLock, 0);
        ASSERT_EQ(flock(liveLock, LOCK_EX | LOCK_NB), 0);
        const QStringList folders = {unwritable.Path(), held.Path(), stale.Path()};
        const EsitoBlocco expected[] = {EsitoBlocco::Impossibile, EsitoBlocco::Tenuto, EsitoBlocco::Preso};
        for (int i = 0; i < 3; ++i) {
            const pid_t parent = getpid();
            const pid_t child = testmain::ForkTiedToThisThread();
            ASSERT_GE(child, 0);
            if (child == 0) {
                if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
                    _exit(100);
                testmain::TieToParent(parent); // the change of user dropped the tie
                _exit(int(BloccaCartella(folders[i])));
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), int(expected[i])) << folders[i].toStdString();
        }
        ::close(liveLock);
        return;
    }
    const auto [status, said] =
        asNobody({self, QStringLiteral("--gtest_filter=StartupOfAnotherUser.Program")},
                 QStringList({unwritable.Path(), held.Path(), stale.Path()}).join('\n'));
    SbloccaCartella();
    QStringList lines;
    for (const QString& line : said.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("other user: ")))
            lines << line;
    ASSERT_EQ(lines.size(), 3) << said.toStdString();
    // A folder the user cannot write: the program starts and says that it is unguarded.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("other user: started=1 "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(codici_errore::cartellaSenzaBlocco)) << lines[0].toStdString();
    // The live program keeps its folder.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("other user: started=0 "))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(codici_errore::cartellaInUso)) << lines[1].toStdString();
    // The killed program's lock file is taken over.
    EXPECT_EQ(lines[2], QStringLiteral("other user: started=1 messages=")) << lines[2].toStdString();
}

TEST_F(StartupTest, OneProgramPerDataFolderAndAKilledOneLeavesNoLockBehind)
{
    QProcess other;
    ASSERT_TRUE(StartOtherProgram(other, folder->Path()));
    // Files of a copy and an import cut short, beside files of other names that stay.
    const QStringList leftOver = {
        QStringLiteral("L0000003_Blocchi.dbf.copia"), QStringLiteral("L0000003_Loc.NDX.copia"),
        QStringLiteral("L0000004~import_Blocchi.dbf"), QStringLiteral("L0000004~import_CBas.ndx")};
    const QStringList kept = {QStringLiteral("L0000003_Blocchi.dbf"), QStringLiteral("notes.copia"),
                              QStringLiteral("L0000004~import_Blocchi.dbf.bak"),
                              QStringLiteral("L12~import_a.dbf")};
    for (const QString& name : leftOver + kept) {
        QFile file(folder->File(QStringLiteral("Progetti/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const auto present = [&](const QStringList& names) {
        QStringList there;
        for (const QString& name : names)
            if (QFile::exists(folder->File(QStringLiteral("Progetti/") + name)))
                there << name;
        return there;
    };

    for (bool readAhead : {false, true}) {
        SCOPED_TRACE(readAhead ? "read ahead" : "read in line");
        messages.Clear();
        if (readAhead)
            StartReadingAhead(folder->Path());
        EXPECT_FALSE(Main(folder->Path()));
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_TRUE(messages.Shown()[0].title.endsWith(QLatin1String("ROB07")))
            << messages.Shown()[0].title.toStdString();
        EXPECT_EQ(traduzioni, nullptr);
        EXPECT_EQ(present(leftOver), leftOver) << "the running program may be copying them";
    }

    // Started through a folder of the user's own that links to the held one: the message names
    // the folder the user started from.
    {
        QTemporaryDir own;
        const QString link = own.filePath(QStringLiteral("tesmo"));
        ASSERT_TRUE(QFile::link(QDir(folder->Path()).absolutePath(), link));
        QFile program(folder->File(QStringLiteral("tesmocad")));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.close();
        const QString started = CartellaAvviata(link + QStringLiteral("/tesmocad"), program.fileName());
        ASSERT_EQ(started, link);
        messages.Clear();
        EXPECT_FALSE(Main(started));
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_TRUE(messages.Shown()[0].prompt.endsWith(QStringLiteral("\n") + link + QLatin1Char('/')))
            << messages.Shown()[0].prompt.toStdString();
        QFile::remove(program.fileName());
    }

    // kill -9: the lock of a program that is gone does not keep the folder, and what its copies
    // left behind goes.
    other.kill();
    other.waitForFinished();
    messages.Clear();
    EXPECT_TRUE(Main(folder->Path()));
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(present(leftOver), QStringList());
    EXPECT_EQ(present(kept), kept);
}

// Two application folders whose projects (or archives) folder is one, reached through a
// symbolic link: the program on the second is kept out while the first runs, and writes nothing
// there; once the first is gone, it starts.
TEST_F(StartupTest, TwoFoldersSharingTheirDataByALinkRunOneProgramAtATime)
{
    QProcess other;
    ASSERT_TRUE(StartOtherProgram(other, folder->Path()));

    const auto contents = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    std::vector<std::unique_ptr<AppFolder>> linked;
    ASSERT_EQ(CartelleScritte(), QStringList({QStringLiteral("Progetti"), QStringLiteral("Archivi")}));
    for (const QString& shared : CartelleScritte()) {
        SCOPED_TRACE(shared.toStdString());
        auto second = std::make_unique<AppFolder>();
        ASSERT_TRUE(QDir(second->File(shared)).removeRecursively());
        ASSERT_TRUE(QFile::link(folder->File(shared), second->File(shared)));
        const QByteArray projects = contents(folder->File(QStringLiteral("Progetti/Progetti.mdb")));
        const QByteArray quotations = contents(folder->File(QStringLiteral("Archivi/Offerte.mdb")));
        messages.Clear();
        EXPECT_FALSE(Main(second->Path()));
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_TRUE(messages.Shown()[0].title.endsWith(QLatin1String("ROB07")))
            << messages.Shown()[0].title.toStdString();
        EXPECT_EQ(contents(folder->File(QStringLiteral("Progetti/Progetti.mdb"))), projects);
        EXPECT_EQ(contents(folder->File(QStringLiteral("Archivi/Offerte.mdb"))), quotations);
        linked.push_back(std::move(second));
    }

    other.kill();
    other.waitForFinished();
    for (const auto& second : linked) {
        messages.Clear();
        EXPECT_TRUE(Main(second->Path()));
        EXPECT_TRUE(messages.Shown().empty());
        Windows::ReleaseAll();
        RilasciaGlobali();
    }
}

// Data shared below the folders rather than the folders themselves: the databases reached by a
// symbolic link (absolute or relative) or a hard link from a second application folder. The
// program on the second writes the same rows as the running one, and is kept out as well.
TEST_F(StartupTest, TwoFoldersSharingADatabaseFileRunOneProgramAtATime)
{
    QProcess other;
    ASSERT_TRUE(StartOtherProgram(other, folder->Path()));

    enum class Link { Symbolic, Relative, Hard };
    struct Case {
        const char* file;
        Link link;
    };
    const Case cases[] = {
        {"Progetti/Progetti.mdb", Link::Symbolic}, {"Progetti/Progetti.mdb", Link::Relative},
        {"Progetti/Progetti.mdb", Link::Hard},     {"Archivi/Offerte.mdb", Link::Symbolic},
        {"Archivi/Offerte.mdb", Link::Hard},
    };
    for (const Case& c : cases) {
        const QString file = QString::fromLatin1(c.file);
        SCOPED_TRACE(file.toStdString() + (c.link == Link::Hard       ? " hard link"
                                           : c.link == Link::Relative ? " relative link"
                                                                      : " symbolic link"));
        AppFolder second;
        ASSERT_TRUE(QFile::remove(second.File(file)));
        const QByteArray target = QFile::encodeName(folder->File(file));
        const QByteArray name = QFile::encodeName(second.File(file));
        if (c.link == Link::Hard)
            ASSERT_EQ(::link(target.constData(), name.constData()), 0);
        else if (c.link == Link::Relative)
            ASSERT_EQ(::symlink(QFile::encodeName(
                                    QFileInfo(second.File(file)).dir().relativeFilePath(folder->File(file)))
                                    .constData(),
                                name.constData()),
                      0);
        else
            ASSERT_EQ(::symlink(target.constData(), name.constData()), 0);
        messages.Clear();
        const bool started = Main(second.Path());
        EXPECT_FALSE(started) << "a second program runs on the rows the first one writes";
        EXPECT_EQ(messages.Shown().size(), 1u);
        Windows::ReleaseAll();
        RilasciaGlobali();
        SbloccaCartella();
    }
    other.kill();
    other.waitForFinished();
}

// The program's folder is the one the user started it from, links kept: a user's own link to a
// shared installation, a program started by a relative path. A path that leads elsewhere, or a
// name without a folder, gives the folder of the program's own file.
TEST(ProgramFolder, IsTheFolderTheProgramWasStartedFrom)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("installed"));
    ASSERT_TRUE(QDir().mkpath(real));
    const QString program = real + QStringLiteral("/tesmocad");
    for (const QString& file : {program, dir.filePath(QStringLiteral("tesmocad"))}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(real, dir.filePath(QStringLiteral("mine"))));
    ASSERT_TRUE(QFile::link(program, dir.filePath(QStringLiteral("linked"))));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const struct {
        const char* argv0;
        QString folder;
    } cases[] = {
        {"mine/tesmocad", dir.filePath(QStringLiteral("mine"))},
        {"./installed/../mine/tesmocad", dir.filePath(QStringLiteral("mine"))},
        {"installed/tesmocad", real},
        {"./linked", dir.path()}, // a link to the program itself
        {"tesmocad", real},       // found through PATH: nothing says where
        {"./tesmocad", real},     // another file of that name
        {"mine/missing", real},   // no file at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argv0);
        EXPECT_EQ(CartellaAvviata(QString::fromLatin1(c.argv0), program), c.folder);
        const QString absolute = dir.filePath(QString::fromLatin1(c.argv0));
        if (QString::fromLatin1(c.argv0).contains(QLatin1Char('/')))
            EXPECT_EQ(CartellaAvviata(absolute, program), c.folder) << "started by its absolute path";
    }
    QDir::setCurrent(before);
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
            ->Execute(
                QStringLiteral("INSERT INTO Progetti (codProgetto, Denominazione) VALUES ('P1', 'Offices')"));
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

} // namespace
