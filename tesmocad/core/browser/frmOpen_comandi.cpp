// The browser's commands on projects and layers.
#include "core/Avvisi.h"
#include "core/Windows.h"
#include "core/browser/AnteprimaLayer.h"
#include "core/browser/ElencoProgetti.h"
#include "core/browser/frmOpen.h"
#include "core/clsEdificio.h"
#include "core/clsTraduzioni.h"
#include "core/layers/frmCopyLayer.h"
#include "core/layers/frmNewLayer.h"
#include "core/modPrincipale.h"
#include "core/projects/clsProgetti.h"
#include "core/projects/frmCopyProject.h"
#include "core/projects/frmProject.h"
#include "drawing/layer/clsLayer.h"
#include "forms/dialogs.h"
#include "output/wiring/frmWiring.h"

#include <QListWidget>
#include <QTableWidget>

namespace
{

constexpr int16_t kDomandaEliminazione =
    forms::msg::YesNo | forms::msg::Question | forms::msg::DefaultButton2;

} // namespace

void frmOpen::eliminaLayer()
{
    // The question names the layer, and No is the default: Enter deletes nothing.
    const QListWidgetItem* voce = listaLayer().currentItem();
    if (listaLayer().currentRow() >= 0 && voce &&
        traduzioni->SendMessage(QStringLiteral("008"), kDomandaEliminazione, voce->text()) ==
            forms::msg::Yes) {
        riallineaEdificio();
        const int n = listaLayer().currentRow() + 1;
        // The engine lets go of the layer's files before they are deleted.
        anteprima_->chiudiFoglio();
        anteprima_->pulisci();
        if (n > 0) {
            edificio->setLayerIdx(static_cast<int16_t>(n));
            // A failure has been told by the building; the list shows what the database holds.
            edificio->delLayer();
        }
        edificio->loadLayers();
        riempiLayer();
        abilitaComandiLayer(false);
    }
    mostraAnteprima(false);
}

void frmOpen::eliminaProgetto()
{
    const int riga = rigaCorrente();
    if (riga <= 0 || progettoSelezionato_.isEmpty() ||
        traduzioni->SendMessage(QStringLiteral("009"), kDomandaEliminazione, progettoSelezionato_) !=
            forms::msg::Yes)
        return;
    riallineaEdificio();
    anteprima_->chiudiFoglio();
    anteprima_->pulisci();
    mostraAnteprima(false);
    edificio->delProject();

    // The lists are read again: what left the database leaves them, what stayed stays.
    elenco_->ricarica();
    riempiGrigliaProgetti();
    if (elenco_->nRighe() == 0) {
        caricaLayerProgetto(0);
        Unload();
        return;
    }
    const int stesso = elenco_->rigaDi(progettoSelezionato_);
    caricaLayerProgetto(stesso ? stesso : std::min(riga, elenco_->nRighe()));
}

void frmOpen::datiProgetto()
{
    const int riga = rigaCorrente();
    if (riga <= 0)
        return;
    frmProject& dialog = Windows::Get<frmProject>();
    if (dialog.IsLoaded()) {
        // Another road has the dialog open: it is brought to the front, not filled again.
        dialog.Show();
        return;
    }
    const QString code = elenco_->progetto(riga).Code;
    dialog.Load();
    dialog.Metodo = QStringLiteral("Upgrade");
    dialog(QStringLiteral("txtProjectCode")).SetEnabled(false);
    dialog.loadDatiProgetto(code);
    const QMetaObject::Connection salvato =
        connect(&dialog, &frmProject::ProgettoModificato, this,
                [this](const QString& codice, const QString& cliente, const QString& progettista,
                       const QString& data) {
                    elenco_->aggiorna(codice, cliente, progettista, data);
                    const int r = elenco_->rigaDi(codice);
                    if (r == 0)
                        return;
                    const QString celle[] = {codice, cliente, progettista, data};
                    for (int c = 0; c < 4; ++c)
                        griglia().item(r - 1, c)->setText(celle[c]);
                });
    dialog.ShowModal();
    disconnect(salvato);
}

void frmOpen::salvaProgettoConNome()
{
    if (progettoSelezionato_.isEmpty())
        return;
    // The preview may show a layer of the project, whose files are about to be copied.
    const bool mostrato = !anteprima_->foglio().isEmpty() && listaLayer().currentRow() >= 0;
    anteprima_->chiudiFoglio();
    mostraAnteprima(false);

    frmCopyProject& copia = Windows::Get<frmCopyProject>();
    copia.Load();
    copia(QStringLiteral("lbCurrentPrj")).SetCaption(progettoSelezionato_);
    copia.ShowModal();
    if (copia.Esito == 0) {
        if (mostrato && riallineaEdificio() && listaLayer().currentRow() >= 0)
            aggiornaPreview();
        return;
    }
    // The list is read again without a filter, and its last row selected.
    caricaCampiFiltro();
    caricaLayerProgetto(elenco_->nRighe());
}

void frmOpen::nuovoLayer()
{
    if (!riallineaEdificio())
        return;
    frmNewLayer& finestra = Windows::Get<frmNewLayer>();
    finestra.Load();
    finestra.ShowModal();
    if (finestra.voceAggiunta().isEmpty())
        return;
    // Appended, not selected: the building's slots and the list keep the same order.
    const bool prima = riempiendo_;
    riempiendo_ = true;
    listaLayer().addItem(finestra.voceAggiunta());
    riempiendo_ = prima;
}

void frmOpen::datiLayer()
{
    if (!layerSelezionato())
        return;
    const int riga = listaLayer().currentRow();
    frmNewLayer& finestra = Windows::Get<frmNewLayer>();
    finestra.Load();
    finestra.preparaModifica(*edificio->curLayer);
    finestra.ShowModal();
    if (finestra.salvato())
        listaLayer().item(riga)->setText(edificio->DescrizioneLayer());
}

void frmOpen::salvaLayerConNome()
{
    if (anteprima_->foglio().isEmpty()) {
        // A layer is selected but its preview did not open: its data were not read.
        if (const QListWidgetItem* voce = listaLayer().currentItem(); voce && listaLayer().currentRow() >= 0)
            Avviso(QStringLiteral("Avv13"), voce->text());
        return;
    }
    if (!layerSelezionato())
        return;
    // The engine writes and lets go of the layer's files before they are copied.
    anteprima_->chiudiFoglio();
    mostraAnteprima(false);

    frmCopyLayer& copia = Windows::Get<frmCopyLayer>();
    copia.Load();
    copia(QStringLiteral("lbCurrentPrj")).SetCaption(edificio->codProgetto);
    copia(QStringLiteral("lbCurrentLayer")).SetCaption(edificio->NomeLayer());
    copia.ShowModal();

    // The layers are listed again, the copy among them; none is selected.
    listaLayer().setVisible(false);
    caricaLayerProgetto(elenco_->rigaDi(progettoSelezionato_));
    listaLayer().setVisible(true);
}

void frmOpen::schemaElettrico()
{
    const int riga = rigaCorrente();
    if (riga < 1)
        return;
    frmWiring& wiring = Windows::Get<frmWiring>();
    wiring.Progetto = elenco_->progetto(riga).Code;
    wiring.Layer.clear();
    wiring.ShowModal();
}
