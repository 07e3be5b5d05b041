// The device on a QPainter: a screen, a picture or a page of paper. Coordinates are the
// painter's device pixels (its transform is not used); pens are cosmetic, flat-ended when one
// pixel wide and round-ended when wider, as device pens are.
//
// Lines of one pen are handed to the painter together (a dashed line is many short lines, an
// arc a run of chords; lines that go on from where the last ended stay one run):
// they reach it at the next change of pen, the next text, flush() or the device's end. Whoever
// paints on the same painter between device calls flushes first.
#pragma once

#include "grvgdi32/device.h"

#include <QFont>
#include <QPainterPath>

class QPainter;

namespace grvgdi
{

class PainterDevice final : public Device
{
  public:
    // The painter must be active and stays the caller's.
    explicit PainterDevice(QPainter& painter);
    ~PainterDevice() override;
    PainterDevice(const PainterDevice&) = delete;
    PainterDevice& operator=(const PainterDevice&) = delete;

    // Draws the lines still waiting.
    void flush();

    bool clipBox(DeviceRect& box) const override;
    DevicePoint moveTo(DevicePoint to) override;
    void lineTo(DevicePoint to) override;
    DevicePen pen() const override { return pen_; }
    void setPen(const DevicePen& pen) override;
    BackgroundMode backgroundMode() const override;
    BackgroundMode setBackgroundMode(BackgroundMode mode) override;
    DeviceColor backgroundColor() const override;
    DeviceFont font() const override { return font_; }
    void setFont(const DeviceFont& font) override;
    DeviceFontMetrics fontMetrics() const override;
    double textExtent(std::string_view text) const override;
    DeviceColor setTextColor(DeviceColor color) override;
    TextAlign setTextAlign(TextAlign align) override;
    void textOut(DevicePoint at, std::string_view text) override;
    void fillText(DevicePoint at, std::string_view text, DeviceColor color) override;

  private:
    void drawText(DevicePoint at, std::string_view text, const DeviceColor* fill);

    QPainter& painter_;
    QPainterPath pending_;      // lines drawn since the last flush, connected ones as one run
    bool pendingAtPos_ = false; // the pending path ends at the current position
    DevicePoint pos_;
    DevicePen pen_;
    DeviceFont font_;
    QFont qfont_;
    double stretch_ = 1; // the asked average character width over the face's own
    DeviceColor textColor_;
    TextAlign align_ = TextAlign::Left;
};

} // namespace grvgdi
