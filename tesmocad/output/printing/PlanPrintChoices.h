// What the user chose in the plan print dialog, as the print job and the preview read it:
// where the drawing goes on the page, the header line, the pen set and the position. The
// window of the drawing to print is chosen apart (PrintWindow.h).
#pragma once

#include <optional>
#include <string>

enum class PageFit {
    AtScale,    // 1 : scale, one drawing unit being unitMm millimetres
    WholeSheet, // as large as fits on the page
    Reduced,    // the whole page shrunk by the reduction factor
};

enum class ReducedCorner { None, TopLeft, BottomLeft, TopRight, BottomRight };

// Pen widths of the job: those of the pen table, or every pen at 0.7 or 1.4 mm.
enum class PenSet { Original, Black, White };

struct HeaderLine {
    std::string text;
    std::string font = "Arial";
    double points = 20;
    bool bold = false, italic = false, underline = false, frame = false;
};

struct PlanPrintChoices {
    PageFit fit = PageFit::WholeSheet;
    double scale = 2000;  // denominator N of 1 : N
    double unitMm = 1000; // millimetres of one drawing unit (the layer's unit)
    double reduction = 2; // the page is shrunk to 1 / reduction
    bool reducedCentred = true;
    ReducedCorner corner = ReducedCorner::None;
    // A header is printed only when its text is not blank.
    std::optional<HeaderLine> header;
    PenSet pens = PenSet::Original;
    bool cartography = true; // the background drawing is printed too
    // The drawing centred in the space below the header, or its top-left corner at offsetX,
    // offsetY millimetres from the top-left corner of that space.
    bool centred = true;
    double offsetX = 0, offsetY = 0;
};
