/*
 * Converts between twips and screen pixels using the screen resolution, read once on first use. It
 * also maps a context to twips at that context's own resolution and measures text in a given font.
 */
#include "twips.h"

#include <cmath>

namespace gridengine
{

// The values are cached in a function static for the whole process. A resolution of zero or less
// falls back to 96, which gives 15 twips a pixel.
double TwipsPerPixel(bool horizontal)
{
    static const auto perPixel = [] {
        const HDC screen = uilib::GetDC(nullptr);
        const int x = uilib::GetDeviceCaps(screen, uilib::LOGPIXELSX);
        const int y = uilib::GetDeviceCaps(screen, uilib::LOGPIXELSY);
        uilib::ReleaseDC(nullptr, screen);
        return std::pair<double, double>(1440.0 / (x > 0 ? x : 96), 1440.0 / (y > 0 ? y : 96));
    }();
    return horizontal ? perPixel.first : perPixel.second;
}

int PixelsToTwipsX(int pixels)
{
    // Rounds to the nearest whole twip. At 96 DPI, 50 pixels gives 750 twips, and 750 twips gives
    // 50 pixels back.
    return int(std::lround(pixels * TwipsPerPixel(true)));
}
int PixelsToTwipsY(int pixels)
{
    return int(std::lround(pixels * TwipsPerPixel(false)));
}
int TwipsToPixelsX(int twips)
{
    return int(std::lround(twips / TwipsPerPixel(true)));
}
int TwipsToPixelsY(int twips)
{
    return int(std::lround(twips / TwipsPerPixel(false)));
}

void MapToTwips(HDC dc)
{
    uilib::SetMapMode(dc, uilib::MM_ANISOTROPIC);
    uilib::SetWindowExtEx(dc, 1440, 1440, nullptr);
    // The viewport uses the context's own resolution rather than the screen's, so a PDF or printer
    // context maps correctly too.
    uilib::SetViewportExtEx(dc, uilib::GetDeviceCaps(dc, uilib::LOGPIXELSX),
                            uilib::GetDeviceCaps(dc, uilib::LOGPIXELSY), nullptr);
}

SIZE MeasureText(HDC dc, HFONT font, const OLECHAR* text, int length)
{
    const uilib::HGDIOBJ previous = uilib::SelectObject(dc, font);
    SIZE size{0, 0};
    uilib::GetTextExtentPoint32W(dc, text, length, &size);
    // When SelectObject returned no previous object, nothing is put back.
    if (previous)
        uilib::SelectObject(dc, previous);
    return size;
}

} // namespace gridengine
