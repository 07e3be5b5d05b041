// The indoor-unit dialog: fan-coil model, valves, electric heater, coil temperature control,
// DIP switches, room code and wiring group of an indoor unit. It never touches the layer: it
// copies the layer's current unit (curui; defaults without one) into the unit-insertion buffer,
// shows it, and on OK writes the user's choices into the buffer and sets esitoDialogo to
// "Conferma"; Quit and the close box leave the buffer as loaded and "Annulla". The plan window
// then inserts a unit from the buffer or applies it to the edited unit.
#pragma once

#include "forms/form.h"
#include "plan/dialogs/Cataloghi.h"
#include "plan/dialogs/PannelloDip.h"

#include <vector>

class frmUI : public forms::Form
{
    Q_OBJECT
  public:
    frmUI();

  protected:
    void OnLoad() override;

  private:
    void buildControls();
    void caricaModelli();
    void mostraBuffer();
    // Puts the panel's state on the check boxes, options and digit labels.
    void mostraPannello();
    void cmbTerminali_Click(int index);
    void cmdConferma_Click();
    void cmdAnnulla_Click();

    std::vector<ModelloFanCoil> modelli_;
    PannelloDip pannello_;
};
