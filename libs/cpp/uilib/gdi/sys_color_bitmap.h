#pragma once
// Screen bitmaps from bitmap resources (packed device-independent bitmaps: header, colour
// table, pixels) whose greys, black and white follow the system's button colours, so that
// toolbar images sit on the buttons of any colour scheme.
#include "com/library.h"
#include "uilib/gdi/device.h"

#include <span>

namespace uilib
{

// Black, dark grey, light grey and white of the first 16 colour entries become the
// button text, shadow, face and highlight colours; in monochrome mode all but the text
// colour become white. 0 when the resource is missing or damaged.
HBITMAP LoadSysColorBitmap(HINSTANCE module, UINT resourceId, bool monochrome);
// Only the colour entry of the first pixel (the background) becomes the button face.
HBITMAP LoadBtnFaceBitmap(HINSTANCE module, UINT resourceId);

// The same over the resource's bytes.
HBITMAP SysColorBitmapFromDib(std::span<const unsigned char> dib, bool monochrome);
HBITMAP BtnFaceBitmapFromDib(std::span<const unsigned char> dib);

} // namespace uilib
