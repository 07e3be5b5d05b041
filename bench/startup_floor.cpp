// The floor of the start-up benchmark: a minimal Qt program showing one window of content like
// the start page's, ending once the window has been painted. The page shows its texts in six
// faces of Arial and two large pictures stretched to their places; so does the floor (30 labels
// on white in those faces, and the page's two bitmaps read from the application folder and
// stretched by their labels over the same share of the screen), the plainest way: everything
// on the main thread, in the order a window is built.
#include "startup_probe.h"

#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace
{

struct Face {
    double points;
    bool italic;
};

// The page's faces, all bold, as it shows them on a screen wider than it was drawn for (a fifth
// larger): its title, name and description, its commands, its help and its small print.
constexpr Face kFaces[] = {{43.2, true},  {31.5, true},  {26.1, true},
                           {24.3, false}, {17.1, false}, {11.7, false}};

// A label stretching the bitmap `file` of the application folder over the part of `window`
// that the page gives it, in the page's units (12000 by 9045 to the window).
QLabel* picture(QWidget& window, const char* file, double left, double top, double width, double height)
{
    auto* label = new QLabel(&window);
    label->setScaledContents(true);
    label->setPixmap(QPixmap(QStringLiteral(TESMOCAD_APP_DIR "/Immagini/") + QLatin1String(file)));
    const QRect screen = window.geometry();
    const double x = screen.width() / 12000.0, y = screen.height() / 9045.0;
    label->setGeometry(int(left * x), int(top * y), int(width * x), int(height * y));
    return label;
}

} // namespace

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
    // Without a window manager a maximized window keeps its own size: the size is set too.
    window.setGeometry(window.screen()->availableGeometry());
    picture(window, "Pravel_Banner_04.bmp", 0, 0, 12000, 1365);
    picture(window, "Start_02.bmp", -30, 3120, 8925, 5925);
    auto* layout = new QGridLayout(&window);
    for (int i = 0; i < 30; ++i) {
        auto* label = new QLabel(QStringLiteral("Label %1").arg(i + 1));
        const Face& face = kFaces[i % std::size(kFaces)];
        QFont font(QStringLiteral("Arial"));
        font.setPointSizeF(face.points);
        font.setBold(true);
        font.setItalic(face.italic);
        label->setFont(font);
        layout->addWidget(label, i / 3, i % 3);
    }
    window.showMaximized();
    return QApplication::exec();
}
