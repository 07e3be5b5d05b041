// The preview surface used until the drawing view is available: it paints the engine's
// background colour and repaints whenever the engine asks for it; it keeps the window it
// was asked to show but has no view to show it in.
#pragma once

#include "core/browser/SuperficieAnteprima.h"
#include "grvocx/geometry.h"
#include "grvocx/grvocx.h"

#include <QWidget>

class SuperficieSegnaposto : public SuperficieAnteprima, private grvocx::GrvocxObserver
{
  public:
    explicit SuperficieSegnaposto(grvocx::Grvocx& motore);
    ~SuperficieSegnaposto() override;

    QWidget* widget() override { return widget_; }
    DrawingView* vista() override { return nullptr; }
    void zoomWindow(double xMin, double yMin, double xMax, double yMax) override;

  private:
    void redrawRequested(int) override;
    void screenCleared() override;
    void displayChanged() override;

    class Tela;
    grvocx::Grvocx& motore_;
    QWidget* widget_; // owned by the window it is placed on once placed
    grvocx::Box finestra_;
};
