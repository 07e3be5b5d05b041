// The start page's illustration: a floor plan on a sheet, with rooms, indoor units, a
// super master, the C-Bus line that chains the units and the t-LAN links to the room
// terminals: what a designer builds with the program.
#include "startpicture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <vector>

namespace
{

// Colour of the outer and interior walls in drawWalls.
const QColor kWall(52, 62, 80);
// The network lines as the plan draws them: both dashed, the C-Bus green, the t-LAN red.
const QColor kBus(0, 150, 0);
const QColor kTlan(255, 0, 0);
// Colour of the unit's grille; drawUnit uses a darker shade of it for the cabinet's border.
const QColor kUnit(25, 90, 170);

// A room of the plan: its rectangle in image pixels, its floor colour, and the short code printed
// in its top-left corner.
struct Room {
    QRectF rect;
    QColor fill;
    const char* code;
};

// Six rounded rectangles, each of alpha 10, are offset 3 right and 4 down and grow by 1 to 6
// pixels, largest first. They overlap more towards the sheet, so the shadow darkens there and
// fades outwards. The grid lines are 12 pixels apart and stop 4 pixels short of the border.
void drawSheet(QPainter& p, const QRectF& sheet)
{
    // Soft shadow, then the paper with a faint drawing grid.
    for (int i = 6; i > 0; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(20, 40, 80, 10));
        p.drawRoundedRect(sheet.translated(3, 4).adjusted(-i, -i, i, i), 6 + i, 6 + i);
    }
    p.setBrush(QColor(250, 252, 255));
    p.setPen(QPen(QColor(200, 210, 225), 1));
    p.drawRoundedRect(sheet, 5, 5);
    p.setPen(QPen(QColor(225, 232, 242), 1));
    for (double x = sheet.left() + 12; x < sheet.right(); x += 12)
        p.drawLine(QPointF(x, sheet.top() + 4), QPointF(x, sheet.bottom() - 4));
    for (double y = sheet.top() + 12; y < sheet.bottom(); y += 12)
        p.drawLine(QPointF(sheet.left() + 4, y), QPointF(sheet.right() - 4, y));
}

// Rooms are filled without an outline because the walls are drawn over them afterwards. The code
// is placed 8 pixels in from the left and 6 down.
void drawRooms(QPainter& p, const std::vector<Room>& rooms)
{
    QFont font("Liberation Sans");
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    for (const Room& room : rooms) {
        p.setPen(Qt::NoPen);
        p.setBrush(room.fill);
        p.drawRect(room.rect);
        p.setPen(QColor(90, 100, 120));
        p.drawText(room.rect.adjusted(8, 6, -8, -6), Qt::AlignLeft | Qt::AlignTop, room.code);
    }
}

// The 7-pixel outer wall encloses 40 to 555 by 40 to 340, the same box the rooms tile. Interior
// walls are 4 pixels wide. Each wall split into two pieces leaves a door between them; for
// example, the wall at y 180 is open from x 150 to 180.
void drawWalls(QPainter& p)
{
    QPen wall(kWall, 7, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    p.setPen(wall);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(40, 40, 515, 300));
    wall.setWidth(4);
    p.setPen(wall);
    // Interior walls, with door openings left as gaps.
    const QLineF walls[] = {
        {40, 180, 150, 180},  {180, 180, 230, 180}, // between the two left rooms
        {230, 40, 230, 120},  {230, 150, 230, 340}, // left rooms / corridor
        {330, 40, 330, 70},   {330, 100, 330, 200}, // corridor / right rooms
        {330, 230, 330, 340}, {330, 140, 420, 140}, // right rooms
        {450, 140, 555, 140}, {330, 240, 400, 240}, {430, 240, 555, 240},
    };
    for (const QLineF& line : walls)
        p.drawLine(line);
    // Door swings.
    p.setPen(QPen(QColor(120, 130, 150), 1, Qt::DashLine));
    // Each arc's rectangle is a 60-pixel circle centred on a door's hinge, and each sweeps a
    // quarter turn. The first is centred at 150, 180 and runs from 0 to 90 degrees, over the gap
    // from 150 to 180 between the two left rooms.
    p.drawArc(QRectF(120, 150, 60, 60), 0 * 16, 90 * 16);
    p.drawArc(QRectF(200, 90, 60, 60), 90 * 16, 90 * 16);
    p.drawArc(QRectF(300, 40, 60, 60), 270 * 16, 90 * 16);
}

// An indoor unit as it appears on the plan: a cabinet with a fan grille.
void drawUnit(QPainter& p, const QPointF& c)
{
    // The cabinet is 30 by 16, centred on the point, and shaded from white at the top to light
    // blue at the bottom. Its five grille lines are 4 pixels apart, from 8 left of the centre to 8
    // right of it.
    const QRectF body(c.x() - 15, c.y() - 8, 30, 16);
    p.setPen(QPen(kUnit.darker(130), 1.4));
    QLinearGradient shade(body.topLeft(), body.bottomLeft());
    shade.setColorAt(0, Qt::white);
    shade.setColorAt(1, QColor(215, 230, 250));
    p.setBrush(shade);
    p.drawRoundedRect(body, 3, 3);
    p.setPen(QPen(kUnit, 1));
    for (int i = -2; i <= 2; ++i)
        p.drawLine(QPointF(c.x() + i * 4, c.y() - 4), QPointF(c.x() + i * 4, c.y() + 4));
}

// A pale 12-pixel square centred on the terminal, with a red dot of radius 2.2 in the middle.
void drawRoomTerminal(QPainter& p, const QPointF& c)
{
    p.setPen(QPen(kTlan.darker(140), 1.2));
    p.setBrush(QColor(252, 230, 230));
    p.drawRoundedRect(QRectF(c.x() - 6, c.y() - 6, 12, 12), 2, 2);
    p.setBrush(kTlan);
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, 2.2, 2.2);
}

// A dark 48 by 32 box centred on the point, shaded lighter at the top, with white bold text in its
// centre.
void drawSuperMaster(QPainter& p, const QPointF& c)
{
    const QRectF box(c.x() - 24, c.y() - 16, 48, 32);
    QLinearGradient shade(box.topLeft(), box.bottomLeft());
    shade.setColorAt(0, QColor(70, 84, 110));
    shade.setColorAt(1, QColor(36, 44, 62));
    p.setPen(QPen(QColor(20, 24, 34), 1.2));
    p.setBrush(shade);
    p.drawRoundedRect(box, 4, 4);
    QFont font("Liberation Sans");
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, "SM");
}

// The C-Bus line: orthogonal segments from the super master through every unit.
void drawBus(QPainter& p, const std::vector<QPointF>& path)
{
    // Between each two points a corner at (b.x, a.y) is added, so the line first runs along a's
    // row and then vertically to b. For example, from 280, 240 to the unit at 100, 290 it passes
    // through 100, 240. From 280, 300 to 280, 240 the corner coincides with the start.
    QPolygonF line;
    for (size_t i = 0; i < path.size(); ++i) {
        if (i > 0) {
            const QPointF& a = path[i - 1];
            const QPointF& b = path[i];
            line << QPointF(b.x(), a.y());
        }
        line << path[i];
    }
    p.setBrush(Qt::NoBrush);
    // A wide, almost opaque white stroke is drawn under the dashed green one, so the bus stays
    // visible where it crosses walls and room fills. Dots of radius 3.2 then mark every given
    // point; the added corners get none.
    p.setPen(QPen(QColor(255, 255, 255, 220), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(line);
    p.setPen(QPen(kBus, 2.4, Qt::DashLine, Qt::FlatCap, Qt::RoundJoin));
    p.drawPolyline(line);
    p.setPen(Qt::NoPen);
    p.setBrush(kBus);
    for (const QPointF& node : path)
        p.drawEllipse(node, 3.2, 3.2);
}

// The link makes the same elbow as the bus: horizontally from the unit to the terminal's column,
// then vertically to the terminal.
void drawTlan(QPainter& p, const QPointF& unit, const QPointF& terminal)
{
    p.setPen(QPen(kTlan, 1.6, Qt::DashLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QLineF(unit, QPointF(terminal.x(), unit.y())));
    p.drawLine(QLineF(QPointF(terminal.x(), unit.y()), terminal));
}

// The pens match drawBus's dashed stroke and drawTlan's, so each sample looks like its line on the
// plan. Each label starts 6 pixels after its 22-pixel sample, with its baseline 4 pixels below the
// sample.
void drawLegend(QPainter& p, const QPointF& at)
{
    QFont font("Liberation Sans");
    font.setPixelSize(10);
    p.setFont(font);
    p.setPen(QPen(kBus, 2.4, Qt::DashLine, Qt::FlatCap));
    p.drawLine(at, at + QPointF(22, 0));
    p.setPen(QColor(70, 80, 100));
    p.drawText(at + QPointF(28, 4), "C-Bus");
    p.setPen(QPen(kTlan, 1.6, Qt::DashLine));
    p.drawLine(at + QPointF(80, 0), at + QPointF(102, 0));
    p.setPen(QColor(70, 80, 100));
    p.drawText(at + QPointF(108, 4), "t-LAN");
}

} // namespace

QImage drawStartPicture()
{
    // The picture is 595 by 395 pixels. The sheet runs from 18, 18 to 577, 380, and the plan's
    // walls sit inside it from 40 to 555.
    QImage image(595, 395, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    drawSheet(p, QRectF(18, 18, 559, 362));
    // The rooms tile the box 40 to 555 by 40 to 340 that drawWalls outlines. The two left rooms
    // are 190 wide, the corridor is 100 wide, and the three right rooms are each 225 by 100.
    drawRooms(p, {
                     {QRectF(40, 40, 190, 140), QColor(222, 236, 252), "L01"},
                     {QRectF(40, 180, 190, 160), QColor(228, 244, 232), "L02"},
                     {QRectF(230, 40, 100, 300), QColor(246, 246, 240), "C01"},
                     {QRectF(330, 40, 225, 100), QColor(253, 238, 224), "L03"},
                     {QRectF(330, 140, 225, 100), QColor(236, 232, 250), "L04"},
                     {QRectF(330, 240, 225, 100), QColor(222, 236, 252), "L05"},
                 });
    // Walls come after the rooms so that the room fills do not cover them.
    drawWalls(p);

    // Units are used by index from here on. The t-LAN list pairs units 0, 3, 5 and 6 with their
    // terminals, and the bus route names units by index.
    const QPointF superMaster(280, 300);
    const std::vector<QPointF> units = {{100, 80},  {180, 140}, {100, 290}, {420, 70},
                                        {500, 110}, {440, 190}, {420, 290}, {510, 310}};
    const std::vector<std::pair<QPointF, QPointF>> tlan = {
        {units[0], {60, 150}}, {units[3], {540, 60}}, {units[5], {540, 215}}, {units[6], {350, 320}}};

    // The drawing order decides what covers what: links first, then the bus, then the cabinets
    // over the line ends, then terminals and the super master, and the legend last.
    for (const auto& [unit, terminal] : tlan)
        drawTlan(p, unit, terminal);
    // The bus leaves the super master and climbs the corridor to 280, 240. It visits left units 2,
    // 0 and 1, returns to the corridor at 280, 140, and then passes through units 3 to 7 in order.
    // Every unit appears exactly once.
    drawBus(p, {superMaster,
                {280, 240},
                units[2],
                units[0],
                units[1],
                {280, 140},
                units[3],
                units[4],
                units[5],
                units[6],
                units[7]});
    for (const QPointF& unit : units)
        drawUnit(p, unit);
    for (const auto& pair : tlan)
        drawRoomTerminal(p, pair.second);
    drawSuperMaster(p, superMaster);
    drawLegend(p, QPointF(44, 362));

    // Dimension line along the bottom of the plan.
    p.setPen(QPen(QColor(140, 150, 170), 1));
    // The dimension line spans the right rooms' width, 330 to 555, with a 10-pixel tick at each
    // end; the label is centred beneath it.
    p.drawLine(QPointF(330, 360), QPointF(555, 360));
    p.drawLine(QPointF(330, 355), QPointF(330, 365));
    p.drawLine(QPointF(555, 355), QPointF(555, 365));
    QFont font("Liberation Sans");
    font.setPixelSize(9);
    p.setFont(font);
    p.drawText(QRectF(330, 362, 225, 14), Qt::AlignCenter, "12.40 m");
    return image;
}
