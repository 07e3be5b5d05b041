// Read only where a case names it (see upper.h): a header of this floor naming one above.
#pragma once
#include "../high/high.h"
