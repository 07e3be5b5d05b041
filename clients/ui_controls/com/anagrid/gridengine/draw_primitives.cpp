/*
 * GDI drawing helpers for grid cells: 3-D rectangles, frame separators, grid lines, sunken and
 * button edges, and a Shift-key test. Each coloured stroke creates a pen and selects it through
 * RAII scopes, so the DC gets its previous pen back and the pen is deleted before the call
 * returns. OnePixel turns one device pixel into logical units, so the offsets in every drawing
 * routine stay one pixel whatever the mapping mode.
 */
#include "draw_primitives.h"

#include "uilib/key_state.h"
#include "uilib/window_messages.h"

namespace gridengine
{

using namespace uilib;

namespace
{

void Stroke(HDC dc, COLORREF color, std::initializer_list<POINT> points)
{
    // The holder is declared before the select scope, so the scope restores the old pen first and
    // the pen is deleted only after it is deselected.
    GdiObjectHolder pen(CreatePen(PS_SOLID, 0, color));
    SelectScope select(dc, pen.Get());
    Polyline(dc, points.begin(), int(points.size()));
}

} // namespace

void GdiObjectHolder::Reset(HGDIOBJ object)
{
    // Resetting to the object already held keeps it instead of deleting it.
    if (object_ && object_ != object)
        DeleteObject(object_);
    object_ = object;
}

// SaveDC records the clip region, so RestoreDC in the destructor undoes both intersections.
ClipScope::ClipScope(HDC dc, const RECT& rect, const RECT* limit) : dc_(dc), saved_(SaveDC(dc))
{
    IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
    if (limit)
        IntersectClipRect(dc, limit->left, limit->top, limit->right, limit->bottom);
}

ClipScope::~ClipScope()
{
    RestoreDC(dc_, saved_);
}

SIZE OnePixel(HDC dc)
{
    POINT p[2] = {{0, 0}, {1, 1}};
    // Maps one device pixel to logical units. The floor of 1 keeps offsets nonzero when a pixel is
    // smaller than a logical unit.
    DPtoLP(dc, p, 2);
    return SIZE{std::max<LONG>(std::abs(p[1].x - p[0].x), 1), std::max<LONG>(std::abs(p[1].y - p[0].y), 1)};
}

void Draw3DRect(HDC dc, int left, int top, int right, int bottom, bool raised)
{
    const SIZE p = OnePixel(dc);
    POINT position;
    // Moving to the origin reports the current position, which the last MoveToEx puts back.
    MoveToEx(dc, 0, 0, &position);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    {
        GdiObjectHolder pen(CreatePen(PS_SOLID, 0, raised ? shadow : light));
        SelectScope selectPen(dc, pen.Get());
        // The null brush leaves the inside unpainted, so only the outline is drawn.
        SelectScope selectBrush(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, left, top, right, bottom);
    }
    // The top and left sides are redrawn in the other colour: light for raised, shadow otherwise.
    Stroke(dc, raised ? light : shadow, {{right - 2 * p.cx, top}, {left, top}, {left, bottom - p.cy}});
    MoveToEx(dc, position.x, position.y, nullptr);
}

void DrawFrameSeparator(HDC dc, const RECT& cell)
{
    const SIZE p = OnePixel(dc);
    // The separator sits in the column one pixel left of the cell.
    const int x = cell.left - p.cx;
    // Short face-coloured ticks go at the top and bottom ends.
    Stroke(dc, GetSysColor(COLOR_BTNFACE), {{x, cell.top + p.cy}, {x + p.cx, cell.top + p.cy}});
    Stroke(dc, GetSysColor(COLOR_BTNFACE), {{x, cell.bottom - 2 * p.cy}, {x + p.cx, cell.bottom - 2 * p.cy}});
    // A shadow column beside a highlight column draws a groove.
    Stroke(dc, GetSysColor(COLOR_BTNSHADOW), {{x, cell.top + 2 * p.cy}, {x, cell.bottom - 2 * p.cy}});
    Stroke(dc, GetSysColor(COLOR_BTNHIGHLIGHT),
           {{x + p.cx, cell.top + 2 * p.cy}, {x + p.cx, cell.bottom - 2 * p.cy}});
}

void DrawGridLines(HDC dc, const RECT& outer, bool firstRow, bool firstColumn, COLORREF color)
{
    const SIZE p = OnePixel(dc);
    // The left and top borders are drawn only for the first column and row. Inner cells get those
    // lines from their neighbours' right and bottom edges.
    if (firstColumn)
        Stroke(dc, color, {{outer.left, outer.top}, {outer.left, outer.bottom}});
    if (firstRow)
        Stroke(dc, color, {{outer.left, outer.top}, {outer.right, outer.top}});
    // The grid pen is the one selected.
    const POINT lines[] = {{outer.right - p.cx, outer.top},
                           {outer.right - p.cx, outer.bottom - p.cy},
                           {outer.left - p.cx, outer.bottom - p.cy}};
    // Draws the right and bottom edges, one pixel inside outer, with whatever pen the DC has
    // selected.
    Polyline(dc, lines, 3);
}

void DrawEdge3D(bool fill, HDC dc, const RECT& r, bool sunken, const SIZE* border, bool buttonStyle)
{
    // Without a given border, the strokes are one device pixel apart.
    const SIZE b = border ? *border : OnePixel(dc);
    if (fill) {
        GdiObjectHolder face(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
        FillRect(dc, &r, face.Get());
    }
    const COLORREF black = RGB(0, 0, 0), face = GetSysColor(COLOR_BTNFACE),
                   shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    // Colours of the four strokes by (sunken, button style).
    const COLORREF colours[2][2][4] = {{{black, shadow, face, light}, {black, shadow, light, face}},
                                       {{light, face, shadow, black}, {face, light, shadow, black}}};
    // Example: raised and not button style gives black outer bottom-right, shadow inner
    // bottom-right, face outer top-left and light inner top-left.
    const COLORREF* c = colours[sunken ? 1 : 0][buttonStyle ? 1 : 0];
    Stroke(dc, c[0],
           {{r.right - b.cx, r.top}, {r.right - b.cx, r.bottom - b.cy}, {r.left - b.cx, r.bottom - b.cy}});
    // The inner bottom-right stroke sits one border step inside the outer one.
    Stroke(dc, c[1],
           {{r.right - 2 * b.cx, r.top + b.cy},
            {r.right - 2 * b.cx, r.bottom - 2 * b.cy},
            {r.left, r.bottom - 2 * b.cy}});
    Stroke(dc, c[2], {{r.right - b.cx, r.top}, {r.left, r.top}, {r.left, r.bottom}});
    // The inner top-left stroke sits one border step inside the outer top-left one.
    Stroke(dc, c[3],
           {{r.right - 2 * b.cx, r.top + b.cy},
            {r.left + b.cx, r.top + b.cy},
            {r.left + b.cx, r.bottom - b.cy}});
}

void DrawEdgeSunken(HDC dc, const RECT& rect, bool sunken)
{
    DrawEdge3D(false, dc, rect, sunken, nullptr, false);
}

void DrawButtonEdge(HDC dc, const RECT& rect, bool pressed, const SIZE* border)
{
    DrawEdge3D(false, dc, rect, pressed, border, true);
}

bool IsShiftDown()
{
    // GetKeyState sets the high bit while the key is down, which makes the value negative.
    return uilib::GetKeyState(uilib::VK_SHIFT) < 0;
}

} // namespace gridengine
