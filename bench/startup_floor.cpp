// The floor of the start-up benchmark: a minimal Qt program showing one window of content like
// the start page's (30 labels on white, as large as the screen, as the start page is), ending
// once the window has been painted.
#include "startup_probe.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bench::FirstPaintProbe probe("QWidget");
    QWidget window;
    window.setWindowTitle(QStringLiteral("floor"));
    QPalette white = window.palette();
    white.setColor(QPalette::Window, Qt::white);
    window.setPalette(white);
    window.setAutoFillBackground(true);
    auto* layout = new QGridLayout(&window);
    for (int i = 0; i < 30; ++i)
        layout->addWidget(new QLabel(QStringLiteral("Label %1").arg(i + 1)), i / 3, i % 3);
    // Without a window manager a maximized window keeps its own size: the size is set too.
    window.setGeometry(window.screen()->availableGeometry());
    window.showMaximized();
    return QApplication::exec();
}
