#pragma once
// The data object a schema model hands out for a drag: a table's id, or a table's id and
// one of its fields' ids, as text under the process's "LinkEditorSchemaItem" format.
#include "com/data_transfer.h"
#include "com/ptr.h"

#include <string>

namespace schemamodel
{

// "table" or "table\nfield".
CComPtr<IDataObject> MakeItemDataObject(const std::u16string& text);
// The text carried; false when the object carries none of ours.
bool ReadItemDataObject(IDataObject* data, std::u16string& text);

} // namespace schemamodel
