/*
 * Draws dashed lines on a Device by walking each segment pixel by pixel and counting down the
 * current pattern element; even indices are dashes and odd ones are gaps. The phase, index_ and
 * remaining_, carries over from one LineTo to the next and restarts at MoveTo or SetPattern.
 * GetPattern fills a pattern for a line type and unit.
 */
#include "grvgdi32/dash_line.h"

#include <algorithm>
#include <cstdlib>

namespace grvgdi
{

DashLine::DashLine(Device* device) : device_(device) {}

DashLine::~DashLine() = default;

void DashLine::SetPattern(const uint32_t* lengths, uint32_t count, int16_t width)
{
    // A null array or a zero count leaves the pattern empty, and LineTo then draws solid.
    pattern_.assign(lengths && count > 0 ? lengths : nullptr, lengths && count > 0 ? lengths + count : nullptr);
    width_ = width;
    Reset();
}

void DashLine::Reset()
{
    index_ = 0;
    if (!pattern_.empty())
        remaining_ = static_cast<int32_t>(pattern_.front());
}

void DashLine::MoveTo(int32_t x, int32_t y)
{
    Reset();
    x_ = x, y_ = y;
    if (device_)
        device_->moveTo({x, y});
}

void DashLine::LineTo(int32_t x, int32_t y)
{
    if (!device_)
        return;
    if (pattern_.empty()) {
        // Nothing to step through: a solid line.
        device_->lineTo({x, y});
        x_ = x, y_ = y;
        return;
    }
    // The background mode is read on every LineTo, so a change on the device takes effect from the
    // next segment.
    backgroundMode_ = device_->backgroundMode();
    if (backgroundMode_ == BackgroundMode::Opaque)
        Bresenham2(x, y);
    else
        Bresenham(x, y);
}

// For {6,6} from (10,5) to (30,5): after 6 pixels element 1 begins and lineTo(16,5) ends the dash,
// after 12 moveTo(22,5), after 18 lineTo(28,5); the last 2 pixels leave remaining_ at 4 inside the
// gap.
template <class StepMinor> void DashLine::step(int32_t x2, int32_t y2, StepMinor stepMinor)
{
    const int64_t dx = int64_t{x2} - x_, dy = int64_t{y2} - y_;
    const bool yMajor = std::llabs(dx) < std::llabs(dy);
    const int64_t n = yMajor ? std::llabs(dy) : std::llabs(dx);
    const int64_t minor = yMajor ? std::llabs(dx) : std::llabs(dy);
    const int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int64_t x = x_, y = y_;
    int64_t error = n;
    const auto count = static_cast<int32_t>(pattern_.size());
    for (int64_t i = 0; i < n; ++i) {
        error -= minor;
        if (stepMinor(error)) {
            (yMajor ? x : y) += yMajor ? sx : sy;
            error += n;
        }
        (yMajor ? y : x) += yMajor ? sy : sx;
        if (--remaining_ != 0)
            continue;
        index_ = (index_ + 1) % count;
        remaining_ = static_cast<int32_t>(pattern_[index_]);
        const DevicePoint here{static_cast<int32_t>(x), static_cast<int32_t>(y)};
        if (index_ % 2 == 1)
            device_->lineTo(here); // a dash ends
        else
            device_->moveTo(here); // a gap ends
        // An element ending on the last pixel has already moved or drawn to the end point, so
        // returning here skips a zero-length lineTo.
        if (i == n - 1) {
            x_ = x2, y_ = y2;
            return;
        }
    }
    if (index_ % 2 == 0)
        device_->lineTo({x2, y2});
    x_ = x2, y_ = y2;
}

void DashLine::Bresenham(int32_t x2, int32_t y2)
{
    step(x2, y2, [](int64_t error) { return error < 1; });
}

void DashLine::Bresenham2(int32_t x2, int32_t y2)
{
    const DevicePen previous = device_->pen();
    device_->setPen({width_, device_->backgroundColor()});
    // Stroking from the end back to the start leaves the device at the start, where the dash walk
    // then begins.
    const DevicePoint from = device_->moveTo({x2, y2});
    device_->lineTo(from);
    device_->setPen(previous);
    step(x2, y2, [](int64_t error) { return error <= 0; });
}

uint32_t DashLine::GetPattern(uint32_t* lengths, int32_t, int32_t unit, int32_t type)
{
    if (!lengths || type <= 0)
        return 0;
    // Dashes are 2 units; gaps are 2 units for types up to 5 and 4 units from 6 on; dots are 1
    // pixel. So unit 2 with type 3 gives {4,4,1,4}, and the longest pattern has 8 entries.
    unit = std::max(unit, 0);
    const uint32_t dash = static_cast<uint32_t>(2 * unit);
    const uint32_t gap = static_cast<uint32_t>((type < 6 ? 2 : 4) * unit);
    int dots = 0;
    switch (type) {
    case 1:
    case 6:
        lengths[0] = dash, lengths[1] = gap;
        return 2;
    case 2:
    case 7:
        lengths[0] = 1, lengths[1] = gap;
        return 2;
    case 3:
    case 8:
        dots = 1;
        break;
    case 4:
    case 9:
        dots = 2;
        break;
    default:
        dots = 3;
        break;
    }
    uint32_t n = 0;
    lengths[n++] = dash;
    lengths[n++] = gap;
    for (int i = 0; i < dots; ++i) {
        lengths[n++] = 1;
        lengths[n++] = gap;
    }
    return n;
}

} // namespace grvgdi
