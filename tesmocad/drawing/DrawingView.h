// What the adapter needs of the window that shows a drawing control and the engine itself does
// not keep: the shown window in drawing units, the zoom commands and the XOR preview of an
// entity. The plan window's view implements it; without a view the adapter skips these
// effects (no window is shown, so there is nothing to zoom, preview or cover with a grid).
#pragma once

#include "grvocx/geometry.h"

#include <string>

class DrawingView
{
  public:
    virtual ~DrawingView() = default;
    // The part of the drawing shown now, in drawing units.
    virtual grvocx::Box viewWindow() const = 0;
    // 0 whole drawing, 1 and 2 the view's own zoom modes, -1 zoom by window.
    virtual void zoomMode(int mode) = 0;
    virtual void zoomPrevious() = 0;
    // Draws the entity once in XOR mode with the colour; a second call takes it off again.
    virtual void xorDrawEntity(const std::string& id, int color) = 0;
};
