// Where the engine plots to: a page of a printer, a PDF file or a picture. The engine only
// places the drawing (see view_window.h); an output paints it. Outputs are named by a number,
// as device contexts were: the print dialog creates an output, registers it and hands its
// number to Grvocx::SetOutputDC.
#pragma once

#include "grvocx/view_window.h"

#include <cstdint>
#include <string>

namespace grvocx
{

class Grvocx;

struct DeviceFont {
    std::string name = "Sans Serif";
    double points = 10;
    bool bold = false, italic = false, underline = false;
};

class PlotOutput
{
  public:
    virtual ~PlotOutput() = default;
    // The page in device units (millimetres on paper, pixels on a picture).
    virtual double width() const = 0;
    virtual double height() const = 0;
    virtual double unitsPerMm() const = 0;
    // Each call throws GrvocxError when the device cannot be painted on.
    virtual void plot(const Grvocx& engine, const ViewTransform& placement) = 0;
    // y is the top of the text.
    virtual void text(double y, double x, const std::string& text, const DeviceFont& font) = 0;
    virtual void frame(double top, double left, double bottom, double right) = 0;
    // The job on this output is over (a document file is written now). Throws on failure.
    virtual void finish() {}
};

// Process-wide numbers of outputs (never 0). An output is unregistered before it goes away.
int32_t registerOutput(PlotOutput& output);
void unregisterOutput(int32_t handle);
PlotOutput* outputFromHandle(int32_t handle);

} // namespace grvocx
