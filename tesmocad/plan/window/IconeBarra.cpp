/*
 * Draws each toolbar picture with QPainter on a transparent square pixmap, so it scales to any
 * requested size: every coordinate, pen width and font size is a fraction of the side s.
 * iconaBarra chooses the picture by index. The four helpers draw the shared shapes, so the C-Bus,
 * RS485 and t-LAN variants differ only in colour or label. Any index without a case, 9 to 11 among
 * them, gives a fully transparent pixmap.
 */
#include "plan/window/IconeBarra.h"

#include <QPainter>
#include <QPainterPath>

namespace
{

// Outline ink, then one colour per network kind; each colour is used both for a card's label and
// for its network's lines, so the two match.
const QColor kInk(40, 40, 40);
const QColor kCBus(30, 90, 200);
const QColor kRS485(220, 120, 20);
const QColor kTLan(20, 150, 60);

// A unit block: a square with its letters, as the plan shows the blocks.
void unita(QPainter& p, const QRectF& r, const QString& letters, const QColor& fill)
{
    // The pen is a sixteenth of the block width: for s 64 in case 2 the block is 44.8 wide, so the
    // pen is 2.8 pixels.
    p.setPen(QPen(kInk, r.width() / 16));
    p.setBrush(fill);
    p.drawRect(r);
    QFont f = p.font();
    f.setBold(true);
    // Three or more letters get a smaller font so they fit: with a block 38.4 high (s 64 times
    // 0.6), two letters get 17 pixels and three would get 13.
    f.setPixelSize(static_cast<int>(r.height() * (letters.size() > 2 ? 0.34 : 0.45)));
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, letters);
}

// A network: three nodes joined by lines.
void rete(QPainter& p, double s, const QColor& colour)
{
    p.setPen(QPen(colour, s / 12, Qt::SolidLine, Qt::RoundCap));
    // Node centres as fractions of s: for s 64, a is (11.52, 48), b is (32, 17.92) and c is
    // (52.48, 44.8).
    const QPointF a(s * 0.18, s * 0.75), b(s * 0.5, s * 0.28), c(s * 0.82, s * 0.7);
    p.drawLine(a, b);
    p.drawLine(b, c);
    // The nodes are drawn after the lines, with a white fill, so each square covers the line ends
    // beneath it.
    p.setBrush(Qt::white);
    p.setPen(QPen(kInk, s / 20));
    for (const QPointF& q : {a, b, c})
        p.drawRect(QRectF(q.x() - s * 0.09, q.y() - s * 0.09, s * 0.18, s * 0.18));
}

// A plug-in card with its connector pins and a label.
void scheda(QPainter& p, double s, const QString& label, const QColor& colour)
{
    const QRectF card(s * 0.12, s * 0.22, s * 0.76, s * 0.5);
    p.setPen(QPen(kInk, s / 24));
    p.setBrush(QColor(200, 230, 200));
    p.drawRect(card);
    // Five pins, each 0.07 s wide at a pitch of 0.13 s, hang from the card's bottom edge at 0.72
    // s.
    for (int i = 0; i < 5; ++i)
        p.fillRect(QRectF(s * (0.2 + i * 0.13), s * 0.72, s * 0.07, s * 0.1), QColor(200, 160, 40));
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(static_cast<int>(s * 0.26));
    p.setFont(f);
    p.setPen(colour);
    p.drawText(card, Qt::AlignCenter, label);
}

// A wall-mounted user interface: a box with a small screen and a letter.
void interfaccia(QPainter& p, double s, const QString& letter)
{
    const QRectF box(s * 0.22, s * 0.12, s * 0.56, s * 0.76);
    p.setPen(QPen(kInk, s / 24));
    p.setBrush(QColor(235, 235, 240));
    p.drawRoundedRect(box, s * 0.06, s * 0.06);
    p.setBrush(QColor(120, 190, 230));
    p.drawRect(QRectF(s * 0.3, s * 0.2, s * 0.4, s * 0.24));
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(static_cast<int>(s * 0.28));
    p.setFont(f);
    p.drawText(QRectF(s * 0.22, s * 0.48, s * 0.56, s * 0.36), Qt::AlignCenter, letter);
}

void arrowHead(QPainter& p, QPointF tip, QPointF dir, double len)
{
    // n is dir turned a quarter turn. The two base corners lie len back along dir and 0.6 len to
    // either side, so len is the head's length only when dir has unit length, as both callers'
    // directions do.
    const QPointF n(-dir.y(), dir.x());
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip - dir * len + n * len * 0.6);
    head.lineTo(tip - dir * len - n * len * 0.6);
    head.closeSubpath();
    // The head is filled with the current pen colour, so it matches the shaft drawn just before.
    p.fillPath(head, p.pen().color());
}

} // namespace

QPixmap iconaBarra(int index, int size)
{
    QPixmap pixmap(size, size);
    // Whatever a case leaves unpainted shows the button behind it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    switch (index) {
    case 0: { // save
        p.setPen(QPen(kInk, s / 20));
        p.setBrush(QColor(70, 110, 180));
        p.drawRoundedRect(QRectF(s * 0.15, s * 0.15, s * 0.7, s * 0.7), s * 0.05, s * 0.05);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.28, s * 0.15, s * 0.44, s * 0.25));
        p.setBrush(QColor(220, 220, 220));
        p.drawRect(QRectF(s * 0.25, s * 0.55, s * 0.5, s * 0.3));
        break;
    }
    case 1: { // delete
        p.setPen(QPen(QColor(200, 30, 30), s / 8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s * 0.25, s * 0.25), QPointF(s * 0.75, s * 0.75));
        p.drawLine(QPointF(s * 0.75, s * 0.25), QPointF(s * 0.25, s * 0.75));
        break;
    }
    case 2: // indoor unit
        unita(p, QRectF(s * 0.15, s * 0.2, s * 0.7, s * 0.6), QStringLiteral("TI"), QColor(255, 250, 200));
        break;
    case 3: // user interface
        interfaccia(p, s, QString());
        break;
    case 4: // C-Bus serial card
        scheda(p, s, QStringLiteral("CB"), kCBus);
        break;
    case 5: // C-Bus network
        rete(p, s, kCBus);
        break;
    case 6: { // move
        p.setPen(QPen(kInk, s / 14));
        const QPointF c(s / 2, s / 2);
        const double r = s * 0.36;
        for (QPointF dir : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)}) {
            // Each shaft stops 0.08 s short of the tip; the head, reaching 0.14 s back from the
            // tip, covers the shaft's end.
            p.drawLine(c, c + dir * (r - s * 0.08));
            arrowHead(p, c + dir * r, dir, s * 0.14);
        }
        break;
    }
    case 7: // t-LAN network
        rete(p, s, kTLan);
        break;
    case 8: // super master
        unita(p, QRectF(s * 0.12, s * 0.2, s * 0.76, s * 0.6), QStringLiteral("TE"), QColor(210, 225, 255));
        break;
    case 12: // user interface for a t-LAN terminal
        interfaccia(p, s, QStringLiteral("T"));
        break;
    case 13: // remote user interface
        interfaccia(p, s, QStringLiteral("M"));
        break;
    case 14: // RS485 serial card
        scheda(p, s, QStringLiteral("485"), kRS485);
        break;
    case 15: // RS485 network
        rete(p, s, kRS485);
        break;
    case 16: { // redraw
        p.setPen(QPen(kInk, s / 12, Qt::SolidLine, Qt::RoundCap));
        const QRectF arc(s * 0.22, s * 0.22, s * 0.56, s * 0.56);
        // Qt angles count sixteenths of a degree: the arc starts at 60 degrees and runs 280
        // degrees counterclockwise, leaving an 80 degree gap on the right where the head sits.
        p.drawArc(arc, 60 * 16, 280 * 16);
        arrowHead(p, QPointF(s * 0.66, s * 0.2), QPointF(0.8, 0.6), s * 0.16);
        break;
    }
    default:
        break;
    }
    return pixmap;
}
