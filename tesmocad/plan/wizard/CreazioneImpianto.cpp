#include "plan/wizard/CreazioneImpianto.h"

#include "core/Windows.h"
#include "core/clsEdificio.h"
#include "core/modPrincipale.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/layer/clsLayer.h"
#include "grvocx/grvocx.h"
#include "plan/clsBuffer.h"
#include "plan/window/frmPianta.h"
#include "plan/wizard/DialoghiImpianto.h"
#include "plan/wizard/frmPB.h"

#include <QCoreApplication>

namespace
{

// Lets go of everything the creation bound, however it ends.
class Legami
{
  public:
    Legami(clsGRAVIK& cad, clsLayer& layer, frmPianta& pianta, frmPB& progresso)
        : cad_(cad), layer_(layer), pianta_(pianta), progresso_(progresso)
    {
    }
    void foglioAperto(const QString& foglio) { foglio_ = foglio; }
    ~Legami()
    {
        try {
            // A plant saved wrote its drawing with its rows; one not saved leaves none.
            if (!foglio_.isEmpty() && cad_.schema == &pianta_.dbGraf()) {
                cad_.scartaModifiche();
                cad_.ChiudiFoglioSchema(foglio_);
            }
        } catch (...) {
            // The sheet is let go below anyway; the first error is the one the user sees.
        }
        layer_.txtWizard = nullptr;
        layer_.PB = nullptr;
        progresso_.Chiudi();
        QCoreApplication::processEvents();
        pianta_.RilasciaAdattatore(cad_);
    }

  private:
    clsGRAVIK& cad_;
    clsLayer& layer_;
    frmPianta& pianta_;
    frmPB& progresso_;
    QString foglio_;
};

} // namespace

EsitoImpianto creaImpianto(clsEdificio& edificio, clsLayer& layer, const QString& foglio)
{
    clsGRAVIK& cad = *edificio.CAD;
    frmPianta& pianta = Windows::Get<frmPianta>();
    frmPB& progresso = Windows::Get<frmPB>();
    progresso.Load();
    Legami legami(cad, layer, pianta, progresso);

    layer.txtWizard = &progresso.txtPrg();
    layer.PB = &progresso.PB();
    // The plan window's own view of its control: the window stored with the layer is the one
    // of this drawing, not of the drawing another view shows.
    cad.schema = &pianta.dbGraf();
    cad.view = &pianta.vista();
    cad.Text = &pianta.txtMSG();
    cad.schema->NewDrawing();
    cad.SetColor();
    // Named before it opens: a sheet that fails half way is closed as far as it opened.
    legami.foglioAperto(foglio);
    cad.ApriFoglioSchema(foglio, 255, 255, 255);
    layer.setCAD(&cad);
    // The plan window is never activated on this road: the units are drawn in this layer's
    // unit, not in that of the layer the window showed last.
    frmPianta::UnitaDelLayer(cad, layer);
    layer.BackGroundVisible = 0;
    layer.loadLayer();
    progresso.Show();

    DialoghiImpianto dialoghi;
    const bool ok = layer.CreaImpianto(*buffer, dialoghi);
    if (layer.impiantoInterrotto())
        return EsitoImpianto::Interrotto;
    if (!ok)
        return EsitoImpianto::Guasti;
    // A new plant is stored fitted to its own extents, whatever window the control showed last:
    // the layer's row takes the window with the plant's rows, in one go.
    cad.schema->ZoomMode(0);
    if (edificio.curLayer != &layer || !edificio.saveLayer())
        return EsitoImpianto::Interrotto; // a failed save has been told
    umLayer = edificio.UMSelectedLayer();
    return EsitoImpianto::Creato;
}
