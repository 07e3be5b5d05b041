// The preview surface of the program: the drawing view on the preview's engine. The window it
// shows is the engine's own, which the adapter reads when the layer is saved from the browser.
#pragma once

#include "core/browser/SuperficieAnteprima.h"
#include "drawing/DrawingView.h"

#include <QPointer>

#include "grvocx/view/grvocx_view.h"

class SuperficieVista : public SuperficieAnteprima, private DrawingView
{
  public:
    explicit SuperficieVista(grvocx::Grvocx& motore);
    ~SuperficieVista() override;

    QWidget* widget() override;
    DrawingView* vista() override { return this; }
    void zoomWindow(double xMin, double yMin, double xMax, double yMax) override;

  private:
    // DrawingView
    grvocx::Box viewWindow() const override;
    void zoomMode(int mode) override;
    void zoomPrevious() override;
    void xorDrawEntity(const std::string& id, int color) override;

    grvocx::Grvocx& motore_;
    // Placed on the browser, but it goes with the surface: it must not outlive the engine.
    QPointer<grvocx::view::GrvocxView> view_;
};
