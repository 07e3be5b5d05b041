/*
 * Each member packs its arguments into a local VARIANT array and hands it to the control's
 * FireEvent with the event's id. Arguments the sinks may answer through are by-reference VARIANTs
 * that point at locals of the member, which reads the answer back after FireEvent returns.
 */
#include "grid_events.h"

#include "event_arguments.h"

namespace gridcontrol
{

bool QuarzelGridEvents::HaveListeners() const
{
    // Asks the control itself, so callers can skip building arguments for an event nobody hears.
    return control_.EventsHeard();
}

void QuarzelGridEvents::RequestDeferredValue(int row, int col, VARIANT& value)
{
    // The reference points straight at the caller's VARIANT, so the sinks write the deferred value
    // where the caller reads it.
    VARIANT arguments[] = {IntArgument(row), IntArgument(col), ReferenceArgument(VT_VARIANT, value)};
    control_.FireEvent(EVENTID_QG_REQUESTDEFERREDVALUE, arguments);
}

void QuarzelGridEvents::PaintingNotify(bool finishedPainting)
{
    VARIANT arguments[] = {BoolArgument(finishedPainting)};
    control_.FireEvent(EVENTID_QG_PAINTING_NOTIFY, arguments);
}

bool QuarzelGridEvents::DrawCell(int row, int col, HDC dc, int left, int top, int right, int bottom,
                                 int drawValueOptions)
{
    // Starts false, so with no sink, or with sinks that leave it alone, the grid draws the cell
    // itself.
    VARIANT_BOOL drawn = VARIANT_FALSE;
    // The options travel in the 16 bits of a Boolean, as the contract has them.
    VARIANT arguments[] = {IntArgument(row),
                           IntArgument(col),
                           IntArgument(int(dc)),
                           IntArgument(left),
                           IntArgument(top),
                           IntArgument(right),
                           IntArgument(bottom),
                           TypedArgument(VT_BOOL, VARIANT_BOOL(drawValueOptions)),
                           ReferenceArgument(VT_BOOL, drawn)};
    control_.FireEvent(EVENTID_QG_DRAWCELL, arguments);
    return drawn != VARIANT_FALSE;
}

bool QuarzelGridEvents::CellNotify(int row, int col, int notification)
{
    // False unless some sink sets it; with no sink the grid handles the notification itself.
    VARIANT_BOOL processed = VARIANT_FALSE;
    VARIANT arguments[] = {IntArgument(row), IntArgument(col), IntArgument(notification),
                           ReferenceArgument(VT_BOOL, processed)};
    control_.FireEvent(EVENTID_QG_CELL_NOTIFY, arguments);
    return processed != VARIANT_FALSE;
}

void QuarzelGridEvents::SelectNotify(int row, int col, int rows, int cols, bool interactive)
{
    VARIANT arguments[] = {IntArgument(row), IntArgument(col), IntArgument(rows), IntArgument(cols),
                           BoolArgument(interactive)};
    control_.FireEvent(EVENTID_QG_SELECT_NOTIFY, arguments);
}

void QuarzelGridEvents::FocusNotify(int row, int col, bool interactive)
{
    VARIANT arguments[] = {IntArgument(row), IntArgument(col), BoolArgument(interactive)};
    control_.FireEvent(EVENTID_QG_FOCUS_NOTIFY, arguments);
}

void QuarzelGridEvents::ScrollNotify(int scrollBar, int range, int position)
{
    VARIANT arguments[] = {IntArgument(scrollBar), IntArgument(range), IntArgument(position)};
    control_.FireEvent(EVENTID_QG_SCROLL_NOTIFY, arguments);
}

void QuarzelGridEvents::CellDimensionChanged(int row, int col, int length)
{
    VARIANT arguments[] = {IntArgument(row), IntArgument(col), IntArgument(length)};
    control_.FireEvent(EVENTID_QG_CELL_DIMENSION_CHANGE, arguments);
}

// Shared by the three mouse events, which differ only in their id; button and shift go as VT_I2
// and the coordinates as VT_I4.
void QuarzelGridEvents::mouse(DISPID id, short button, short shift, int x, int y)
{
    VARIANT arguments[] = {ShortArgument(button), ShortArgument(shift), LongArgument(x), LongArgument(y)};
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
    // A by-reference argument needs a variable that lives through FireEvent; the parameter is
    // copied into one.
    SHORT copy = keyAscii;
    VARIANT arguments[] = {ReferenceArgument(VT_I2, copy)};
    control_.FireEvent(kEventKeyPress, arguments);
}

void QuarzelGridEvents::KeyUp(short keyCode, short shift)
{
    SHORT copy = keyCode;
    VARIANT arguments[] = {ReferenceArgument(VT_I2, copy), ShortArgument(shift)};
    control_.FireEvent(kEventKeyUp, arguments);
}

void QuarzelGridEvents::KeyDown(short keyCode, short shift, bool& overridden)
{
    // The answer starts from the caller's value: a caller passing true gets true back unless a
    // sink sets it to false.
    VARIANT_BOOL answer = overridden ? VARIANT_TRUE : VARIANT_FALSE;
    VARIANT arguments[] = {ShortArgument(keyCode), ShortArgument(shift), ReferenceArgument(VT_BOOL, answer)};
    control_.FireEvent(EVENTID_QG_KEYDOWN, arguments);
    // The caller sees only the value the last sink left, for example true if one sink set it and
    // none cleared it later.
    overridden = answer != VARIANT_FALSE;
}

} // namespace gridcontrol
