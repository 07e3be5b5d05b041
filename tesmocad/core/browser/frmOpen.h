// The project and layer browser ("Open"): lists the projects in a grid that sorts by column
// and filters by the value of one field, lists the layers of the selected project, previews
// the selected layer on a drawing engine of its own, and offers the project commands (data,
// save as, delete) and the layer commands (new, data, save as, delete). The start page's
// Open project shows it, not modally.
//
// The project the user sees selected (its grid row, its code over the layer list) is the one
// every command acts on: the building is set back to it before a command when another road
// changed the building's project meanwhile, and a reloaded grid keeps it selected while it is
// listed (else the last row is selected, as at load). Deletions and copies read the lists
// again from the database afterwards.
#pragma once

#include "core/browser/SuperficieAnteprima.h"
#include "forms/form.h"

#include <QString>

#include <functional>
#include <memory>

class AnteprimaLayer;
class ElencoProgetti;
class QListWidget;
class QTableWidget;

class frmOpen : public forms::Form
{
    Q_OBJECT
  public:
    // Without a surface the preview uses the program's own.
    explicit frmOpen(std::unique_ptr<SuperficieAnteprima> superficie = {});
    ~frmOpen() override;

    // Shows the selected layer in the preview and enables the layer commands.
    void aggiornaPreview();

    // The browser's state, for the windows it opens and for tests.
    AnteprimaLayer& anteprima() const { return *anteprima_; }
    const QString& progettoSelezionato() const { return progettoSelezionato_; }

  protected:
    void OnLoad() override;
    // Refused while a plant is being created.
    bool OnQueryUnload() override { return !occupato_; }
    void OnUnload() override;

  private:
    // frmOpen.cpp: layout, the project grid, the filter and the layer list.
    void buildControls();
    void impostaGrigliaProgetti();
    void riempiGrigliaProgetti();
    void ordinaProgetti(int colonna);
    void caricaCampiFiltro();
    void caricaValoriFiltro(int campo);
    void filtraPerValore();
    // After the list was read again: the selected project keeps its row when it is listed,
    // otherwise the last row is selected.
    void dopoRicarica();
    void caricaLayerProgetto(int riga);
    void riempiLayer();
    void selezionaLayer();
    void abilitaComandiLayer(bool abilita);
    void mostraAnteprima(bool visibile);
    int rigaCorrente() const;
    void evidenziaRiga(int riga);
    // Makes the browser's adapter the building's and binds every held layer to it.
    void adottaAdattatore();
    // Sets the building back to the selected project when another road changed it; the
    // layer entry selected stays selected. False when no project is selected.
    bool riallineaEdificio();
    // riallineaEdificio, then the layer selected in the list made the building's current one.
    // False when no project or no layer is selected.
    bool layerSelezionato();
    // Runs a command; a failure of the database or the drawing engine is told, and the
    // browser stays usable.
    void esegui(const std::function<void()>& comando);

    // frmOpen_comandi.cpp: the commands.
    void eliminaLayer();
    void eliminaProgetto();
    void datiProgetto();
    void salvaProgettoConNome();
    void nuovoLayer();
    void datiLayer();
    void salvaLayerConNome();
    // The wiring diagram of every layer of the selected project.
    void schemaElettrico();

    // frmOpen_apriLayer.cpp: Open layer, the road into the plan window.
    void apriLayer();

    // frmOpen_wizard.cpp: WIZARD, a new layer filled with a plant; a layer whose plant was not
    // made (cancelled, stopped, faulty, failed) is deleted again with its rows and files.
    void wizard();
    void scartaLayerNuovo(const QString& codice);

    QTableWidget& griglia() const;
    QListWidget& listaLayer() const;

    std::unique_ptr<AnteprimaLayer> anteprima_;
    std::unique_ptr<ElencoProgetti> elenco_;
    QString progettoSelezionato_;
    bool riempiendo_ = false; // the grid or a list is being filled by the window itself
    bool occupato_ = false;   // a plant is being created: the commands wait
};
