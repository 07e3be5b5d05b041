// The file dialog control's interfaces as clients see them: ISVaultpick and its extension,
// the repository page's column settings, the child check box object (ISVaultpickChildControl
// and its second version), the event interface, the error codes and the child ids, and the
// dispatch tables the objects serve them from.
#pragma once

#include "download_util.h"
#include "user_page_interfaces.h"

#include "com/dispatch.h"

inline constexpr CLSID CLSID_Vaultpick = com::Guid("{013237A9-FC69-43B5-80DA-8DEC69D867B0}");
inline constexpr CLSID CLSID_VaultpickChildControl = com::Guid("{7C0E5A05-0C7E-485C-9C59-EBD5B13788E0}");

enum VkVaultpickErrorCodeEnum : HRESULT {
    vkErrNoEnterpriseSession = MakeHResult(0x80040201u),
    vkErrNoInfoStore = MakeHResult(0x80040202u),
    vkErrDialogAlreadyShowing = MakeHResult(0x80040203u),
};

enum VkVaultpickChildControlID : LONG {
    vkVaultpickCheckBox = 0x1101,
};

// The check box object: visibility, enabled state, a caption for every page or one per
// page, and its value, which follows the dialog's check box.
struct ISVaultpickChildControl : IDispatch {
    static constexpr IID iid = com::Guid("{B4BF565F-3BF2-4958-A34F-82017A6FC380}");
    virtual HRESULT get_Visible(VARIANT_BOOL* visible) = 0;
    virtual HRESULT put_Visible(VARIANT_BOOL visible) = 0;
    virtual HRESULT get_Disabled(VARIANT_BOOL* disabled) = 0;
    virtual HRESULT put_Disabled(VARIANT_BOOL disabled) = 0;
    virtual HRESULT get_Caption(BSTR* caption) = 0;
    virtual HRESULT put_Caption(BSTR caption) = 0;
    virtual HRESULT get_Value(VARIANT* value) = 0;
    virtual HRESULT put_Value(VARIANT value) = 0;
    // Kept for the slots of later members; they do nothing.
    virtual HRESULT reserved10() = 0;
    virtual HRESULT reserved9() = 0;
    virtual HRESULT reserved8() = 0;
    virtual HRESULT reserved7() = 0;
    virtual HRESULT reserved6() = 0;
    virtual HRESULT reserved5() = 0;
    virtual HRESULT reserved4() = 0;
    virtual HRESULT reserved3() = 0;
    virtual HRESULT reserved2() = 0;
    virtual HRESULT reserved1() = 0;
};

struct ISVaultpickChildControl2 : ISVaultpickChildControl {
    static constexpr IID iid = com::Guid("{1D3613DA-00DD-48A4-B8EC-EB08283F7B25}");
    // S_FALSE and nothing written when the page has no caption of its own.
    virtual HRESULT get_Caption2(LONG pageID, BSTR* caption) = 0;
    virtual HRESULT put_Caption2(LONG pageID, BSTR caption) = 0;
};

struct ISVaultpick : IDispatch {
    static constexpr IID iid = com::Guid("{B01EC8B5-194D-44E7-9F07-AF2F29774B31}");
    virtual HRESULT Open(LONG hParentWnd, BSTR bsTitle, BSTR bsFilters, BSTR bsDefExt, BSTR bsInitFileName,
                         BSTR bsInitialDir, LONG nFilterIndex, LONG flags, LONG nInitPageID, LONG nShowPages,
                         BSTR* pbsDocPath) = 0;
    virtual HRESULT SaveAs(LONG hParentWnd, BSTR bsTitle, BSTR bsFilters, BSTR bsDefExt, BSTR bsInitFileName,
                           BSTR bsInitialDir, LONG nFilterIndex, LONG flags, LONG nInitPageID,
                           LONG nShowPages, BSTR* pbsDocName, BSTR* pbsParentFolderPath) = 0;
    virtual HRESULT AddPage(IUnknown* pInfo, LONG* pnPageID) = 0;
    virtual HRESULT get_PathName(BSTR* path) = 0;
    virtual HRESULT get_FileName(BSTR* name) = 0;
    virtual HRESULT get_SelectedObject(VARIANT* object) = 0;
    virtual HRESULT get_Overwrite(VARIANT_BOOL* overwrite) = 0;
    virtual HRESULT get_SelectedPageID(LONG* page) = 0;
    virtual HRESULT get_SelectedFilterIndex(LONG* index) = 0;
    virtual HRESULT get_ReadOnly(VARIANT_BOOL* readOnly) = 0;
    virtual HRESULT get_EnterpriseSession(IUnknown** session) = 0;
    virtual HRESULT put_EnterpriseSession(IUnknown* session) = 0;
    virtual HRESULT put_EnterprisePageFilter(BSTR filter) = 0;
    virtual HRESULT get_EnterprisePageFilter(BSTR* filter) = 0;
    virtual HRESULT get_DownloadUtil(ISDownloadUtil** util) = 0;
};

struct ISVaultpickEx : ISVaultpick {
    static constexpr IID iid = com::Guid("{21F802BA-E0AC-4F69-AF20-1AB07D6ED5F9}");
    // Only vkVaultpickCheckBox; any other id E_NOTIMPL.
    virtual HRESULT get_ChildControl(LONG ctlID, ISVaultpickChildControl** control) = 0;
    virtual HRESULT put_LatestVersionVKOnly(VARIANT_BOOL latestOnly) = 0;
    virtual HRESULT get_LatestVersionVKOnly(VARIANT_BOOL* latestOnly) = 0;
    virtual HRESULT put_EnterprisePageMoreProperties(BSTR properties) = 0;
    virtual HRESULT get_EnterprisePageMoreProperties(BSTR* properties) = 0;
};

// Column settings the control hands to the repository page.
struct ISVaultpick_CustomizeEnterprisePage : IUnknown {
    static constexpr IID iid = com::Guid("{99604534-F6F7-4B79-9752-53922751C783}");
    virtual HRESULT put_MultiColumn(VARIANT_BOOL multiColumn) = 0;
    virtual HRESULT get_MultiColumn(VARIANT_BOOL* multiColumn) = 0;
    virtual HRESULT AddColumn(BSTR bsHeader, BSTR bsPropertyName) = 0;
};

// Events: OnSelectionChanged(page id, VARIANT* object, VARIANT_BOOL* can accept); a sink may
// change both by-reference values, and a false can-accept empties the file-name box of an
// open dialog.
inline constexpr IID DIID__ISVaultpickEvents = com::Guid("{5EED6C4F-D82F-4B4B-9630-28AB263F5F04}");
constexpr DISPID DISPID_ISVaultpickEventsEnum = 1;

// The owner of child controls: a child reports that its Value was set.
class IControlContainer
{
  public:
    virtual HRESULT OnChildValueChanged(LONG ctlID) = 0;

  protected:
    ~IControlContainer() = default;
};

// Dispatch tables: members, ids, kinds and parameters as clients call them.
extern const com::dispatch::InterfaceTable vaultpickTable;     // ISVaultpick
extern const com::dispatch::InterfaceTable vaultpickExTable;   // ISVaultpickEx (with ISVaultpick's)
extern const com::dispatch::InterfaceTable childControlTable;  // ISVaultpickChildControl
extern const com::dispatch::InterfaceTable childControl2Table; // ISVaultpickChildControl2 (with the first's)
extern const com::dispatch::InterfaceTable vaultpickEventsTable; // _ISVaultpickEvents
