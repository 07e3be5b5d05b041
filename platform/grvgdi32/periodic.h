// Angles and other periodic values brought into one period; shared by the drawing primitives
// and the add-on libraries (header only, so that no library links another for it).
#pragma once

#include <cmath>

namespace drawaddons
{

// Brings a into [0, period) by adding or taking whole periods. Far-off values are first
// brought near by fmod, so that no value can keep the loop turning for ever; near ones keep
// the exact add-or-subtract results the engines rely on. Values that are not finite stay.
inline double wrapPeriod(double a, double period)
{
    if (!std::isfinite(a))
        return a;
    if (std::abs(a) > 64 * period)
        a = std::fmod(a, period);
    while (a < 0)
        a += period;
    while (a >= period)
        a -= period;
    return a;
}

} // namespace drawaddons
