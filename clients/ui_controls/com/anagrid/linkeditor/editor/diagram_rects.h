#pragma once
// Qt rectangles and the diagram logic's rectangles (right and bottom just outside).
#include "linkeditor/diagram/diagram_geometry.h"

#include <QPoint>
#include <QRect>

namespace linkeditor
{

inline linkdiagram::Rect ToDiagram(const QRect& r)
{
    return linkdiagram::Rect::FromSize(r.x(), r.y(), r.width(), r.height());
}
inline QRect ToQRect(const linkdiagram::Rect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}
inline QPoint ToQPoint(linkdiagram::Point p)
{
    return QPoint(p.x, p.y);
}

} // namespace linkeditor
