// The control's objects lock the module of the program they live in and take their toolbar
// from its resources; in the test program that is this module object, whose resources the
// tests point at Anagrid's.
#include "test_module.h"

namespace
{
com::ModuleBase testModule;
}

com::ModuleBase& com::ThisModule()
{
    return testModule;
}

void UseModuleResources(HINSTANCE module)
{
    testModule.Init(nullptr, module, nullptr);
}
