// makeimages: draws the start page's pictures into a folder, as BMP files with the names
// and sizes the start page loads.
//
//   makeimages FOLDER
//
// The pictures are generated rather than kept as binary files so that the repository
// holds only text and every picture can be changed by editing code.
#include "startpicture.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace
{

// Deep-blue band across the top of the start page. The window writes the brand name in
// white over its left part, so the decoration keeps to the right.
QImage drawBanner()
{
    // The gradient runs along the diagonal from the top-left corner to the bottom-right one, so
    // the colour changes both across and down. It goes from the darkest stop at 0.0, through 0.55,
    // to the lightest at 1.0.
    QImage image(800, 91, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, 800, 91);
    band.setColorAt(0.0, QColor(8, 28, 84));
    band.setColorAt(0.55, QColor(16, 58, 140));
    band.setColorAt(1.0, QColor(38, 104, 190));
    p.fillRect(image.rect(), band);

    // Air-flow curves fading in towards the right edge.
    for (int i = 0; i < 7; ++i) {
        QPainterPath wave;
        // The seven curves start 18 pixels down and 9 apart, so the last one starts at y = 18 + 6
        // · 9 = 72. Each curve runs from x = 360 to the right edge at 800, which keeps it off the
        // band's left part.
        const double y = 18 + i * 9;
        wave.moveTo(360, y + 14);
        wave.cubicTo(520, y - 18, 640, y + 30, 800, y - 4);
        // The gradient spans the curves' own width, 360 to 800, so every curve begins fully
        // transparent. Its alpha rises with the index: curve 0 reaches 30 at the middle and 50 at
        // the edge, and curve 6 reaches 66 and 98.
        QLinearGradient fade(360, 0, 800, 0);
        fade.setColorAt(0.0, QColor(255, 255, 255, 0));
        fade.setColorAt(0.5, QColor(255, 255, 255, 30 + i * 6));
        fade.setColorAt(1.0, QColor(255, 255, 255, 50 + i * 8));
        p.setPen(QPen(QBrush(fade), 1.6));
        p.drawPath(wave);
    }
    // A light rule along the bottom edge.
    QLinearGradient rule(0, 0, 800, 0);
    rule.setColorAt(0.0, QColor(120, 190, 255, 0));
    rule.setColorAt(0.4, QColor(120, 190, 255, 200));
    rule.setColorAt(1.0, QColor(255, 255, 255, 230));
    // The rule fills rows 87 to 90, the last four of the 91. It fades from transparent at the left
    // to almost opaque white at the right.
    p.fillRect(QRectF(0, 87, 800, 4), rule);
    return image;
}

// Every flag is drawn on a 32 by 32 white square. The flag takes a horizontal band of it, and the
// white rows above and below pad it to a square icon.
QImage flagCanvas()
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// adjusted(0, 0, -1, -1) takes one pixel off the right and bottom. The one-pixel outline then
// falls on the flag's last column and row rather than just outside them.
void frameFlag(QPainter& p, const QRect& r)
{
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

QImage drawFlagItaly()
{
    QImage image = flagCanvas();
    QPainter p(&image);
    // The stripes are 11, 10 and 11 pixels wide, which fills the 32 columns exactly. The band
    // starts at row 5 and is 22 rows high.
    const QRect r(0, 5, 32, 22);
    p.fillRect(QRect(0, 5, 11, 22), QColor(0, 146, 70));
    p.fillRect(QRect(11, 5, 10, 22), QColor(255, 255, 255));
    p.fillRect(QRect(21, 5, 11, 22), QColor(206, 43, 55));
    frameFlag(p, r);
    return image;
}

QImage drawFlagUnitedKingdom()
{
    QImage image = flagCanvas();
    QPainter p(&image);
    const QRect r(0, 6, 32, 20);
    // Clipping to the band stops the 5-pixel diagonals, whose ends stick out past the corners,
    // from painting over the white padding.
    p.setClipRect(r);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(1, 33, 105), red(200, 16, 46);
    p.fillRect(r, blue);
    p.setPen(QPen(Qt::white, 5));
    // The end points get one extra pixel because a QRect's bottomRight() lies one pixel inside its
    // right and bottom edges. Without it the diagonals would stop short of the far corner.
    p.drawLine(r.topLeft(), r.bottomRight() + QPoint(1, 1));
    p.drawLine(r.bottomLeft() + QPoint(0, 1), r.topRight() + QPoint(1, 0));
    p.setPen(QPen(red, 1.6));
    p.drawLine(r.topLeft(), r.bottomRight() + QPoint(1, 1));
    p.drawLine(r.bottomLeft() + QPoint(0, 1), r.topRight() + QPoint(1, 0));
    // Antialiasing is switched off so the upright cross lands on whole pixels. The white bars are
    // 6 wide, at column 13 and row 13. The red bars are 4 wide and start one pixel further in,
    // which leaves a one-pixel white border on each side.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(13, 6, 6, 20), Qt::white);
    p.fillRect(QRect(0, 13, 32, 6), Qt::white);
    p.fillRect(QRect(14, 6, 4, 20), red);
    p.fillRect(QRect(0, 14, 32, 4), red);
    p.setClipping(false);
    frameFlag(p, r);
    return image;
}

// The program maker's logo: a sun-and-shade mark and the name on white.
QImage drawMakerLogo()
{
    QImage image(123, 59, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The mark is a 30-pixel circle split into two half discs. Angles are in sixteenths of a
    // degree, so 180 * 16 is a half turn: the first half starts at three o'clock and sweeps over
    // the top, and the second covers the bottom. A white dot of radius 5 sits at the centre.
    const QRectF mark(6, 14, 30, 30);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(242, 146, 0));
    p.drawPie(mark, 0, 180 * 16);
    p.setBrush(QColor(40, 52, 74));
    p.drawPie(mark, 180 * 16, 180 * 16);
    p.setBrush(Qt::white);
    p.drawEllipse(mark.center(), 5, 5);

    // The caption under the name uses the same family, at 8 pixels, not bold, with 1.2 pixels of
    // extra space between letters. Both text boxes start at x 40 or 41, to the right of the mark,
    // which ends at x 36.
    QFont font("Liberation Sans");
    font.setPixelSize(21);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(40, 52, 74));
    p.drawText(QRectF(40, 8, 83, 30), Qt::AlignLeft | Qt::AlignVCenter, "Ombrix");
    font.setPixelSize(8);
    font.setBold(false);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    p.setFont(font);
    p.setPen(QColor(120, 128, 140));
    p.drawText(QRectF(41, 36, 82, 12), Qt::AlignLeft | Qt::AlignVCenter, "SOFTWARE");
    return image;
}

// The room dialog's picture: one room of a plan with its unit and room terminal.
QImage drawRoomPicture()
{
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The room covers 14 to 146 by 14 to 106. The wall polyline leaves the bottom open between x
    // 60 and 96 as a door. The dashed arc belongs to a 72-pixel circle centred at 96, 106 and runs
    // from 90 to 180 degrees, which is the door's swing from its hinge.
    const QRectF room(14, 14, 132, 92);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(222, 236, 252));
    p.drawRect(room);
    p.setPen(QPen(QColor(52, 62, 80), 5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({{60, 106}, {14, 106}, {14, 14}, {146, 14}, {146, 106}, {96, 106}}));
    p.setPen(QPen(QColor(120, 130, 150), 1, Qt::DashLine));
    p.drawArc(QRectF(60, 70, 72, 72), 90 * 16, 90 * 16);

    // The cabinet is 52 by 22 and centred on x 80. Its seven grille lines are 5 pixels apart and
    // span x 65 to 95.
    const QRectF unit(54, 30, 52, 22);
    p.setPen(QPen(QColor(25, 90, 170).darker(130), 1.4));
    p.setBrush(Qt::white);
    p.drawRoundedRect(unit, 3, 3);
    p.setPen(QPen(QColor(25, 90, 170), 1));
    for (int i = -3; i <= 3; ++i)
        p.drawLine(QPointF(80 + i * 5, 35), QPointF(80 + i * 5, 47));
    // The dashed green link leaves the cabinet's right side at y 41 and turns down at x 128. It
    // ends on the top of the terminal, a 14-pixel square from x 121 to 135.
    p.setPen(QPen(QColor(30, 150, 90), 1.6, Qt::DashLine));
    p.drawPolyline(QPolygonF({{106, 41}, {128, 41}, {128, 78}}));
    p.setPen(QPen(QColor(30, 150, 90).darker(140), 1.2));
    p.setBrush(QColor(225, 245, 232));
    p.drawRoundedRect(QRectF(121, 78, 14, 14), 2, 2);
    return image;
}

} // namespace

// Text drawn with fonts needs a QGuiApplication, so it is created before any picture is drawn.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeimages FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // A missing folder is created together with all its parents. An existing folder is used as it
    // is, and files in it with the same names are overwritten.
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "%s: error: cannot create the folder\n", argv[1]);
        return 1;
    }
    // All six pictures are drawn while this table is built, before any file is written. The loop
    // stops at the first picture that cannot be saved and returns 1; the pictures already written
    // stay in place.
    const struct {
        const char* name;
        QImage image;
    } pictures[] = {
        {"Pravel_Banner_04.bmp", drawBanner()}, {"Start_02.bmp", drawStartPicture()},
        {"Flag_IT.bmp", drawFlagItaly()},       {"Flag_EN.bmp", drawFlagUnitedKingdom()},
        {"Ombrix.bmp", drawMakerLogo()},        {"Locali_02.bmp", drawRoomPicture()},
    };
    for (const auto& picture : pictures) {
        const QString path = folder.filePath(picture.name);
        if (!picture.image.save(path, "BMP")) {
            std::fprintf(stderr, "%s: error: cannot write the picture\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
