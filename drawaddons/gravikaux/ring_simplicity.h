// Whether a closed ring crosses or touches itself: the part of the polygon validity check that
// the engine's area and orientation tests do not settle.
#pragma once

#include <grvocx/geometry.h>

#include <vector>

namespace gravikaux
{

// True when no two edges of the ring meet except adjacent edges at their shared vertex, and no
// edge turns straight back on the one before it. Consecutive vertices closer than the
// tolerance count as one. Fewer than three distinct vertices is not a ring.
bool isSimpleRing(const std::vector<grvocx::Point>& ring, double tolerance);

} // namespace gravikaux
