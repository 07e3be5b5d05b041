// The program as it starts (the same libraries and the same steps as its main), on the built
// application folder, ending once its start page has been painted: the start-up benchmark
// runs it as a whole process.
#include "startup_probe.h"

#include "core/StartupReadAhead.h"
#include "core/modPrincipale.h"

#include <QApplication>

int main(int argc, char** argv)
{
    StartReadingAhead(QStringLiteral(TESMOCAD_APP_DIR));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tesmocad"));
    QApplication::setQuitOnLastWindowClosed(false);
    bench::FirstPaintProbe probe("frmStart");
    if (!Main(QStringLiteral(TESMOCAD_APP_DIR)))
        return 1;
    return QApplication::exec();
}
