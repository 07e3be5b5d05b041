#include "core/browser/SuperficieVista.h"

#include "grvocx/grvocx.h"

SuperficieVista::SuperficieVista(grvocx::Grvocx& motore)
    : motore_(motore), view_(new grvocx::view::GrvocxView(motore))
{
}

SuperficieVista::~SuperficieVista()
{
    delete view_;
}

QWidget* SuperficieVista::widget()
{
    return view_;
}

void SuperficieVista::zoomWindow(double xMin, double yMin, double xMax, double yMax)
{
    // A layer never shown on the plan keeps an empty window: its whole drawing is shown, and
    // an empty drawing leaves the view as it is.
    if (xMax <= xMin || yMax <= yMin) {
        if (!motore_.fullExtents().empty()) // its background too
            motore_.ZoomMode(0);
    } else
        motore_.ZoomWindow(xMin, yMin, xMax, yMax);
}

grvocx::Box SuperficieVista::viewWindow() const
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, width = 0, height = 0;
    motore_.GetViewWindow(x1, y1, x2, y2, width, height);
    grvocx::Box box;
    box.add({x1, y1});
    box.add({x2, y2});
    return box;
}

void SuperficieVista::zoomMode(int mode)
{
    motore_.ZoomMode(mode);
}

void SuperficieVista::zoomPrevious()
{
    motore_.ZoomPrevious();
}

void SuperficieVista::xorDrawEntity(const std::string& id, int color)
{
    motore_.XorDrawEntity(id, color);
}
