/*
 * Draws the pictures used while panning with QPainter, on demand. DrawMark makes the 28 x 28
 * origin marks, with arrow heads on the axes that pan, and DrawCursor makes 32 x 32 cursors:
 * either a centre dot with arrows for the starting names, or one arrow pointing in a compass
 * direction. Mark turns an id into DrawMark's flags, MarkFor picks the id from the panning axes,
 * and Cursor draws each known cursor once and keeps it for the process.
 */
#include "docview/panning_art.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>

#include <cmath>
#include <map>
#include <string>

namespace cs::panning_art
{
namespace
{
// A filled arrow head at `tip` pointing along (dx, dy), `size` pixels long.
void ArrowHead(QPainter& p, QPointF tip, int dx, int dy, double size)
{
    // The base centre lies `size` pixels behind the tip, and the side offset is at right angles to
    // the direction, 0.8 size each way. A tip at (13.5, 3.5) pointing up with size 4 gives back
    // (13.5, 7.5) and corners (16.7, 7.5) and (10.3, 7.5).
    const QPointF back(tip.x() - dx * size, tip.y() - dy * size);
    const QPointF side(-dy * size * 0.8, dx * size * 0.8);
    p.drawPolygon(QPolygonF({tip, back + side, back - side}));
}

void DrawArrows(QPainter& p, QPointF centre, double reach, double head, bool horizontal, bool vertical)
{
    // Each axis that pans gets a head at both ends, `reach` pixels from the centre.
    if (vertical) {
        ArrowHead(p, centre + QPointF(0, -reach), 0, -1, head);
        ArrowHead(p, centre + QPointF(0, reach), 0, 1, head);
    }
    if (horizontal) {
        ArrowHead(p, centre + QPointF(-reach, 0), -1, 0, head);
        ArrowHead(p, centre + QPointF(reach, 0), 1, 0, head);
    }
}

QImage DrawMark(bool horizontal, bool vertical, bool inverted)
{
    QImage image(28, 28, QImage::Format_RGB32);
    // The window mark's background is pure red, which the mark window makes transparent; the
    // inverted mark's is black, which exclusive or leaves unchanged.
    image.fill(inverted ? Qt::black : QColor(255, 0, 0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPointF centre(13.5, 13.5);
    const QColor ink = inverted ? Qt::white : Qt::black;
    // With antialiasing off, the mark holds only its fill, black and white, so red stays exact for
    // the transparency test.
    if (!inverted) {
        // A white disc with a black ring, so that the mark shows on any content.
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawEllipse(centre, 12.5, 12.5);
    } else {
        // The inverted mark keeps only a white ring, which inverts the content under it.
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, 12.5, 12.5);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(centre, 2, 2);
    // The heads sit 10 pixels out and are 4 pixels long, inside the 12.5 pixel ring.
    DrawArrows(p, centre, 10, 4, horizontal, vertical);
    return image;
}

QCursor DrawCursor(const std::string& name)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(Qt::black);
    const QPointF centre(15.5, 15.5);
    // "2DPAN" gets arrows on both axes, "PAN" on the horizontal only, "SCROLL" on the vertical
    // only.
    if (name == "2DPAN" || name == "PAN" || name == "SCROLL") {
        p.drawEllipse(centre, 3, 3);
        DrawArrows(p, centre, 13, 6, name != "SCROLL", name != "PAN");
    } else {
        int dx = 0;
        int dy = 0;
        if (name.find('N') != std::string::npos)
            dy = -1;
        if (name.find('S') != std::string::npos)
            dy = 1;
        if (name == "EAST" || name == "NE" || name == "SE")
            dx = 1;
        if (name == "WEST" || name == "NW" || name == "SW")
            dx = -1;
        p.drawEllipse(centre, 3, 3);
        // A diagonal tip reaches only 10 on each axis, about 14 pixels along the diagonal, so it
        // stays inside the 32 pixel cursor like the straight 13.
        const double reach = (dx && dy) ? 10 : 13;
        const QPointF tip = centre + QPointF(dx * reach, dy * reach);
        const QPointF along(dx, dy);
        const double length = std::sqrt(double(dx * dx + dy * dy));
        // The direction is made unit length so the head is 7 pixels long and 10 wide, whatever the
        // angle.
        const QPointF unit = along / length;
        const QPointF back = tip - unit * 7;
        const QPointF side(-unit.y() * 5, unit.x() * 5);
        p.drawPolygon(QPolygonF({tip, back + side, back - side}));
    }
    // The hot spot sits at the centre, where the dot is drawn.
    return QCursor(pixmap, 15, 15);
}
} // namespace

QImage Mark(int id)
{
    switch (id) {
    case BothAxesMark:
        return DrawMark(true, true, false);
    case VerticalMark:
        return DrawMark(false, true, false);
    case HorizontalMark:
        return DrawMark(true, false, false);
    case BothAxesMark + InvertOffset:
        return DrawMark(true, true, true);
    case VerticalMark + InvertOffset:
        return DrawMark(false, true, true);
    case HorizontalMark + InvertOffset:
        return DrawMark(true, false, true);
    default:
        // Any id outside the six marks gives a null image.
        return QImage();
    }
}

int MarkFor(bool horizontal, bool vertical, bool inverted)
{
    // Both axes give the two-axis mark; otherwise vertical panning gives the vertical mark and
    // anything else the horizontal one.
    const int id = horizontal && vertical ? BothAxesMark : vertical ? VerticalMark : HorizontalMark;
    return inverted ? id + InvertOffset : id;
}

const QCursor& Cursor(const char* name)
{
    // Kept for the process: cursors are asked for on every mouse move while panning.
    static auto* cursors = new std::map<std::string, QCursor>;
    static const QCursor* arrow = new QCursor(Qt::ArrowCursor);
    static const char* const known[] = {"2DPAN", "PAN", "SCROLL", "NORTH", "SOUTH", "EAST",
                                        "WEST",  "NE",  "NW",     "SE",    "SW"};
    // A null name is looked up as an empty string, which matches no known name and yields the
    // arrow.
    const std::string key = name ? name : "";
    if (auto found = cursors->find(key); found != cursors->end())
        return found->second;
    // Only known names are drawn and stored; the map keeps each cursor at a fixed address, so
    // returned references stay valid.
    for (const char* k : known)
        if (key == k)
            return cursors->emplace(key, DrawCursor(key)).first->second;
    return *arrow;
}
} // namespace cs::panning_art
