// The type tables of the grid control's contract: one dispatch table per interface (the
// control, the two descriptor objects, the value model), the event interface with the
// argument types the control raises, and the enumerations the type library exports.
#pragma once

#include "grid_control_interfaces.h"

#include "com/type_enumerations.h"

#include <span>

namespace gridcontrol
{

extern const com::dispatch::InterfaceTable quarzelGridControlTable;
extern const com::dispatch::InterfaceTable fontDescTable;
extern const com::dispatch::InterfaceTable formatDescTable;
extern const com::dispatch::InterfaceTable gridValueModelTable;
// The events: each parameter has the VARIANT type the control raises it with, by-reference
// ones are In | Out. Sinks serve this interface, no object of ours does: the members have
// no thunk and the table must not be handed to com::DispatchImpl.
extern const com::dispatch::InterfaceTable quarzelGridEventsTable;

using com::dispatch::EnumConstant;
using com::dispatch::EnumTable;
// Every enumeration of the type library, DISPIDQGGrid last.
std::span<const EnumTable> GridEnumerations();

} // namespace gridcontrol
