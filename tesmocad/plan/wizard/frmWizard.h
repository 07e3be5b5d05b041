// The plant wizard: five questions about a new plant, one step at a time (number of fan coils,
// number of zones, user interface, centralised or not, same accessories or not). "&Fine" leaves
// the answers in the unit-insertion buffer with W_Fine true; any other way out leaves W_Fine
// false and the other answers as they were. The wizard itself creates nothing.
//
// "&Fine" finishes with exactly the answers the pages show: it is enabled only on the last step,
// reached through "&Avanti >", which reads each page's answer. Going back disables it until the
// pages walked back over are read again on the way forward.
//
// The window shows its designed Italian texts in every language.
#pragma once

#include "forms/form.h"

#include <cstdint>

class frmWizard : public forms::Form
{
    Q_OBJECT
  public:
    frmWizard();

    // The step shown, 0 to 4.
    int passo() const { return passo_; }
    // The answers taken so far.
    int16_t nFanCoil() const { return nFanCoil_; }
    int16_t nZone() const { return nZone_; }
    int16_t interfaccia() const { return interfaccia_; }
    bool centralizzare() const { return centralizzare_; }

  protected:
    void OnLoad() override;

  private:
    void buildControls();
    void mostraPasso(int passo);
    void avanti();
    void indietro();
    void fine();
    // "&Fine" is enabled on the last step once it has an answer, and only there.
    void abilitaFine();
    void annulla();
    void numeroCambiato(const forms::Control& box);
    forms::Control& nav(int index) const;
    void pulisciOpzioni(const QString& array, int first, int last);
    // The option of the array that is chosen; 0 when none is (indices from `first`).
    int scelta(const QString& array, int first, int last) const;

    int passo_ = 0;
    int16_t nFanCoil_ = 0;
    int16_t nZone_ = 0;
    int16_t interfaccia_ = 0;
    bool centralizzare_ = false;
    bool stessiAccessori_ = false;
    bool finito_ = false;
};
