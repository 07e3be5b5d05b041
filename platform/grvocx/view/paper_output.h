// A plot output on a QPainter device: a printer page or PDF (device units millimetres), or a
// picture for a preview (device units pixels). Register it and hand handle() to
// Grvocx::SetOutputDC, or install it as the engine's screen output.
//
// Painting starts at begin() or at the first drawing call; a device that refuses to be painted
// on is reported (begin() false, errorText(); drawing calls throw GrvocxError), never printed
// as an empty page. end() finishes the document.
#pragma once

#include "grvocx/plot_output.h"
#include "grvocx/view/renderer.h"

#include <QPainter>
#include <QString>

#include <memory>

class QPaintDevice;

namespace grvocx::view
{

enum class DeviceUnits { Millimetres, Pixels };

class PaperOutput : public PlotOutput
{
  public:
    PaperOutput(QPaintDevice& device, DeviceUnits units);
    ~PaperOutput() override;
    PaperOutput(const PaperOutput&) = delete;
    PaperOutput& operator=(const PaperOutput&) = delete;

    int32_t handle() const { return handle_; }
    bool begin();
    bool end();
    bool active() const { return painter_.isActive(); }
    QString errorText() const { return error_; }

    double width() const override;
    double height() const override;
    double unitsPerMm() const override;
    void plot(const Grvocx& engine, const ViewTransform& placement) override;
    void text(double y, double x, const std::string& text, const DeviceFont& font) override;
    void frame(double top, double left, double bottom, double right) override;
    void finish() override;

  private:
    double pixelsPerUnit() const;
    QPainter& painter(); // begun, or throws
    QPen framePen() const;

    QPaintDevice& device_;
    DeviceUnits units_;
    QPainter painter_;
    Renderer renderer_;
    QString error_;
    int32_t handle_;
};

} // namespace grvocx::view
