#include "grid_events.h"

#include <cstring>

namespace gridcontrol
{
namespace
{
// An argument of the event's declared type: a value, or a reference to the caller's variable.
template <class T> VARIANT Argument(VARTYPE type, T value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = type;
    std::memcpy(&v.llVal, &value, sizeof value);
    return v;
}
VARIANT Int(int value)
{
    return Argument(VT_INT, value);
}
VARIANT Bool(bool value)
{
    return Argument(VT_BOOL, value ? VARIANT_TRUE : VARIANT_FALSE);
}
VARIANT Short(short value)
{
    return Argument(VT_I2, value);
}
VARIANT Long(int value)
{
    return Argument(VT_I4, LONG(value));
}
template <class T> VARIANT Reference(VARTYPE type, T& variable)
{
    return Argument(VARTYPE(VT_BYREF | type), static_cast<void*>(&variable));
}
} // namespace

void QuarzelGridEvents::RequestDeferredValue(int row, int col, VARIANT& value)
{
    VARIANT arguments[] = {Int(row), Int(col), Reference(VT_VARIANT, value)};
    control_.FireEvent(EVENTID_QG_REQUESTDEFERREDVALUE, arguments);
}

void QuarzelGridEvents::PaintingNotify(bool finishedPainting)
{
    VARIANT arguments[] = {Bool(finishedPainting)};
    control_.FireEvent(EVENTID_QG_PAINTING_NOTIFY, arguments);
}

bool QuarzelGridEvents::DrawCell(int row, int col, HDC dc, int left, int top, int right, int bottom,
                                 int drawValueOptions)
{
    VARIANT_BOOL drawn = VARIANT_FALSE;
    // The options travel in the 16 bits of a Boolean, as the contract has them.
    VARIANT arguments[] = {Int(row),
                           Int(col),
                           Int(int(dc)),
                           Int(left),
                           Int(top),
                           Int(right),
                           Int(bottom),
                           Argument(VT_BOOL, VARIANT_BOOL(drawValueOptions)),
                           Reference(VT_BOOL, drawn)};
    control_.FireEvent(EVENTID_QG_DRAWCELL, arguments);
    return drawn != VARIANT_FALSE;
}

bool QuarzelGridEvents::CellNotify(int row, int col, int notification)
{
    VARIANT_BOOL processed = VARIANT_FALSE;
    VARIANT arguments[] = {Int(row), Int(col), Int(notification), Reference(VT_BOOL, processed)};
    control_.FireEvent(EVENTID_QG_CELL_NOTIFY, arguments);
    return processed != VARIANT_FALSE;
}

void QuarzelGridEvents::SelectNotify(int row, int col, int rows, int cols, bool interactive)
{
    VARIANT arguments[] = {Int(row), Int(col), Int(rows), Int(cols), Bool(interactive)};
    control_.FireEvent(EVENTID_QG_SELECT_NOTIFY, arguments);
}

void QuarzelGridEvents::FocusNotify(int row, int col, bool interactive)
{
    VARIANT arguments[] = {Int(row), Int(col), Bool(interactive)};
    control_.FireEvent(EVENTID_QG_FOCUS_NOTIFY, arguments);
}

void QuarzelGridEvents::ScrollNotify(int scrollBar, int range, int position)
{
    VARIANT arguments[] = {Int(scrollBar), Int(range), Int(position)};
    control_.FireEvent(EVENTID_QG_SCROLL_NOTIFY, arguments);
}

void QuarzelGridEvents::CellDimensionChanged(int row, int col, int length)
{
    VARIANT arguments[] = {Int(row), Int(col), Int(length)};
    control_.FireEvent(EVENTID_QG_CELL_DIMENSION_CHANGE, arguments);
}

void QuarzelGridEvents::mouse(DISPID id, short button, short shift, int x, int y)
{
    VARIANT arguments[] = {Short(button), Short(shift), Long(x), Long(y)};
    control_.FireEvent(id, arguments);
}

void QuarzelGridEvents::MouseDown(short button, short shift, int x, int y)
{
    mouse(kEventMouseDown, button, shift, x, y);
}
void QuarzelGridEvents::MouseMove(short button, short shift, int x, int y)
{
    mouse(kEventMouseMove, button, shift, x, y);
}
void QuarzelGridEvents::MouseUp(short button, short shift, int x, int y)
{
    mouse(kEventMouseUp, button, shift, x, y);
}

void QuarzelGridEvents::KeyPress(short keyAscii)
{
    SHORT copy = keyAscii;
    VARIANT arguments[] = {Reference(VT_I2, copy)};
    control_.FireEvent(kEventKeyPress, arguments);
}

void QuarzelGridEvents::KeyUp(short keyCode, short shift)
{
    SHORT copy = keyCode;
    VARIANT arguments[] = {Reference(VT_I2, copy), Short(shift)};
    control_.FireEvent(kEventKeyUp, arguments);
}

void QuarzelGridEvents::KeyDown(short keyCode, short shift, bool& overridden)
{
    VARIANT_BOOL answer = overridden ? VARIANT_TRUE : VARIANT_FALSE;
    VARIANT arguments[] = {Short(keyCode), Short(shift), Reference(VT_BOOL, answer)};
    control_.FireEvent(EVENTID_QG_KEYDOWN, arguments);
    overridden = answer != VARIANT_FALSE;
}

} // namespace gridcontrol
