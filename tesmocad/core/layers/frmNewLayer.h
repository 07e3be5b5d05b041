// The new-layer window: creates a layer in the open project (TipoView "New") or changes the
// description, height and unit of the building's current layer (TipoView "Edit"). Shown
// modally by the browser's NEW and Layer data commands.
//
// In Edit mode the window shows the layer's own unit; a layer whose unit was never chosen
// shows none selected, and its unit stays unchosen unless the user picks one. A save that
// does not go through keeps the window open with what was typed and the layer as it was.
#pragma once

#include "forms/form.h"

#include <QString>

#include <cstdint>

class clsLayer;

class frmNewLayer : public forms::Form
{
    Q_OBJECT
  public:
    frmNewLayer();

    // "New" (set at every load) or "Edit".
    QString TipoView;

    // Fills the window with the layer's data for Edit mode; call after Load.
    void preparaModifica(const clsLayer& layer);
    // After a save in New mode: the new layer's list entry (code, ": ", description);
    // empty when nothing was added.
    const QString& voceAggiunta() const { return voceAggiunta_; }
    // Whether the last showing saved.
    bool salvato() const { return salvato_; }

  protected:
    void OnLoad() override;

  private:
    void buildControls();
    void cmdSave_Click();
    // The unit chosen: 0, 1, 2, or -1 when no option is selected.
    int16_t unitaScelta() const;
    void selezionaUnita(int16_t unita);
    void salvaNuovo(const QString& code, int16_t unita);
    void salvaModifica(int16_t unita);
    // The description and height typed. A value the layer cannot keep (a description longer
    // than its column, a height that is no number in the user's or the C form, or out of
    // range) is said, and false returned.
    bool leggiCampi(QString& descrizione, float& altezza) const;

    QString voceAggiunta_;
    bool salvato_ = false;
};
