// The colour of one pixel of a painted grid, as the engine's colours are written.
#pragma once

#include "uilib/gdi/device.h"

#include <QColor>
#include <QImage>

inline uilib::COLORREF At(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return uilib::RGB(c.red(), c.green(), c.blue());
}
