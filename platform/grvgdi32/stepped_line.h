// The pixels of a line stepped one pixel at a time along its longer axis (the stepping
// DashLine draws with), in closed form: where step j lands, what error is left there, and
// which stretch of steps lies inside a box. With these a line far longer than what can be seen
// is walked pixel by pixel only where it can be seen.
#pragma once

#include "grvgdi32/device.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace grvgdi
{

class SteppedLine
{
  public:
    SteppedLine(DevicePoint from, DevicePoint to)
        : x0_(from.x), y0_(from.y), dx_(int64_t{to.x} - from.x), dy_(int64_t{to.y} - from.y),
          yMajor_(std::llabs(dx_) < std::llabs(dy_)), n_(yMajor_ ? std::llabs(dy_) : std::llabs(dx_)),
          minor_(yMajor_ ? std::llabs(dx_) : std::llabs(dy_))
    {
    }

    bool yMajor() const { return yMajor_; }
    int64_t steps() const { return n_; }        // along the longer axis
    int64_t minorRun() const { return minor_; } // along the shorter one
    int32_t signX() const { return dx_ < 0 ? -1 : 1; }
    int32_t signY() const { return dy_ < 0 ? -1 : 1; }

    // The stepping moves the shorter axis on step j when the error left falls below 1; after
    // j steps it has moved floor(j * minor / n) times and the error is n - (j * minor mod n).
    int64_t minorStepsAt(int64_t j) const
    {
        return n_ == 0 ? 0 : static_cast<int64_t>(static_cast<__int128>(j) * minor_ / n_);
    }
    int64_t errorAt(int64_t j) const
    {
        return n_ == 0 ? 0 : n_ - static_cast<int64_t>(static_cast<__int128>(j) * minor_ % n_);
    }
    DevicePoint pixelAt(int64_t j) const
    {
        const int64_t m = minorStepsAt(j);
        const int64_t x = x0_ + signX() * (yMajor_ ? m : j);
        const int64_t y = y0_ + signY() * (yMajor_ ? j : m);
        return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
    }

    struct Stretch {
        int64_t first = 0, last = -1; // steps first..last land inside; empty when last < first
        bool empty() const { return last < first; }
    };
    // The steps 0..n whose pixels lie inside the box widened by the margin (edges included).
    // Both coordinates move one way only, so they form one stretch.
    Stretch inside(const DeviceRect& box, int64_t margin) const
    {
        const int64_t left = int64_t{box.left} - margin, right = int64_t{box.right} + margin;
        const int64_t top = int64_t{box.top} - margin, bottom = int64_t{box.bottom} + margin;
        const Stretch major = axisStretch(yMajor_ ? y0_ : x0_, yMajor_ ? signY() : signX(),
                                          yMajor_ ? top : left, yMajor_ ? bottom : right, false);
        const Stretch minor = axisStretch(yMajor_ ? x0_ : y0_, yMajor_ ? signX() : signY(),
                                          yMajor_ ? left : top, yMajor_ ? right : bottom, true);
        return {std::max(major.first, minor.first), std::min(major.last, minor.last)};
    }

  private:
    // The steps where start + sign * f(j) lies in [lo, hi], f(j) = j along the longer axis and
    // floor(j * minor / n) along the shorter one.
    Stretch axisStretch(int64_t start, int32_t sign, int64_t lo, int64_t hi, bool minorAxis) const
    {
        // The bounds on f(j) itself.
        const int64_t a = sign > 0 ? lo - start : start - hi;
        const int64_t b = sign > 0 ? hi - start : start - lo;
        if (b < 0 || a > b)
            return {0, -1};
        if (!minorAxis)
            return {std::max<int64_t>(a, 0), std::min(b, n_)};
        if (minor_ == 0) // f stays 0
            return a <= 0 ? Stretch{0, n_} : Stretch{0, -1};
        // Smallest j with j * minor >= a * n; largest j with j * minor < (b + 1) * n.
        const __int128 firstJ = a <= 0 ? 0 : (static_cast<__int128>(a) * n_ + minor_ - 1) / minor_;
        const __int128 lastJ = (static_cast<__int128>(b + 1) * n_ - 1) / minor_;
        return {static_cast<int64_t>(std::min<__int128>(firstJ, n_ + 1)),
                static_cast<int64_t>(std::min<__int128>(lastJ, n_))};
    }

    int64_t x0_, y0_, dx_, dy_;
    bool yMajor_;
    int64_t n_, minor_;
};

} // namespace grvgdi
