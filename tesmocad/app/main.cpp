// tesmocad: starts from its own folder, which holds every file it reads.
#include "core/CartellaAvviata.h"
#include "core/StartupReadAhead.h"
#include "core/Windows.h"
#include "core/modPrincipale.h"

#include <QApplication>
#include <QFile>

#include <filesystem>
#include <system_error>

int main(int argc, char** argv)
{
    // The program's folder as the user started it, known here before the application object,
    // so that what start-up reads from it is read while Qt connects to the display. Where the
    // system cannot say, Qt names the folder and start-up reads it in line.
    std::error_code unknown;
    const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", unknown);
    QString folder;
    if (!unknown) {
        folder = CartellaAvviata(argc > 0 ? QFile::decodeName(argv[0]) : QString(),
                                 QFile::decodeName(program.c_str()));
        StartReadingAhead(folder);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tesmocad"));
    // The program ends when its start page is unloaded, not when some window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    int code = 1;
    if (Main(folder))
        code = QApplication::exec();
    Windows::ReleaseAll();
    RilasciaGlobali();
    return code;
}
