// The rows of the table of members that call clients (client_table.h), by library, and what
// they share.
#pragma once

#include "com/tests/client_table.h"
#include "com/tests/variant_values.h"

#include <vector>

namespace clientrows
{

using clienttable::Act;
using clienttable::Clients;
using clienttable::Kept;
using clienttable::Row;

// The object a row made, as the interface it was made as.
template <class I> I* As(IUnknown* object)
{
    return static_cast<I*>(object);
}

// The component runtime: the undo manager, the data-change holder, the enumerators they hand
// out, streams and storages.
std::vector<Row> RuntimeRows();
// The support library: the property bag and the serialisation context.
std::vector<Row> SupportRows();
// The data-definition model.
std::vector<Row> DataDefinitionRows();
// The value grid over an OLE DB rowset.
std::vector<Row> ValueGridRows();
// The window library's objects that are no windows.
std::vector<Row> WindowLibraryRows();

} // namespace clientrows
