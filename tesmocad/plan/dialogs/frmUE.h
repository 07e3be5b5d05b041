// The super-master dialog: type, unit code, and the four notes and price of a catalogue entry
// of that type. Like the indoor-unit dialog it writes only into the unit-insertion buffer and
// esitoDialogo. Opened on a super master it shows the unit's stored code, notes and price; they
// are replaced by a catalogue entry's only when the user picks an entry (or another type).
// OK without a type is refused with message "UE01", a code another super master of the layer
// already has with "006"; the dialog then stays open.
#pragma once

#include "forms/form.h"
#include "plan/dialogs/Cataloghi.h"

#include <vector>

class frmUE : public forms::Form
{
    Q_OBJECT
  public:
    frmUE();

    // "add" (a new item) or "update"; set by the plan window before the dialog is shown.
    QString tipoOperazione;

  protected:
    void OnLoad() override;

  private:
    void buildControls();
    // Lists the catalogue entries of type `index`. With `scegliPrima` the first entry is chosen
    // (its notes and price fill the boxes); otherwise the entry matching the boxes is selected,
    // if any, and the boxes keep their texts.
    void caricaVoci(int index, bool scegliPrima);
    void cmbCodice_Click(int index);
    void cmdConferma_Click();
    void cmdAnnulla_Click();

    QStringList tipi_;
    std::vector<VoceSuperMaster> voci_;
    QString codiceCaricato_; // the code of the unit the dialog was opened on
};
