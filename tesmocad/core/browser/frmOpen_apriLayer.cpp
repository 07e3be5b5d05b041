// Open layer: the browser binds the building's adapter to the plan window's drawing control,
// opens the selected layer's sheet there, loads the layer and shows the plan window modally.
// The plan window saves the layer when it closes; the browser then shows it again in the preview.
#include "core/AppPaths.h"
#include "core/Windows.h"
#include "core/browser/AnteprimaLayer.h"
#include "core/browser/frmOpen.h"
#include "core/clsEdificio.h"
#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/layer/clsLayer.h"
#include "forms/dialogs.h"
#include "plan/window/frmPianta.h"

#include <QListWidget>

void frmOpen::apriLayer()
{
    if (listaLayer().currentRow() < 0) {
        traduzioni->SendMessage(QStringLiteral("010"), forms::msg::Exclamation);
        return;
    }
    riallineaEdificio();
    const int n = listaLayer().currentRow() + 1;
    if (n <= 0)
        return;
    edificio->setLayerIdx(static_cast<int16_t>(n));
    adottaAdattatore();
    clsLayer* layer = edificio->curLayer;
    if (layer && edificio->IDLayer() >= 0 && edificio->CAD) {
        clsGRAVIK& cad = *edificio->CAD;
        frmPianta& pianta = Windows::Get<frmPianta>();
        const QString foglio = AppPath(percorsoApp, QStringLiteral("Progetti\\") + layer->NomeFileLayer());
        // The preview lets go of the layer's files, which the plan now edits.
        anteprima_->chiudiFoglio();
        mostraAnteprima(false);
        try {
            pianta.Load();
            pianta.ApriLayer(cad, *layer, foglio);
        } catch (...) {
            // Nothing of the layer is saved: its sheet is closed, the window let go, and the
            // browser shows the layer as it is stored.
            if (cad.schema == &pianta.dbGraf()) {
                cad.scartaModifiche();
                cad.ChiudiFoglioSchema(foglio);
            }
            pianta.RilasciaAdattatore(cad);
            if (pianta.IsLoaded())
                pianta.ScaricaSenzaSalvare();
            try {
                aggiornaPreview();
                selezionaLayer();
            } catch (...) {
            }
            throw;
        }
        pianta.ShowModal();
        // A window whose save failed (the user was told) is let go without a second attempt.
        if (pianta.IsLoaded())
            pianta.ScaricaSenzaSalvare();
        pianta.RilasciaAdattatore(cad);
        if (anteprima_->foglio().isEmpty())
            aggiornaPreview();
    }
    selezionaLayer();
}
