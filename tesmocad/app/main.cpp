// tesmocad: starts from its own folder, which holds every file it reads.
#include "core/Windows.h"
#include "core/modPrincipale.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tesmocad"));
    // The program ends when its start page is unloaded, not when some window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    int code = 1;
    if (Main(QCoreApplication::applicationDirPath()))
        code = QApplication::exec();
    Windows::ReleaseAll();
    RilasciaGlobali();
    return code;
}
