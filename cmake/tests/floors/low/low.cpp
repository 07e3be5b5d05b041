#include "low.h"
// A relative path into the floor above: no include folder names it, the compiler still reads it.
#ifdef REACH_UP
#include "../high/high.h"
#endif
// A header of this folder that is a symbolic link to one of the floor above.
#ifdef REACH_UP_BY_LINK
#include "high_link.h"
#endif

int low_value()
{
    return 1;
}
