// A device that draws nothing and keeps every call, for tests: the segments drawn with their
// pens, the moves, the texts with the font, colour and alignment they were drawn with.
//
// Its fonts are a simple model: the cell is the asked height (100 when 0), ascent 0.8 and
// descent 0.2 of it, the outline ascent 0.7 of it, and every character as wide as the asked
// width (half the height when 0), so text sizes can be worked out by hand.
#pragma once

#include "grvgdi32/device.h"

#include <optional>
#include <string>
#include <vector>

namespace grvgdi
{

class RecordingDevice final : public Device
{
  public:
    struct Segment {
        DevicePoint from, to;
        DevicePen pen;
        bool operator==(const Segment&) const = default;
    };
    struct Text {
        DevicePoint at;
        std::string text;
        DeviceFont font;
        DeviceColor color;
        TextAlign align = TextAlign::Left;
        BackgroundMode background = BackgroundMode::Transparent;
        bool filled = false;
    };

    // The clip box the device reports; none: no clip region.
    explicit RecordingDevice(std::optional<DeviceRect> clip = DeviceRect{0, 0, 1000, 1000}) : clip_(clip) {}

    std::vector<Segment> segments;
    std::vector<DevicePoint> moves; // every moveTo, in order
    std::vector<Text> texts;
    std::vector<DeviceFont> fontsSelected;
    DeviceColor background{255, 255, 255};

    bool clipBox(DeviceRect& box) const override;
    DevicePoint moveTo(DevicePoint to) override;
    void lineTo(DevicePoint to) override;
    DevicePen pen() const override { return pen_; }
    void setPen(const DevicePen& pen) override { pen_ = pen; }
    BackgroundMode backgroundMode() const override { return mode_; }
    BackgroundMode setBackgroundMode(BackgroundMode mode) override;
    DeviceColor backgroundColor() const override { return background; }
    DeviceFont font() const override { return font_; }
    void setFont(const DeviceFont& font) override;
    DeviceFontMetrics fontMetrics() const override;
    double textExtent(std::string_view text) const override;
    DeviceColor setTextColor(DeviceColor color) override;
    TextAlign setTextAlign(TextAlign align) override;
    void textOut(DevicePoint at, std::string_view text) override;
    void fillText(DevicePoint at, std::string_view text, DeviceColor color) override;

    DevicePoint position() const { return pos_; }
    TextAlign textAlign() const { return align_; }
    DeviceColor textColor() const { return textColor_; }

  private:
    std::optional<DeviceRect> clip_;
    DevicePoint pos_;
    DevicePen pen_;
    BackgroundMode mode_ = BackgroundMode::Transparent;
    DeviceFont font_;
    DeviceColor textColor_;
    TextAlign align_ = TextAlign::Left;
};

} // namespace grvgdi
