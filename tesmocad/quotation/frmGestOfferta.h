// The economic summary window: the summary lines of the current outdoor unit's quotation
// (key: project code - layer code - outdoor-unit code) with paragraph, description,
// quantity, discount and net price. Reload rebuilds the summary from the quotation's
// sources; a discount or net price typed into the edit box sets the other from the line's
// list price; Save writes the lines back. No command of the main window opens it.
//
// A failing command (no current outdoor unit, a missing database or stored query, a failure
// of the engine) is told in a message box and leaves the stored summary as it was: the
// reload and the save are each one transaction.
#pragma once

#include "forms/form.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTableWidget;
namespace dao
{
class Database;
}

class frmGestOfferta : public forms::Form
{
    Q_OBJECT
  public:
    frmGestOfferta();
    ~frmGestOfferta() override;

    struct Riga {
        QString CodProdotto;
        QString Descrizione;
        int16_t Qta = 0;
        float ScontoMak = 0;
        float Listino = 0;
        float Netto = 0;
        int16_t Tipo = 0;
        QString IDParagrafo;
    };

    // The quotation shown.
    QString Offerta;
    // The lines held; line i is grid row i + 1 (row 0 carries the titles).
    const std::vector<Riga>& righe() const { return righe_; }
    QTableWidget& griglia() const;

  protected:
    void OnLoad() override;
    void OnUnload() override;

  private:
    void buildControls();
    void impostaGriglia();
    void caricaRiepilogo();
    void ricarica();
    void salva();
    // Whether the edit box holds an entry its column takes; when not, says so.
    bool valoreAccettato();
    void clickGriglia(int riga, int colonna);
    void valoreModificato();
    void esegui(const std::function<void()>& comando);

    std::shared_ptr<dao::Database> db_;
    std::vector<Riga> righe_;
    // The line as it was when its cell was clicked: an entry refused puts it back.
    std::optional<Riga> lineaAperta_;
    bool riempiendo_ = false; // the window fills the edit box itself
    // The text the window filled the edit box with: the cell as it was, no entry of the user's.
    QString testoRiempito_;
};
