/*
 * Computes the scroll view's zoom numbers apart from any window: the percentage one wheel step
 * gives, wheel distances gathered into notches, and the percentage that fits a document in the
 * client area.
 */
#include "docview/zoom.h"

#include <algorithm>
#include <cstdlib>

namespace cs::zoom
{
std::optional<int> Step(int percent, bool zoomIn)
{
    if (zoomIn) {
        if (percent > Largest - 1)
            return std::nullopt;
        // The tenth is an integer division and the sum is capped, so 399 gives 399 + 39 = 438,
        // which becomes 400.
        return std::min(Largest, percent + percent / 10);
    }
    if (percent < Smallest + 1)
        return std::nullopt;
    return std::max(Smallest, percent - percent / 10);
}

bool Wheel::Add(int delta)
{
    total_ += delta;
    // Only the size counts, so either direction makes a notch. Clearing drops any distance beyond
    // the notch: a single 240 gives one step, not two.
    if (std::abs(total_) < Notch)
        return false;
    total_ = 0;
    return true;
}

std::optional<int> Fit(int mode, int64_t clientWidth, int64_t clientHeight, int64_t documentWidth,
                       int64_t documentHeight)
{
    if ((mode != FitOneSide && mode != FitWhole) || clientWidth <= 0 || clientHeight <= 0 ||
        documentWidth <= 0 || documentHeight <= 0)
        return std::nullopt;
    // The 64-bit operands keep client size times 100 from overflowing for large sizes.
    const int64_t byWidth = std::min<int64_t>(100, clientWidth * 100 / documentWidth);
    const int64_t byHeight = std::min<int64_t>(100, clientHeight * 100 / documentHeight);
    const int64_t ratio = mode == FitOneSide ? std::max(byWidth, byHeight) : std::min(byWidth, byHeight);
    // A tiny client against a huge document truncates to 0, which is raised to 1.
    return int(std::max<int64_t>(1, ratio));
}
} // namespace cs::zoom
