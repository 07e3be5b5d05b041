// The members that set pens, colours and units for the current layer or the whole engine.
#include "grvocx/grvocx.h"

#include <algorithm>

namespace grvocx
{

void Grvocx::SetLayerPen(const std::string& namedLayer, int color, int style)
{
    // Pens are keyed by the trimmed, upper-cased name, so "walls " and "WALLS" set the same entry.
    current().pens[upper(trim(namedLayer))] = {color, style};
    notify([](GrvocxObserver& o) { o.displayChanged(); });
}

void Grvocx::SetLayerFlags(int flags)
{
    // Flags and guide change without telling the observers, unlike pens and colours.
    current().flags = flags;
}

void Grvocx::SetLayerGuide(bool guide)
{
    current().guide = guide;
}

void Grvocx::SetBackgroundColor(int r, int g, int b)
{
    // Each component is clamped: 300 becomes 255 and -5 becomes 0.
    background_ = {std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255)};
    notify([](GrvocxObserver& o) { o.displayChanged(); });
}

void Grvocx::SetPaletteColor(int index, int r, int g, int b)
{
    // Setting an index outside 0 to 255 throws, while paletteColor reads entry 7 for any such
    // index.
    if (index < 0 || index > 255)
        throw GrvocxError("palette index " + std::to_string(index) + " is outside 0 to 255");
    palette_[index] = {std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255)};
    notify([](GrvocxObserver& o) { o.displayChanged(); });
}

Rgb Grvocx::paletteColor(int index) const
{
    return index >= 0 && index < 256 ? palette_[index] : palette_[7];
}

void Grvocx::GetPenColor(int pen, int& r, int& g, int& b) const
{
    const Rgb c = paletteColor(pen);
    r = c.r, g = c.g, b = c.b;
}

void Grvocx::SetPenWidth(int pen, double width)
{
    if (pen < 0 || pen > 255)
        throw GrvocxError("pen " + std::to_string(pen) + " is outside 0 to 255");
    penWidths_[pen] = width;
}

double Grvocx::penWidth(int pen) const
{
    // Pens outside 0 to 255 have width 1.0 instead of an error.
    return pen >= 0 && pen < 256 ? penWidths_[pen] : 1.0;
}

void Grvocx::SetUnitLimits(double a, double b, double c, double d, double e, double f, double g, double h)
{
    unitLimits_ = {a, b, c, d, e, f, g, h};
}

} // namespace grvocx
