// WIZARD: the user creates a new layer in the new-layer window, answers the plant wizard, and
// the layer is filled with the plant while the progress window shows how far it got. Only the
// layer made on this road is ever filled or deleted: when the new-layer window closes without
// saving, the road ends. A plant that was not made (the wizard or a dialog cancelled, a fault
// found by the network check, an error) takes its new layer with it, rows and files; the list
// then shows what the database holds. While the plant is being made the browser's commands wait
// and the browser cannot be closed.
#include "core/AppPaths.h"
#include "core/Windows.h"
#include "core/browser/AnteprimaLayer.h"
#include "core/browser/frmOpen.h"
#include "core/clsEdificio.h"
#include "core/clsTraduzioni.h"
#include "core/layers/frmNewLayer.h"
#include "core/modPrincipale.h"
#include "dao/dao.h"
#include "drawing/layer/clsLayer.h"
#include "forms/dialogs.h"
#include "plan/clsBuffer.h"
#include "plan/wizard/CreazioneImpianto.h"
#include "plan/wizard/frmWizard.h"

#include <QListWidget>

void frmOpen::wizard()
{
    if (!riallineaEdificio())
        return;
    // The new layer's row, written by the new-layer window, reaches the database only with its
    // plant: a program killed in between leaves no empty layer behind. Until then it is read
    // only through this program's own connection.
    dao::Transaction insieme(edificio->dbProgetti());
    frmNewLayer& finestra = Windows::Get<frmNewLayer>();
    finestra.Load();
    finestra(QStringLiteral("cmdFine")).SetVisible(false);
    finestra.ShowModal();
    if (finestra.voceAggiunta().isEmpty())
        return;
    const QString codice = edificio->NomeLayer();
    {
        const bool prima = riempiendo_;
        riempiendo_ = true;
        listaLayer().addItem(finestra.voceAggiunta());
        riempiendo_ = prima;
    }

    Windows::Get<frmWizard>().ShowModal();
    EsitoImpianto esito = EsitoImpianto::Interrotto;
    if (buffer->W_Fine) {
        edificio->setLayer(codice);
        clsLayer* layer = edificio->curLayer;
        if (!layer || edificio->IDLayer() < 0)
            return;
        adottaAdattatore();
        anteprima_->chiudiFoglio();
        mostraAnteprima(false);
        struct Occupato {
            bool& flag;
            ~Occupato() { flag = false; }
        } occupato{occupato_ = true};
        try {
            esito = creaImpianto(*edificio, *layer,
                                 AppPath(percorsoApp, QStringLiteral("Progetti\\") + layer->NomeFileLayer()));
        } catch (...) {
            scartaLayerNuovo(codice);
            throw;
        }
    }
    if (esito != EsitoImpianto::Creato) {
        // The user saw the check's report; the layer going with the plant is told too.
        if (esito == EsitoImpianto::Guasti)
            traduzioni->SendMessage(QStringLiteral("WIZ03"), forms::msg::Exclamation);
        scartaLayerNuovo(codice);
        insieme.Commit(); // nothing of the layer is left to keep
        return;
    }
    insieme.Commit();
    // The new layer's entry is selected: it is previewed and becomes the selection.
    for (int16_t n = 1; n <= edificio->nLayer; ++n)
        if (edificio->getNomeLayer(n) == codice)
            listaLayer().setCurrentRow(n - 1);
}

void frmOpen::scartaLayerNuovo(const QString& codice)
{
    anteprima_->chiudiFoglio();
    anteprima_->pulisci();
    mostraAnteprima(false);
    edificio->setLayer(codice);
    if (edificio->curLayer && edificio->NomeLayer() == codice)
        edificio->delLayer(); // a failure has been told by the building
    edificio->loadLayers();
    riempiLayer();
    abilitaComandiLayer(false);
}
