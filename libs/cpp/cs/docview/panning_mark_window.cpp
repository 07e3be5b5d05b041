/*
 * Shows the panning origin mark as a frameless tool-tip window over its owner. The constructor
 * turns the mark's pure-red pixels transparent and cuts out the visible part; Show lays that part
 * over the snapshot pixels under the window, and paintEvent paints the result. Key and wheel
 * events reaching the window become a stop-panning message to the owner.
 */
#include "docview/panning_mark_window.h"

#include "uilib/message_window.h"

#include <QEvent>
#include <QPainter>

CSPanningBmpWnd::CSPanningBmpWnd(QWidget* owner, const QImage& mark, QRect part)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint), owner_(owner), part_(part)
{
    // Showing the window leaves keyboard focus and activation with the owner.
    setAttribute(Qt::WA_ShowWithoutActivating);
    QImage transparent = mark.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < transparent.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(transparent.scanLine(y));
        for (int x = 0; x < transparent.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0xFF0000)
                line[x] = 0;
    }
    // The kept mark is cut to `part`, so the window is only as large as the unclipped mark.
    mark_ = transparent.copy(part_);
    resize(part_.size());
}

void CSPanningBmpWnd::Show(const QImage& snapshot, QPoint at)
{
    picture_ = QImage(part_.size(), QImage::Format_RGB32);
    picture_.fill(Qt::white);
    {
        QPainter p(&picture_);
        // Negative offsets are taken as 0: the snapshot starts at the document's origin.
        p.drawImage(QPoint(0, 0), snapshot,
                    QRect(QPoint(std::max(0, at.x()), std::max(0, at.y())), part_.size()));
        p.drawImage(QPoint(0, 0), mark_);
    }
    update();
}

bool CSPanningBmpWnd::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
        // Consuming ShortcutOverride too keeps shortcuts from firing while the window holds the
        // keyboard.
        uilib::SendWindowMessage(owner_, StopPanningMessage, 0, 0);
        return true;
    default:
        return QWidget::event(event);
    }
}

void CSPanningBmpWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(QPoint(0, 0), picture_);
}
