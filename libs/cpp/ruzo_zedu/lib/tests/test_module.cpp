// Objects of the libraries that lock the module of the program they live in (the data-definition
// model's) lock this one in the test program.
#include "com/module.h"

namespace
{
com::ModuleBase testModule;
}

com::ModuleBase& com::ThisModule()
{
    return testModule;
}
