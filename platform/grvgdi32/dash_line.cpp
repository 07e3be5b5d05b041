#include "grvgdi32/dash_line.h"

#include "grvgdi32/stepped_line.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace grvgdi
{

DashLine::DashLine(Device* device) : device_(device) {}

DashLine::~DashLine() = default;

void DashLine::SetPattern(const uint32_t* lengths, uint32_t count, int16_t width)
{
    pattern_.assign(lengths && count > 0 ? lengths : nullptr,
                    lengths && count > 0 ? lengths + count : nullptr);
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
    backgroundMode_ = device_->backgroundMode();
    if (backgroundMode_ == BackgroundMode::Opaque)
        Bresenham2(x, y);
    else
        Bresenham(x, y);
}

int64_t DashLine::advance(int64_t steps)
{
    const auto count = static_cast<int32_t>(pattern_.size());
    // With every length at least 1 the pattern repeats after `period` steps.
    int64_t period = 0;
    for (uint32_t length : pattern_)
        period = period >= 0 && length >= 1 && length <= INT32_MAX ? period + length : -1;
    int64_t done = 0, lastEvent = 0;
    while (done < steps) {
        const int64_t left = steps - done;
        if (remaining_ <= 0) {
            // An element of no length never ends: its count only runs down.
            remaining_ = static_cast<int32_t>(std::max<int64_t>(int64_t{remaining_} - left, INT32_MIN + 1));
            break;
        }
        if (remaining_ > left) {
            remaining_ -= static_cast<int32_t>(left);
            break;
        }
        done += remaining_;
        lastEvent = done;
        index_ = (index_ + 1) % count;
        remaining_ = static_cast<int32_t>(pattern_[index_]);
        if (index_ == 0 && period > 0 && steps - done >= period) {
            done += (steps - done) / period * period; // whole turns of the pattern, back at its start
            lastEvent = done;
        }
    }
    return lastEvent;
}

void DashLine::step(int32_t x2, int32_t y2)
{
    const SteppedLine line({x_, y_}, {x2, y2});
    const int64_t n = line.steps();

    // Only the steps that can be seen are drawn: the pattern's phase is carried over the
    // others, and the pen is left where the skipped moves would have left it.
    DeviceRect box;
    if (!device_->clipBox(box))
        box = {-kNoClipLimit, -kNoClipLimit, kNoClipLimit, kNoClipLimit};
    const int64_t margin = kClipMargin + std::max(device_->pen().width, 0) / 2 + 1;
    SteppedLine::Stretch seen = line.inside(box, margin);
    const bool anySeen = !seen.empty();
    if (!anySeen)
        seen = {n, n};

    int64_t j = 0, lastEvent = 0;
    if (seen.first > 0) {
        if (const int64_t e = advance(seen.first); e > 0) {
            lastEvent = e;
            device_->moveTo(line.pixelAt(e));
        }
        j = seen.first;
    }
    // From one change of pattern element to the next: where each lands is known in closed
    // form, so the steps between are not walked one by one.
    const auto count = static_cast<int32_t>(pattern_.size());
    while (j < seen.last) {
        const int64_t left = seen.last - j;
        if (remaining_ <= 0) {
            // An element of no length never ends: its count only runs down.
            remaining_ = static_cast<int32_t>(std::max<int64_t>(int64_t{remaining_} - left, INT32_MIN + 1));
            j = seen.last;
            break;
        }
        if (remaining_ > left) {
            remaining_ -= static_cast<int32_t>(left);
            j = seen.last;
            break;
        }
        j += remaining_;
        index_ = (index_ + 1) % count;
        remaining_ = static_cast<int32_t>(pattern_[index_]);
        lastEvent = j;
        if (index_ % 2 == 1)
            device_->lineTo(line.pixelAt(j)); // a dash ends
        else
            device_->moveTo(line.pixelAt(j)); // a gap ends
    }
    if (seen.last < n) {
        // A dash in view runs out of it: it ends where it ends, or at the end of the line.
        if (index_ % 2 == 0 && remaining_ > 0 && remaining_ <= n - j) {
            j += remaining_;
            advance(remaining_);
            lastEvent = j;
            device_->lineTo(line.pixelAt(j));
        }
        if (const int64_t e = advance(n - j); e > 0) {
            lastEvent = j + e;
            device_->moveTo(line.pixelAt(lastEvent));
        }
    }
    // A pattern element that began on the last step ends the line; a dash still open is drawn to
    // the end, unless it began out of view (then the pen only goes there).
    if (lastEvent != n || n == 0) {
        if (index_ % 2 == 0) {
            if (anySeen && lastEvent <= seen.last)
                device_->lineTo({x2, y2});
            else
                device_->moveTo({x2, y2});
        }
    }
    x_ = x2, y_ = y2;
}

void DashLine::Bresenham(int32_t x2, int32_t y2)
{
    step(x2, y2);
}

void DashLine::Bresenham2(int32_t x2, int32_t y2)
{
    const DevicePen previous = device_->pen();
    device_->setPen({width_, device_->backgroundColor()});
    const DevicePoint from = device_->moveTo({x2, y2});
    device_->lineTo(from);
    device_->setPen(previous);
    step(x2, y2);
}

uint32_t DashLine::GetPattern(uint32_t* lengths, int32_t, int32_t unit, int32_t type)
{
    if (!lengths || type <= 0)
        return 0;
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
