/*
 * Keeps the surface's scroll position inside the range that the content extent and client size
 * allow. It also turns each change of position into the pixel shift the client content makes.
 * ScrollTo is the only place shown that changes the position, so every returned shift comes from
 * it. Extend only grows the extent, Resize changes the client size, and both bring the position
 * back into range; Reset clears position and extent.
 */
#include "surface_scroll.h"

#include <algorithm>
#include <cstdlib>

namespace linkdiagram
{

int ScrollMaximum(int extent, int client)
{
    // Example: an extent of 625 over a client of 600 leaves 25 pixels, so 25 / 10 + 1 = 3 units;
    // 601 gives 0 + 1 = 1.
    const int over = extent - client;
    return over <= 0 ? 0 : over / kScrollUnit + 1;
}

namespace
{

// Truncating towards zero, as the steps are counted in whole units.
int AxisSteps(int low, int high, int viewLow, int viewHigh)
{
    if (low < viewLow)
        return (viewHigh + viewLow - high - low) / -(2 * kScrollUnit);
    if (high > viewHigh)
        return (high + low - viewHigh - viewLow) / (2 * kScrollUnit);
    return 0;
}

} // namespace

Point StepsIntoView(const Rect& rect, const Rect& view)
{
    return {AxisSteps(rect.left, rect.right, view.left, view.right),
            AxisSteps(rect.top, rect.bottom, view.top, view.bottom)};
}

int WheelLines(int& remainder, int delta)
{
    // Subtracting makes a negative delta (towards the user) add up to lines down. After the %, the
    // remainder keeps its sign, because % truncates towards zero.
    remainder -= delta;
    if (std::abs(remainder) < kWheelNotch)
        return 0;
    const int lines = remainder / kWheelNotch;
    remainder %= kWheelNotch;
    return lines;
}

Point SurfaceScroll::ScrollTo(int h, int v)
{
    h = std::clamp(h, 0, MaximumH());
    v = std::clamp(v, 0, MaximumV());
    // The shift is old minus new, times ten: scrolling from 0 down to 22 gives -220, the content
    // moving up.
    const Point shift{(position_.x - h) * kScrollUnit, (position_.y - v) * kScrollUnit};
    position_ = {h, v};
    return shift;
}

bool SurfaceScroll::Extend(const Rect& content)
{
    const Point before = extent_;
    extent_.x = std::max(extent_.x, content.right);
    extent_.y = std::max(extent_.y, content.bottom);
    if (extent_ == before)
        return false;
    ClampToRange();
    return true;
}

Point SurfaceScroll::Reset()
{
    const Point shift = ScrollTo(0, 0);
    extent_ = {};
    return shift;
}

Point SurfaceScroll::Resize(int width, int height)
{
    client_ = {std::max(0, width), std::max(0, height)};
    return ClampToRange();
}

Point SurfaceScroll::ClampToRange()
{
    return ScrollTo(std::min(position_.x, MaximumH()), std::min(position_.y, MaximumV()));
}

} // namespace linkdiagram
