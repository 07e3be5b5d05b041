// The drawing device the primitives of this library draw on: what a Windows device context
// was to them, cut down to the calls they make. It keeps a current position (moveTo/lineTo),
// one solid pen, one font, a text colour and alignment, and a background mode and colour.
//
// Two devices come with the library: a QPainter device (painter_device.h) for screens, pictures
// and paper, and a recording device (recording_device.h) that keeps every call for tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace grvgdi
{

// Primitives draw within the device's clip box widened by this margin on every side, so that
// the ends of wide pens and rounded ends still reach the edge.
inline constexpr int32_t kClipMargin = 15;
// The box used when a device reports no clip region: coordinates the device can still hold.
inline constexpr int32_t kNoClipLimit = 32700;

// A point of the device: whole device pixels.
struct DevicePoint {
    int32_t x = 0, y = 0;
    bool operator==(const DevicePoint&) const = default;
};

struct DeviceRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const DeviceRect&) const = default;
};

struct DeviceColor {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const DeviceColor&) const = default;
};

// A solid pen; width 0 draws one pixel wide.
struct DevicePen {
    int32_t width = 0;
    DeviceColor color;
    bool operator==(const DevicePen&) const = default;
};

// A font as it is asked for. A positive height is the character cell's height (ascent plus
// descent), a width of 0 the face's natural average character width; the escapement turns
// the text counter-clockwise in tenths of a degree.
struct DeviceFont {
    int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    std::string face;
    bool operator==(const DeviceFont&) const = default;
};

// Metrics of the selected font in device units: cell height, ascent and descent of the cell,
// average character width, and the ascent of the face's outline (capitals of the em).
struct DeviceFontMetrics {
    double height = 0, ascent = 0, descent = 0, averageCharWidth = 0, outlineAscent = 0;
};

enum class BackgroundMode { Transparent, Opaque };
// Horizontal alignment of text to its point; the point is always the top of the cell.
enum class TextAlign { Left, Center, Right };

class Device
{
  public:
    virtual ~Device() = default;

    // The box of the device's clip region (right and bottom outside it); false when the device
    // has no clip region to report (nothing limits the drawing).
    virtual bool clipBox(DeviceRect& box) const = 0;

    // Moves the current position without drawing; returns the previous one.
    virtual DevicePoint moveTo(DevicePoint to) = 0;
    // Draws with the pen from the current position to the point, which becomes current.
    virtual void lineTo(DevicePoint to) = 0;

    virtual DevicePen pen() const = 0;
    virtual void setPen(const DevicePen& pen) = 0;

    virtual BackgroundMode backgroundMode() const = 0;
    virtual BackgroundMode setBackgroundMode(BackgroundMode mode) = 0; // returns the previous
    virtual DeviceColor backgroundColor() const = 0;

    virtual DeviceFont font() const = 0;
    virtual void setFont(const DeviceFont& font) = 0;
    virtual DeviceFontMetrics fontMetrics() const = 0;
    // The width of the text in the selected font.
    virtual double textExtent(std::string_view text) const = 0;

    virtual DeviceColor setTextColor(DeviceColor color) = 0; // returns the previous
    virtual TextAlign setTextAlign(TextAlign align) = 0;     // returns the previous
    // The text in the selected font and the text colour, the top of its cell at the point;
    // an opaque background mode fills the cell in the background colour first.
    virtual void textOut(DevicePoint at, std::string_view text) = 0;
    // The outline of the text filled in the colour (no background).
    virtual void fillText(DevicePoint at, std::string_view text, DeviceColor color) = 0;
};

} // namespace grvgdi
