// The plan print dialog (" Stampa"): what part of the plan to print (the window shown, the
// whole drawing, a window picked with two clicks), how it sits on the page (at a scale in the
// layer's unit or fitted to the sheet), a header line with its font and frame, the printer and
// the pen table. "&Stampa" runs the print job, "A&nteprima" the preview; both render through
// one routine (PlotPlan.h) with the program's pen table. It shows its Italian texts as designed
// and is neither translated nor rescaled.
//
// The dialog stays loaded between prints: the job only hides it, so the next Print finds the
// choices, the printer and a picked window as they were; "&Annulla" unloads it, and the next
// load starts afresh.
#pragma once

#include "output/printing/PlanPrintChoices.h"

#include "forms/form.h"

#include "grvocx/geometry.h"

#include <optional>

namespace grvocx
{
class Grvocx;
}

class frmStampa : public forms::Form
{
    Q_OBJECT
  public:
    frmStampa();

    // The choices as the job reads them; none when a number is refused (the user has been
    // told and the box has the focus).
    std::optional<PlanPrintChoices> leggiScelte();

    // Millimetres of one drawing unit of the layer's unit of measure (0 mm, 1 cm, 2 m); the
    // unit box's text of that unit.
    static double millimetriUnita(int16_t unitaMisura);
    static QString testoUnita(int16_t unitaMisura);

  protected:
    void OnLoad() override;
    void OnUnload() override;

  private:
    void build();
    // Puts the unit of the layer on the plan into the (hidden) unit box: read at every print.
    void unitaDelLayer();
    void Option3_Click(int index);
    void Check1_Click(int index);
    void Command1_Click(int index);
    void abilitaOpzioniArea(int mode);
    void sceltaCaratteri();
    void opzioniStampante();
    void eseguiStampa();
    void anteprima();
    // The window to print. A window to pick is picked when none is kept, or anew when asked
    // (a cancelled pick keeps the window kept before). None when the pick was cancelled or
    // the window is refused (the user has been told).
    std::optional<grvocx::Box> finestraDaStampare(grvocx::Grvocx& engine, bool scegliDiNuovo);
    void avviso(const QString& text, const QString& focus = {}, int index = -1);
};

// The plan window's Print command calls this (it whitens the drawing's background around the
// call): the plan print dialog, shown modally. Nothing happens without a plan on the screen.
void StampaPianta();
