/*
 * Keeps a GDI bitmap in a CBitmapHolder with its pixel size, and places and draws it in cells,
 * plain or as an up or down button. LoadBitmapHolder takes or copies a bitmap and deletes the one
 * it replaces; the holder owns its bitmap and deletes it when destroyed. CopyBitmap builds button
 * faces by recolouring the source's background and drawing an edge. AddBitmapSize, DrawBitmap and
 * ButtonRect convert the pixel size with PixelsToTwipsX/Y and place the image by the qgpf_
 * alignment flags, with DrawBitmap shrinking the remaining rectangle when an adjust flag is set.
 */
#include "bitmap_holder.h"

#include "draw_primitives.h"

#include <algorithm>

namespace gridengine
{

using namespace uilib;

namespace
{

// A memory context with a bitmap selected, both let go at the end of the scope.
class BitmapContext
{
  public:
    // dc_ is declared before previous_, so it exists by the time the bitmap is selected into it.
    BitmapContext(HDC like, HBITMAP bitmap)
        : dc_(CreateCompatibleDC(like)), previous_(SelectObject(dc_, bitmap))
    {
    }
    ~BitmapContext()
    {
        // The previous object is selected back before the context is deleted, so the bitmap is no
        // longer held by the context.
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
    }
    // A copy would restore and delete the same context twice.
    BitmapContext(const BitmapContext&) = delete;
    BitmapContext& operator=(const BitmapContext&) = delete;
    HDC Get() const { return dc_; }

  private:
    HDC dc_;
    HGDIOBJ previous_;
};

// A null bitmap or a failed GetObjectW returns false and leaves width and height untouched.
bool SizeOf(HBITMAP bitmap, int& width, int& height)
{
    BITMAP info{};
    if (!bitmap || GetObjectW(bitmap, sizeof info, &info) == 0)
        return false;
    width = info.bmWidth;
    height = info.bmHeight;
    return true;
}

// A holder counts only with a bitmap of positive size; every placing and drawing function below
// does nothing without one.
bool HasBitmap(const CBitmapHolder* holder)
{
    return holder && holder->bitmap && holder->width > 0 && holder->height > 0;
}

// Where a length lands in [low, high) by an alignment: 2 at the far end, 1 centred, else at
// the near end; one pixel (`gap`) away from either end.
int Place(int low, int high, int length, int gap, bool far, bool centred)
{
    // With low 0, high 100, length 30 and gap 1: far gives 69, centred gives 35 (the gap is
    // ignored), near gives 1.
    if (far)
        return high - gap - length;
    if (centred)
        return low + (high - low - length) / 2;
    return low + gap;
}

} // namespace

CBitmapHolder::~CBitmapHolder()
{
    if (bitmap)
        DeleteObject(bitmap);
}

HBITMAP CopyBitmap(HBITMAP bitmap, HDC dc, int style)
{
    int width = 0, height = 0;
    // An unreadable source or a failed creation returns 0.
    if (!SizeOf(bitmap, width, height))
        return 0;
    const HBITMAP copy = CreateCompatibleBitmap(dc, width, height);
    if (!copy)
        return 0;
    BitmapContext source(dc, bitmap), target(dc, copy);
    if (style != kBitmapButtonUp && style != kBitmapButtonDown) {
        BitBlt(target.Get(), 0, 0, width, height, source.Get(), 0, 0, SRCCOPY);
        return copy;
    }
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // A down button is drawn one pixel right and down; the face is filled first so the strip left
    // uncovered on the top and left shows the face colour.
    const int shift = style == kBitmapButtonDown ? 1 : 0;
    if (shift) {
        GdiObjectHolder brush(CreateSolidBrush(face));
        const RECT all{0, 0, width, height};
        FillRect(target.Get(), &all, brush.Get());
    }
    BitBlt(target.Get(), shift, shift, width - shift, height - shift, source.Get(), 0, 0, SRCCOPY);
    // The source's top-left pixel names its background, which becomes the button's face.
    RemapColor(target.Get(), shift, shift, width, height, face);
    // The edge is drawn last, over the image's border pixels.
    DrawButtonEdge(target.Get(), RECT{0, 0, width, height}, style == kBitmapButtonDown, nullptr);
    return copy;
}

void LoadBitmapHolder(CBitmapHolder& holder, HBITMAP bitmap, bool copy)
{
    HBITMAP held = bitmap;
    if (copy && bitmap) {
        const HDC screen = GetDC(nullptr);
        held = CopyBitmap(bitmap, screen, kBitmapPlain);
        ReleaseDC(nullptr, screen);
    }
    // Passing the handle already held, without copying, must not delete it before it is stored
    // again.
    if (holder.bitmap && holder.bitmap != held)
        DeleteObject(holder.bitmap);
    holder.bitmap = held;
    // The size is cleared first, so a null or unreadable bitmap leaves 0 x 0 and HasBitmap false.
    holder.width = holder.height = 0;
    SizeOf(held, holder.width, holder.height);
}

void RemapColor(HDC dc, int x, int y, int width, int height, COLORREF color)
{
    const COLORREF from = GetPixel(dc, x, y);
    // GetPixel's failure value, or a sample already in the target colour, leaves the bitmap as it
    // is.
    if (from == 0xFFFFFFFF || from == color)
        return;
    // The sample point only chooses the colour; the scan covers rows 0 to height-1 and columns 0
    // to width-1 from the origin.
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            if (GetPixel(dc, column, row) == from)
                SetPixel(dc, column, row, color);
}

void RemapBitmapColor(CBitmapHolder& holder, int x, int y, COLORREF color)
{
    if (!holder.bitmap)
        return;
    // A context created on 0 is compatible with the screen.
    BitmapContext context(0, holder.bitmap);
    RemapColor(context.Get(), x, y, holder.width, holder.height, color);
}

void AddBitmapSize(const CBitmapHolder* holder, int flags, SIZE& size)
{
    if (!HasBitmap(holder))
        return;
    // Two extra pixels leave one pixel of gap on each side. With AdjustWidth the width adds to
    // size.cx (1000 and 300 give 1300); without it size.cx only grows to the bitmap's (1000 stays
    // 1000).
    const int width = PixelsToTwipsX(holder->width + 2), height = PixelsToTwipsY(holder->height + 2);
    size.cx = flags & qgpf_AdjustWidth ? size.cx + width : std::max<LONG>(size.cx, width);
    size.cy = flags & qgpf_AdjustHeight ? size.cy + height : std::max<LONG>(size.cy, height);
}

bool DrawBitmap(const CBitmapHolder* holder, int flags, HDC dc, RECT& rect, int style)
{
    // No bitmap draws nothing and reports that room is left.
    if (!HasBitmap(holder))
        return true;
    const int gapX = PixelsToTwipsX(1), gapY = PixelsToTwipsY(1);
    // A bitmap larger than the rectangle is scaled down to it.
    const int width = std::clamp<int>(rect.right - rect.left, 0, PixelsToTwipsX(holder->width));
    const int height = std::clamp<int>(rect.bottom - rect.top, 0, PixelsToTwipsY(holder->height));
    const int x =
        Place(rect.left, rect.right, width, gapX, flags & qgpf_AlignRight, flags & qgpf_AlignHCenter);
    const int y =
        Place(rect.top, rect.bottom, height, gapY, flags & qgpf_AlignBottom, flags & qgpf_AlignVCenter);

    // A rectangle with no width or height draws no image but still runs the adjustment below.
    if (width > 0 && height > 0) {
        BitmapContext source(dc, holder->bitmap);
        // The down style draws one pixel right and down and one pixel smaller, from a source one
        // pixel short in each direction.
        if (style == kBitmapButtonDown)
            StretchBlt(dc, x + gapX, y + gapY, width - gapX, height - gapY, source.Get(), 0, 0,
                       holder->width - 1, holder->height - 1, SRCCOPY);
        else
            StretchBlt(dc, x, y, width, height, source.Get(), 0, 0, holder->width, holder->height, SRCCOPY);
        if (style == kBitmapButtonUp || style == kBitmapButtonDown)
            DrawButtonEdge(dc, RECT{x, y, x + width, y + height}, style == kBitmapButtonDown, nullptr);
    }

    // The image and both gaps are removed from the side it sits on; a centred image leaves that
    // direction of the rectangle unchanged.
    if (flags & qgpf_AdjustWidth) {
        if (flags & qgpf_AlignRight)
            rect.right -= width + 2 * gapX;
        else if (!(flags & qgpf_AlignHCenter))
            rect.left += width + 2 * gapX;
    }
    if (flags & qgpf_AdjustHeight) {
        if (flags & qgpf_AlignBottom)
            rect.bottom -= height + 2 * gapY;
        else if (!(flags & qgpf_AlignVCenter))
            rect.top += height + 2 * gapY;
    }
    // False tells the caller no horizontal room is left for the text.
    return rect.right > rect.left;
}

void ButtonRect(const CBitmapHolder* holder, int flags, RECT& rect)
{
    // Without a bitmap the button is an empty rectangle at the top-left corner.
    if (!HasBitmap(holder)) {
        rect = RECT{rect.left, rect.top, rect.left, rect.top};
        return;
    }
    // One extra pixel per side, with no gap, so the button sits flush with the edge it aligns to.
    const int width = PixelsToTwipsX(holder->width + 1), height = PixelsToTwipsY(holder->height + 1);
    const int left =
        Place(rect.left, rect.right, width, 0, flags & qgpf_AlignRight, flags & qgpf_AlignHCenter);
    const int top =
        Place(rect.top, rect.bottom, height, 0, flags & qgpf_AlignBottom, flags & qgpf_AlignVCenter);
    rect = RECT{left, top, left + width, top + height};
}

} // namespace gridengine
