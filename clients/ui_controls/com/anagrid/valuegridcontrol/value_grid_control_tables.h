// The type tables of the value-grid control's contract: the dispatch table of
// ISAValueGridControl, the event interface with the argument types the control raises, and
// the enumerations the type library exports.
#pragma once

#include "value_grid_control_interfaces.h"

#include "gridcontrol/grid_control_tables.h"

namespace valuegridcontrol
{

extern const com::dispatch::InterfaceTable valueGridControlTable;
// Sinks serve this interface, no object of ours does: its members have no thunk.
extern const com::dispatch::InterfaceTable valueGridControlEventsTable;
std::span<const gridcontrol::EnumTable> ValueGridControlEnumerations();

} // namespace valuegridcontrol
