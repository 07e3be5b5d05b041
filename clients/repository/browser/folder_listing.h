// What the repository browser lists for a folder, without any window: its sub-folders,
// then its documents that meet the filter, each by name, with the texts of the columns.
#pragma once

#include "repository/repository_interfaces.h"

#include "com/ptr.h"

#include <string>
#include <vector>

namespace repository::browser
{

struct ListedObject {
    CComPtr<IInfoObject> object;
    bool folder = false;
    // The name, then one text per column property.
    std::vector<std::u16string> cells;
};

// Lists the folder `folderId` of the store. Folders come first, then the documents that
// meet `filter` (a query condition, empty for all), each group ordered by name ignoring
// case. A failing query gives its HRESULT and an empty list.
HRESULT ListFolder(IInfoStore* store, LONG folderId, const std::u16string& filter,
                   const std::vector<std::u16string>& columnProperties, std::vector<ListedObject>& rows);

// The folder with this id (0 the root), or null.
CComPtr<IInfoObject> FindFolder(IInfoStore* store, LONG folderId);

// Whether the kind is one of the folder kinds (ignoring case).
bool IsFolderKind(std::u16string_view progId);

// Whether the store's query grammar takes the text as a condition, and the names (one or
// more SI_ names separated by commas) as a select list; what it refuses never reaches the
// store.
bool IsQueryCondition(std::u16string_view condition);
bool IsPropertyList(std::u16string_view names);

} // namespace repository::browser
