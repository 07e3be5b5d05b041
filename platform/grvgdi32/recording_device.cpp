/*
 * Fakes a device for tests. Each call updates the small state a real device keeps (position, pen,
 * background mode, font, text colour, alignment) and appends to the public vectors. lineTo records
 * the segment from the current position with the pen in force at that moment. Texts record the
 * font, colour, alignment and background mode current when they are drawn.
 */
#include "grvgdi32/recording_device.h"

#include <cstdlib>

namespace grvgdi
{

bool RecordingDevice::clipBox(DeviceRect& box) const
{
    // Without a clip it answers as a device with no clip region does.
    if (!clip_)
        return false;
    box = *clip_;
    return true;
}

DevicePoint RecordingDevice::moveTo(DevicePoint to)
{
    const DevicePoint previous = pos_;
    pos_ = to;
    // Every move is kept, even one to the current position.
    moves.push_back(to);
    return previous;
}

void RecordingDevice::lineTo(DevicePoint to)
{
    segments.push_back({pos_, to, pen_});
    pos_ = to;
}

BackgroundMode RecordingDevice::setBackgroundMode(BackgroundMode mode)
{
    const BackgroundMode previous = mode_;
    mode_ = mode;
    return previous;
}

void RecordingDevice::setFont(const DeviceFont& font)
{
    font_ = font;
    fontsSelected.push_back(font);
}

DeviceFontMetrics RecordingDevice::fontMetrics() const
{
    // The magnitude is used, so a height of -20 gives cell 20, ascent 16, descent 4, width 10 and
    // outline 14.
    const double h = font_.height == 0 ? 100 : std::abs(font_.height);
    const double w = font_.width == 0 ? h / 2 : std::abs(font_.width);
    return {h, h * 0.8, h * 0.2, w, h * 0.7};
}

double RecordingDevice::textExtent(std::string_view text) const
{
    // Each byte counts as one average width, so "HHHH" at height 20 measures 40.
    return fontMetrics().averageCharWidth * static_cast<double>(text.size());
}

DeviceColor RecordingDevice::setTextColor(DeviceColor color)
{
    const DeviceColor previous = textColor_;
    textColor_ = color;
    return previous;
}

TextAlign RecordingDevice::setTextAlign(TextAlign align)
{
    const TextAlign previous = align_;
    align_ = align;
    return previous;
}

void RecordingDevice::textOut(DevicePoint at, std::string_view text)
{
    texts.push_back({at, std::string(text), font_, textColor_, align_, mode_, false});
}

void RecordingDevice::fillText(DevicePoint at, std::string_view text, DeviceColor color)
{
    texts.push_back({at, std::string(text), font_, color, align_, mode_, true});
}

} // namespace grvgdi
