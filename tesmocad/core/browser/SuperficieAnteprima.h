// What the browser's preview needs of the widget that shows its drawing engine: the widget to
// place on the window, the view the adapter reads the shown window from, and the command that
// shows a window of the drawing. The engine tells the widget what to repaint (GrvocxObserver).
#pragma once

class DrawingView;
class QWidget;
namespace grvocx
{
class Grvocx;
}

class SuperficieAnteprima
{
  public:
    virtual ~SuperficieAnteprima() = default;
    virtual QWidget* widget() = 0;
    // The view of the shown window; nullptr when the surface keeps none.
    virtual DrawingView* vista() = 0;
    // Shows the part of the drawing between the two corners; an empty window (a layer never
    // shown on the plan) shows the whole drawing.
    virtual void zoomWindow(double xMin, double yMin, double xMax, double yMax) = 0;
};
