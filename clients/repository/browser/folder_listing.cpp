#include "folder_listing.h"

#include "repository/store/query.h"
#include "repository/store/repository_store.h"
#include "repository/store/store_error.h"

#include "com/utf.h"
#include "com/variant.h"

#include <algorithm>

namespace repository::browser
{
namespace
{

std::u16string Lower(std::u16string_view text)
{
    std::u16string result(text);
    for (auto& c : result)
        if (c < 128)
            c = char16_t(std::tolower(int(c)));
    return result;
}

bool Parses(const std::string& query)
{
    try {
        ParseQuery(query);
        return true;
    } catch (const StoreError&) {
        return false;
    }
}

std::u16string TextOf(const VARIANT& value)
{
    if (value.vt == VT_EMPTY || value.vt == VT_NULL)
        return {};
    CComVariant text;
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR)) || !text.bstrVal)
        return {};
    return std::u16string(CComBSTR(text.bstrVal).view());
}

} // namespace

bool IsFolderKind(std::u16string_view progId)
{
    const std::u16string kind = Lower(progId);
    return kind == Lower(com::ToUtf16(folderKind)) || kind == Lower(com::ToUtf16(favoritesFolderKind));
}

bool IsQueryCondition(std::u16string_view condition)
{
    // Whole on its own, so that it cannot close the parentheses it is put in and widen
    // the listing beyond its folder.
    return Parses("SELECT * FROM CI_INFOOBJECTS WHERE " + com::ToUtf8(condition));
}

bool IsPropertyList(std::u16string_view names)
{
    const std::string text = com::ToUtf8(names);
    // The select list also takes "*", which names no property.
    return text.find('*') == std::string::npos && Parses("SELECT " + text + " FROM CI_INFOOBJECTS");
}

CComPtr<IInfoObject> FindFolder(IInfoStore* store, LONG folderId)
{
    CComPtr<IInfoObjectList> list;
    const std::u16string query =
        u"SELECT * FROM CI_INFOOBJECTS WHERE SI_ID = " + com::ToUtf16(std::to_string(uint32_t(folderId)));
    CComPtr<IInfoObject> folder;
    LONG count = 0;
    // The store is a client's: a success may hand over no list or no object.
    if (!store || FAILED(store->Query(CComBSTR(query), &list)) || !list || FAILED(list->get_Count(&count)) ||
        count < 1 || FAILED(list->Item(CComVariant(1), &folder)) || !folder)
        return {};
    CComBSTR kind;
    if (FAILED(folder->GetProgId(&kind)) || !IsFolderKind(kind.view()))
        return {};
    return folder;
}

HRESULT ListFolder(IInfoStore* store, LONG folderId, const std::u16string& filter,
                   const std::vector<std::u16string>& columnProperties, std::vector<ListedObject>& rows)
{
    rows.clear();
    if (!store)
        return E_POINTER;
    std::u16string query = u"SELECT * FROM CI_INFOOBJECTS WHERE SI_PARENTID = " +
                           com::ToUtf16(std::to_string(uint32_t(folderId)));
    // Folders are listed whatever the filter says, so the filter only narrows documents:
    // one query for the folder's objects when there is no filter, else one for its folders
    // and one for its documents that meet the filter.
    std::vector<CComPtr<IInfoObjectList>> lists(filter.empty() ? 1 : 2);
    const std::u16string folderKinds = u" AND (SI_PROGID = '" + com::ToUtf16(folderKind) +
                                       u"' OR SI_PROGID = '" + com::ToUtf16(favoritesFolderKind) + u"')";
    if (HRESULT hr = store->Query(CComBSTR(filter.empty() ? query : query + folderKinds), &lists[0]);
        FAILED(hr))
        return hr;
    if (!filter.empty())
        if (HRESULT hr = store->Query(CComBSTR(query + u" AND (" + filter + u")"), &lists[1]); FAILED(hr))
            return hr;
    for (const auto& list : lists)
        if (!list)
            return E_NOINTERFACE; // the client's store said success and gave no list
    std::vector<ListedObject> folders, documents;
    for (size_t l = 0; l < lists.size(); ++l) {
        LONG count = 0;
        if (HRESULT hr = lists[l]->get_Count(&count); FAILED(hr))
            return hr;
        for (LONG i = 1; i <= count; ++i) {
            ListedObject row;
            LONG id = 0;
            CComBSTR kind, title;
            if (HRESULT hr = lists[l]->Item(CComVariant(i), &row.object); FAILED(hr))
                return hr;
            if (!row.object)
                return E_NOINTERFACE;
            row.object->GetId(&id);
            if (id == LONG(rootId)) // the root is its own parent
                continue;
            row.object->GetProgId(&kind);
            row.folder = IsFolderKind(kind.view());
            // With a filter the first list gives the folders and the second the documents.
            if (lists.size() == 2 && (l == 0) != row.folder)
                continue;
            row.object->GetTitle(&title);
            row.cells.emplace_back(title.view());
            for (const auto& property : columnProperties) {
                CComVariant value;
                row.object->GetProperty(CComBSTR(property), &value);
                row.cells.push_back(TextOf(value));
            }
            (row.folder ? folders : documents).push_back(std::move(row));
        }
    }
    const auto byName = [](const ListedObject& a, const ListedObject& b) {
        return Lower(a.cells[0]) < Lower(b.cells[0]);
    };
    std::stable_sort(folders.begin(), folders.end(), byName);
    std::stable_sort(documents.begin(), documents.end(), byName);
    rows = std::move(folders);
    rows.insert(rows.end(), std::make_move_iterator(documents.begin()),
                std::make_move_iterator(documents.end()));
    return S_OK;
}

} // namespace repository::browser
