// Type tables of the data-definition interfaces: the dispatch identifiers late-bound
// clients use, one table per interface.
#pragma once

#include "qzx_interfaces.h"

#include "com/dispatch.h"

namespace datadef
{
extern const com::dispatch::InterfaceTable rowsetMetaDataTable;
extern const com::dispatch::InterfaceTable fieldsTable;
extern const com::dispatch::InterfaceTable fieldTable;
extern const com::dispatch::InterfaceTable propertyBagTable;
extern const com::dispatch::InterfaceTable stringsTable;
extern const com::dispatch::InterfaceTable rowsetTable;
extern const com::dispatch::InterfaceTable recordBatchesTable;
extern const com::dispatch::InterfaceTable recordBatchTable;
extern const com::dispatch::InterfaceTable cursorTable;
extern const com::dispatch::InterfaceTable recordTable;
} // namespace datadef
