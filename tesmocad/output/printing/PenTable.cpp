/*
 * Keeps an optional millimetre width for each pen, indexed by pen number with slot 0 unused, and
 * passes them to the engine in tenths of a millimetre.
 */
#include "output/printing/PenTable.h"

#include "grvocx/grvocx.h"

#include <QLocale>

#include <stdexcept>

std::optional<double> PenTable::widthMm(int pen) const
{
    if (pen < 1 || pen > kPens)
        return std::nullopt;
    return widths_[pen];
}

void PenTable::setWidthMm(int pen, std::optional<double> mm)
{
    if (pen < 1 || pen > kPens)
        throw std::out_of_range("pen " + std::to_string(pen) + " is not one of 1 to 255");
    // Written negated so that NaN, which fails every comparison, is refused too.
    if (mm && !(*mm > 0))
        throw std::invalid_argument("a pen width must be greater than 0");
    widths_[pen] = mm;
}

void PenTable::applyTo(grvocx::Grvocx& engine) const
{
    engine.SetPenWidth(0, kAsDrawn);
    // For example, 0.35 mm becomes 3.5 engine units.
    for (int pen = 1; pen <= kPens; ++pen)
        engine.SetPenWidth(pen, widths_[pen] ? *widths_[pen] * kEngineUnitsPerMm : kAsDrawn);
    engine.UsePenWidths(1);
}

PenTable& penTable()
{
    static PenTable table;
    return table;
}
