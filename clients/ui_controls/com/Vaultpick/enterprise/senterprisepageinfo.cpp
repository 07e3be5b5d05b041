/*
 * Implements the repository page of the file dialog as a COM object. Init picks and creates a
 * repository browser class by server version. OnControlHosted then sets that browser up with the
 * session, filter, properties and columns, and connects to its events. The selection events set
 * the current object and file name that get_PathName, get_FileName and get_SelectedObject report.
 * Members that reach a client's code run through Held or com::CallingClients and work on local
 * references, while the session's info store is found lazily in Store and cleared whenever the
 * session changes.
 */
#include "senterprisepageinfo.h"

#include "logon_interfaces.h"
#include "new_folder_dialog.h"
#include "template_window.h"

#include "com/client_calls.h"
#include "com/client_query.h"
#include "com/runtime.h"
#include "com/utf.h"
#include "ruzo_zedu/lib/enterpriseutil.h"
#include "ruzo_zedu/lib/error_layer.h"
#include "ruzo_zedu/lib/sabstr.h"
#include "uilib/control/window_handle.h"
#include "uilib/gdi/device.h"
#include "uilib/ole_picture.h"
#include "uilib/processing_cursor.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <utility>

namespace
{
// String resource ids for the page's error texts and its name, loaded through
// ThrowErrorFromResource, SABStr::LoadString and vaultpick::ResourceText.
constexpr UINT IDS_NO_SESSION = 519;
constexpr UINT IDS_NO_INFOSTORE = 521;
constexpr UINT IDS_NO_PROGID = 525;
constexpr UINT IDS_NO_ADD_RIGHT = 526;
constexpr UINT IDS_PAGE_NAME = 4096;
// The right passed to IInfoObjectRights::HasRight in FindFile before a folder is searched for a
// name.
constexpr LONG kAddObjectsRight = 1;

// Program ids compared, ignoring case, with an object's SI_PROGID property to tell folders and
// object packages from other objects.
constexpr char16_t folderKind[] = u"QuarzelEnterprise.Folder";
constexpr char16_t favoritesFolderKind[] = u"QuarzelEnterprise.FavoritesFolder";
constexpr char16_t objectPackageKind[] = u"QuarzelEnterprise.ObjectPackage";

// QString's case-insensitive comparison folds case beyond ASCII, unlike the ASCII-only comparison
// in the filter builder.
bool SameKind(const std::u16string& a, const char16_t* b)
{
    return QString::compare(QString::fromStdU16String(a), QString::fromUtf16(b), Qt::CaseInsensitive) == 0;
}

std::u16string Text(BSTR text)
{
    // A null BSTR becomes an empty string, and the length comes from SysStringLen, so embedded
    // null characters are kept.
    return text ? std::u16string(text, SysStringLen(text)) : std::u16string();
}

// Returns E_POINTER for a null out pointer and E_OUTOFMEMORY when allocation fails; an empty value
// still gives an allocated zero-length BSTR.
HRESULT CopyOut(const std::u16string& value, BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = SysAllocStringLen(value.data(), UINT(value.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// The page's icon: a small drum of documents, drawn here since the module carries no icon
// images.
HRESULT MakePageIcon(IPictureDisp** picture)
{
    // The transparent fill leaves only the drawn shapes opaque, and the .5 offsets put the
    // one-pixel outlines on pixel centres so antialiasing keeps them sharp.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The painter has its own scope so it has finished with the image before the icon is made
        // from it.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(20, 60, 120));
        painter.setBrush(QColor(70, 130, 200));
        painter.drawRect(QRectF(2.5, 4.5, 11, 9));
        painter.setBrush(QColor(140, 190, 240));
        painter.drawEllipse(QRectF(2.5, 2.5, 11, 4));
    }
    const uilib::HICON icon = uilib::CreateIconFromImage(image);
    if (!icon)
        return E_OUTOFMEMORY;
    PICTDESC description{};
    description.cbSizeofstruct = sizeof description;
    description.picType = PICTYPE_ICON;
    description.icon.hicon = icon;
    // With fOwn TRUE the picture owns the icon once it is created, so the icon is destroyed here
    // only when creation fails.
    const HRESULT hr =
        OleCreatePictureIndirect(&description, IPictureDisp::iid, TRUE, reinterpret_cast<void**>(picture));
    if (FAILED(hr))
        uilib::DestroyIcon(icon);
    return hr;
}

// Which browser class serves a server version, and the version the page then keeps.
struct BrowserGeneration {
    const CLSID* clsid;
    LONG version;
};
// Example: 850 maps to the 800 browser and the page keeps 800; any version other than 800, 850 or
// 900 gets the 1000 browser.
BrowserGeneration GenerationFor(LONG version)
{
    if (version == 800 || version == 850)
        return {&CLSID_RepositoryBrowser800, 800};
    if (version == 900)
        return {&CLSID_RepositoryBrowser900, 900};
    return {&CLSID_RepositoryBrowser1000, 1000};
}
} // namespace

CSEnterprisePageInfo::CSEnterprisePageInfo() = default;

// Disconnects from the browser's events when the page goes away while still connected, since
// Dispose moves the sink out and leaves events_ empty.
CSEnterprisePageInfo::~CSEnterprisePageInfo()
{
    if (events_)
        events_->Unadvise();
}

// The session, the store, the browser and the objects it shows may all be a client's: their
// code may drop this page or replace what it holds. A member that calls them holds the page,
// and calls each through a reference of its own.
template <class Member> HRESULT CSEnterprisePageInfo::Held(Member&& member)
{
    // The cast picks one of the several COM bases, so the page pointer handed over is unambiguous.
    return CallingClientsGuarded(static_cast<ISEnterprisePageInfo*>(this), member);
}

// --- ISEnterprisePageInfo ------------------------------------------------------------------

// A session is a client's object: its QueryInterface, AddRef and Release may drop this page
// or set another session. Each member holds the page, asks the session through a reference of
// its own, and lets the old session and store go only once the page holds the new ones.
HRESULT CSEnterprisePageInfo::get_EnterpriseSession(IUnknown** session)
{
    // The out pointer is cleared before any client code runs, so with no session the caller gets
    // null and S_OK.
    if (!session)
        return E_POINTER;
    *session = nullptr;
    return com::CallingClients(static_cast<ISEnterprisePageInfo*>(this), [&] {
        // The local reference keeps the session alive through its own QueryInterface, even if that
        // call replaces session_.
        const CComPtr<IEnterpriseSession> held = session_;
        return held ? held->QueryInterface(IUnknown::iid, reinterpret_cast<void**>(session)) : S_OK;
    });
}

HRESULT CSEnterprisePageInfo::put_EnterpriseSession(IUnknown* session)
{
    return com::CallingClients(static_cast<ISEnterprisePageInfo*>(this), [&] {
        CComPtr<IEnterpriseSession> asked;
        // A failed query still clears the session, because asked stays null and hr is returned
        // after the swap; a null argument clears it with S_OK.
        const HRESULT hr = session ? com::QueryClient(session, asked) : S_OK;
        // The old store and session move into locals and are released at lambda exit, after the
        // page holds its new state; the store is cleared because it came from the old session.
        CComPtr<IInfoStore> oldStore = std::exchange(store_, CComPtr<IInfoStore>());
        CComPtr<IEnterpriseSession> oldSession = std::exchange(session_, std::move(asked));
        return hr;
    });
}

HRESULT CSEnterprisePageInfo::put_Filter(BSTR filter)
{
    return Held([&] {
        // The filter is stored even before a browser exists, so Host can apply it later; a browser
        // that already exists gets it at once.
        filter_ = Text(filter);
        const CComPtr<IRepositoryBrowser> browser = browser_;
        return browser ? browser->SetFilter(filter) : S_OK;
    });
}

HRESULT CSEnterprisePageInfo::put_LatestVersionVKOnly(VARIANT_BOOL latestOnly)
{
    // Stored as given; Start treats any value other than VARIANT_FALSE as true.
    latestVersionOnly_ = latestOnly;
    return S_OK;
}

HRESULT CSEnterprisePageInfo::get_LatestVersionVKOnly(VARIANT_BOOL* latestOnly)
{
    return latestOnly ? (*latestOnly = latestVersionOnly_, S_OK) : E_POINTER;
}

HRESULT CSEnterprisePageInfo::Init()
{
    // Start runs held because asking the session for its version and creating the browser may run
    // a client's code.
    return Held([&] { return Start(); });
}

HRESULT CSEnterprisePageInfo::Start()
{
    CComPtr<IRepositoryBrowser> browser;
    // With a session, the server version picks exactly one browser class; if that class cannot be
    // created its error is returned and browser_ is left unchanged.
    if (const CComPtr<IEnterpriseSession> session = session_) {
        const BrowserGeneration generation = GenerationFor(GetServerVersion(session));
        serverVersion_ = generation.version;
        if (HRESULT hr = CoCreateInstance(*generation.clsid, nullptr, CLSCTX_ALL, IRepositoryBrowser::iid,
                                          browser.out());
            FAILED(hr))
            return hr;
    } else {
        // The newest browser first; older ones only when the caller accepts them.
        const BrowserGeneration generations[] = {GenerationFor(1000), GenerationFor(900), GenerationFor(800)};
        // first keeps the first failure, so the caller sees why the newest class failed rather
        // than an older one's error.
        HRESULT first = S_OK;
        for (const auto& generation : generations) {
            const HRESULT hr = CoCreateInstance(*generation.clsid, nullptr, CLSCTX_ALL,
                                                IRepositoryBrowser::iid, browser.out());
            if (SUCCEEDED(hr)) {
                serverVersion_ = generation.version;
                break;
            }
            if (first == S_OK)
                first = hr;
            // With latestVersionOnly_ set (the default), the loop stops after the 1000 class
            // fails; otherwise it tries 900 and then 800, and returns the first error once 800
            // fails too.
            if (latestVersionOnly_ != VARIANT_FALSE || generation.version == 800)
                return first;
        }
    }
    browser_ = browser;
    // Example: a list of "A" becomes "A, SI_TURNONREPOSITORY", and an empty one becomes just
    // "SI_TURNONREPOSITORY".
    moreProperties_ += (moreProperties_.empty() ? u"" : u", ") + std::u16string(u"SI_TURNONREPOSITORY");
    // The earlier icon is released first because MakePageIcon writes a fresh pointer into icon_;
    // the page name is loaded only when the icon was made, and the icon's result is what Init
    // returns.
    icon_.Release();
    const HRESULT iconResult = MakePageIcon(&icon_);
    if (SUCCEEDED(iconResult))
        pageName_ = vaultpick::ResourceText(IDS_PAGE_NAME).toStdU16String();
    return iconResult;
}

HRESULT CSEnterprisePageInfo::put_MultiColumn(VARIANT_BOOL multiColumn)
{
    // Any non-false value counts as true, and get_MultiColumn reports it as VARIANT_TRUE.
    multiColumn_ = multiColumn != VARIANT_FALSE;
    return S_OK;
}

HRESULT CSEnterprisePageInfo::get_MultiColumn(VARIANT_BOOL* multiColumn)
{
    return multiColumn ? (*multiColumn = multiColumn_ ? VARIANT_TRUE : VARIANT_FALSE, S_OK) : E_POINTER;
}

HRESULT CSEnterprisePageInfo::AddColumn(BSTR bsHeader, BSTR bsPropertyName)
{
    // Headers and property names are kept as two lists that Host pairs by index.
    try {
        columnHeaders_.push_back(Text(bsHeader));
        columnProperties_.push_back(Text(bsPropertyName));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CSEnterprisePageInfo::put_MoreProperties(BSTR names)
{
    const std::u16string added = Text(names);
    // Names accumulate across calls, joined by ", ", so "A" then "B" gives "A, B".
    moreProperties_ = moreProperties_.empty() ? added : moreProperties_ + u", " + added;
    // Before a browser exists, or for a server before 900, the text is only stored; Host passes it
    // on when the server is 900 or later.
    if (!browser_ || serverVersion_ < 900)
        return S_OK;
    return Held([&] {
        const CComPtr<IRepositoryBrowser> browser = browser_;
        return browser->SetMoreProperties(CComBSTR(moreProperties_));
    });
}

// --- ISVaultpickUserPageInfo ---------------------------------------------------------------

HRESULT CSEnterprisePageInfo::get_Options(LONG* pnOptions)
{
    // The page reports only the option to create folders.
    return pnOptions ? (*pnOptions = vkVaultpickPageCanCreateFolder, S_OK) : E_POINTER;
}

HRESULT CSEnterprisePageInfo::get_Icon(IPictureDisp** ppIcon)
{
    // CopyTo hands the caller a reference of its own to the held icon.
    return icon_.CopyTo(ppIcon);
}

HRESULT CSEnterprisePageInfo::get_PageName(BSTR* pbsPageName)
{
    return CopyOut(pageName_, pbsPageName);
}

// Shows the logon dialog and makes its session the page's. A dialog that cannot be created, a
// result other than 1 (thrown as an error carrying S_FALSE) or a failed call each throw, which
// ends get_ActiveXControl.
void CSEnterprisePageInfo::LogonOnDemand()
{
    CComPtr<ISEnterpriseLogonDialog> dialog;
    const HRESULT created = CoCreateInstance(CLSID_EnterpriseLogonDialog, nullptr, CLSCTX_ALL,
                                             ISEnterpriseLogonDialog::iid, dialog.out());
    ThrowIfFailed(SA_SOURCE_FILE, __LINE__, created, u"SEnterpriseLogonDialog");
    LONG code = 0;
    SA_CHECK(dialog->DoModalDlg(0, &code), ISEnterpriseLogonDialog::iid, dialog);
    if (code != 1)
        ThrowComErrorAt(SA_SOURCE_FILE, __LINE__, _com_error(S_FALSE));
    CComPtr<IUnknown> session;
    SA_CHECK(dialog->get_EnterpriseSession(&session), ISEnterpriseLogonDialog::iid, dialog);
    // put_EnterpriseSession also drops the store found for any earlier session.
    SA_CHECK(put_EnterpriseSession(session), IEnterpriseSession::iid, session);
}

HRESULT CSEnterprisePageInfo::get_ActiveXControl(IUnknown** ppActiveXControl)
{
    if (!ppActiveXControl)
        return E_POINTER;
    *ppActiveXControl = nullptr;
    return Held([&] {
        // A logon is asked for only while the page is not yet initialised and has no session; if
        // the logon throws, initialised_ stays false and the next call asks again.
        if (!initialised_ && !session_)
            LogonOnDemand();
        initialised_ = true;
        const CComPtr<IRepositoryBrowser> browser = browser_;
        // Without a browser, because Init failed or was not called, the page returns E_POINTER.
        if (!browser)
            return E_POINTER;
        return browser->QueryInterface(IUnknown::iid, reinterpret_cast<void**>(ppActiveXControl));
    });
}

CComPtr<IInfoStore> CSEnterprisePageInfo::Store()
{
    // The store is cached for the current session; put_EnterpriseSession clears it.
    if (store_)
        return store_;
    const CComPtr<IEnterpriseSession> session = session_;
    if (!session)
        ThrowErrorFromResource(1024, E_POINTER, IDS_NO_SESSION, SA_SOURCE_FILE, __LINE__);
    CComPtr<IUnknown> service;
    // The service is asked for by the name InfoStore with an empty first argument; a null result
    // throws the no-infostore error.
    SA_CHECK(session->GetService(CComBSTR(u""), CComBSTR(u"InfoStore"), &service), IEnterpriseSession::iid,
             session);
    if (!service)
        ThrowErrorFromResource(1024, E_POINTER, IDS_NO_INFOSTORE, SA_SOURCE_FILE, __LINE__);
    CComPtr<IInfoStore> store;
    SA_CHECK(com::QueryClient(service, store), IUnknown::iid, service);
    // A session set meanwhile has a store of its own, found when it is next needed.
    if (session_ == session)
        store_ = store;
    return store;
}

CComPtr<IInfoObject> CSEnterprisePageInfo::CurrentObject()
{
    // The browser is checked before the cache, so without a browser this throws even when an
    // object is held.
    const CComPtr<IRepositoryBrowser> browser = browser_;
    if (!browser)
        ThrowError(1024, E_POINTER, u"The page has no browser.", SA_SOURCE_FILE, __LINE__);
    // An object set by OnSelected wins; otherwise the browser's current object is asked for.
    if (current_)
        return current_;
    CComPtr<IUnknown> shown;
    SA_CHECK(browser->GetCurrentObject(&shown), IRepositoryBrowser::iid, browser);
    CComPtr<IInfoObject> current;
    if (shown)
        shown->QueryInterface(IInfoObject::iid, current.out());
    LONG id = 0;
    // An object with id 0 is the root, which counts as no current object; if GetId fails the
    // object is kept.
    if (current && SUCCEEDED(current->GetId(&id)) && id == 0)
        current.Release();
    // current_ is checked again because GetCurrentObject may run client code that selected
    // something meanwhile, and that selection is kept over the one found here.
    if (!current_)
        current_ = current;
    return current_;
}

HRESULT CSEnterprisePageInfo::get_PathName(BSTR* pbsPathName)
{
    return Held([&] {
        const CComPtr<IInfoObject> current = CurrentObject();
        // With no current object no path is written and the result is S_OK.
        if (!current)
            return S_OK;
        return MakeCuidUri(current, pbsPathName);
    });
}

HRESULT CSEnterprisePageInfo::get_FileName(BSTR* pbsFileName)
{
    return CopyOut(fileName_, pbsFileName);
}

HRESULT CSEnterprisePageInfo::get_SelectedObject(VARIANT* pvSelection)
{
    if (!pvSelection)
        return E_POINTER;
    // VariantInit leaves VT_EMPTY, which is what the caller gets when nothing is selected.
    VariantInit(pvSelection);
    return Held([&] {
        if (const CComPtr<IInfoObject> current = CurrentObject()) {
            pvSelection->vt = VT_UNKNOWN;
            return current->QueryInterface(IUnknown::iid, reinterpret_cast<void**>(&pvSelection->punkVal));
        }
        return S_OK;
    });
}

HRESULT CSEnterprisePageInfo::Dispose()
{
    // What the page held is taken out of it first and let go after: each Release may be a
    // client's code, which may use the page or drop it.
    return com::CallingClients(static_cast<ISEnterprisePageInfo*>(this), [&] {
        // Events are disconnected before the browser is released, so the browser stops calling
        // into the page first.
        const std::unique_ptr<com::EventSink> events = std::move(events_);
        if (events)
            events->Unadvise();
        const CComPtr<IRepositoryBrowser> browser = std::exchange(browser_, CComPtr<IRepositoryBrowser>());
        const CComPtr<IPictureDisp> icon = std::exchange(icon_, CComPtr<IPictureDisp>());
        // The listeners are taken out too, and the locals release everything when the lambda
        // returns.
        const auto listeners = std::exchange(listeners_, {});
        return S_OK;
    });
}

HRESULT CSEnterprisePageInfo::OnControlHosted(HWND hwndParent, LONG eMode)
{
    return Held([&] { return Host(hwndParent, eMode); });
}

HRESULT CSEnterprisePageInfo::Host(HWND hwndParent, LONG eMode)
{
    // A wait cursor is shown for the whole setup and goes when this returns.
    uilib::CSAWaitCursor wait;
    const CComPtr<IRepositoryBrowser> browser = browser_;
    if (!browser)
        return E_POINTER;
    // mode_ decides in OnSelected what a selection makes current, and parent_ is the owner window
    // for the new-folder dialog.
    mode_ = eMode;
    parent_ = hwndParent;
    const IID& iid = IRepositoryBrowser::iid;
    const CComPtr<IEnterpriseSession> session = session_;
    // The session may be null; the browser gets it as it is.
    SA_CHECK(browser->SetSession(session), iid, browser);
    SA_CHECK(browser->SetMultipleSelection(VARIANT_FALSE), iid, browser);
    SA_CHECK(browser->SetUpButtonShown(VARIANT_TRUE), iid, browser);
    // A filter or property list the repository refuses fails the page here, before any
    // query runs with it.
    SA_CHECK(browser->SetFilter(CComBSTR(filter_)), iid, browser);
    // Before 900 the property list is kept but never sent.
    if (serverVersion_ >= 900)
        SA_CHECK(browser->SetMoreProperties(CComBSTR(moreProperties_)), iid, browser);
    SA_CHECK(browser->ShowRoot(), iid, browser);
    SA_CHECK(browser->Refresh(), iid, browser);
    CComBSTR headers;
    SA_CHECK(browser->GetColumnHeaders(&headers), iid, browser);
    // These are the browser's own headers, read before any columns are added; the read after
    // adding goes to shownColumnsText_.
    columnHeadersText_ = headers.view();
    if (!multiColumn_) {
        SA_CHECK(browser->SetNamesOnly(VARIANT_TRUE), iid, browser);
    } else {
        // Headers and properties pair by index and the longer list's extra entries are ignored;
        // for example, three headers and two properties add two columns.
        const size_t count = std::min(columnHeaders_.size(), columnProperties_.size());
        for (size_t i = 0; i < count; ++i)
            SA_CHECK(browser->AddBrowserColumn(CComBSTR(columnHeaders_[i]), CComBSTR(columnProperties_[i])),
                     iid, browser);
        shownColumnsText_.clear();
        CComBSTR shown;
        SA_CHECK(browser->GetColumnHeaders(&shown), iid, browser);
        shownColumnsText_ = shown.view();
    }
    // The sink replaced is let go once the page holds the new one.
    const std::unique_ptr<com::EventSink> replaced = std::move(events_);
    if (replaced)
        replaced->Unadvise();
    auto events = std::make_unique<com::EventSink>(DIID_RepositoryBrowserEvents);
    // The handlers capture this, and each one runs through Held so the page stays alive while
    // OnSelected and the listeners run.
    events->On(DISPID_BROWSER_SELECTED, [this](DISPPARAMS& p) {
        return Held([&] {
            OnSelected(com::EventArgument(p, 0).punkVal);
            return S_OK;
        });
    });
    // Unlike the selection handler, which returns Held's result, the double-click handler returns
    // S_OK whatever Held reports.
    events->On(DISPID_BROWSER_DOUBLECLICKED, [this](DISPPARAMS& p) {
        Held([&] {
            OnDoubleClicked(com::EventArgument(p, 0).punkVal, com::EventArgument(p, 1).pboolVal);
            return S_OK;
        });
        return S_OK;
    });
    // The reference is taken before the sink moves into events_, so Advise is called on the sink
    // the page now owns.
    com::EventSink& advised = *events;
    events_ = std::move(events);
    SA_CHECK(advised.Advise(browser), IConnectionPointContainer::iid, browser);
    return S_OK;
}

// --- Browser events ------------------------------------------------------------------------

std::u16string CSEnterprisePageInfo::KindOf(IInfoObject* object)
{
    // Throws when SI_PROGID cannot be read, is not a string or is empty, so every caller gets a
    // non-empty kind.
    CComVariant kind;
    if (FAILED(object->GetProperty(CComBSTR(u"SI_PROGID"), &kind)) || kind.vt != VT_BSTR ||
        SysStringLen(kind.bstrVal) == 0)
        ThrowErrorFromResource(1024, E_FAIL, IDS_NO_PROGID, SA_SOURCE_FILE, __LINE__);
    return std::u16string(kind.bstrVal, SysStringLen(kind.bstrVal));
}

bool CSEnterprisePageInfo::IsFolder(IInfoObject* object)
{
    // The root (id 0) is not a folder, and its kind is never read.
    LONG id = 0;
    object->GetId(&id);
    if (id == 0)
        return false;
    const std::u16string kind = KindOf(object);
    return SameKind(kind, folderKind) || SameKind(kind, favoritesFolderKind);
}

bool CSEnterprisePageInfo::IsFolderOrRoot(IInfoObject* object)
{
    LONG id = 0;
    // Null and the root count as places where a folder can be made; any other object must be a
    // folder, and an object package does not qualify.
    return !object || (SUCCEEDED(object->GetId(&id)) && id == 0) || IsFolder(object);
}

bool CSEnterprisePageInfo::IsObjectPackage(IInfoObject* object)
{
    LONG id = 0;
    object->GetId(&id);
    return id != 0 && SameKind(KindOf(object), objectPackageKind);
}

void CSEnterprisePageInfo::OnSelected(IUnknown* selected)
{
    CComPtr<IInfoObject> object;
    // A selection that is not a repository object is ignored, and listeners are not told.
    if (!selected || FAILED(com::QueryClient(selected, object)))
        return;
    // Folders and object packages are places to browse rather than files.
    const bool container = IsFolder(object) || IsObjectPackage(object);
    bool fileNameChanged = false;
    // In open mode the current object is the selected document, or none for a container, and the
    // file name follows it; listeners are always told the name changed.
    if (mode_ == vkVaultpickModeOpen) {
        current_.Release();
        fileName_.clear();
        if (!container) {
            current_ = object;
            CComBSTR title;
            object->GetTitle(&title);
            fileName_ = title.view();
        }
        fileNameChanged = true;
    } else if (!container) {
        current_.Release();
        fileName_.clear();
        CComBSTR title;
        object->GetTitle(&title);
        fileName_ = title.view();
        LONG parentId = 0;
        SA_CHECK(object->GetParentId(&parentId), IInfoObject::iid, object);
        CComPtr<IInfoObject> folder;
        // A parent missing from the store throws after current_ and fileName_ have already
        // changed.
        if (!FindInfoObjectById(Store(), parentId, &folder))
            ThrowError(1024, E_FAIL, u"The document's folder is not in the repository.", SA_SOURCE_FILE,
                       __LINE__);
        current_ = folder;
        fileNameChanged = true;
    } else {
        // A container selected outside open mode becomes current, but the file name the user had
        // is kept and listeners are told it did not change.
        current_ = object;
    }
    const auto listeners = listeners_; // a listener may remove itself
    for (const auto& listener : listeners)
        listener->OnSelectionChanged(this, fileNameChanged ? VARIANT_TRUE : VARIANT_FALSE);
}

void CSEnterprisePageInfo::OnDoubleClicked(IUnknown* object, VARIANT_BOOL* proceed)
{
    // The browser's own action is always allowed to go on, whatever the listeners do.
    if (proceed)
        *proceed = VARIANT_TRUE;
    CComPtr<IDispatch> asDispatch;
    if (object)
        com::QueryClient(object, asDispatch);
    const auto listeners = listeners_;
    for (const auto& listener : listeners) {
        // Listeners with the Ex interface get the object as a VT_DISPATCH VARIANT, which is null
        // when the object has no IDispatch; asDispatch keeps that reference for the call.
        CComPtr<ISVaultpickUserPageListenerEx> ex;
        if (SUCCEEDED(com::QueryClient(listener, ex))) {
            VARIANT item;
            VariantInit(&item);
            item.vt = VT_DISPATCH;
            item.pdispVal = asDispatch.get();
            ex->OnDoubleClickedEx(this, item);
        } else {
            listener->OnDoubleClicked(this);
        }
    }
}

// --- Checks and folders --------------------------------------------------------------------

HRESULT CSEnterprisePageInfo::CheckIfFileExists(BSTR bsPathName, BSTR bsFileName, VARIANT_BOOL* pvbExists)
{
    // The answer starts as false, so any early S_OK means the file was not found.
    if (!pvbExists)
        return E_POINTER;
    *pvbExists = VARIANT_FALSE;
    return Held([&] { return FindFile(bsPathName, bsFileName, pvbExists); });
}

HRESULT CSEnterprisePageInfo::FindFile(BSTR bsPathName, BSTR bsFileName, VARIANT_BOOL* pvbExists)
{
    const CComPtr<IEnterpriseSession> session = session_;
    CComPtr<IInfoObject> folder;
    // A path that does not resolve to a folder is reported as not existing rather than as an
    // error.
    if (!FindInfoObjectByUri(session, nullptr, bsPathName, &folder) || !folder)
        return S_OK;
    CComPtr<IInfoObjectRights> rights;
    SA_CHECK(folder->GetRights(&rights), IInfoObject::iid, folder);
    if (!rights)
        ThrowError(1024, E_POINTER, u"The folder gave no rights.", SA_SOURCE_FILE, __LINE__);
    VARIANT_BOOL granted = VARIANT_FALSE;
    SA_CHECK(rights->HasRight(kAddObjectsRight, &granted), IInfoObjectRights::iid, rights);
    // Without the right to add objects, this throws a formatted message naming the folder's title,
    // before any name is looked up.
    if (granted == VARIANT_FALSE) {
        CComBSTR title;
        folder->GetTitle(&title);
        const SABStrShared format = SABStr::LoadString(1024, IDS_NO_ADD_RIGHT);
        const SABStrShared text = SABStrFormat(format.get()).AddArgument(title.view().data()).Format();
        ThrowError(1024, E_FAIL, text.get(), SA_SOURCE_FILE, __LINE__);
    }
    CComPtr<IInfoObject> found;
    // A null file name is searched for as an empty name.
    if (FindChildInfoObjectByName(Store(), folder, bsFileName ? bsFileName : u"", &found))
        *pvbExists = VARIANT_TRUE;
    return S_OK;
}

// A listener's AddRef and Release are a client's code, which may add or remove listeners or
// drop the page: the list's reference is taken before the list is looked at, and a removed
// listener is let go once the list is whole again.
HRESULT CSEnterprisePageInfo::AddListener(ISVaultpickUserPageListener* pListener)
{
    // A null listener gives S_FALSE, and so does one already in the list.
    if (!pListener)
        return S_FALSE;
    return com::CallingClients(static_cast<ISEnterprisePageInfo*>(this), [&] {
        CComPtr<ISVaultpickUserPageListener> held = pListener;
        // Duplicates are found by pointer identity; on a duplicate, held releases the extra
        // reference as the lambda returns.
        for (const auto& listener : listeners_)
            if (listener.get() == pListener)
                return S_FALSE;
        try {
            listeners_.push_back(std::move(held));
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    });
}

HRESULT CSEnterprisePageInfo::RemoveListener(ISVaultpickUserPageListener* pListener)
{
    if (!pListener)
        return S_FALSE;
    return com::CallingClients(static_cast<ISEnterprisePageInfo*>(this), [&] {
        CComPtr<ISVaultpickUserPageListener> removed;
        for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
            if (it->get() == pListener) {
                // The entry is moved out before erase, so its Release runs at lambda exit, after
                // the vector is whole again.
                removed = std::move(*it);
                listeners_.erase(it);
                return S_OK;
            }
        return S_FALSE;
    });
}

HRESULT CSEnterprisePageInfo::CreateFolder()
{
    // Without a browser there is nowhere to show a new folder, so the call returns S_OK and does
    // nothing.
    if (!browser_)
        return S_OK;
    return Held([&] { return MakeFolder(); });
}

HRESULT CSEnterprisePageInfo::MakeFolder()
{
    const CComPtr<IEnterpriseSession> session = session_;
    const CComPtr<IInfoStore> store = Store();
    // The current object decides the parent: a folder, or the root when it is null or has id 0.
    const CComPtr<IInfoObject> current = CurrentObject();
    if (!IsFolderOrRoot(current))
        return S_OK; // a document holds no folders
    vaultpick::CNewFolderDialog dialog;
    // Any result from the dialog other than 1 counts as cancelled.
    if (dialog.DoModal(uilib::WindowOfHandle(parent_)) != 1)
        return S_OK;
    // In the root, the folder is created with a null parent and ShowFolder gets 0.
    const bool inFolder = current && IsFolder(current);
    CComPtr<IInfoObject> made;
    CreateRepositoryFolder(session, store, inFolder ? current.get() : nullptr, dialog.FolderName().c_str(),
                           &made);
    LONG parentId = 0;
    if (inFolder)
        current->GetId(&parentId);
    const CComPtr<IRepositoryBrowser> browser = browser_;
    if (browser)
        SA_CHECK(browser->ShowFolder(parentId), IRepositoryBrowser::iid, browser);
    return S_OK;
}
