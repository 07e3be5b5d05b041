// Small drawing helpers of the grid, its window and its cell hooks. All pens are solid and
// of width 0; "a pixel" is one device pixel in the context's logical units.
#pragma once

#include "twips.h"

namespace gridengine
{

// A pen, brush, bitmap or font deleted when replaced or when the holder goes.
class GdiObjectHolder
{
  public:
    explicit GdiObjectHolder(uilib::HGDIOBJ object = 0) : object_(object) {}
    ~GdiObjectHolder() { Reset(); }
    GdiObjectHolder(const GdiObjectHolder&) = delete;
    GdiObjectHolder& operator=(const GdiObjectHolder&) = delete;
    void Reset(uilib::HGDIOBJ object = 0);
    uilib::HGDIOBJ Get() const { return object_; }

  private:
    uilib::HGDIOBJ object_;
};

// Selects an object and puts the previous one back when it goes.
class SelectScope
{
  public:
    SelectScope(HDC dc, uilib::HGDIOBJ object) : dc_(dc), previous_(uilib::SelectObject(dc, object)) {}
    ~SelectScope()
    {
        if (previous_)
            uilib::SelectObject(dc_, previous_);
    }
    SelectScope(const SelectScope&) = delete;
    SelectScope& operator=(const SelectScope&) = delete;

  private:
    HDC dc_;
    uilib::HGDIOBJ previous_;
};

// Clips the context to the rectangle (and the limit, when given) until it goes.
class ClipScope
{
  public:
    ClipScope(HDC dc, const RECT& rect, const RECT* limit = nullptr);
    ~ClipScope();
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

  private:
    HDC dc_;
    int saved_;
};

// One device pixel in logical units, horizontally and vertically.
SIZE OnePixel(HDC dc);

void Draw3DRect(HDC dc, int left, int top, int right, int bottom, bool raised);
void DrawFrameSeparator(HDC dc, const RECT& cell);
void DrawGridLines(HDC dc, const RECT& outer, bool firstRow, bool firstColumn, COLORREF color);
void DrawEdge3D(bool fill, HDC dc, const RECT& rect, bool sunken, const SIZE* border, bool buttonStyle);
void DrawEdgeSunken(HDC dc, const RECT& rect, bool sunken);
void DrawButtonEdge(HDC dc, const RECT& rect, bool pressed, const SIZE* border);

bool IsShiftDown();

} // namespace gridengine
