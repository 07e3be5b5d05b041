/*
 * Builds and refreshes a tree of Web Folder nodes. The root takes its children from the desktop's
 * Web Folders bookmarks that have http addresses; every other folder node asks webdav::ListEach
 * for what its server holds. Each node owns its children through unique_ptr and keeps a plain
 * pointer to its parent. EnumerateChildren throws the old children away before listing again, so
 * pointers from an earlier Child call go stale. FindName searches the current children by display
 * name, ignoring case.
 */
#include "web_folder_collection.h"

#include "cs_system.h"
#include "cs_text.h"
#include "desktop_places.h"

#include "webdav/webdav.h"

#include "com/utf.h"

// The root has no name or address but counts as a folder, so EnumerateChildren works on it.
CWebFolderCollection::CWebFolderCollection() : isRoot_(true), hasFolder_(true), parent_(nullptr) {}

CWebFolderCollection::CWebFolderCollection(CWebFolderCollection* parent, std::u16string displayName,
                                           std::u16string address, bool hasFolder)
    : isRoot_(false), hasFolder_(hasFolder), parent_(parent), displayName_(std::move(displayName)),
      address_(std::move(address))
{
}

CWebFolderCollection::~CWebFolderCollection()
{
    DestroyChildren();
}

void CWebFolderCollection::DestroyChildren()
{
    children_.clear();
}

HRESULT CWebFolderCollection::EnumerateChildren(const cs::TransferProgress& progress)
{
    if (!hasFolder_)
        return E_FAIL;
    // The old children go even when the listing then fails, so a node is never left with a stale
    // list.
    DestroyChildren();
    return isRoot_ ? enumerateBookmarks() : enumerateServerFolder(progress);
}

HRESULT CWebFolderCollection::enumerateBookmarks()
{
    for (const desktop_places::Entry& entry : desktop_places::Entries(desktop_places::WebFolders))
        if (cs::IsHttpUrl(entry.url.c_str()))
            children_.push_back(std::make_unique<CWebFolderCollection>(this, entry.title, entry.url, true));
    return S_OK;
}

HRESULT CWebFolderCollection::enumerateServerFolder(const cs::TransferProgress& progress)
{
    // Each entry becomes a node as it is read, so a long listing is never held twice.
    const HRESULT hr = webdav::ListEach(
        com::ToUtf8(address_),
        [this](webdav::Entry&& entry) {
            children_.push_back(std::make_unique<CWebFolderCollection>(
                this, com::ToUtf16(entry.name), com::ToUtf16(entry.address), entry.folder));
        },
        progress);
    // A listing that fails partway drops the nodes already added, so no partial folder is shown.
    if (FAILED(hr))
        DestroyChildren();
    // A refused listing shows as an empty folder.
    return hr == E_FAIL ? S_OK : hr;
}

int CWebFolderCollection::FindName(const OLECHAR* name) const
{
    // A null name is searched for as the empty string.
    const OLECHAR* wanted = name ? name : u"";
    for (size_t i = 0; i < children_.size(); ++i)
        if (cs::CompareText(cs::NORM_IGNORECASE, children_[i]->displayName_.c_str(), -1, wanted, -1) == 2)
            return int(i);
    return -1;
}
