// The drawing view of the adapter on the engine itself: the engine keeps the shown window and
// its zoom history, and hands XOR drawing to the window that shows it (if any).
#pragma once

#include "drawing/DrawingView.h"
#include "grvocx/grvocx.h"

class GrvocxDrawingView : public DrawingView
{
  public:
    explicit GrvocxDrawingView(grvocx::Grvocx& engine) : engine_(engine) {}

    grvocx::Box viewWindow() const override;
    void zoomMode(int mode) override;
    void zoomPrevious() override;
    void xorDrawEntity(const std::string& id, int color) override;

  private:
    grvocx::Grvocx& engine_;
};
