// The recent-file list as a creatable class of Anagrid (coclass RecentFiles, dual
// interface IRecentFiles): the list, its registry key and snapshot enumerators. Every
// member locks the object; CopyTo and Clone work through the interfaces of the two lists
// and hold no lock across them, so two lists copying into each other cannot block.
#pragma once

#include "ruzo_zedu/lib/recent_file_list.h"
#include "ruzo_zedu/lib/sregistrykey_interfaces.h"

#include "com/connection_point.h"
#include "com/dispatch.h"
#include "com/object.h"

#include <mutex>

struct IRecentFiles : IDispatch {
    static constexpr IID iid = com::Guid("{17E92A94-3BF3-11D4-9E0B-00902741EE80}");
    virtual HRESULT put_RegKey(BSTR path) = 0;
    virtual HRESULT FlushToRegistry() = 0;
    virtual HRESULT get_MaxCount(LONG* count) = 0;
    virtual HRESULT put_MaxCount(LONG count) = 0;
    virtual HRESULT get_FileCount(LONG* count) = 0;
    virtual HRESULT get_FileName(LONG idx, BSTR* name) = 0;
    virtual HRESULT get_FilePath(VARIANT vIndex, BSTR* path) = 0;
    virtual HRESULT put_FilePath(VARIANT vIndex, BSTR path) = 0;
    virtual HRESULT get_Option(VARIANT vIndex, BSTR* option) = 0;
    virtual HRESULT put_Option(VARIANT vIndex, BSTR option) = 0;
    // `pAddedIdx` may be null.
    virtual HRESULT AddFile(BSTR bstrFilename, LONG* pAddedIdx) = 0;
    virtual HRESULT RemoveFile(VARIANT vIndex) = 0;
    // Any of the three may be null, not all.
    virtual HRESULT NewEnum(IEnumBSTR** ppEnumFileNames, IEnumBSTR** ppEnumFilePaths,
                            IEnumBSTR** ppEnumOptions) = 0;
    virtual HRESULT CopyTo(IRecentFiles* pRecentFilesCopy) = 0;
    virtual HRESULT Clone(IRecentFiles** ppRecentFilesCopy) = 0;
    virtual HRESULT RemoveAll() = 0;
};

namespace recent_files
{
extern const com::dispatch::InterfaceTable recentFilesTable;
}

class CRecentFiles : public com::ModuleObjectRoot,
                     public com::DispatchImpl<IRecentFiles, recent_files::recentFilesTable>,
                     public ISupportErrorInfo,
                     public com::ConnectionPointContainerImpl
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CRecentFiles, IRecentFiles, com::Via<IDispatch, IRecentFiles>, ISupportErrorInfo,
                           IConnectionPointContainer>(this, iid);
    }
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override
    {
        return iid == IRecentFiles::iid ? S_OK : S_FALSE;
    }

    HRESULT put_RegKey(BSTR path) override;
    HRESULT FlushToRegistry() override;
    HRESULT get_MaxCount(LONG* count) override;
    HRESULT put_MaxCount(LONG count) override;
    HRESULT get_FileCount(LONG* count) override;
    HRESULT get_FileName(LONG idx, BSTR* name) override;
    HRESULT get_FilePath(VARIANT vIndex, BSTR* path) override;
    HRESULT put_FilePath(VARIANT vIndex, BSTR path) override;
    HRESULT get_Option(VARIANT vIndex, BSTR* option) override;
    HRESULT put_Option(VARIANT vIndex, BSTR option) override;
    HRESULT AddFile(BSTR bstrFilename, LONG* pAddedIdx) override;
    HRESULT RemoveFile(VARIANT vIndex) override;
    HRESULT NewEnum(IEnumBSTR** ppEnumFileNames, IEnumBSTR** ppEnumFilePaths,
                    IEnumBSTR** ppEnumOptions) override;
    HRESULT CopyTo(IRecentFiles* pRecentFilesCopy) override;
    HRESULT Clone(IRecentFiles** ppRecentFilesCopy) override;
    HRESULT RemoveAll() override;

  private:
    // CopyTo's work, on a list of a client's whose every refusal fails the copy.
    HRESULT copyInto(IRecentFiles& destination);
    // The list index that `vIndex` names: an index (VT_I4) or a file name (VT_BSTR).
    // E_INVALIDARG for another type; -1 for a name not in the list.
    HRESULT resolve(const VARIANT& vIndex, LONG* index, bool* byName);
    HRESULT getText(const VARIANT& vIndex, BSTR* text,
                    CRecentFileListEx::Text (CRecentFileListEx::*get)(LONG) const);
    HRESULT putText(const VARIANT& vIndex, BSTR text, void (CRecentFileListEx::*set)(LONG, const OLECHAR*));

    std::mutex lock_;
    CRecentFileListEx list_;
};
