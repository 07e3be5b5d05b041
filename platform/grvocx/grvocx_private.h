// Helpers shared by the source files of the engine class; not part of its contract.
#pragma once

#include <numbers>

namespace grvocx
{

// Angles are kept in degrees; the trigonometry of std works in radians.
constexpr double kDegree = std::numbers::pi / 180;

} // namespace grvocx
