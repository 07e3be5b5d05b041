#include "core/StartupReadAhead.h"

#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "core/BloccoCartella.h"
#include "core/CopieInterrotte.h"
#include "core/clsTraduzioni.h"
#include "core/frmStart.h"
#include "core/modPrincipale.h"
#include "dao/dao.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <fontconfig/fontconfig.h>

#include <future>

namespace
{

struct ReadingAhead {
    QString folder; // as ReadStartupData is given it
    std::future<StartupData> data;
    // Nobody waits for it: Qt's own load of the configuration takes this one once it is
    // there, or loads it in parallel and keeps whichever came first.
    std::future<void> fonts;
};

ReadingAhead& ahead()
{
    static ReadingAhead reading;
    return reading;
}

QString withSeparator(const QString& programFolder)
{
    return QDir(programFolder).absolutePath() + QLatin1Char('/');
}

} // namespace

StartupData ReadStartupData(const QString& appFolder)
{
    StartupData data;
    try {
        AppSettings::Load(appFolder);
        auto texts = std::make_unique<clsTraduzioni>();
        texts->path = appFolder;
        texts->OpenDb();
        data.texts = std::move(texts);
        QString motivo;
        const EsitoBlocco blocco = BloccaCartella(appFolder, &motivo);
        switch (blocco) {
        case EsitoBlocco::Preso:
            break;
        case EsitoBlocco::Tenuto:
            throw CartellaInUso(QStringLiteral("another program holds the lock of %1").arg(appFolder));
        case EsitoBlocco::Impossibile:
            data.lockNotTaken = motivo.isEmpty() ? QStringLiteral("no lock file") : motivo;
            break;
        }
        // A project database that is an empty file is damaged and left as it is: opened for
        // writing it would become an empty database.
        const QString progetti = AppPath(appFolder, QStringLiteral("Progetti\\Progetti.mdb"));
        if (QFileInfo(progetti).isFile() && QFileInfo(progetti).size() == 0)
            throw dao::Error(QStringLiteral("Database file is empty: %1").arg(progetti));
        data.projects = dao::OpenDatabase(progetti);
        if (blocco == EsitoBlocco::Preso)
            // What a copy or an import cut short left behind is finished or undone by the rows
            // committed; one that cannot be is named by no layer and is tried again at the next
            // start.
            RiprendiCopieInterrotte(AppPath(appFolder, QStringLiteral("Progetti")), *data.projects);
        data.anyProject = frmStart::ProjectsExist(appFolder, data.projectsError);
    } catch (...) {
        data.failure = std::current_exception();
    }
    return data;
}

void StartReadingAhead(const QString& programFolder)
{
    // Qt takes the first thread that uses its objects for the application's main thread: this
    // one, before the worker reads settings and files through Qt.
    QThread::currentThread();
    ReadingAhead& reading = ahead();
    if (reading.data.valid())
        reading.data.wait(); // one reading at a time: both would take the same lock
    reading.folder = withSeparator(programFolder);
    reading.data = std::async(std::launch::async, ReadStartupData, reading.folder);
    if (!reading.fonts.valid())
        reading.fonts = std::async(std::launch::async, [] { FcInit(); });
}

std::optional<StartupData> TakeReadAhead(const QString& appFolder)
{
    ReadingAhead& reading = ahead();
    if (!reading.data.valid())
        return std::nullopt;
    StartupData data = reading.data.get();
    if (reading.folder != appFolder)
        return std::nullopt;
    return data;
}
