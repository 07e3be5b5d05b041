// The print widths of the pens: one table for the whole program, set in the pen table window
// and used by every print job and every preview, so that what the user set is what prints.
// A pen is numbered as its palette colour (1 to 255); it prints as drawn (the engine's thinnest
// pen) or with a width in millimetres of paper.
#pragma once

#include "core/NumeroDigitato.h"

#include <QString>

#include <array>
#include <optional>

namespace grvocx
{
class Grvocx;
}

class PenTable
{
  public:
    static constexpr int kPens = 255;
    // The engine's pen widths are tenths of a millimetre; a pen printed as drawn gets 1.
    static constexpr double kEngineUnitsPerMm = 10;
    static constexpr double kAsDrawn = 1;

    // The width of pen 1 to 255 in millimetres; none: printed as drawn (also outside 1 to 255).
    std::optional<double> widthMm(int pen) const;
    // Throws std::out_of_range for a pen outside 1 to 255 and std::invalid_argument for a width
    // not greater than 0.
    void setWidthMm(int pen, std::optional<double> mm);
    void reset() { widths_.fill(std::nullopt); }

    // Gives the engine every pen's width (pen 0 as drawn) and makes the widths effective.
    void applyTo(grvocx::Grvocx& engine) const;

  private:
    std::array<std::optional<double>, kPens + 1> widths_{};
};

// The program's pen table.
PenTable& penTable();
