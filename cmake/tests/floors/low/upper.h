// Read by the higher floor alone: no object of this floor ever reads it.
#pragma once
#ifdef REACH_UP_IN_HEADER
#include REACH_UP_IN_HEADER
#endif
int high_value();
