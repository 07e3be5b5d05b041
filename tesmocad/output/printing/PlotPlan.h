// The one routine that puts the plan on a page: the print job and the preview both call it, on
// a printer or PDF page and on a picture of the page's proportions, so what is previewed is
// what is printed. It sets the pens, places the window as chosen, and writes the header line in
// a band at the top of the page, framed on request; the drawing starts below the band.
//
// Device units are those of the output (millimetres on paper, pixels on a picture); sizes the
// user gives in millimetres and points are converted with the output's units per millimetre.
#pragma once

#include "output/printing/PlanPrintChoices.h"

#include "grvocx/geometry.h"

#include <stdexcept>
#include <string>

namespace grvocx
{
class Grvocx;
class PlotOutput;
} // namespace grvocx

// A print that cannot be made as asked; what() is the message for the user.
class PlanPrintError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// Where the header band and the drawing go on a page of width x height device units.
struct PageLayout {
    double bandHeight = 0;            // 0 without a header
    double textTop = 0, textLeft = 0; // the header text's top-left corner
    double deviceTextPoints = 0;      // the header font size as the engine takes it
};
PageLayout headerLayout(const PlanPrintChoices& choices, double unitsPerMm);

// The window to print: all zero means the whole drawing as the view's Zoom all shows it, its
// background drawing included (Grvocx::fullExtents). Throws PlanPrintError for a window
// without width or height and for an empty drawing.
grvocx::Box windowToPrint(const grvocx::Grvocx& engine, const grvocx::Box& window);

// Plots the window on the output registered under handle. Throws PlanPrintError for choices
// that cannot be printed and grvocx::GrvocxError when the output fails. The engine's output
// is set back to none afterwards, also on failure.
void plotPlan(grvocx::Grvocx& engine, grvocx::PlotOutput& output, int handle, const PlanPrintChoices& choices,
              const grvocx::Box& window);
