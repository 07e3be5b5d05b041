// Bitmaps shown in cells: a held bitmap with its size, the shared reference the named-bitmap
// table and cell hooks keep, and how such a bitmap is copied, recoloured, measured, placed
// and drawn in a cell rectangle (twips on a context mapped to twips).
#pragma once

#include "grid_enumerations.h"
#include "reference_object.h"
#include "twips.h"

namespace gridengine
{

using uilib::HBITMAP;

// How a bitmap is copied or drawn: as it is, as a button up, as a button pressed.
enum BitmapStyle : int { kBitmapPlain = 0, kBitmapButtonUp = 1, kBitmapButtonDown = 2 };

struct CBitmapHolder {
    HBITMAP bitmap = 0; // owned
    int width = 0;      // pixels
    int height = 0;

    CBitmapHolder() = default;
    ~CBitmapHolder();
    CBitmapHolder(const CBitmapHolder&) = delete;
    CBitmapHolder& operator=(const CBitmapHolder&) = delete;
};

// A bitmap shared by the named-bitmap table and the cells that show it.
class CBitmapReference : public CReferenceObject
{
  public:
    CBitmapReference() = default;
    CBitmapHolder& Holder() { return holder_; }
    const CBitmapHolder& Holder() const { return holder_; }

  private:
    CBitmapHolder holder_;
};

// A new bitmap of the source's size holding the source; style 1 and 2 give the source's
// top-left colour the button-face colour and frame it as a raised or pressed button (2 also
// shifts the picture one pixel right and down). 0 for a bitmap that is not one.
HBITMAP CopyBitmap(HBITMAP bitmap, HDC dc, int style);
// Deletes the held bitmap and holds this one, or a copy of it; records its size.
void LoadBitmapHolder(CBitmapHolder& holder, HBITMAP bitmap, bool copy);
// When the pixel at (x, y) is not already `color`, every pixel of its colour in the area
// becomes `color`. Pixel by pixel: meant for small button bitmaps.
void RemapColor(HDC dc, int x, int y, int width, int height, COLORREF color);
void RemapBitmapColor(CBitmapHolder& holder, int x, int y, COLORREF color);

// Room for the bitmap and a pixel of frame on each side, in twips: added to the size when
// the flags adjust that axis, else the size grows to at least it. Nothing without a bitmap.
void AddBitmapSize(const CBitmapHolder* holder, int flags, SIZE& size);
// Draws the bitmap placed in the rectangle by the flags (scaled down when it does not fit)
// and takes its room off the rectangle on the adjusted axes; true while the rectangle still
// has width. Without a bitmap nothing is drawn and the result is true.
bool DrawBitmap(const CBitmapHolder* holder, int flags, HDC dc, RECT& rect, int style);
// The area a button of this bitmap takes in the cell rectangle, by the flags' alignment.
void ButtonRect(const CBitmapHolder* holder, int flags, RECT& rect);

} // namespace gridengine
