// The floor of the start-up benchmark: a minimal Qt program showing one window with one label,
// ending once the window has been painted.
#include "startup_probe.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bench::FirstPaintProbe probe("QWidget");
    QWidget window;
    window.setWindowTitle(QStringLiteral("floor"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("A minimal window")));
    window.resize(800, 600);
    window.show();
    return QApplication::exec();
}
