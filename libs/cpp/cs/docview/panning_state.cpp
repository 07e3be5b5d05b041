/*
 * Holds the arithmetic of panning, free of widgets. Start decides which axes can pan and how many
 * mark pixels each client edge clips, and Step advances both axes by one timer tick and answers
 * whether and which way to scroll a line. The cursor and rectangle queries read the same origin
 * and clip values, so Start must run before them.
 */
#include "docview/panning_state.h"

#include <cmath>
#include <cstdlib>

namespace cs
{
namespace
{
// One axis of a tick: d the cursor's distance from the origin, extent the client's.
void Advance(PanningState::Axis& axis, int d, int extent, bool& moved)
{
    // The step falls back to one line on each tick unless this tick computes a larger one.
    axis.step = 1;
    // Inside the dead zone, or on an axis that does not pan, the countdown resets, so leaving the
    // zone scrolls at once.
    if (!axis.pans || d <= PanningState::DeadZone) {
        axis.countdown = 0;
        return;
    }
    moved = true;
    if (axis.countdown <= 1) {
        // Ticks between one-line scrolls fall off exponentially with the distance, and
        // below one the line itself grows.
        const double c = (90 / std::exp(10.0 * d / (0.4 * std::max(1, extent)))) * (1.0 / 30);
        axis.countdown = c;
        if (c < 1)
            axis.step = int(std::min(1.0 / c, 1e9));
    } else {
        axis.countdown -= 1;
    }
}

bool Due(const PanningState::Axis& axis, int d)
{
    // For whole numbers, DeadZone + 1 or more is the same as beyond the dead zone, which Advance
    // tests.
    return axis.pans && d >= PanningState::DeadZone + 1 && axis.countdown <= 1;
}
} // namespace

bool PanningState::Start(QPoint at, QSize clientSize, QSize document)
{
    const bool wide = clientSize.width() < document.width();
    const bool tall = clientSize.height() < document.height();
    // When the document fits both ways, the state is left unchanged.
    if (!wide && !tall)
        return false;
    *this = PanningState();
    horizontal.pans = wide;
    vertical.pans = tall;
    origin = at;
    client = clientSize;
    const int half = MarkSize / 2;
    // Each clip is how many mark pixels fall outside that client edge; an origin at x 5 clips
    // MarkSize / 2 - 5 on the left.
    clipLeft = at.x() < half ? half - at.x() : 0;
    clipTop = at.y() < half ? half - at.y() : 0;
    clipRight = at.x() > client.width() - half ? at.x() - (client.width() - half) : 0;
    clipBottom = at.y() >= client.height() - half ? at.y() - (client.height() - half) : 0;
    return true;
}

PanningState::Tick PanningState::Step(QPoint cursor)
{
    const int dx = std::abs(cursor.x() - origin.x());
    const int dy = std::abs(cursor.y() - origin.y());
    Advance(vertical, dy, client.height(), moved);
    Advance(horizontal, dx, client.width(), moved);
    Tick tick;
    tick.stepX = horizontal.step;
    tick.stepY = vertical.step;
    // With neither axis due, the tick carries only the steps and no scroll.
    if (!Due(vertical, dy) && !Due(horizontal, dx))
        return tick;
    tick.scroll = true;
    if (Due(vertical, dy)) {
        // Zeroing the countdown makes the next Advance compute a fresh one.
        vertical.countdown = 0;
        // Above the origin scrolls up, below it scrolls down.
        tick.lineY = cursor.y() < origin.y() ? -1 : 1;
    }
    if (Due(horizontal, dx)) {
        horizontal.countdown = 0;
        tick.lineX = cursor.x() >= origin.x() ? 1 : -1;
    }
    return tick;
}

const char* PanningState::StartCursorName() const
{
    if (horizontal.pans && vertical.pans)
        return "2DPAN";
    return vertical.pans ? "SCROLL" : "PAN";
}

const char* PanningState::CursorName(QPoint cursor) const
{
    const bool south = vertical.pans && cursor.y() - origin.y() > DeadZone;
    const bool north = vertical.pans && origin.y() - cursor.y() > DeadZone;
    const bool east = horizontal.pans && cursor.x() - origin.x() > DeadZone;
    const bool west = horizontal.pans && origin.x() - cursor.x() > DeadZone;
    // Beyond the dead zone on both axes gives a diagonal name.
    if ((north || south) && (east || west))
        return north ? (east ? "NE" : "NW") : (east ? "SE" : "SW");
    if (south)
        return "SOUTH";
    if (north)
        return "NORTH";
    if (east)
        return "EAST";
    if (west)
        return "WEST";
    // Inside the dead zone the cursor returns to the starting one.
    return StartCursorName();
}

QRect PanningState::MarkRect() const
{
    // The mark centred on the origin, in client coordinates, with the clipped pixels removed.
    return QRect(origin.x() - MarkSize / 2 + clipLeft, origin.y() - MarkSize / 2 + clipTop,
                 MarkSize - clipLeft - clipRight, MarkSize - clipTop - clipBottom);
}

QRect PanningState::MarkPart() const
{
    // The same size as MarkRect, placed within the mark image.
    return QRect(clipLeft, clipTop, MarkSize - clipLeft - clipRight, MarkSize - clipTop - clipBottom);
}
} // namespace cs
