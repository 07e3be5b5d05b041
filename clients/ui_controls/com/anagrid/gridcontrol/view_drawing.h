// The grid drawn onto a client's context (IViewObject::Draw: printing, pictures). The client
// that asked may, inside a call out of the drawing, delete the context, the image or window
// under it, its form, or the control. So the drawing calls out only outside anyone's paint,
// and first: the deferred values it will show are asked while the grid draws onto a
// recording of the target's metrics that only the drawing holds. Only then, once the window
// and the context are still there, is the grid drawn onto the target, with its call outs held.
// Inside a paint (a client drawing the control in its window's paint) it makes no call out.
#pragma once

#include "quarzel_grid_window.h"

namespace gridcontrol
{

// True when a paint is under way (Qt paints a window, or the context draws on one).
bool InsideAPaint(HDC dc);

// Asks the deferred values the grid shows when drawn at `rect` of `dc` in `mode`
// (RenderTo's), without touching `dc` beyond reading its mapping and metrics.
void AskShownValues(CQuarzelGridWindow& window, HDC dc, const uilib::RECT& rect, int mode);

} // namespace gridcontrol
