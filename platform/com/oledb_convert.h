// Data conversion of the rowset providers: a VARIANT written into the value part of a
// binding of another type, with the length and status OLE DB defines, and the dates of
// the timestamp structures.
#pragma once

#include "com/oledb.h"

#include <cstddef>

namespace com::oledb
{

// Bytes of a fixed-length value of the type (a BSTR and a VARIANT included); 0 for the
// variable-length types and the types without a conversion.
size_t FixedSize(DBTYPE type);
// Whether a value of `from` can be written as `to` (the pairs WriteValue handles).
bool CanConvert(DBTYPE from, DBTYPE to);
// The DBTYPE of a VARIANT type that has the same number (and bytes), else DBTYPE_ERROR.
DBTYPE DbTypeOfVariant(VARTYPE type);

// Writes `value` into `target` as `type`; `maxLength` bounds the variable-length types
// (terminator included). Returns the status: DBSTATUS_S_ISNULL (length 0) for an empty or
// null value, DBSTATUS_S_TRUNCATED when a text did not fit (nothing written past
// `maxLength`, UTF-8 of DBTYPE_STR cut on a character boundary),
// DBSTATUS_E_CANTCONVERTVALUE or DBSTATUS_E_DATAOVERFLOW when the value is no value of
// the type. Text targets need a VT_BSTR value: the caller turns other values into text
// the way it shows them. `length` gets the value's full length in bytes (terminator
// excluded for text).
DBSTATUS WriteValue(const VARIANT& value, DBTYPE type, void* target, DBLENGTH maxLength, DBLENGTH* length);

// The value of a binding of a type that has a VARIANT twin (DbTypeOfVariant) as a VARIANT;
// a BSTR is handed over, not copied, so the buffer must no longer free it.
void ReadValue(const void* source, DBTYPE type, VARIANT* value);

bool TimestampFromDate(DATE date, DBTIMESTAMP* stamp);
bool DateFromTimestamp(const DBTIMESTAMP& stamp, DATE* date);

} // namespace com::oledb
