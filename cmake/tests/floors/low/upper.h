// Read by the higher floor alone: no object of this floor ever reads it.
#pragma once
#ifdef REACH_UP_IN_HEADER
#include "../high/high.h"
#endif
