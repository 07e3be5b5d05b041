// One node of the Web Folders tree the file dialog browses. The root lists the desktop's
// Web Folders bookmarks (desktop_places.h); a bookmark, and every folder below it, lists
// what its WebDAV server holds there (platform/webdav). A node with a folder can list
// children; a document has none.
#pragma once

#include "cs_url_transfer.h"

#include "com/types.h"

#include <memory>
#include <string>
#include <vector>

class CWebFolderCollection
{
  public:
    // The root: the bookmarks, no name and no address.
    CWebFolderCollection();
    CWebFolderCollection(CWebFolderCollection* parent, std::u16string displayName, std::u16string address,
                         bool hasFolder);
    ~CWebFolderCollection();
    CWebFolderCollection(const CWebFolderCollection&) = delete;
    CWebFolderCollection& operator=(const CWebFolderCollection&) = delete;

    // Lists the node again: the old children go first. E_FAIL for a node without folder;
    // a listing the server refuses (E_FAIL), or that stalls or runs too long
    // (platform/webdav's limits), is an empty folder and S_OK; other failures
    // (STG_E_FILENOTFOUND, E_INVALIDARG for an address the client does not speak to,
    // E_ACCESSDENIED for a redirect it does not follow, E_ABORT when `progress` stopped
    // it...) are returned with no children. `progress` is
    // asked while a server folder is listed, as cs::DownloadUrlToFile asks it.
    HRESULT EnumerateChildren(const cs::TransferProgress& progress = {});
    void DestroyChildren();

    // The index of the first child whose display name is `name` ignoring case, else -1.
    int FindName(const OLECHAR* name) const;
    bool ContainsName(const OLECHAR* name) const { return FindName(name) >= 0; }

    CWebFolderCollection* Parent() const { return parent_; }
    const std::u16string& DisplayName() const { return displayName_; }
    const std::u16string& Address() const { return address_; }
    bool HasFolder() const { return hasFolder_; }
    int ChildCount() const { return int(children_.size()); }
    CWebFolderCollection* Child(int index) const { return children_.at(size_t(index)).get(); }

  private:
    HRESULT enumerateBookmarks();
    HRESULT enumerateServerFolder(const cs::TransferProgress& progress);

    bool isRoot_;
    bool hasFolder_;
    CWebFolderCollection* parent_;
    std::u16string displayName_;
    std::u16string address_;
    std::vector<std::unique_ptr<CWebFolderCollection>> children_;
};
