// tesmocad: starts from its own folder, which holds every file it reads.
#include "core/StartupReadAhead.h"
#include "core/Windows.h"
#include "core/modPrincipale.h"

#include <QApplication>

#include <filesystem>

int main(int argc, char** argv)
{
    // The folder of the program as Qt would name it, known before the application object:
    // what start-up reads from it is read while Qt connects to the display.
    const QString folder = QString::fromStdString(std::filesystem::canonical("/proc/self/exe").parent_path());
    StartReadingAhead(folder);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tesmocad"));
    // The program ends when its start page is unloaded, not when some window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    int code = 1;
    if (Main(folder))
        code = QApplication::exec();
    Windows::ReleaseAll();
    RilasciaGlobali();
    return code;
}
