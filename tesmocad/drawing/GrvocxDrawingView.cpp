/*
 * Forwards each view request to the engine it was built on, which keeps the shown window and its
 * zoom history.
 */
#include "drawing/GrvocxDrawingView.h"

grvocx::Box GrvocxDrawingView::viewWindow() const
{
    return engine_.viewWindow();
}

void GrvocxDrawingView::zoomMode(int mode)
{
    engine_.ZoomMode(mode);
}

void GrvocxDrawingView::zoomPrevious()
{
    engine_.ZoomPrevious();
}

void GrvocxDrawingView::xorDrawEntity(const std::string& id, int color)
{
    engine_.XorDrawEntity(id, color);
}
