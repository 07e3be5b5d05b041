/*
 * Sets the override cursor only when a GUI application exists, and the destructor restores it only
 * when this object set one.
 */
#include "uilib/processing_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace uilib
{

OverrideCursor::OverrideCursor(Qt::CursorShape shape)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(shape));
        shown_ = true;
    }
}

OverrideCursor::~OverrideCursor()
{
    if (shown_ && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}

} // namespace uilib
