/*
 * Implements the open and save dialog control: the client configures pages, column settings, an
 * enterprise filter, a session and a check box object, then calls Open or SaveAs, which both go
 * through RunVaultpickDialog. A run builds an SSVaultpickBox from the arguments and the control's
 * state and publishes it in currentDialog_ under dialogLock_. It registers the control as listener
 * on every page, runs the box modally, and on a result of 1 copies the box's answers into the
 * result fields the getters read. Page callbacks and child value changes reach the live dialog
 * only through CurrentDialog, so they do nothing between runs. The enterprise page exists only
 * from AddEnterprisePage until RemoveEnterprisePage at the end of the same run.
 */
#include "vaultpick_control.h"

#include "enterprise_page_filter.h"
#include "enterprise_page_interfaces.h"
#include "vaultpick_child_control.h"
#include "vaultpick_module.h"
#include "webdav_download_util.h"

#include "repository/repository_interfaces.h"
#include "ruzo_zedu/lib/error_layer.h"

#include "com/client_calls.h"
#include "com/client_query.h"
#include "com/runtime.h"
#include "com/variant.h"
#include "uilib/control/run_modal.h"
#include "uilib/control/window_handle.h"
#include "uilib/gdi/device.h"
#include "uilib/gdi/sys_color_bitmap.h"
#include "uilib/widget_application.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

#include <unistd.h>

namespace
{
constexpr UINT kToolboxBitmap = 110;
constexpr UINT kDialogAlreadyShowing = 515;
constexpr LCID kLocale = 1024;
constexpr LONG kCheckBoxId = vkVaultpickCheckBox;
constexpr DWORD kCreationContext = 0x17;
constexpr const char16_t* kSourceFile = u"ssvaultpick";
constexpr CLSID CLSID_EnterpriseDownloadUtil = com::Guid("{D446BE98-9D92-48CB-877D-E11CE52B2AC7}");

// The toolbox bitmap at 96 dots per inch: the control's fixed size.
constexpr LONG kBitmapPixels = 24;

// Registration data for the control: its class id, its event interface and its extent of 24 by 24
// pixels at 96 dots per inch, a quarter inch each way, converted to HIMETRIC units.
const uilib::ControlClass vaultpickClass{
    CLSID_Vaultpick,
    DIID__ISVaultpickEvents,
    {},
    SIZEL{uilib::PixelsToHimetric(kBitmapPixels, 96), uilib::PixelsToHimetric(kBitmapPixels, 96)},
    132497};

// SysStringLen gives the length, so embedded null characters are kept; a null BSTR gives a null
// QString.
QString FromBstr(BSTR text)
{
    return text ? QString::fromUtf16(text, SysStringLen(text)) : QString();
}
std::u16string View(BSTR text)
{
    return text ? std::u16string(text, SysStringLen(text)) : std::u16string();
}

// Latin-1 comparison ignoring case, so "true" and "TRUE" both match "True".
bool SameIgnoringCase(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// A copy into an out-parameter: null stays null.
HRESULT CopyOut(const CComBSTR& text, BSTR* out)
{
    *out = text.Copy();
    // A null result counts as out of memory only when the source was not null.
    return *out || !text ? S_OK : E_OUTOFMEMORY;
}

// A whole copy of `text` kept in `field`; null keeps null.
HRESULT Store(CComBSTR& field, BSTR text)
{
    // The copy is built first, so a failed allocation leaves the old value of `field` in place.
    CComBSTR copy(std::u16string_view(View(text)));
    if (text && !copy)
        return E_OUTOFMEMORY;
    field = std::move(copy);
    return S_OK;
}

// The same COM object, by the identity of its IUnknown.
bool SameObject(IUnknown* a, IUnknown* b)
{
    // COM requires every interface of one object to return the same IUnknown pointer, so comparing
    // those pointers compares objects.
    CComPtr<IUnknown> left, right;
    if (!a || !b || FAILED(com::QueryClient(a, left)) || FAILED(com::QueryClient(b, right)))
        return false;
    return left.get() == right.get();
}
} // namespace

CSSVaultpick::CSSVaultpick() : ControlBase(vaultpickClass) {}

CSSVaultpick::~CSSVaultpick()
{
    // toolboxBitmap_ stays 0 when loading failed in FinalConstruct, so only a loaded bitmap is
    // deleted.
    if (toolboxBitmap_)
        uilib::DeleteObject(toolboxBitmap_);
}

HRESULT CSSVaultpick::FinalConstruct()
{
    // The bitmap is loaded with the button-face colours of the system; OnDraw copies it as is.
    toolboxBitmap_ = uilib::LoadBtnFaceBitmap(_Module.ModuleInstance(), kToolboxBitmap);
    com::Object<CVaultpickChildControl>* child = nullptr;
    if (const HRESULT hr = com::Object<CVaultpickChildControl>::Make(&child); FAILED(hr))
        return hr;
    CComPtr<ISVaultpickChildControl2> held;
    // The map holds the check box through its second interface so CheckBoxCaption can call
    // get_Caption2.
    child->QueryInterface(ISVaultpickChildControl2::iid, reinterpret_cast<void**>(held.out()));
    // The child reports value changes back through OnChildValueChanged with kCheckBoxId until
    // FinalRelease clears its owner.
    child->SetOwner(this, kCheckBoxId);
    // Keyed by the child id; get_ChildControl, the dialog setup and OnChildValueChanged all look
    // it up by this key.
    childControls_.emplace(kCheckBoxId, held);
    return S_OK;
}

void CSSVaultpick::FinalRelease()
{
    // Every page leaves the control; the check box object may outlive it but no longer
    // reaches it. The pages are told from a list of their own: a page's Dispose may add or
    // remove pages meanwhile.
    UserPageList leaving;
    // After the swap pages_ is empty, so pages a Dispose call adds land in pages_ and are not
    // disposed here.
    leaving.swap(pages_);
    for (UserPageEntry& entry : leaving)
        entry.page->Dispose();
    leaving.clear();
    for (auto& [id, child] : childControls_)
        static_cast<CVaultpickChildControl*>(child.get())->SetOwner(nullptr, 0);
    childControls_.clear();
}

void* CSSVaultpick::FindInterface(REFIID iid)
{
    // The dispatch and ISVaultpick requests are served through ISVaultpickEx, and the plain
    // listener through its extended form; anything else falls to the control base.
    if (void* own = com::FindIn<CSSVaultpick, ISVaultpickEx, com::Via<ISVaultpick, ISVaultpickEx>,
                                com::Via<IDispatch, ISVaultpickEx>, ISVaultpick_CustomizeEnterprisePage,
                                ISVaultpickUserPageListenerEx,
                                com::Via<ISVaultpickUserPageListener, ISVaultpickUserPageListenerEx>,
                                ISupportErrorInfo>(this, iid))
        return own;
    return FindControlInterface(iid);
}

HRESULT CSSVaultpick::SetExtent(DWORD aspect, SIZEL* size)
{
    // Any content size other than the current extent is refused, so the control keeps its fixed
    // 24-pixel size; other aspects and a null size pass to the base.
    if (aspect == DVASPECT_CONTENT && size && (size->cx != Extent().cx || size->cy != Extent().cy))
        return E_FAIL;
    return ControlBase::SetExtent(aspect, size);
}

HRESULT CSSVaultpick::OnDraw(HDC dc, const RECTL& bounds)
{
    using namespace uilib;
    BITMAP info{};
    // Without a bitmap, or when its size cannot be read, nothing is painted and the call still
    // succeeds.
    if (!toolboxBitmap_ || !GetObjectW(toolboxBitmap_, sizeof info, &info))
        return S_OK;
    const HDC source = CreateCompatibleDC(dc);
    const HGDIOBJ previous = SelectObject(source, toolboxBitmap_);
    SaveDC(dc);
    // The clip keeps a bitmap larger than the bounds from painting outside them; SaveDC and
    // RestoreDC(-1) undo the clip for the caller.
    IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    // The bitmap is copied unscaled to the top left corner of the bounds.
    BitBlt(dc, bounds.left, bounds.top, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
    RestoreDC(dc, -1);
    // The memory DC's original bitmap is selected back before the DC is deleted.
    SelectObject(source, previous);
    DeleteDC(source);
    return S_OK;
}

// --- Runs -------------------------------------------------------------------------------------

HRESULT CSSVaultpick::Open(LONG hParentWnd, BSTR bsTitle, BSTR bsFilters, BSTR bsDefExt, BSTR bsInitFileName,
                           BSTR bsInitialDir, LONG nFilterIndex, LONG flags, LONG nInitPageID,
                           LONG nShowPages, BSTR* pbsDocPath)
{
    // The out-parameter is checked before the guard, so a null pointer never starts a dialog.
    if (!pbsDocPath)
        return E_POINTER;
    SA_GUARD_BEGIN
    const HRESULT hr =
        RunVaultpickDialog(vkVaultpickModeOpen, hParentWnd, bsTitle, bsFilters, bsDefExt, bsInitFileName,
                           bsInitialDir, nFilterIndex, flags, nInitPageID, nShowPages);
    // S_FALSE, a cancelled run, leaves *pbsDocPath unwritten.
    if (hr == S_OK)
        *pbsDocPath = pathName_.Copy();
    return hr;
    SA_GUARD_END
}

HRESULT CSSVaultpick::SaveAs(LONG hParentWnd, BSTR bsTitle, BSTR bsFilters, BSTR bsDefExt,
                             BSTR bsInitFileName, BSTR bsInitialDir, LONG nFilterIndex, LONG flags,
                             LONG nInitPageID, LONG nShowPages, BSTR* pbsDocName, BSTR* pbsParentFolderPath)
{
    if (!pbsDocName || !pbsParentFolderPath)
        return E_POINTER;
    SA_GUARD_BEGIN
    const HRESULT hr =
        RunVaultpickDialog(vkVaultpickModeSaveAs, hParentWnd, bsTitle, bsFilters, bsDefExt, bsInitFileName,
                           bsInitialDir, nFilterIndex, flags, nInitPageID, nShowPages);
    // fileName_ fills the document name and pathName_ the parent folder path, both only after an
    // OK run.
    if (hr == S_OK) {
        *pbsDocName = fileName_.Copy();
        *pbsParentFolderPath = pathName_.Copy();
    }
    return hr;
    SA_GUARD_END
}

SSVaultpickBox* CSSVaultpick::CurrentDialog() const
{
    // The lock pairs with the queued lambda of OnChildValueChanged, which reads the dialog pointer
    // from the dialog's thread.
    std::lock_guard<std::mutex> guard(dialogLock_);
    return currentDialog_;
}

HRESULT CSSVaultpick::RunVaultpickDialog(LONG mode, LONG hParentWnd, BSTR bsTitle, BSTR bsFilters,
                                         BSTR bsDefExt, BSTR bsInitFileName, BSTR bsInitialDir,
                                         LONG nFilterIndex, LONG flags, LONG nInitPageID, LONG nShowPages)
{
    if (!uilib::HasWidgetApplication())
        return uilib::NoWidgetApplication(ISVaultpick::iid, u"The file dialog");
    // A run started while another dialog is showing, for example from an event handler inside the
    // modal loop, is refused with the resource error kDialogAlreadyShowing.
    if (CurrentDialog())
        ThrowErrorFromResource(kLocale, E_FAIL, kDialogAlreadyShowing, kSourceFile, __LINE__);
    // A failure of AddEnterprisePage is not returned: the run goes on without that page and
    // enterprisePageId_ stays -1.
    if (nShowPages & vkVaultpickEnterprise)
        AddEnterprisePage(bsFilters);
    mode_ = mode;
    // Bits 17 to 21 of nShowPages select the places; for example 0x60000 shifts to 3 and masks to
    // 3.
    const DWORD placesMask = DWORD(nShowPages >> 17) & 0x1F;

    // An initial name that exists is the dialog's own; another waits for the shown dialog.
    const QString initialName = FromBstr(bsInitFileName);
    const std::string initialPath = initialName.toStdString();
    // Only a non-empty name that exists on disk goes into the box's constructor; any other name is
    // set as pending after construction.
    const bool exists = !initialPath.empty() && access(initialPath.c_str(), F_OK) == 0;
    QWidget* ownerWindow = uilib::WindowOfHandle(HWND(hParentWnd));
    // With no widget for the handle, the active window becomes the owner, and it may itself be
    // null.
    if (!ownerWindow)
        ownerWindow = QApplication::activeWindow();

    auto box = std::make_unique<SSVaultpickBox>(
        static_cast<VaultpickBoxOwner&>(*this), mode == vkVaultpickModeOpen, FromBstr(bsDefExt),
        exists ? initialName : QString(), DWORD(flags), FromBstr(bsFilters), FromBstr(bsInitialDir),
        ownerWindow, placesMask, pages_);
    if (!exists)
        box->SetPendingFileName(initialName);
    box->SetTitle(FromBstr(bsTitle));
    box->SetFilterIndex(nFilterIndex);
    // A request for vkVaultpickEnterprise is turned into the id the enterprise page got in this
    // run; without that page the id passes unchanged.
    box->SetInitialPage(nInitPageID == vkVaultpickEnterprise && enterprisePageId_ >= 0 ? enterprisePageId_
                                                                                       : nInitPageID);

    for (const auto& [id, child] : childControls_) {
        VARIANT_BOOL visible = 0, disabled = 0;
        child->get_Visible(&visible);
        child->get_Disabled(&disabled);
        box->SetChildVisible(id, visible != 0);
        box->SetChildDisabled(id, disabled != 0);
        // An initial page id of 0 asks for the caption of vkVaultpickUnknown.
        box->SetChildCaption(id, CheckBoxCaption(nInitPageID == 0 ? vkVaultpickUnknown : nInitPageID));
        CComVariant value;
        child->get_Value(&value);
        box->SetChildValue(id, value);
    }

    {
        std::lock_guard<std::mutex> guard(dialogLock_);
        // Published before the listeners are added, so callbacks during the run find the dialog.
        currentDialog_ = box.get();
    }
    // The pages are told by a copy of the list: a page may add pages meanwhile.
    const std::vector<CComPtr<ISVaultpickUserPageInfo>> listening = [this] {
        std::vector<CComPtr<ISVaultpickUserPageInfo>> pages;
        for (const UserPageEntry& entry : pages_)
            pages.push_back(entry.page);
        return pages;
    }();
    // Listeners are added to and later removed from this same copy, so a page added during the run
    // is neither added nor removed.
    for (const auto& page : listening)
        page->AddListener(this);
    // 2 is the result when RunModal returns no value; only 1 stores results below.
    int result = 2;
    try {
        // Over the client's window, not one of ours: the runner only marks the loop as its own.
        result = uilib::RunModal(nullptr, [&] { return box->DoModal(); }).value_or(2);
    } catch (...) {
        // On an exception the listeners and the published dialog are cleared before rethrowing, so
        // later callbacks do not reach a destroyed box.
        for (const auto& page : listening)
            page->RemoveListener(this);
        std::lock_guard<std::mutex> guard(dialogLock_);
        currentDialog_ = nullptr;
        throw;
    }
    for (const auto& page : listening)
        page->RemoveListener(this);
    {
        std::lock_guard<std::mutex> guard(dialogLock_);
        currentDialog_ = nullptr;
    }

    // Runs before RemoveEnterprisePage so a session the enterprise page opened can still be taken
    // from it.
    KeepSessionOfPages();

    HRESULT hr = S_FALSE;
    if (result == 1) {
        pathName_ = CComBSTR(box->ResultPathName().toStdU16String());
        fileName_ = CComBSTR(box->ResultFileName().toStdU16String());
        overwrite_ = box->Overwrite();
        // The enterprise page's run-time id maps back to vkVaultpickEnterprise; for example a
        // selected id of 10007 equal to enterprisePageId_ is stored as vkVaultpickEnterprise.
        selectedPageId_ = box->SelectedPageId() == enterprisePageId_ && enterprisePageId_ >= 0
                              ? LONG(vkVaultpickEnterprise)
                              : box->SelectedPageId();
        readOnly_ = (box->Flags() & CSVaultpick::OFN_READONLY) != 0;
        selectedFilterIndex_ = box->FilterIndex();
        for (const auto& [id, child] : childControls_) {
            CComVariant value;
            // A child value is written back only when the box reports one for that id.
            if (box->GetChildValue(id, &value))
                child->put_Value(value);
        }
        selectedObject_.Clear();
        // The HRESULT of SelectedObject becomes the run's result, so an OK run can still return a
        // failure.
        hr = box->SelectedObject(&selectedObject_);
    }
    // Runs for every result, so the enterprise page never outlives the run that made it.
    RemoveEnterprisePage();
    box.reset();
    return hr;
}

void CSSVaultpick::KeepSessionOfPages()
{
    // A session already held, set by the client or kept from an earlier run, is never replaced.
    if (session_)
        return;
    // Asked from a copy of the list: a page's code may add or remove pages meanwhile.
    const UserPageList asked = pages_;
    for (const UserPageEntry& entry : asked) {
        CComPtr<ISEnterprisePageInfo> page;
        if (FAILED(com::QueryClient(entry.page, page)))
            continue;
        CComPtr<IUnknown> session;
        CComPtr<IEnterpriseSession> typed;
        // The first page that offers a session supporting IEnterpriseSession wins; the untyped
        // pointer is what is kept.
        if (SUCCEEDED(page->get_EnterpriseSession(reinterpret_cast<IUnknown**>(session.out()))) && session &&
            SUCCEEDED(com::QueryClient(session, typed))) {
            session_ = session;
            return;
        }
    }
}

HRESULT CSSVaultpick::AddEnterprisePage(BSTR bsFilters)
{
    CComPtr<ISEnterprisePageInfo> page;
    if (const HRESULT hr = CoCreateInstance(CLSID_EnterprisePageInfo, nullptr, kCreationContext,
                                            ISEnterprisePageInfo::iid, reinterpret_cast<void**>(page.out()));
        FAILED(hr))
        return hr;
    page->put_LatestVersionVKOnly(latestVersionOnly_);
    page->put_EnterpriseSession(session_.get());
    // A stored filter of "True", in any case, sends a null filter; any other non-empty stored
    // filter is sent as is.
    if (enterprisePageFilter_.Length() > 0) {
        const bool noFilter = SameIgnoringCase(FromBstr(enterprisePageFilter_), "True");
        page->put_Filter(noFilter ? nullptr : enterprisePageFilter_.get());
    } else {
        // With no stored filter, the page filter is derived from the dialog's own filter string.
        const CComBSTR filter(EnterprisePageFilterFor(View(bsFilters)));
        page->put_Filter(filter);
    }
    if (enterprisePageMoreProperties_.Length() > 0)
        page->put_MoreProperties(enterprisePageMoreProperties_);
    page->put_MultiColumn(multiColumn_ ? VARIANT_TRUE : VARIANT_FALSE);
    if (multiColumn_)
        for (size_t i = 0; i < std::min(columnHeaders_.size(), columnProperties_.size()); ++i)
            page->AddColumn(columnHeaders_[i], columnProperties_[i]);
    // A page that fails Init is released and never enters pages_.
    if (const HRESULT hr = page->Init(); FAILED(hr))
        return hr;
    CComPtr<ISVaultpickUserPageInfo> info;
    if (FAILED(page->QueryInterface(ISVaultpickUserPageInfo::iid, reinterpret_cast<void**>(info.out()))))
        return E_NOINTERFACE;
    // Put at the front, so the enterprise page is first in the list the box receives, and takes an
    // id from the same counter as client pages.
    pages_.push_front(UserPageEntry{nextPageId_, 0, info});
    enterprisePageId_ = nextPageId_++;
    return S_OK;
}

void CSSVaultpick::RemoveEnterprisePage()
{
    // -1 means no enterprise page is in the list.
    if (enterprisePageId_ < 0)
        return;
    for (auto entry = pages_.begin(); entry != pages_.end(); ++entry)
        if (entry->id == enterprisePageId_) {
            const CComPtr<ISVaultpickUserPageInfo> page = entry->page;
            // Erased before Dispose, so Dispose sees a list without the page; the local pointer
            // keeps the page alive through the call.
            pages_.erase(entry);
            page->Dispose();
            break;
        }
    enterprisePageId_ = -1;
}

HRESULT CSSVaultpick::AddPage(IUnknown* pInfo, LONG* pnPageID)
{
    if (!pInfo || !pnPageID)
        return E_POINTER;
    // The body runs inside CallingClients with the control's ISVaultpickEx pointer, and the guard
    // turns exceptions into an HRESULT.
    return com::CallingClients(static_cast<ISVaultpickEx*>(this), [&]() -> HRESULT {
        SA_GUARD_BEGIN
        CComPtr<ISVaultpickUserPageInfo> page;
        // Any object without ISVaultpickUserPageInfo is refused with the query's error and no id
        // is used up.
        if (const HRESULT hr = com::QueryClient(pInfo, page); FAILED(hr))
            return hr;
        // Client pages go to the back and keep their ids for the control's lifetime; ids count up
        // from 10007 and are never reused.
        pages_.push_back(UserPageEntry{nextPageId_, 0, page});
        *pnPageID = nextPageId_++;
        SA_GUARD_END
    });
}

// --- Results and settings ---------------------------------------------------------------------

HRESULT CSSVaultpick::get_PathName(BSTR* path)
{
    return path ? CopyOut(pathName_, path) : E_POINTER;
}
HRESULT CSSVaultpick::get_FileName(BSTR* name)
{
    return name ? CopyOut(fileName_, name) : E_POINTER;
}

HRESULT CSSVaultpick::get_SelectedObject(VARIANT* object)
{
    if (!object)
        return E_POINTER;
    // Initialised first, so the out-parameter is a valid empty variant even when VariantCopy
    // fails.
    VariantInit(object);
    return VariantCopy(object, &selectedObject_);
}

HRESULT CSSVaultpick::get_Overwrite(VARIANT_BOOL* overwrite)
{
    return overwrite ? (*overwrite = overwrite_ ? VARIANT_TRUE : VARIANT_FALSE, S_OK) : E_POINTER;
}

HRESULT CSSVaultpick::get_SelectedPageID(LONG* page)
{
    return page ? (*page = selectedPageId_, S_OK) : E_POINTER;
}

HRESULT CSSVaultpick::get_SelectedFilterIndex(LONG* index)
{
    return index ? (*index = selectedFilterIndex_, S_OK) : E_POINTER;
}

HRESULT CSSVaultpick::get_ReadOnly(VARIANT_BOOL* readOnly)
{
    return readOnly ? (*readOnly = readOnly_ ? VARIANT_TRUE : VARIANT_FALSE, S_OK) : E_POINTER;
}

HRESULT CSSVaultpick::get_EnterpriseSession(IUnknown** session)
{
    return session_.CopyTo(session);
}

HRESULT CSSVaultpick::put_EnterpriseSession(IUnknown* session)
{
    // The old session is released first, so a null argument or a failed query leaves the control
    // with no session.
    session_.Release();
    if (!session)
        return S_OK;
    CComPtr<IEnterpriseSession> typed;
    if (const HRESULT hr =
            session->QueryInterface(IEnterpriseSession::iid, reinterpret_cast<void**>(typed.out()));
        FAILED(hr))
        return hr;
    session_ = typed.get();
    return S_OK;
}

HRESULT CSSVaultpick::put_EnterprisePageFilter(BSTR filter)
{
    return Store(enterprisePageFilter_, filter);
}

HRESULT CSSVaultpick::get_EnterprisePageFilter(BSTR* filter)
{
    return filter ? CopyOut(enterprisePageFilter_, filter) : E_POINTER;
}

HRESULT CSSVaultpick::get_DownloadUtil(ISDownloadUtil** util)
{
    if (!util)
        return E_POINTER;
    *util = nullptr;
    // Only the web folder and enterprise pages have a download utility; any other selected page
    // returns S_OK with a null pointer.
    if (selectedPageId_ == vkVaultpickWebFolder)
        return CoCreateInstance(CLSID_WebDavDownloadUtil, nullptr, kCreationContext, ISDownloadUtil::iid,
                                reinterpret_cast<void**>(util));
    if (selectedPageId_ == vkVaultpickEnterprise)
        return CoCreateInstance(CLSID_EnterpriseDownloadUtil, nullptr, kCreationContext, ISDownloadUtil::iid,
                                reinterpret_cast<void**>(util));
    return S_OK;
}

HRESULT CSSVaultpick::get_ChildControl(LONG ctlID, ISVaultpickChildControl** control)
{
    // The id is checked before the pointer, so an unknown id gives E_NOTIMPL even with a null
    // out-parameter.
    if (ctlID != kCheckBoxId)
        return E_NOTIMPL;
    if (!control)
        return E_POINTER;
    *control = nullptr;
    const auto found = childControls_.find(ctlID);
    if (found == childControls_.end())
        return MakeHResult(0x80004021u);
    *control = found->second.get();
    (*control)->AddRef();
    return S_OK;
}

HRESULT CSSVaultpick::put_LatestVersionVKOnly(VARIANT_BOOL latestOnly)
{
    // Stored without normalising; AddEnterprisePage passes it on to the page unchanged.
    latestVersionOnly_ = latestOnly;
    return S_OK;
}

HRESULT CSSVaultpick::get_LatestVersionVKOnly(VARIANT_BOOL* latestOnly)
{
    return latestOnly ? (*latestOnly = latestVersionOnly_, S_OK) : E_POINTER;
}

HRESULT CSSVaultpick::put_EnterprisePageMoreProperties(BSTR properties)
{
    return Store(enterprisePageMoreProperties_, properties);
}

HRESULT CSSVaultpick::get_EnterprisePageMoreProperties(BSTR* properties)
{
    return properties ? CopyOut(enterprisePageMoreProperties_, properties) : E_POINTER;
}

HRESULT CSSVaultpick::put_MultiColumn(VARIANT_BOOL multiColumn)
{
    // Any non-zero value counts as true.
    multiColumn_ = multiColumn != 0;
    return S_OK;
}

HRESULT CSSVaultpick::get_MultiColumn(VARIANT_BOOL* multiColumn)
{
    return multiColumn ? (*multiColumn = multiColumn_ ? VARIANT_TRUE : VARIANT_FALSE, S_OK) : E_POINTER;
}

HRESULT CSSVaultpick::AddColumn(BSTR bsHeader, BSTR bsPropertyName)
{
    try {
        columnHeaders_.emplace_back(std::u16string_view(View(bsHeader)));
        columnProperties_.emplace_back(std::u16string_view(View(bsPropertyName)));
    } catch (const std::bad_alloc&) {
        // If only the header was added, it is taken back so both lists keep the same length and
        // pair by index.
        if (columnHeaders_.size() > columnProperties_.size())
            columnHeaders_.pop_back();
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// --- The pages' listener ----------------------------------------------------------------------

HRESULT CSSVaultpick::OnSelectionChanged(ISVaultpickUserPageInfo* pPageInfo, VARIANT_BOOL vbFileNameChanged)
{
    if (!pPageInfo)
        return E_POINTER;
    SSVaultpickBox* dialog = CurrentDialog();
    // Between runs there is no dialog and the notification is ignored.
    if (!dialog)
        return S_OK;
    // Looked for in a copy of the list: the page's QueryInterface and the event's hearers may
    // change the list meanwhile.
    const UserPageList pages = pages_;
    for (const UserPageEntry& entry : pages)
        if (SameObject(entry.page.get(), pPageInfo)) {
            dialog->PageSelectionChanged(entry, vbFileNameChanged != 0);
            break;
        }
    return S_OK;
}

HRESULT CSSVaultpick::OnDoubleClicked(ISVaultpickUserPageInfo* pPageInfo)
{
    VARIANT none;
    VariantInit(&none);
    return OnDoubleClickedEx(pPageInfo, none);
}

HRESULT CSSVaultpick::OnDoubleClickedEx(ISVaultpickUserPageInfo* pPageInfo, VARIANT InfoObject)
{
    if (!pPageInfo)
        return E_POINTER;
    // A double click carrying no object, for example the empty variant OnDoubleClicked passes,
    // accepts the dialog at once.
    if (InfoObject.vt != VT_UNKNOWN && InfoObject.vt != VT_DISPATCH) {
        if (SSVaultpickBox* dialog = CurrentDialog())
            dialog->PressOK();
        return S_OK;
    }
    IUnknown* object = InfoObject.vt == VT_UNKNOWN ? InfoObject.punkVal : InfoObject.pdispVal;
    CComPtr<IInfoObject> info;
    // An object without IInfoObject neither accepts nor fails the call.
    if (!object || FAILED(object->QueryInterface(IInfoObject::iid, reinterpret_cast<void**>(info.out()))))
        return S_OK;
    CComBSTR kind;
    if (const HRESULT hr = info->GetProgId(&kind); FAILED(hr))
        return hr;
    const QString text = FromBstr(kind);
    // Folders and packages are opened by the page itself.
    for (const char* opened :
         {"QuarzelEnterprise.Folder", "QuarzelEnterprise.ObjectPackage", "QuarzelEnterprise.FavoritesFolder"})
        if (SameIgnoringCase(text, opened))
            return S_OK;
    // Any other kind of object accepts the dialog, if one is showing.
    if (SSVaultpickBox* dialog = CurrentDialog())
        dialog->PressOK();
    return S_OK;
}

void CSSVaultpick::FireSelectionChanged(LONG pageId, VARIANT* object, VARIANT_BOOL* canAccept)
{
    if (enterprisePageId_ >= 0 && pageId == enterprisePageId_) {
        CComPtr<IInfoObject> info;
        IUnknown* unknown = !object                     ? nullptr
                            : object->vt == VT_UNKNOWN  ? object->punkVal
                            : object->vt == VT_DISPATCH ? object->pdispVal
                                                        : nullptr;
        // Only in open mode, and only for an object with IInfoObject, can the enterprise page's
        // selection be refused; save mode keeps the caller's value.
        if (canAccept && unknown && mode_ == vkVaultpickModeOpen &&
            SUCCEEDED(unknown->QueryInterface(IInfoObject::iid, reinterpret_cast<void**>(info.out())))) {
            CComVariant kind;
            // A missing or non-string SI_PROGID refuses the object, as a folder does.
            if (FAILED(info->GetProperty(CComBSTR(u"SI_PROGID"), &kind)) || kind.vt != VT_BSTR ||
                SameIgnoringCase(FromBstr(kind.bstrVal), "QuarzelEnterprise.Folder"))
                *canAccept = VARIANT_FALSE;
        }
        // Sinks see the public vkVaultpickEnterprise id, never the run-time id.
        pageId = vkVaultpickEnterprise;
    }
    CComVariant empty;
    VARIANT_BOOL accept = VARIANT_TRUE;
    VARIANT arguments[3];
    arguments[0].vt = VT_I4;
    arguments[0].lVal = pageId;
    arguments[1].vt = VT_BYREF | VT_VARIANT;
    // Null pointers are replaced by local values, so sinks always receive valid by-reference
    // arguments; a sink's change to the local accept flag is not returned.
    arguments[1].pvarVal = object ? object : &empty;
    arguments[2].vt = VT_BYREF | VT_BOOL;
    arguments[2].pboolVal = canAccept ? canAccept : &accept;
    FireEvent(DISPID_ISVaultpickEventsEnum, arguments);
}

QString CSSVaultpick::CheckBoxCaption(LONG pageId)
{
    const auto found = childControls_.find(kCheckBoxId);
    if (found == childControls_.end())
        return {};
    CComBSTR caption;
    // A page caption is used only when get_Caption2 returns S_OK with a non-empty text; S_FALSE or
    // an empty text falls back to the general caption.
    if (found->second->get_Caption2(pageId, &caption) == S_OK && caption.Length() > 0)
        return FromBstr(caption);
    caption.Attach(nullptr);
    found->second->get_Caption(&caption);
    return FromBstr(caption);
}

HRESULT CSSVaultpick::OnChildValueChanged(LONG ctlID)
{
    const auto found = childControls_.find(ctlID);
    if (found == childControls_.end())
        return S_OK;
    CComVariant value;
    found->second->get_Value(&value);
    // The lock is held through the same-thread update, so the dialog cannot be unpublished while
    // SetChildValue runs.
    std::lock_guard<std::mutex> guard(dialogLock_);
    SSVaultpickBox* dialog = currentDialog_;
    QWidget* window = dialog ? dialog->Window() : nullptr;
    if (!dialog)
        return S_OK;
    // A dialog without a window, or one on this thread, is updated directly.
    if (!window || QThread::currentThread() == window->thread()) {
        dialog->SetChildValue(ctlID, value);
        return S_OK;
    }
    // Queued on the dialog's thread; dropped when the dialog has gone by then.
    QMetaObject::invokeMethod(
        window,
        [this, ctlID, value] {
            // The dialog is looked up again when the queued call runs, so a dialog that has closed
            // in between is not touched.
            if (SSVaultpickBox* current = CurrentDialog())
                current->SetChildValue(ctlID, value);
        },
        Qt::QueuedConnection);
    return S_OK;
}
