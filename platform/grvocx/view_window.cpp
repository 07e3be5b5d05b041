/*
 * Works out which rectangle of drawing coordinates a device rectangle shows, and maps points
 * between the two. fitWindow widens a requested box to the device's proportions about its centre,
 * and zoomAbout and panWindow derive new windows from an existing one. placeWindow and
 * placeAtScale fill a ViewTransform, whose window, left, top and scale drive toDevice and toWorld.
 */
#include "grvocx/view_window.h"

#include "grvocx/error.h"

#include <algorithm>
#include <cmath>

namespace grvocx
{

namespace
{
constexpr double kSmallest = 1e-6; // a window never shrinks below this width
}

Box boxOf(double x1, double y1, double x2, double y2)
{
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

Box fitWindow(const Box& want, double deviceWidth, double deviceHeight)
{
    // An empty want is replaced by the square from (0,0) to (100,100).
    Box w = want.empty() ? Box{0, 0, 100, 100} : want;
    const double cx = (w.minX + w.maxX) / 2, cy = (w.minY + w.maxY) / 2;
    double width = std::max(w.maxX - w.minX, kSmallest), height = std::max(w.maxY - w.minY, kSmallest);
    // The exact comparison works because std::max returns kSmallest itself, so a box collapsed to
    // a point becomes a 1 by 1 square about it.
    if (width == kSmallest && height == kSmallest)
        width = height = 1;
    // aspect is device height per unit of width, with a device of no area treated as square; e.g.
    // device 200x100 gives 0.5, and a 10x10 want has 1 > 0.5, so width becomes 20 and the window
    // is 20x10.
    const double aspect = deviceWidth > 0 && deviceHeight > 0 ? deviceHeight / deviceWidth : 1;
    if (height / width > aspect)
        width = height / aspect;
    else
        height = width * aspect;
    return {cx - width / 2, cy - height / 2, cx + width / 2, cy + height / 2};
}

Box zoomAbout(const Box& window, Point at, double factor)
{
    // Zero, negative, NaN or infinite factors leave the window unchanged.
    if (!(factor > 0) || !std::isfinite(factor))
        return window;
    // Only zooming in is limited, at a width of kSmallest; zooming out is not.
    if (factor > 1 && (window.maxX - window.minX) / factor < kSmallest)
        return window;
    // Each edge's distance from at is divided by factor, so at keeps its place; e.g. x from 0 to
    // 10, at 2, factor 2 gives 1 to 6.
    return {at.x - (at.x - window.minX) / factor, at.y - (at.y - window.minY) / factor,
            at.x + (window.maxX - at.x) / factor, at.y + (window.maxY - at.y) / factor};
}

Box panWindow(const Box& window, double dx, double dy)
{
    return {window.minX + dx, window.minY + dy, window.maxX + dx, window.maxY + dy};
}

Point ViewTransform::toDevice(Point world) const
{
    return {left + (world.x - window.minX) * scale, top + (window.maxY - world.y) * scale};
}

Point ViewTransform::toWorld(Point device) const
{
    return {window.minX + (device.x - left) / scale, window.maxY - (device.y - top) / scale};
}

ViewTransform placeWindow(const Box& window, double left, double top, double width, double height)
{
    if (!(width > 0) || !(height > 0))
        throw GrvocxError("the device rectangle has no area");
    ViewTransform t;
    t.window = fitWindow(window, width, height);
    t.left = left;
    t.top = top;
    // Because fitWindow matched the proportions, the height gives the same scale; e.g. width 200
    // over a 20-wide window gives 10.
    t.scale = width / (t.window.maxX - t.window.minX);
    return t;
}

ViewTransform placeAtScale(const Box& window, double left, double top, double unitMm, double scale,
                           double unitsPerMm)
{
    if (!(unitMm > 0) || !(scale > 0) || !(unitsPerMm > 0))
        throw GrvocxError("a scale, a drawing unit and a device unit must be greater than 0");
    if (window.empty())
        throw GrvocxError("there is nothing to plot");
    ViewTransform t;
    t.window = window;
    t.left = left;
    t.top = top;
    // Device units per drawing unit; e.g. 1000 mm units at 1 : 100 with 10 units per mm give
    // 1000/100*10 = 100. The window is not refitted here.
    t.scale = unitMm / scale * unitsPerMm;
    return t;
}

} // namespace grvocx
