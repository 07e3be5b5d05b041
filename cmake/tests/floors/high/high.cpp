#include "high.h"
#include "low.h"

int high_value()
{
    return low_value() + 1;
}
