#include "high.h"
#include "low.h"
// A header of the lower floor that only this floor reads; what it includes is still the lower
// floor's.
#include "upper.h"
#ifdef READ_LOW_HEADER
#include READ_LOW_HEADER
#endif

int high_value()
{
    return low_value() + 1;
}
