// The plant wizard: five questions about a new plant, one step at a time (number of fan coils,
// number of zones, user interface, centralised or not, same accessories or not). "&Fine" leaves
// the answers in the unit-insertion buffer with W_Fine true; any other way out leaves W_Fine
// false and the other answers as they were. The wizard itself creates nothing.
//
// "&Avanti >" (steps 0 to 3) is enabled while the page shown has its answer (a number within
// its limits, an option chosen), and on a page reached by "< &Indietro" until its input changes:
// going back clears the answer of the page shown (a number box keeps its text) and lets the user
// go on without choosing again; an option page passed so stores no choice (no interface, not
// centralised). "&Fine" is enabled only on the last step once the accessories are answered, so it
// finishes with exactly the answers the pages show, each read by "&Avanti >" on the way there;
// "< &Indietro" on every page but the first. A number page whose box holds a number that is no
// answer says why on the page itself (its message WIZ01 or WIZ02), without a message box.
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
    // Whether the page of `passo` has its answer: a number within the page's limits (the ones
    // "&Avanti >" reads it with) or an option chosen.
    bool rispostaData(int passo) const;
    // Enables "&Avanti >" and "&Fine" from the answer of the page shown; "< &Indietro" alone
    // enables "&Avanti >" besides.
    void abilitaNavigazione();
    // Shows, on each number page, the page's message while its box holds a number that is no
    // answer (the reason "&Avanti >" is off), and hides it otherwise.
    void spiegaAvanti();
    void annulla();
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
