// Reading the plan window's picture: where room outlines are drawn, and how solidly.
#pragma once

#include <QImage>

#include <algorithm>

namespace room_ink
{

// Room outlines are drawn in palette colour 31, a blue nothing else of a plan is drawn in.
inline bool roomInk(QRgb c)
{
    return qBlue(c) - std::max(qRed(c), qGreen(c)) > 60;
}

// Of the columns from x0 to x1, the share where rows y - 2 to y + 2 hold room ink: 1 for a
// solid line along the row, less for a dashed one, 0 where nothing is drawn.
inline double inkedShare(const QImage& picture, int y, int x0, int x1)
{
    int inked = 0;
    for (int x = x0; x <= x1; ++x) {
        bool any = false;
        for (int dy = -2; dy <= 2 && !any; ++dy)
            any = picture.valid(x, y + dy) && roomInk(picture.pixel(x, y + dy));
        inked += any;
    }
    return double(inked) / (x1 - x0 + 1);
}

} // namespace room_ink
