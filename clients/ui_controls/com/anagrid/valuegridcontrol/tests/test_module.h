// The test program's module object.
#pragma once

#include "com/module.h"

// The library whose resources the module object answers with.
void UseModuleResources(HINSTANCE module);
