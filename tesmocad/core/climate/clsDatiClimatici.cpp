#include "core/climate/clsDatiClimatici.h"

#include <array>
#include <stdexcept>

namespace
{

// Fractions of the daily range below the day's maximum, hour by hour from midnight, of the
// usual cooling design-day profile.
constexpr std::array<float, 24> kFattoriEscursione = {
    0.82f, 0.87f, 0.92f, 0.96f, 0.99f, 1.00f, 0.98f, 0.93f, 0.84f, 0.71f, 0.56f, 0.39f,
    0.23f, 0.11f, 0.03f, 0.00f, 0.03f, 0.10f, 0.21f, 0.34f, 0.47f, 0.58f, 0.68f, 0.76f,
};

} // namespace

float clsDatiClimatici::TAria(int h) const
{
    if (h < 1 || h > 24)
        throw std::out_of_range("TAria: the hour must be from 1 to 24");
    return Tmax - kFattoriEscursione[h - 1] * ET;
}
