#include "uilib/processing_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace uilib {

CProcessingCursor::CProcessingCursor()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
        shown_ = true;
    }
}

CProcessingCursor::~CProcessingCursor()
{
    if (shown_ && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}

} // namespace uilib
