/*
 * Moves, re-fonts and vertically centres the Qt child widgets of a dialog; each function returns
 * at once on a null widget, and the parent arguments are unused.
 */
#include "uilib/window_placement.h"

#include "uilib/gdi/device.h"
#include "uilib/message_window.h"

#include <QWidget>

namespace uilib
{

void MoveDialogControl(QWidget*, QWidget* child, int dx, int dy)
{
    if (!child)
        return;
    child->move(child->pos() + QPoint(dx, dy));
    child->update();
}

void SetFontOnChildren(QWidget* window, HFONT font, bool redraw)
{
    if (!window)
        return;
    for (QObject* object : window->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow())
            continue;
        // A MessageWindow takes the font through its own message handling; other widgets get
        // setFont and, when redraw is asked, an update.
        if (dynamic_cast<MessageWindow*>(child)) {
            SendWindowMessage(child, WM_SETFONT, font, redraw ? 1 : 0);
            continue;
        }
        child->setFont(FontFromHandle(font));
        if (redraw)
            child->update();
    }
}

void CenterControlVertically(QWidget*, QWidget* child, int top, int bottom)
{
    if (!child)
        return;
    const int height = child->height();
    if (height >= bottom - top)
        return;
    // Example: top 10, bottom 50 and height 20 give y 20; an odd leftover is rounded down by
    // integer division.
    child->move(child->x(), top + (bottom - top - height) / 2);
}

} // namespace uilib
