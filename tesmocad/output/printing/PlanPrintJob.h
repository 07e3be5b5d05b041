// The steps of printing the plan that need no window: choosing the printer, picking the print
// window on the drawing, printing a page and drawing the preview picture. Printing and the
// preview both go through plotPlan (PlotPlan.h).
#pragma once

#include "output/printing/PlanPrintChoices.h"

#include "grvocx/geometry.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <optional>

class QPrinter;
class QWidget;
struct PlanPrintSettings;
namespace grvocx
{
class Grvocx;
}

// The prompts of the window pick.
extern const char* const kPromptFirstCorner;
extern const char* const kPromptSecondCorner;

// The printer dialog on the printer chosen before, or on a new one preset to the system's
// default printer. False when cancelled: the printer chosen before stays.
bool choosePrinter(PlanPrintSettings& settings, QWidget* parent);
// The chosen printer; without one the printer dialog comes first. False when it was cancelled.
bool ensurePrinter(PlanPrintSettings& settings, QWidget* parent);
// The printer to print on now. A printer on paper chosen before prints again without asking; a
// print into a file names its file as a save does: the printer dialog comes first (unless it
// chose the printer just before and no print took that choice yet), then, for a file that exists
// and that the dialog did not ask about itself, the question STP01 once, about the file chosen;
// No brings the dialog back for another choice. False when the user cancelled.
bool ensurePrinterToPrint(PlanPrintSettings& settings, QWidget* parent);

// The printable area of the printer's page in millimetres.
QSizeF pageSizeMm(const QPrinter& printer);

// The user picks the two corners of the print window on the drawing; none when the pick was
// cancelled. The window is kept for later jobs (finestraScelta set, stampaX1 ... stampaY2)
// only when both corners were given and it has a width and a height.
std::optional<grvocx::Box> pickPrintWindow(grvocx::Grvocx& engine, PlanPrintSettings& settings);

// Prints one page of the plan on the printer. Empty when the page was printed; otherwise the
// message for the user, the document ended and nothing more sent to the printer. A print that
// failed (not a window refused) is logged as a notice with its technical words.
QString printPlan(grvocx::Grvocx& engine, QPrinter& printer, const PlanPrintChoices& choices,
                  const grvocx::Box& window);

// The page as it will print, on a white picture heightPx high with the page's proportions.
// Throws PlanPrintError and grvocx::GrvocxError as plotPlan does.
QImage previewPicture(grvocx::Grvocx& engine, QSizeF pageMm, int heightPx, const PlanPrintChoices& choices,
                      const grvocx::Box& window);
