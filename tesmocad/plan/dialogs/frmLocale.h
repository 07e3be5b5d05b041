// The room dialog ("Room data"): code and description of the layer's current room. Unlike the
// unit dialogs it writes into the room itself: OK stores both and writes the room's row once,
// with its final code; Quit and the close box leave the room as it was. Without a current room
// the dialog is refused quietly: it does not open and the result is "Annulla".
#pragma once

#include "forms/form.h"

class frmLocale : public forms::Form
{
    Q_OBJECT
  public:
    frmLocale();

    // "add" (a new room) or "update"; set by the plan window before the dialog is shown.
    QString tipoOperazione;

  protected:
    void OnLoad() override;

  private:
    void cmdConferma_Click();
    void cmdAnnulla_Click();
};
