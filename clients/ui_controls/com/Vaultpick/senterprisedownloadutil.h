// The repository download utility: copies documents between local files and the report
// repository for a client that holds a logon session. All repository work is done by
// the repository helpers; this class keeps the session, the object store it obtains once,
// and the two refresh settings. Any thread may call it: the session and the store are
// guarded.
#pragma once

#include "download_util_interfaces.h"
#include "repository/repository_interfaces.h"

#include "com/callout_lock.h"
#include "com/object.h"
#include "com/ptr.h"

#include <atomic>
#include <mutex>

class CSEnterpriseDownloadUtil : public com::ModuleObjectRoot,
                                 public com::DispatchImpl<ISDownloadUtil, downloadUtilTable>,
                                 public ISEnterpriseDownloadUtil,
                                 public ISupportErrorInfo
{
  public:
    // Leaves the stored refresh setting of a report as it is.
    static constexpr LONG leaveRefreshAsStored = 65535;

    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CSEnterpriseDownloadUtil, ISDownloadUtil, com::Via<IDispatch, ISDownloadUtil>,
                           ISEnterpriseDownloadUtil, ISupportErrorInfo>(this, iid);
    }
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override
    {
        return iid == ISDownloadUtil::iid ? S_OK : S_FALSE;
    }

    HRESULT DownloadFile(VARIANT vObjFile, BSTR localFilename) override;
    HRESULT UploadFile(BSTR FileName, VARIANT vObj) override;
    HRESULT CreateAndUploadFile(BSTR localFilename, VARIANT vObjDirectory, BSTR fileDisplayName,
                                BSTR extension, VARIANT_BOOL vbOverwriteIfExists,
                                VARIANT* pvObjFile) override;

    HRESULT get_EnterpriseSession(IUnknown** session) override;
    HRESULT put_EnterpriseSession(IUnknown* session) override;
    HRESULT DownloadInfoObject(BSTR bsURI, VARIANT* vlocalFile) override;
    HRESULT UploadInfoObject(VARIANT vlocalFile, BSTR bsURI) override;
    HRESULT CreateAndUploadInfoObject(VARIANT vlocalFile, VARIANT vObjParentFolder, BSTR bsObjectDisplayName,
                                      VARIANT vInfoObjectPlugInKey, VARIANT_BOOL vbOverwriteIfExists,
                                      BSTR* pbsURI) override;
    HRESULT put_RefreshRepositoryOnUpload(VARIANT_BOOL refresh) override;
    HRESULT get_RefreshRepositoryOnUpload(VARIANT_BOOL* refresh) override;
    HRESULT put_RefreshInfoObjectProperties(VARIANT_BOOL refresh) override;
    HRESULT get_RefreshInfoObjectProperties(VARIANT_BOOL* refresh) override;

  private:
    // The session and its store as one transfer uses them; the store is obtained on first
    // need and kept for the object's life. Both are a client's: they are held as SharedRefs,
    // copied under the lock and called, AddRef'd and released after it.
    struct Use {
        com::SharedRef<IEnterpriseSession> session;
        com::SharedRef<IInfoStore> store;
    };
    Use GetInfoStore();
    LCID Locale();
    // A file into an existing object, with the utility's refresh settings.
    void upload(const VARIANT& source, const VARIANT& reference);
    // Runs a transfer's work (which throws on failure, or returns the member's result) held.
    template <class Work> HRESULT Transfer(Work&& work);

    com::CalloutMutex lock_;
    com::SharedRef<IEnterpriseSession> session_;
    com::SharedRef<IInfoStore> store_;
    std::atomic<LONG> refreshRepositoryOnUpload_{leaveRefreshAsStored};
    std::atomic<VARIANT_BOOL> refreshInfoObjectProperties_{VARIANT_TRUE};
};
