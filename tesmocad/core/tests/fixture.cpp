/*
 * Builds each test's application folder and brackets every test around it. The constructor copies
 * each subfolder and each top-level .ini file of the built application folder into a temporary
 * folder. SetUp makes that folder, fixes the screen size and counts program ends, and TearDown
 * releases windows and globals and undoes both settings.
 */
#include "fixture.h"

#include "copy_tree.h"
#include "core/Windows.h"
#include "core/modPrincipale.h"
#include "forms/dialogs.h"

#include <QDir>
#include <QFile>

AppFolder::AppFolder() : path_(dir_.path() + '/')
{
    // The built data folders, also when the program is run by hand.
    const QString built = qEnvironmentVariable("TESMOCAD_APP_DIR", QStringLiteral(TESMOCAD_TEST_APP_DIR));
    // This is empty when neither the environment nor the build gives a folder, and the constructor
    // then throws, which fails SetUp.
    if (built.isEmpty())
        throw std::runtime_error("TESMOCAD_APP_DIR is not set");
    for (const QString& folder : QDir(built).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        test_support::copyTree(built + '/' + folder, dir_.path() + '/' + folder);
    for (const QString& file : QDir(built).entryList({QStringLiteral("*.ini")}, QDir::Files))
        QFile::copy(built + '/' + file, dir_.path() + '/' + file);
}

QString AppFolder::File(const QString& relative) const
{
    return path_ + relative;
}

void ProgramTest::SetUp()
{
    folder = std::make_unique<AppFolder>();
    forms::SetScreenSizeOverride(1200 * 15, 900 * 15);
    SetProgramEndHandler([this] { ++programEnds; });
}

void ProgramTest::TearDown()
{
    Windows::ReleaseAll();
    RilasciaGlobali();
    SetProgramEndHandler(nullptr);
    forms::SetScreenSizeOverride(0, 0);
}

void ProgramTest::StartServices()
{
    AvviaServizi(folder->Path());
}
