#include "low.h"
// A relative path into the floor above: no include folder names it, the compiler still reads it.
#ifdef REACH_UP
#include "../high/high.h"
#endif

int low_value()
{
    return 1;
}
