// Arithmetic of the shown window: which part of the drawing (in drawing units) a device
// rectangle shows, and the transform between the two. Device y grows downwards, drawing y
// upwards. No widgets here: the engine keeps its view window with these, and the view, the
// plotter and the tests share them.
#pragma once

#include "grvocx/geometry.h"

namespace grvocx
{

// The corners given in any order as a box.
Box boxOf(double x1, double y1, double x2, double y2);

// A window of the device's proportions around want, centred on it; the shorter side grows.
// A window without width or height grows to a small square about its centre first.
Box fitWindow(const Box& want, double deviceWidth, double deviceHeight);

// The window seen after zooming by factor (2 = twice as close) with the point at staying on the
// same place of the device.
Box zoomAbout(const Box& window, Point at, double factor);

// The window moved by (dx, dy) drawing units.
Box panWindow(const Box& window, double dx, double dy);

// Drawing units to device units: device = (left + (x − window.minX)·scale,
// top + (window.maxY − y)·scale).
struct ViewTransform {
    Box window;
    double left = 0, top = 0, scale = 1;

    Point toDevice(Point world) const;
    Point toWorld(Point device) const;
    double deviceWidth() const { return (window.maxX - window.minX) * scale; }
    double deviceHeight() const { return (window.maxY - window.minY) * scale; }
};

// The window drawn as large as fits into the device rectangle, centred; the transform's window
// grows to the rectangle's proportions, so it is exactly what the rectangle shows.
ViewTransform placeWindow(const Box& window, double left, double top, double width, double height);

// The window at an exact scale: one drawing unit is unitMm millimetres in reality, the paper
// shows them 1 : scale, and a device unit is 1/unitsPerMm millimetre of paper. The window's
// top-left corner sits on (left, top).
ViewTransform placeAtScale(const Box& window, double left, double top, double unitMm, double scale,
                           double unitsPerMm);

} // namespace grvocx
