// String resources of Anagrid beyond the resource version and base name.
#pragma once

#include "com/types.h"

constexpr UINT IDS_CLASS_NOT_AVAILABLE = 2001;
