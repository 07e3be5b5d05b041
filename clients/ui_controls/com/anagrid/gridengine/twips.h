// Twips (1/1440 inch), the engine's logical unit, and the screen's pixels.
#pragma once

#include "uilib/gdi/device.h"

namespace gridengine
{

using uilib::COLORREF;
using uilib::POINT;
using uilib::RECT;
using uilib::SIZE;

// 1440 / LOGPIXELSX (LOGPIXELSY) of the screen, measured once and kept for the process.
double TwipsPerPixel(bool horizontal);
int PixelsToTwipsX(int pixels);
int PixelsToTwipsY(int pixels);
int TwipsToPixelsX(int twips);
int TwipsToPixelsY(int twips);

// Maps a context so that one logical unit is one twip at its resolution.
void MapToTwips(HDC dc);

// The size of the text in the font on the context; the context's font is put back.
SIZE MeasureText(HDC dc, HFONT font, const OLECHAR* text, int length);

} // namespace gridengine
