// Text: fonts sized so that the text comes out at the asked height, width and angle, placed
// by alignment and clipped as a whole (a text whose box is out of sight is not drawn).
#include "grvgdi32/zgdi.h"

#include "grvgdi32/device_units.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace grvgdi
{

namespace
{

constexpr double kTenthDegree = 0.0017453291866111112;
constexpr double kGdiHalfTurn = 3.1415925359;
constexpr double kGdiQuarterTurn = 1.57079626795;
// A height or width whose magnitude is above this makes ZTextExt draw nothing.
constexpr double kTextLimit = 16000;
// The font is first selected at this height to read its metrics, and this value stands in when the
// device reports no positive ascent or cell height.
constexpr int32_t kMeasuringHeight = 1000;

// The text's first length characters, never past its end.
std::string_view textOf(const char* text, int32_t length)
{
    // A null text or a length of 0 or less gives an empty view.
    if (!text || length <= 0)
        return {};
    // The view stops at the first NUL within length. For example, "AB\0C" with length 4 gives
    // "AB".
    const void* nul = std::memchr(text, 0, static_cast<size_t>(length));
    return {text,
            nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : static_cast<size_t>(length)};
}

bool sameNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Each byte is cast to unsigned char so that bytes above 127 are valid arguments to
               // std::tolower.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Sizes compare as whole numbers after multiplying by 10000 and cutting.
bool sameSize(double a, double b)
{
    // Example: 12.00004 and 12.00001 both give 120000 and count as the same size, while 12.0001
    // gives 120001 and does not.
    return static_cast<int64_t>(a * 10000) == static_cast<int64_t>(b * 10000);
}

DeviceFont fontOf(int32_t height, int32_t width, int32_t escapement, const std::string& face, int32_t weight,
                  bool italic, bool underline, bool strikeOut)
{
    DeviceFont f;
    f.height = height;
    f.width = width;
    f.escapement = escapement;
    // Orientation stays 0 whatever the escapement, so the angle reaches the device only through
    // escapement.
    f.orientation = 0;
    f.weight = weight;
    f.italic = italic;
    f.underline = underline;
    f.strikeOut = strikeOut;
    f.face = face;
    return f;
}

int32_t atLeastOne(double v)
{
    // The clamp keeps the cast inside int32_t range, and anything below 1 becomes 1. For example,
    // 0.7 gives 1, -5 gives 1, and 3e9 gives 2000000000.
    return std::max<int32_t>(1, static_cast<int32_t>(std::clamp(v, -2e9, 2e9)));
}

} // namespace

void ZGDI::selectFont(const DeviceFont& font)
{
    // Only the first selection saves the device's font, so later selections keep that first font
    // as the previous one.
    if (!fontSelected_)
        previousFont_ = device_->font();
    device_->setFont(font);
    font_ = font;
    fontSelected_ = true;
}

void ZGDI::ZText(DeviceColor color, double x, double y, double height, double width, double angle,
                 const char* text, int32_t length)
{
    ZTextExt(0, color, x, y, height, width, angle, text, length, "Courier New", 400, false, false, false, 1,
             false, false);
}

void ZGDI::ZTextExt(int16_t alignment, DeviceColor color, double x, double y, double height, double width,
                    double angle, const char* rawText, int32_t length, const std::string& face,
                    int32_t weight, bool italic, bool underline, bool strikeOut, double widthFactor,
                    bool opaque, bool filled)
{
    if (!device_ || !(std::abs(height) <= kTextLimit) || !(std::abs(width) <= kTextLimit))
        return;
    const std::string_view text = textOf(rawText, length);
    const double theta = angle * kTenthDegree;
    // A width of 0 or more is per character: width 2, five characters and factor 1 give w = 10. A
    // negative width is the whole width: -10 gives 10.
    const double w = width >= 0 ? width * static_cast<double>(text.size()) * widthFactor : -width;

    // The text's box: from the start corner along the baseline and up its height.
    double sx = x, sy = y;
    if (alignment == 2)
        ZPointOnCircum(x, y, w, w, kGdiHalfTurn - theta, sx, sy);
    else if (alignment == 1)
        ZPointOnCircum(x, y, w / 2, w / 2, kGdiHalfTurn - theta, sx, sy);
    double ex, ey;
    ZPointOnCircum(sx, sy, w, w, -theta, ex, ey);
    ZPointOnCircum(ex, ey, height, height, kGdiQuarterTurn - theta, ex, ey);
    // The clip takes the box's two opposite corners, so a text is drawn or skipped as a whole.
    if (!ZClip(sx, sy, ex, ey) || height == 0 || width == 0)
        return;

    double rx, ry;
    ZPointOnCircum(x, y, height, height, kGdiQuarterTurn - theta, rx, ry);

    const bool sameKey = fontSelected_ && sameSize(key_.height, height) && sameSize(key_.width, width) &&
                         key_.angle == angle && sameNoCase(key_.face, face) && key_.weight == weight &&
                         key_.italic == italic && key_.underline == underline &&
                         key_.strikeOut == strikeOut && key_.widthFactor == widthFactor;
    // A negative width depends on this text's extent, so the font is always sized again for it.
    if (width < 0 || !sameKey) {
        key_ = {height, width, angle, face, weight, italic, underline, strikeOut, widthFactor};
        const double ratio = width / height;
        // For a positive angle this rounds to the nearest whole value.
        const auto escapement = static_cast<int32_t>(angle + 0.5);
        selectFont(fontOf(kMeasuringHeight, 0, escapement, face, weight, italic, underline, strikeOut));
        const DeviceFontMetrics m = device_->fontMetrics();
        const double ascent = m.outlineAscent > 0 ? m.outlineAscent : kMeasuringHeight;
        // This equals height * 1000 / ascent. Height 10 with a measured ascent of 800 gives 12.5,
        // and atLeastOne cuts that to 12.
        const double newHeight = height * 100 / (ascent * 0.1);
        double newWidth;
        if (width >= 0) {
            // The 0.001 takes the measuring font's average width down to one unit of height.
            // Average 500, newHeight 12.5, ratio 0.5 and factor 1 give 3.125, which becomes 3.
            newWidth = m.averageCharWidth * 0.001 * newHeight * ratio * widthFactor;
        } else {
            const double extent = device_->textExtent(text);
            // The average width is scaled by the wanted total over the measured extent: 500 * 10 /
            // 4000 = 1.25. An extent of 0 counts as 1.
            newWidth = m.averageCharWidth * -width / (extent == 0 ? 1 : extent);
        }
        selectFont(fontOf(atLeastOne(newHeight), atLeastOne(newWidth), escapement, face, weight, italic,
                          underline, strikeOut));
    }

    const BackgroundMode previousMode =
        device_->setBackgroundMode(opaque ? BackgroundMode::Opaque : BackgroundMode::Transparent);
    const DeviceColor previousColor = device_->setTextColor(color);
    // The metrics are read again, now from the font just selected and not from the measuring font.
    const DeviceFontMetrics m = device_->fontMetrics();
    ZPointOnCircum(rx, ry, m.height - m.descent, m.height - m.descent, -theta - kGdiQuarterTurn, rx, ry);
    const TextAlign previousAlign = device_->setTextAlign(alignment == 1   ? TextAlign::Center
                                                          : alignment == 2 ? TextAlign::Right
                                                                           : TextAlign::Left);
    const DevicePoint at{toDeviceUnit(rx), toDeviceUnit(ry)};
    if (filled) {
        device_->setBackgroundMode(BackgroundMode::Transparent);
        device_->fillText(at, text, color);
    } else {
        device_->textOut(at, text);
    }
    device_->setTextAlign(previousAlign);
    device_->setBackgroundMode(previousMode);
    device_->setTextColor(previousColor);
}

double ZGDI::ZGetTextWidth(double height, double width, const char* rawText, int32_t length,
                           const std::string& face, int32_t weight, bool italic, bool underline,
                           bool strikeOut, double widthFactor)
{
    // A negative width is the whole width, so it is answered without measuring.
    if (width < 0)
        return -width;
    if (width == 0)
        width = 1;
    if (!device_)
        return 0;
    const std::string_view text = textOf(rawText, length);
    // This entry of the key is told apart from a text's by its height and angle of 0; the height
    // the font was sized for is kept beside it, since the font's width follows width / height.
    const bool sameKey = fontSelected_ && key_.height == 0 && key_.angle == 0 && keyTextHeight_ == height &&
                         sameSize(key_.width, width) && sameNoCase(key_.face, face) &&
                         key_.weight == weight && key_.italic == italic && key_.underline == underline &&
                         key_.strikeOut == strikeOut && key_.widthFactor == widthFactor;
    if (!sameKey) {
        key_ = {0, width, 0, face, weight, italic, underline, strikeOut, widthFactor};
        keyTextHeight_ = height;
        selectFont(fontOf(kMeasuringHeight, 0, 0, face, weight, italic, underline, strikeOut));
        const DeviceFontMetrics m = device_->fontMetrics();
        const double cell = m.height > 0 ? m.height : kMeasuringHeight;
        // With +0.5 the cast rounds to the nearest whole. Average 500, cell 1200, width 5, height
        // 10 and factor 1 give 208.83, which becomes 208.
        const double fontWidth = widthFactor * (m.averageCharWidth / cell) * (width / height) * 1000 + 0.5;
        selectFont(
            fontOf(kMeasuringHeight, atLeastOne(fontWidth), 0, face, weight, italic, underline, strikeOut));
    }
    const DeviceFontMetrics m = device_->fontMetrics();
    if (!(m.ascent > 0))
        return 0;
    // The extent is scaled by height over the font's ascent: extent 3000, ascent 800 and height 10
    // give 37.5.
    return height * device_->textExtent(text) / m.ascent;
}

} // namespace grvgdi
