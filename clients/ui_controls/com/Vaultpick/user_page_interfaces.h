// The contract between the file dialog control and the pages a client plugs into its dialog:
// page identifiers, option bits, views and modes, the page's own interface and the listener
// the control hands to every page during a run. The repository page is such a page too.
#pragma once

#include "com/guid.h"
#include "com/ole.h"
#include "com/picture.h"

// Page identifiers. The standard places are single bits, so that a set of them is a mask
// (`nShowPages`); client pages get small ids from 10007 upward; the repository page is
// reported as vkVaultpickEnterprise whatever its id inside the control.
enum VkVaultpickPageEnum : LONG {
    vkVaultpickUnknown = 0x10000,
    vkVaultpickHistory = 0x20000,
    vkVaultpickDesktop = 0x40000,
    vkVaultpickPersonal = 0x80000,
    vkVaultpickFavorites = 0x100000,
    vkVaultpickWebFolder = 0x200000,
    vkVaultpickEnterprise = 0x400000,
};
inline constexpr GUID TYPEID_VkVaultpickPageEnum = com::Guid("{519EEEC4-15A1-11D4-9DFC-00902741EE80}");

// Option bits a page answers with `Options`. CanPreview is 0 and sets no bit.
enum VkVaultpickPageOptionsEnum : LONG {
    vkVaultpickPageCanPreview = 0,
    vkVaultpickPageCanShowDetails = 1,
    vkVaultpickPageCanCreateFolder = 2,
};
inline constexpr GUID TYPEID_VkVaultpickPageOptionsEnum = com::Guid("{519EEEC9-15A1-11D4-9DFC-00902741EE80}");

enum VkVaultpickViewEnum : LONG {
    vkVaultpickViewList = 1,
    vkVaultpickViewDetails = 2,
};
inline constexpr GUID TYPEID_VkVaultpickViewEnum = com::Guid("{11715351-1A16-11D4-9DFE-00902741EE80}");

enum VkVaultpickMode : LONG {
    vkVaultpickModeOpen = 0,
    vkVaultpickModeSaveAs = 1,
};
inline constexpr GUID TYPEID_VkVaultpickMode = com::Guid("{519EEECB-15A1-11D4-9DFC-00902741EE80}");

struct ISVaultpickUserPageListener;

// A page. The dialog reads `Icon` and `PageName` for the places-bar button (a null icon
// handle: no button), hosts `ActiveXControl` in place of the file list on the first
// activation and calls `OnControlHosted` once it is there, reads `SelectedObject` (empty:
// nothing chosen, OK refused), `PathName` and `FileName` for the results, and asks
// `CheckIfFileExists` before it overwrites in save mode. `Dispose` releases what the page
// holds when it leaves the control.
struct ISVaultpickUserPageInfo : IUnknown {
    static constexpr IID iid = com::Guid("{519EEECF-15A1-11D4-9DFC-00902741EE80}");
    virtual HRESULT get_Options(LONG* pnOptions) = 0;                    // 1
    virtual HRESULT get_Icon(IPictureDisp** ppIcon) = 0;                 // 2: an icon picture
    virtual HRESULT get_PageName(BSTR* pbsPageName) = 0;                 // 3
    virtual HRESULT get_ActiveXControl(IUnknown** ppActiveXControl) = 0; // 4
    virtual HRESULT get_PathName(BSTR* pbsPathName) = 0;                 // 5
    virtual HRESULT get_FileName(BSTR* pbsFileName) = 0;                 // 6
    virtual HRESULT get_SelectedObject(VARIANT* pvSelection) = 0;        // 7
    virtual HRESULT Dispose() = 0;                                       // 8
    virtual HRESULT OnViewChanged(LONG nViews) = 0;                      // 9
    virtual HRESULT OnControlHosted(HWND hwndParent, LONG eMode) = 0;    // 10
    virtual HRESULT CheckIfFileExists(BSTR bsPathName, BSTR bsFileName, VARIANT_BOOL* pvbExists) = 0; // 11
    virtual HRESULT AddListener(ISVaultpickUserPageListener* pListener) = 0;                          // 12
    virtual HRESULT RemoveListener(ISVaultpickUserPageListener* pListener) = 0;                       // 13
    virtual HRESULT CreateFolder() = 0;                                                               // 14
};

// What a page tells the control while the dialog runs.
struct ISVaultpickUserPageListener : IUnknown {
    static constexpr IID iid = com::Guid("{11715352-1A16-11D4-9DFE-00902741EE80}");
    // With vbFileNameChanged the dialog copies the page's FileName into its file-name box.
    virtual HRESULT OnSelectionChanged(ISVaultpickUserPageInfo* pPageInfo,
                                       VARIANT_BOOL vbFileNameChanged) = 0;  // 9
    virtual HRESULT OnDoubleClicked(ISVaultpickUserPageInfo* pPageInfo) = 0; // 10
};

// A page that finds this interface on its listener reports double-clicks with the item.
struct ISVaultpickUserPageListenerEx : ISVaultpickUserPageListener {
    static constexpr IID iid = com::Guid("{E0B7A49A-1B01-4948-973E-1344CEFDF475}");
    virtual HRESULT OnDoubleClickedEx(ISVaultpickUserPageInfo* pPageInfo, VARIANT InfoObject) = 0; // 11
};
