// The import window ("Import"): the user picks the project folder of the other design
// program with a folder chooser, the window lists the projects of its "Progetti.mdb", and OK
// imports the selected one (ImportaProgetto) and closes the window, whatever the import did.
// Each imported layer is opened and drawn on the window's own drawing engine (grvtemp).
//
// The list always belongs to the folder shown in txtPath: choosing another folder empties it
// first. OK is enabled only with a project selected. While an import runs, the window lets
// pending events through for its progress label, but its buttons are disabled and it cannot
// be closed.
#pragma once

#include "core/import/CartellaSorgente.h"
#include "forms/form.h"
#include "grvocx/geometry.h"

#include <QString>

#include <memory>
#include <vector>

namespace grvocx
{
class Grvocx;
}
class clsAggiornamentoDatabase;
class clsGRAVIK;
class SuperficieVista;

class frmInport : public forms::Form
{
    Q_OBJECT
  public:
    frmInport();
    ~frmInport() override;

    // The part of the last imported layer that grvtemp shows: the layer's saved view window.
    const grvocx::Box& finestraGrvtemp() const { return finestra_; }
    // What the drawing view showed of the last imported layer: that window, at the view's
    // proportions.
    const grvocx::Box& finestraMostrata() const { return finestraMostrata_; }

  protected:
    void OnLoad() override;
    bool OnQueryUnload() override;
    void OnUnload() override;

  private:
    void buildControls();
    void cmdCartella_Click();
    void cmdOK_Click(int index);
    void selezionaCartella(const QString& folder);
    void caricaProgetti(const QString& folder, const QString& database);
    void importaProgetto();
    void svuotaElenco();
    void aggiornaComandi();
    void rilasciaVista();

    std::unique_ptr<grvocx::Grvocx> grvtemp_;
    std::unique_ptr<SuperficieVista> superficie_; // the drawing view of grvtemp_
    std::unique_ptr<clsGRAVIK> cad_;
    std::unique_ptr<clsAggiornamentoDatabase> copiatore_;
    QString ordine_;
    // The projects of the list, row by row, and the folder they come from.
    std::vector<import_sorgente::ProgettoSorgente> elenco_;
    QString cartellaElenco_;
    grvocx::Box finestra_;
    grvocx::Box finestraMostrata_;
    bool importando_ = false;
};
