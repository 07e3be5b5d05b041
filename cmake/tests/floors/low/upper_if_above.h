// Read only where a case names it (see high/high.cpp): a header of this floor that reaches up
// under a condition only the floor above sets, so that no compile of this floor reads it.
#pragma once
#ifdef REACH_UP_ABOVE
#include "../high/high.h"
#endif
