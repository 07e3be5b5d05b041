// Raising the grid control's events (_QuarzelGridEvents) on its sinks, each argument with
// the VARIANT type the contract gives it (grid_control_tables.h). By-reference arguments
// point at variables of the caller, so every sink sees what the sinks before it set and the
// caller reads the last answer. The control keeps itself alive while a sink runs and
// raises nothing while its container has frozen events.
#pragma once

#include "grid_control_interfaces.h"

#include "uilib/control/control_base.h"

namespace gridcontrol
{

class QuarzelGridEvents
{
  public:
    explicit QuarzelGridEvents(uilib::ControlBase& control) : control_(control) {}

    // Whether an event raised now reaches any sink (some are advised, events not frozen).
    bool HaveListeners() const;
    // `value` is what the sinks left in it (VT_EMPTY: no value yet).
    void RequestDeferredValue(int row, int col, VARIANT& value);
    void PaintingNotify(bool finishedPainting);
    // True when a sink drew the cell itself.
    bool DrawCell(int row, int col, HDC dc, int left, int top, int right, int bottom, int drawValueOptions);
    // True when a sink took the notification.
    bool CellNotify(int row, int col, int notification);
    void SelectNotify(int row, int col, int rows, int cols, bool interactive);
    void FocusNotify(int row, int col, bool interactive);
    void ScrollNotify(int scrollBar, int range, int position);
    // The row or column not concerned is -1; pixels.
    void CellDimensionChanged(int row, int col, int length);
    // Button 1 left, 2 right, 4 middle (held buttons added for a move); Shift 1, Ctrl 2, Alt 4.
    void MouseDown(short button, short shift, int x, int y);
    void MouseMove(short button, short shift, int x, int y);
    void MouseUp(short button, short shift, int x, int y);
    // Sinks get the character and key code by reference; what they change is not used.
    void KeyPress(short keyAscii);
    void KeyUp(short keyCode, short shift);
    // A sink that sets `overridden` stops the grid's own handling of the key.
    void KeyDown(short keyCode, short shift, bool& overridden);

  private:
    void mouse(DISPID id, short button, short shift, int x, int y);

    uilib::ControlBase& control_;
};

} // namespace gridcontrol
