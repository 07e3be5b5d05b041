// The repository page of the file dialog: hosts the repository browser, turns its
// selection into a folder URI, a file name and a selected object, checks existence and the
// right to add to a folder, creates folders, and asks for a logon when it has no session.
#pragma once

#include "enterprise_page_interfaces.h"
#include "repository/repository_interfaces.h"
#include "user_page_interfaces.h"

#include "com/events.h"
#include "com/object.h"
#include "com/ptr.h"

#include <memory>
#include <string>
#include <vector>

class CSEnterprisePageInfo : public com::ModuleObjectRoot,
                             public ISEnterprisePageInfo,
                             public ISVaultpickUserPageInfo,
                             public ISupportErrorInfo
{
  public:
    CSEnterprisePageInfo();
    ~CSEnterprisePageInfo();
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CSEnterprisePageInfo, ISEnterprisePageInfo, ISVaultpickUserPageInfo,
                           ISupportErrorInfo>(this, iid);
    }
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override
    {
        return iid == ISEnterprisePageInfo::iid || iid == ISVaultpickUserPageInfo::iid ? S_OK : S_FALSE;
    }

    // ISEnterprisePageInfo
    HRESULT get_EnterpriseSession(IUnknown** session) override;
    HRESULT put_EnterpriseSession(IUnknown* session) override;
    HRESULT put_Filter(BSTR filter) override;
    HRESULT put_LatestVersionVKOnly(VARIANT_BOOL latestOnly) override;
    HRESULT get_LatestVersionVKOnly(VARIANT_BOOL* latestOnly) override;
    HRESULT Init() override;
    HRESULT put_MultiColumn(VARIANT_BOOL multiColumn) override;
    HRESULT get_MultiColumn(VARIANT_BOOL* multiColumn) override;
    HRESULT AddColumn(BSTR bsHeader, BSTR bsPropertyName) override;
    HRESULT put_MoreProperties(BSTR names) override;

    // ISVaultpickUserPageInfo
    HRESULT get_Options(LONG* pnOptions) override;
    HRESULT get_Icon(IPictureDisp** ppIcon) override;
    HRESULT get_PageName(BSTR* pbsPageName) override;
    HRESULT get_ActiveXControl(IUnknown** ppActiveXControl) override;
    HRESULT get_PathName(BSTR* pbsPathName) override;
    HRESULT get_FileName(BSTR* pbsFileName) override;
    HRESULT get_SelectedObject(VARIANT* pvSelection) override;
    HRESULT Dispose() override;
    HRESULT OnViewChanged(LONG) override { return S_OK; }
    HRESULT OnControlHosted(HWND hwndParent, LONG eMode) override;
    HRESULT CheckIfFileExists(BSTR bsPathName, BSTR bsFileName, VARIANT_BOOL* pvbExists) override;
    HRESULT AddListener(ISVaultpickUserPageListener* pListener) override;
    HRESULT RemoveListener(ISVaultpickUserPageListener* pListener) override;
    HRESULT CreateFolder() override;

    // The more-properties text as held (what the browser gets from version 900 on).
    const std::u16string& MoreProperties() const { return moreProperties_; }

  private:
    // Runs a member's work (which throws on failure, or returns the member's result) held.
    template <class Member> HRESULT Held(Member&& member);
    HRESULT Start();
    HRESULT Host(HWND hwndParent, LONG eMode);
    HRESULT FindFile(BSTR bsPathName, BSTR bsFileName, VARIANT_BOOL* pvbExists);
    HRESULT MakeFolder();
    CComPtr<IInfoStore> Store();
    // The held current object, else the browser's folder unless that is the root; null for none.
    CComPtr<IInfoObject> CurrentObject();
    void LogonOnDemand();
    void OnSelected(IUnknown* object);
    void OnDoubleClicked(IUnknown* object, VARIANT_BOOL* proceed);
    // An object's kind tests; a missing kind raises.
    bool IsFolder(IInfoObject* object);
    bool IsFolderOrRoot(IInfoObject* object);
    bool IsObjectPackage(IInfoObject* object);
    std::u16string KindOf(IInfoObject* object);

    LONG mode_ = 0;
    HWND parent_ = 0;
    LONG serverVersion_ = 900;
    CComPtr<IRepositoryBrowser> browser_;
    CComPtr<IEnterpriseSession> session_;
    CComPtr<IInfoStore> store_;
    CComPtr<IInfoObject> current_;
    std::u16string fileName_;
    std::vector<CComPtr<ISVaultpickUserPageListener>> listeners_;
    CComPtr<IPictureDisp> icon_;
    std::u16string pageName_;
    std::u16string filter_;
    std::u16string moreProperties_;
    std::u16string columnHeadersText_;
    std::u16string shownColumnsText_;
    bool initialised_ = false;
    VARIANT_BOOL latestVersionOnly_ = VARIANT_TRUE;
    bool multiColumn_ = false;
    std::vector<std::u16string> columnHeaders_;
    std::vector<std::u16string> columnProperties_;
    // Connected to the browser's events while the page is hosted.
    std::unique_ptr<com::EventSink> events_;
};
