// Objects of the libraries linked into this program lock the module of the program they live
// in: in the test program, this one.
#include "com/module.h"

namespace
{
com::ModuleBase testModule;
}

com::ModuleBase& com::ThisModule()
{
    return testModule;
}
