// The model's objects lock the module of the program they live in; in the test program
// that is this module object.
#include "com/module.h"

namespace
{
com::ModuleBase testModule;
}

com::ModuleBase& com::ThisModule()
{
    return testModule;
}
