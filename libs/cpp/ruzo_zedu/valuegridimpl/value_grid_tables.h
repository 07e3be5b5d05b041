// Type tables of the value-grid contract, with the dispatch identifiers the type library
// gives its members.
#pragma once

#include "uilib/sa_value_grid.h"

#include "com/dispatch.h"

namespace valuegrid
{
extern const com::dispatch::InterfaceTable valueGridTable;
extern const com::dispatch::InterfaceTable valueGridListenerTable;
} // namespace valuegrid
