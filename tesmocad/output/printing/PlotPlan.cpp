#include "output/printing/PlotPlan.h"

#include "drawing/PlanOnPaper.h"

#include "output/printing/PenTable.h"
#include "output/printing/PlanPrintMessages.h"

#include "grvocx/grvocx.h"

#include <algorithm>

namespace
{

// A plan the job cannot print, told in the language of the windows.
PlanPrintError refused(const char* code, const char* italian)
{
    return PlanPrintError(
        planPrintMessage(QString::fromLatin1(code), QString::fromUtf8(italian)).toStdString());
}

constexpr double kMmPerPoint = 25.4 / 72;
// The header band in heights of the header's font: a quarter above the text, the text, and
// a quarter below the band before the drawing starts; the frame closes the band at 1.5.
constexpr double kTextTopLines = 0.25;
constexpr double kFrameBottomLines = 1.5;
constexpr double kBandLines = 1.75;
// Widths in tenths of a millimetre of the black and white pen sets.
constexpr double kBlackPenSet = 7.0;
constexpr double kWhitePenSet = 14.0;

// Sets the engine's output back to none when the plot ends, however it ends.
class OutputChoice
{
  public:
    OutputChoice(grvocx::Grvocx& engine, int handle) : engine_(engine) { engine_.SetOutputDC(handle); }
    ~OutputChoice() { engine_.SetOutputDC(0); }
    OutputChoice(const OutputChoice&) = delete;
    OutputChoice& operator=(const OutputChoice&) = delete;

  private:
    grvocx::Grvocx& engine_;
};

void setPens(grvocx::Grvocx& engine, PenSet set)
{
    penTable().applyTo(engine);
    if (set == PenSet::Original)
        return;
    for (int pen = 1; pen <= PenTable::kPens; ++pen)
        engine.SetPenWidth(pen, set == PenSet::Black ? kBlackPenSet : kWhitePenSet);
}

struct Rect {
    double top, left, bottom, right;
};

// The reduced page: 1 / reduction of the page, centred or in a corner, below the band.
Rect reducedRect(const PlanPrintChoices& c, double w, double h, double band)
{
    if (!(c.reduction >= 1))
        throw refused("NUM12", "Il fattore di riduzione foglio non può essere minore di 1.");
    const double k = 1 / c.reduction;
    double top = 0, left = 0;
    if (c.reducedCentred) {
        left = (w - w * k) / 2;
        top = std::max(band, (h - h * k) / 2);
    } else {
        const bool bottom = c.corner == ReducedCorner::BottomLeft || c.corner == ReducedCorner::BottomRight;
        const bool right = c.corner == ReducedCorner::TopRight || c.corner == ReducedCorner::BottomRight;
        top = (bottom ? h / 2 : 0) + band;
        left = right ? w / 2 : 0;
    }
    return {top, left, top + h * k, left + w * k};
}

// The window fitted into the space below the band: the whole space when centred (the engine
// centres it), else a rectangle of the window's proportions at the offsets.
Rect fittedRect(const PlanPrintChoices& c, const grvocx::Box& window, double w, double h, double band,
                double unitsPerMm)
{
    const double spaceH = h - band;
    if (c.centred)
        return {band, 0, h, w};
    const double ww = std::max(window.maxX - window.minX, 1e-9),
                 wh = std::max(window.maxY - window.minY, 1e-9);
    const double left = c.offsetX * unitsPerMm, top = band + c.offsetY * unitsPerMm;
    const double s = std::min((w - left) / ww, (spaceH - c.offsetY * unitsPerMm) / wh);
    if (!(s > 0))
        throw refused("STP02", "La posizione dell'area di stampa è fuori dal foglio.");
    return {top, left, top + wh * s, left + ww * s};
}

} // namespace

PageLayout headerLayout(const PlanPrintChoices& choices, double unitsPerMm)
{
    PageLayout l;
    if (!choices.header)
        return l;
    if (!(choices.header->points > 0))
        throw refused("STP03", "La dimensione dei caratteri dell'intestazione deve essere maggiore di zero.");
    const double line = choices.header->points * kMmPerPoint * unitsPerMm;
    l.bandHeight = kBandLines * line;
    l.textTop = kTextTopLines * line;
    l.textLeft = choices.header->frame ? kTextTopLines * line : 0;
    l.deviceTextPoints = choices.header->points;
    return l;
}

grvocx::Box windowToPrint(const grvocx::Grvocx& engine, const grvocx::Box& window)
{
    const bool whole = window.minX == 0 && window.minY == 0 && window.maxX == 0 && window.maxY == 0;
    if (whole) {
        // As the view's Zoom all shows it: the background drawing too.
        grvocx::Box all = engine.fullExtents();
        if (all.empty())
            throw refused("STP04", "Il disegno è vuoto: non c'è niente da stampare.");
        return all;
    }
    const grvocx::Box b = grvocx::boxOf(window.minX, window.minY, window.maxX, window.maxY);
    if (!(b.maxX - b.minX > 0) || !(b.maxY - b.minY > 0))
        throw refused("STP05", "La finestra di stampa non ha larghezza o altezza: sceglierne un'altra.");
    return b;
}

void plotPlan(grvocx::Grvocx& engine, grvocx::PlotOutput& output, int handle, const PlanPrintChoices& c,
              const grvocx::Box& wanted)
{
    if (c.fit == PageFit::AtScale && !(c.scale > 0))
        throw refused("NUM10", "Il fattore di scala foglio non può essere minore di 1.");
    if (c.fit == PageFit::AtScale && !(c.unitMm > 0))
        throw refused("NUM11",
                      "La percentuale dell'unità di disegno comparata al mm non può essere minore di 1.");
    const grvocx::Box window = windowToPrint(engine, wanted);
    const double k = output.unitsPerMm();
    const PageLayout layout = headerLayout(c, k);

    // The page draws the plan as stored: neither the network view's grey nor the grid.
    const PlanOnPaper asStored(engine);
    OutputChoice chosen(engine, handle);
    engine.SetOutputMode(0);
    setPens(engine, c.pens);
    engine.SetColorMode(c.cartography ? 1 : 0);
    const double w = engine.GetDeviceSize(4, 3), h = engine.GetDeviceSize(4, 4);
    const double band = layout.bandHeight;
    if (!(h - band > 0))
        throw refused("STP06", "L'intestazione è più alta del foglio.");

    double x1 = window.minX, y1 = window.minY, x2 = window.maxX, y2 = window.maxY;
    double left = 0;
    if (c.fit == PageFit::AtScale) {
        const double dw = (x2 - x1) * c.unitMm / c.scale * k, dh = (y2 - y1) * c.unitMm / c.scale * k;
        double top = band + c.offsetY * k;
        left = c.offsetX * k;
        if (c.centred) {
            top = std::max(band, band + (h - band - dh) / 2);
            left = (w - dw) / 2;
        }
        engine.PlotAtScale(top, left, x1, y1, x2, y2, c.unitMm, c.scale);
    } else {
        const Rect r =
            c.fit == PageFit::Reduced ? reducedRect(c, w, h, band) : fittedRect(c, window, w, h, band, k);
        left = r.left;
        engine.PlotWindow(r.top, r.left, r.bottom, r.right, x1, y1, x2, y2, 1);
    }

    if (c.header) {
        const HeaderLine& hl = *c.header;
        const int style = (hl.bold ? 1 : 0) + (hl.italic ? 2 : 0) + (hl.underline ? 4 : 0);
        const double frameLeft = std::max(0.0, left);
        engine.SetDeviceFont(hl.font, layout.deviceTextPoints, 0, style);
        engine.DrawDeviceText(layout.textTop, frameLeft + layout.textLeft, hl.text);
        if (hl.frame)
            engine.DrawDeviceFrame(0, frameLeft, kFrameBottomLines / kBandLines * band,
                                   std::min(w, static_cast<double>(engine.GetLastPen() + 1)), 0);
    }
}
