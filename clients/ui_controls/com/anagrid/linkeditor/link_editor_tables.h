// The type tables of the link editor's contract: one dispatch table per dual interface (the
// collection, the items, the model, the editor), the two event interfaces with the argument
// types they are raised with, and the enumerations the type library exports.
#pragma once

#include "link_editor_interfaces.h"

#include "com/type_enumerations.h"

#include <span>

namespace linkeditor
{

extern const com::dispatch::InterfaceTable vlCollectionTable;
extern const com::dispatch::InterfaceTable vlFieldTable;
extern const com::dispatch::InterfaceTable vlTableTable;
extern const com::dispatch::InterfaceTable vlLinkTable;
extern const com::dispatch::InterfaceTable vlTableLinkTable;
extern const com::dispatch::InterfaceTable linkEditorModelTable;
extern const com::dispatch::InterfaceTable linkEditorTable;
// Events: sinks serve these, no object of ours does; the members have no thunk and the
// tables must not be handed to com::DispatchImpl.
extern const com::dispatch::InterfaceTable linkEditorEventsTable;
extern const com::dispatch::InterfaceTable linkEditorModelEventsTable;

using com::dispatch::EnumConstant;
using com::dispatch::EnumTable;
// Every enumeration the type library exports for the link editor.
std::span<const EnumTable> LinkEditorEnumerations();

} // namespace linkeditor
