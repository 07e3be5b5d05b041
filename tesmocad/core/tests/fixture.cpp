#include "fixture.h"

#include "core/Windows.h"
#include "core/modPrincipale.h"
#include "forms/dialogs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString target = to + '/' + QDir(from).relativeFilePath(it.filePath());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(it.filePath(), target);
    }
}

}  // namespace

AppFolder::AppFolder() : path_(dir_.path() + '/')
{
    const QString built = qEnvironmentVariable("TESMOCAD_APP_DIR");
    if (built.isEmpty())
        throw std::runtime_error("TESMOCAD_APP_DIR is not set");
    for (const QString& folder : QDir(built).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        copyTree(built + '/' + folder, dir_.path() + '/' + folder);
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
