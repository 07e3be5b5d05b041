// The module object of Anagrid.
#pragma once

#include "ruzo_zedu/lib/res_module.h"

extern CResComModule& _Module;
