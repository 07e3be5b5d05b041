// The plan-print settings the whole program shares: the print dialog sets them, the print job
// and the preview read them, and they outlive the dialog until it is loaded again.
#pragma once

#include "output/printing/PlanPrintChoices.h"

#include <QPrinter>

#include <memory>

struct PlanPrintSettings {
    // The printer chosen with the printer dialog (a system printer or a PDF file); none until
    // the user chose one.
    std::unique_ptr<QPrinter> stampante;
    // The printer dialog chose `stampante` and no print took it yet: the print that takes it
    // asks for no other (the preview or "&Opzioni stampante" showed the dialog just before).
    bool sceltaNonUsata = false;
    // Set once both corners of a print window were picked: later jobs print that window.
    bool finestraScelta = false;
    double stampaX1 = 0, stampaY1 = 0, stampaX2 = 0, stampaY2 = 0;
    // The layer (its id) the window was picked on: on another layer it means nothing.
    int32_t layerFinestra = 0;
    // The choices of the last print or preview, as the preview renders them.
    PlanPrintChoices scelte;
    // The chosen printer's page (printable area) in millimetres, and height / width.
    double larghezzaPagina = 0, altezzaPagina = 0, rapportoPagina = 0;

    // What the dialog's load sets; the window corners and the page stay as they were.
    void reset()
    {
        stampante.reset();
        sceltaNonUsata = false;
        finestraScelta = false;
        scelte = {};
    }
};

PlanPrintSettings& planPrintSettings();

namespace grvocx
{
class Grvocx;
}
// The drawing engine of the plan on the screen (the building's adapter); nullptr without one.
grvocx::Grvocx* motorePianta();
