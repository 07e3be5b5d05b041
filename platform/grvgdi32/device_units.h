// Device coordinates from the doubles the primitives compute with.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace grvgdi
{

// Adds 0.5 and cuts toward zero, as device coordinates are made; values beyond the device's
// integer range stop at its ends (and a value that is no number gives 0), so that unclipped pen
// moves never overflow.
inline int32_t toDeviceUnit(double v)
{
    const double r = v + 0.5;
    if (!(r == r))
        return 0;
    if (r >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

} // namespace grvgdi
