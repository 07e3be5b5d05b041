/*
 * Paints a plain widget in the engine's background colour. It is registered as an engine observer
 * for its whole life and asks Qt to repaint on each redraw, clear or display change. The window it
 * is given is only stored.
 */
#include "core/browser/SuperficieSegnaposto.h"

#include <QPainter>
#include <QPointer>

class SuperficieSegnaposto::Tela : public QWidget
{
  public:
    explicit Tela(grvocx::Grvocx& motore) : motore_(motore) {}

  protected:
    void paintEvent(QPaintEvent*) override
    {
        const grvocx::Rgb sfondo = motore_.backgroundColor();
        QPainter(this).fillRect(rect(), QColor(sfondo.r, sfondo.g, sfondo.b));
    }

  private:
    grvocx::Grvocx& motore_;
};

SuperficieSegnaposto::SuperficieSegnaposto(grvocx::Grvocx& motore)
    : motore_(motore), widget_(new Tela(motore))
{
    motore_.addObserver(this);
}

SuperficieSegnaposto::~SuperficieSegnaposto()
{
    // Removed before the widget can go, because every observer callback touches the widget.
    motore_.removeObserver(this);
    // A widget never placed on a window has no owner but this.
    if (!widget_->parent())
        delete widget_;
}

void SuperficieSegnaposto::zoomWindow(double xMin, double yMin, double xMax, double yMax)
{
    finestra_ = grvocx::Box();
    finestra_.add({xMin, yMin});
    finestra_.add({xMax, yMax});
}

void SuperficieSegnaposto::redrawRequested(int)
{
    widget_->update();
}

void SuperficieSegnaposto::screenCleared()
{
    widget_->update();
}

void SuperficieSegnaposto::displayChanged()
{
    widget_->update();
}
