// Vaultpick: the control through which report clients show the open and save dialog. The
// client sets its check box and pages, calls Open or SaveAs, hears OnSelectionChanged while
// the user chooses, and reads the results, which keep their values until a later run ends
// with OK. It has no window of its own: hosted, it paints its toolbox bitmap.
//
// Pages added by the client stay for the control's lifetime and take part in every run; the
// repository page is made by class id for one run when the client asks for it (a failure
// leaves it out). The control is apartment-threaded: every call but the check box's value
// arrives on the thread that made it; a value set from another thread reaches the shown
// check box on the dialog's thread.
#pragma once

#include "user_page_entry.h"
#include "vaultpick_box.h"
#include "vaultpick_interfaces.h"

#include "com/object.h"
#include "uilib/control/control_base.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CVaultpickChildControl;

class CSSVaultpick : public com::ModuleObjectRoot,
                     public com::DispatchImpl<ISVaultpickEx, vaultpickExTable>,
                     public ISVaultpick_CustomizeEnterprisePage,
                     public ISVaultpickUserPageListenerEx,
                     public ISupportErrorInfo,
                     public uilib::ControlBase,
                     private IControlContainer,
                     private VaultpickBoxOwner
{
  public:
    CSSVaultpick();
    ~CSSVaultpick() override;
    HRESULT FinalConstruct();
    void FinalRelease();

    void* FindInterface(REFIID iid);
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override
    {
        return iid == ISVaultpick::iid ? S_OK : S_FALSE;
    }

    // ISVaultpick
    HRESULT Open(LONG hParentWnd, BSTR bsTitle, BSTR bsFilters, BSTR bsDefExt, BSTR bsInitFileName,
                 BSTR bsInitialDir, LONG nFilterIndex, LONG flags, LONG nInitPageID, LONG nShowPages,
                 BSTR* pbsDocPath) override;
    HRESULT SaveAs(LONG hParentWnd, BSTR bsTitle, BSTR bsFilters, BSTR bsDefExt, BSTR bsInitFileName,
                   BSTR bsInitialDir, LONG nFilterIndex, LONG flags, LONG nInitPageID, LONG nShowPages,
                   BSTR* pbsDocName, BSTR* pbsParentFolderPath) override;
    HRESULT AddPage(IUnknown* pInfo, LONG* pnPageID) override;
    HRESULT get_PathName(BSTR* path) override;
    HRESULT get_FileName(BSTR* name) override;
    HRESULT get_SelectedObject(VARIANT* object) override;
    HRESULT get_Overwrite(VARIANT_BOOL* overwrite) override;
    HRESULT get_SelectedPageID(LONG* page) override;
    HRESULT get_SelectedFilterIndex(LONG* index) override;
    HRESULT get_ReadOnly(VARIANT_BOOL* readOnly) override;
    HRESULT get_EnterpriseSession(IUnknown** session) override;
    HRESULT put_EnterpriseSession(IUnknown* session) override;
    HRESULT put_EnterprisePageFilter(BSTR filter) override;
    HRESULT get_EnterprisePageFilter(BSTR* filter) override;
    HRESULT get_DownloadUtil(ISDownloadUtil** util) override;
    // ISVaultpickEx
    HRESULT get_ChildControl(LONG ctlID, ISVaultpickChildControl** control) override;
    HRESULT put_LatestVersionVKOnly(VARIANT_BOOL latestOnly) override;
    HRESULT get_LatestVersionVKOnly(VARIANT_BOOL* latestOnly) override;
    HRESULT put_EnterprisePageMoreProperties(BSTR properties) override;
    HRESULT get_EnterprisePageMoreProperties(BSTR* properties) override;
    // ISVaultpick_CustomizeEnterprisePage
    HRESULT put_MultiColumn(VARIANT_BOOL multiColumn) override;
    HRESULT get_MultiColumn(VARIANT_BOOL* multiColumn) override;
    HRESULT AddColumn(BSTR bsHeader, BSTR bsPropertyName) override;
    // ISVaultpickUserPageListenerEx
    HRESULT OnSelectionChanged(ISVaultpickUserPageInfo* pPageInfo, VARIANT_BOOL vbFileNameChanged) override;
    HRESULT OnDoubleClicked(ISVaultpickUserPageInfo* pPageInfo) override;
    HRESULT OnDoubleClickedEx(ISVaultpickUserPageInfo* pPageInfo, VARIANT InfoObject) override;
    // A container may not give the control another size.
    HRESULT SetExtent(DWORD aspect, SIZEL* size) override;

  protected:
    HRESULT OnDraw(HDC dc, const RECTL& bounds) override;

  private:
    // IControlContainer
    HRESULT OnChildValueChanged(LONG ctlID) override;
    // VaultpickBoxOwner
    void FireSelectionChanged(LONG pageId, VARIANT* object, VARIANT_BOOL* canAccept) override;
    QString CheckBoxCaption(LONG pageId) override;
    LONG EnterprisePageId() const override { return enterprisePageId_; }

    HRESULT RunVaultpickDialog(LONG mode, LONG hParentWnd, BSTR bsTitle, BSTR bsFilters, BSTR bsDefExt,
                               BSTR bsInitFileName, BSTR bsInitialDir, LONG nFilterIndex, LONG flags,
                               LONG nInitPageID, LONG nShowPages);
    HRESULT AddEnterprisePage(BSTR bsFilters);
    void RemoveEnterprisePage();
    void KeepSessionOfPages();
    SSVaultpickBox* CurrentDialog() const;

    LONG mode_ = vkVaultpickModeOpen;
    CComVariant selectedObject_;
    CComBSTR pathName_;
    CComBSTR fileName_;
    bool overwrite_ = true;
    bool readOnly_ = false;
    LONG selectedPageId_ = vkVaultpickUnknown;
    LONG selectedFilterIndex_ = 0;
    LONG enterprisePageId_ = -1;
    UserPageList pages_;
    LONG nextPageId_ = 10007;
    // Guarded: a check box value set from another thread looks for the dialog.
    mutable std::mutex dialogLock_;
    SSVaultpickBox* currentDialog_ = nullptr;
    CComPtr<IUnknown> session_;
    CComBSTR enterprisePageFilter_;
    VARIANT_BOOL latestVersionOnly_ = VARIANT_FALSE;
    CComBSTR enterprisePageMoreProperties_;
    std::map<LONG, CComPtr<ISVaultpickChildControl2>> childControls_;
    bool multiColumn_ = false;
    std::vector<CComBSTR> columnHeaders_;
    std::vector<CComBSTR> columnProperties_;
    uint32_t toolboxBitmap_ = 0; // a bitmap of the device layer
};
