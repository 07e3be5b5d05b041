// A document for views under test and benchmark: squares of an inch, every other one blue.
#pragma once

#include "cs/printing/cs_port.h"
#include "uilib/gdi/device.h"

namespace docview_test
{
// The squares from (firstX, firstY) on, `columns` x `rows` of them.
inline void DrawCheckerboard(HDC dc, CSPort& port, int firstX, int firstY, int columns, int rows)
{
    const uilib::HBRUSH blue = uilib::CreateSolidBrush(uilib::RGB(90, 120, 200));
    for (int y = firstY; y < firstY + rows; ++y)
        for (int x = firstX; x < firstX + columns; ++x)
            if ((x + y) % 2 == 0) {
                const uilib::POINT from = port.ToDevice({x * 1440, y * 1440});
                const uilib::POINT to = port.ToDevice({(x + 1) * 1440, (y + 1) * 1440});
                const uilib::RECT box{from.x, from.y, to.x, to.y};
                uilib::FillRect(dc, &box, blue);
            }
    uilib::DeleteObject(blue);
}
} // namespace docview_test
