// The client's own objects (the fields its source hands out) lock the module of the program
// they live in; in this program that is this module object.
#include "com/module.h"

namespace
{
com::ModuleBase clientModule;
}

com::ModuleBase& com::ThisModule()
{
    return clientModule;
}
