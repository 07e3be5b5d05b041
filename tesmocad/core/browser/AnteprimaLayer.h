// The browser's preview of one layer: a drawing engine of its own, the surface that shows it,
// and the browser's drawing adapter (cadPreview) bound to that engine. The preview opens the
// layer's sheet, shows its background drawing and the window last shown on its plan, and
// remembers the sheet (foglio) so that it can close it again: before another layer is
// previewed, and before any file of the layer is copied or deleted.
#pragma once

#include "core/browser/SuperficieAnteprima.h"

#include <QString>

#include <memory>

class clsGRAVIK;
class clsLayer;
namespace grvocx
{
class Grvocx;
}

class AnteprimaLayer
{
  public:
    // Without a surface the preview shows the engine in the drawing view.
    explicit AnteprimaLayer(std::unique_ptr<SuperficieAnteprima> superficie = {});
    ~AnteprimaLayer();
    AnteprimaLayer(const AnteprimaLayer&) = delete;
    AnteprimaLayer& operator=(const AnteprimaLayer&) = delete;

    QWidget* widget() const { return superficie_->widget(); }
    grvocx::Grvocx& motore() const { return *motore_; }

    // A new adapter bound to the engine and the surface's view (the browser's cadPreview).
    std::shared_ptr<clsGRAVIK> nuovoAdattatore();
    // Unbinds the adapter handed out, which may outlive the preview in the building.
    void rilasciaAdattatore();
    const std::shared_ptr<clsGRAVIK>& adattatore() const { return adattatore_; }

    // Closes the sheet shown before, then opens the layer's sheet (file base `foglio`) on a
    // light grey background with the layer's background drawing and shows its last window.
    void mostra(const clsLayer& layer, const QString& foglio);
    // Closes the sheet shown, writing what changed; false when a file could not be written,
    // which the user is told, naming the layer. The engine lets go of the layer's files.
    bool chiudiFoglio();
    // The file base of the sheet open now; empty when none is.
    const QString& foglio() const { return foglio_; }
    // Empties the screen.
    void pulisci();

  private:
    std::unique_ptr<grvocx::Grvocx> motore_;
    std::unique_ptr<SuperficieAnteprima> superficie_;
    std::shared_ptr<clsGRAVIK> adattatore_;
    QString foglio_;
    QString codiceLayer_; // the layer whose sheet is open, as the user knows it
};
