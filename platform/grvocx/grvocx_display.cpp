// The members of the engine that concern the shown window and plotting. The engine keeps the
// window and places plots; the view and the outputs paint.
#include "grvocx/device_handle.h"
#include "grvocx/grvocx.h"

#include <cmath>

namespace grvocx
{

namespace
{
// ShowWindow with remember pushes the window being left. Once more than this many are kept, the
// oldest is dropped, so ZoomPrevious can step back at most 50 windows.
constexpr size_t kHistoryDepth = 50;
constexpr double kMargin = 0.05; // the whole drawing keeps a border of this fraction

// The whole drawing with its border. A drawing whose width or height is beyond what a double
// can hold has no window to show it in: the result is then empty.
Box withMargin(const Box& all)
{
    // An empty box is returned unchanged rather than as Box{}, so ZoomMode can tell an empty
    // drawing (extents empty too) from one too large to show.
    if (all.empty())
        return all;
    const double w = all.maxX - all.minX, h = all.maxY - all.minY;
    // For example, minX = -1e308 and maxX = 1e308 give an infinite width.
    if (!std::isfinite(w) || !std::isfinite(h))
        return Box{};
    // The border comes from the larger side and is the same on both axes. For example, a box
    // 0..200 by 0..100 gets m = 10 and becomes -10..210 by -10..110.
    const double m = std::max(w, h) * kMargin;
    const Box margined{all.minX - m, all.minY - m, all.maxX + m, all.maxY + m};
    // Adding the border can itself overflow near the limit of a double. The bare extents are then
    // shown without a border rather than nothing at all.
    const bool finite = std::isfinite(margined.minX) && std::isfinite(margined.minY) &&
                        std::isfinite(margined.maxX) && std::isfinite(margined.maxY) &&
                        std::isfinite(margined.maxX - margined.minX) &&
                        std::isfinite(margined.maxY - margined.minY);
    return finite ? margined : all;
}
} // namespace

// --- the shown window -----------------------------------------------------------------------

const Box& Grvocx::viewWindow() const
{
    // Until a window is chosen, view_ is worked out afresh on every call, so it follows changes to
    // the drawing and to the viewport.
    if (!viewChosen_) {
        // Nobody chose a window yet: the whole drawing, as a freshly opened control shows it.
        view_ = wholeWindow();
    }
    return view_;
}

Box Grvocx::wholeWindow() const
{
    // The bordered extents go through fitWindow with the viewport size, as a chosen window does in
    // showWindow.
    return fitWindow(withMargin(fullExtents()), viewportW_, viewportH_);
}

void Grvocx::holdViewWindow()
{
    // Once a window is chosen, this does nothing. Otherwise it pins the current whole-drawing
    // window, so later changes to the drawing no longer move the view. Setting asked_ as well lets
    // setViewport refit from it.
    if (viewChosen_)
        return;
    asked_ = view_ = wholeWindow();
    viewChosen_ = true; // nothing moved: nobody is told
}

ViewTransform Grvocx::viewTransform() const
{
    // The shown window is mapped onto the whole viewport, starting at device corner 0, 0.
    return placeWindow(viewWindow(), 0, 0, viewportW_, viewportH_);
}

void Grvocx::showWindow(const Box& window, bool remember)
{
    // The check comes before any state changes, so a rejected window leaves the view and the
    // history as they were.
    if (!std::isfinite(window.minX) || !std::isfinite(window.maxX) || !std::isfinite(window.minY) ||
        !std::isfinite(window.maxY))
        throw GrvocxError("a window needs finite corners");
    if (remember) {
        // When no window was chosen yet, viewWindow gives the whole-drawing window, so
        // ZoomPrevious can return to it.
        viewHistory_.push_back(viewWindow());
        if (viewHistory_.size() > kHistoryDepth)
            viewHistory_.erase(viewHistory_.begin());
    }
    // The window is kept as asked in asked_ and fitted to the viewport in view_. A later resize
    // refits from asked_, not from the fitted box.
    asked_ = window;
    view_ = fitWindow(window, viewportW_, viewportH_);
    viewChosen_ = true;
    notify([](GrvocxObserver& o) { o.viewChanged(); });
}

void Grvocx::setViewWindow(const Box& window, bool remember)
{
    showWindow(window, remember);
}

void Grvocx::setViewport(int width, int height)
{
    // A width or height of 0 or less becomes 1. The early return below spares observers a notice
    // when the size did not change.
    width = std::max(width, 1), height = std::max(height, 1);
    if (width == viewportW_ && height == viewportH_)
        return;
    viewportW_ = width, viewportH_ = height;
    // The window shown stays in sight, about the same centre: a view laid out after the
    // program zoomed shows what was asked for.
    if (viewChosen_)
        view_ = fitWindow(asked_, width, height); // from what was asked: resizing does not drift
    notify([](GrvocxObserver& o) { o.viewChanged(); });
}

Box Grvocx::fullExtents() const
{
    // The drawing's own extents, widened by each reference whose named layer is visible. Hidden
    // references count neither for zoom-all nor for the whole-drawing window.
    Box box = DrawingExtents();
    for (const auto& [key, ref] : references_) {
        if (!IsNamedLayerVisible(ref.name))
            continue;
        box.merge(ref.drawing->extents());
    }
    return box;
}

std::vector<const Grvocx::Reference*> Grvocx::references() const
{
    // The pointers follow the iteration order of references_ and point into it.
    std::vector<const Reference*> out;
    for (const auto& [key, ref] : references_)
        out.push_back(&ref);
    return out;
}

void Grvocx::ZoomWindow(double x1, double y1, double x2, double y2)
{
    // The window is remembered in the history, so ZoomPrevious returns to the window shown before
    // it.
    showWindow(boxOf(x1, y1, x2, y2), true);
}

void Grvocx::ZoomMode(int mode)
{
    const Box now = viewWindow();
    // Modes 1 and 2 call zoomAbout around this centre of the current window, with factors 0.5 and
    // 2.
    const Point centre{(now.minX + now.maxX) / 2, (now.minY + now.maxY) / 2};
    switch (mode) {
    case 0: {
        const Box extents = fullExtents();
        const Box all = withMargin(extents);
        // An empty bordered box means either an empty drawing, which returns quietly, or extents
        // too far apart for a border, which throws.
        if (all.empty()) {
            // An empty drawing has nothing to fit: the view stays as it is.
            if (extents.empty())
                return;
            throw GrvocxError("the drawing's coordinates are too far apart to be shown");
        }
        showWindow(all, true);
        break;
    }
    case 1:
        showWindow(zoomAbout(now, centre, 0.5), true);
        break;
    case 2:
        showWindow(zoomAbout(now, centre, 2), true);
        break;
    case -1: {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // The interactive zoom stops with no change when either corner is not accepted. The rubber
        // band for the second corner is anchored at the first.
        GetPoint("First corner of the window", x1, y1);
        if (lastInputCode_ != kInputAccepted)
            return;
        GetPointRubberBand("Second corner of the window", x2, y2, x1, y1, 2);
        if (lastInputCode_ != kInputAccepted)
            return;
        ZoomWindow(x1, y1, x2, y2);
        break;
    }
    default:
        throw GrvocxError("zoom mode " + std::to_string(mode) + " is not known (0, 1, 2, -1)");
    }
}

void Grvocx::ZoomPrevious()
{
    if (viewHistory_.empty())
        return;
    // The previous window is popped and shown with remember false, so stepping back does not push
    // onto the history again. An empty history does nothing.
    const Box previous = viewHistory_.back();
    viewHistory_.pop_back();
    showWindow(previous, false);
}

void Grvocx::GetViewWindow(double& x1, double& y1, double& x2, double& y2, double& width,
                           double& height) const
{
    const Box& w = viewWindow();
    x1 = w.minX, y1 = w.minY, x2 = w.maxX, y2 = w.maxY;
    // Width and height receive the viewport size, not the size of the world window.
    width = viewportW_, height = viewportH_;
}

void Grvocx::XorDrawEntity(const std::string& id, int color)
{
    const int n = current_;
    const std::string key = trim(id);
    // Nothing is drawn here. Observers get the current layer number, the trimmed id and the
    // colour.
    notify([&](GrvocxObserver& o) { o.xorDrawRequested(n, key, color); });
}

int32_t Grvocx::DeviceHandle()
{
    return attachDevice(*this);
}

// --- plotting -------------------------------------------------------------------------------

void Grvocx::SetOutputDC(int64_t handle)
{
    // Handle 0 is taken without a lookup and clears the choice. Resetting lastPlot_ makes
    // WorldToDevice use the screen view until the next plot.
    if (handle != 0 && !outputFromHandle(static_cast<int32_t>(handle)))
        throw GrvocxError("no output device has the handle " + std::to_string(handle));
    outputHandle_ = handle;
    lastPlot_.reset();
}

void Grvocx::SetScreenOutput(int on)
{
    const bool was = screenOutputOn_;
    screenOutputOn_ = on != 0;
    lastPlot_.reset();
    // Only switching from on to off finishes the screen output.
    if (was && !screenOutputOn_ && screenOutput_)
        screenOutput_->finish();
}

PlotOutput& Grvocx::output() const
{
    // While screen output is on, it wins over any device chosen by handle.
    PlotOutput* out = screenOutputOn_ ? screenOutput_ : outputFromHandle(static_cast<int32_t>(outputHandle_));
    if (!out)
        throw GrvocxError(screenOutputOn_ ? "there is no screen output to plot to"
                                          : "no output device is chosen (SetOutputDC)");
    return *out;
}

double Grvocx::GetDeviceSize(int what, int which) const
{
    // Only what = 4 is known, with which = 3 for the width and which = 4 for the height.
    if (what != 4 || (which != 3 && which != 4))
        throw GrvocxError("device size " + std::to_string(what) + ", " + std::to_string(which) +
                          " is not known (4, 3 width; 4, 4 height)");
    const PlotOutput& out = output();
    return which == 3 ? out.width() : out.height();
}

void Grvocx::WorldToDevice(double& x, double& y) const
{
    // The transform of the last plot is used when there is one since the output was last changed;
    // otherwise the screen view is used.
    const Point p = (lastPlot_ ? *lastPlot_ : viewTransform()).toDevice({x, y});
    x = p.x, y = p.y;
}

void Grvocx::PlotWindow(double top, double left, double bottom, double right, double& x1, double& y1,
                        double& x2, double& y2, int)
{
    PlotOutput& out = output();
    Box window = boxOf(x1, y1, x2, y2);
    // All four corners at zero ask for the whole drawing.
    if (x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0)
        window = fullExtents(); // the whole drawing as Zoom all shows it
    if (window.empty())
        throw GrvocxError("there is nothing to plot");
    // The device rectangle is normalised, so its edges may come in either order. For example, left
    // 100 and right 20 give left 20 and width 80.
    const ViewTransform t = placeWindow(window, std::min(left, right), std::min(top, bottom),
                                        std::abs(right - left), std::abs(bottom - top));
    out.plot(*this, t);
    lastPlot_ = t;
    lastPlotRight_ = static_cast<int>(std::lround(t.left + t.deviceWidth()));
    // The corners are in/out: they receive the window the transform really used, which may differ
    // from the one asked for.
    x1 = t.window.minX, y1 = t.window.minY, x2 = t.window.maxX, y2 = t.window.maxY;
}

void Grvocx::PlotAtScale(double top, double left, double& x1, double& y1, double& x2, double& y2,
                         double unitMm, double scale)
{
    PlotOutput& out = output();
    Box window = boxOf(x1, y1, x2, y2);
    if (x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0)
        window = fullExtents(); // the whole drawing as Zoom all shows it
    const ViewTransform t = placeAtScale(window, left, top, unitMm, scale, out.unitsPerMm());
    out.plot(*this, t);
    lastPlot_ = t;
    // A plot at scale may run past the page, so its right edge is clamped to the output width.
    lastPlotRight_ = static_cast<int>(std::lround(std::min(t.left + t.deviceWidth(), out.width())));
    x1 = t.window.minX, y1 = t.window.minY, x2 = t.window.maxX, y2 = t.window.maxY;
}

void Grvocx::SetDeviceFont(const std::string& name, double points, int, int style)
{
    // Written as !(points > 0), so NaN is rejected too.
    if (!(points > 0))
        throw GrvocxError("a font size must be greater than 0");
    // A blank name falls back to "Sans Serif". Bits 1, 2 and 4 of style each set one of the three
    // flags, in that order.
    deviceFont_ = {trim(name).empty() ? "Sans Serif" : trim(name), points, (style & 1) != 0, (style & 2) != 0,
                   (style & 4) != 0};
}

void Grvocx::DrawDeviceText(double y, double x, const std::string& text)
{
    // The vertical position comes first, as in the parameter list.
    output().text(y, x, text, deviceFont_);
}

void Grvocx::DrawDeviceFrame(double top, double left, double bottom, double right, int)
{
    output().frame(top, left, bottom, right);
}

} // namespace grvocx
