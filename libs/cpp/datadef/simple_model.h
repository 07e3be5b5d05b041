// The in-memory data-definition model: a rowset that carries its field list and its
// record batches, batches of records of VARIANT values walked by cursors, fields and
// their collection. Each creator returns a new object with one reference as IDispatch
// (E_OUTOFMEMORY and null when it cannot be made); the objects lock the module of the
// library they are built into while they live.
#pragma once

#include "qzx_interfaces.h"

namespace datadef
{
HRESULT CreateSimpleRowset(IDispatch** object);
HRESULT CreateSimpleRecordBatch(IDispatch** object);
HRESULT CreateSimpleField(IDispatch** object);
HRESULT CreateSimpleFields(IDispatch** object);
} // namespace datadef
