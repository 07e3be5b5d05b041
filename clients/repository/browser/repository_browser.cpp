/*
 * Carries out the repository browser control: a logon session yields an info store, List finds a
 * folder and fetches its rows through ListFolder, and ShowInWindow copies those rows into the
 * BrowserWindow once one exists. Entries that reach into client code run their work through
 * com::CallingClients in a matching ...Now method. They share `store_`, `folder_`, `folderId_`,
 * `rows_`, `filter_`, `columns_` and `namesOnly_`. The window's actions come back through
 * Selected, DoubleClicked and Up, which fire events or list another folder.
 */
#include "repository_browser.h"

#include "repository/com_failure.h"

#include "com/client_calls.h"
#include "com/client_query.h"
#include "com/locale.h"
#include "com/utf.h"
#include "ruzo_zedu/lib/res_module.h"
#include "uilib/gdi/device.h"

namespace repository::browser
{

const uilib::ControlClass browser1000Class{
    CLSID_RepositoryBrowser1000, DIID_RepositoryBrowserEvents, {}, SIZEL{10160, 7620}};
const uilib::ControlClass browser900Class{
    CLSID_RepositoryBrowser900, DIID_RepositoryBrowserEvents, {}, SIZEL{10160, 7620}};
const uilib::ControlClass browser800Class{
    CLSID_RepositoryBrowser800, DIID_RepositoryBrowserEvents, {}, SIZEL{10160, 7620}};

namespace
{
// Resource id of the localized header text for the column of names.
constexpr UINT nameHeaderText = 100;

// The header of the column of names, in the user's language.
std::u16string NameHeader()
{
    OLECHAR text[256];
    // LoadString gives the length it copied; zero or less falls back to the built-in "Name".
    const int length =
        _res_util::ResourceManager().LoadString(com::UserDefaultLocale(), nameHeaderText, text, 256);
    return length > 0 ? std::u16string(text, size_t(length)) : u"Name";
}

std::u16string Text(BSTR text)
{
    // A null BSTR stands for the empty string.
    return text ? std::u16string(text) : std::u16string();
}
QString Q(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}
} // namespace

HRESULT CRepositoryBrowser::SetSession(IUnknown* session)
{
    return com::CallingClients(static_cast<IRepositoryBrowser*>(this), [&] { return UseSession(session); });
}

HRESULT CRepositoryBrowser::UseSession(IUnknown* session)
{
    CComPtr<IInfoStore> store;
    // A null session clears the browser: with no store it shows an empty list at the root.
    if (session) {
        CComPtr<IEnterpriseSession> logon;
        // Any failure to obtain the logon interface is reported as an invalid argument, not as its
        // own HRESULT.
        if (FAILED(com::QueryClient(session, logon)))
            return E_INVALIDARG;
        CComPtr<IUnknown> service;
        if (HRESULT hr = logon->GetService(CComBSTR(u""), CComBSTR(u"InfoStore"), &service); FAILED(hr))
            return hr;
        if (!service)
            return Fail(E_NOINTERFACE, "The logon session gave no store.");
        if (HRESULT hr = com::QueryClient(service, store); FAILED(hr))
            return hr;
    }
    // The rows, folder and store the browser held are let go only once it holds the new
    // session whole: the last Release of a client's object may come back into the browser.
    std::vector<ListedObject> oldRows;
    // The swaps move the old objects into locals that are released only on return, after List or
    // ShowInWindow has run.
    oldRows.swap(rows_);
    CComPtr<IInfoObject> oldFolder = std::move(folder_);
    CComPtr<IInfoStore> oldStore = std::move(store_);
    store_ = store;
    folderId_ = 0;
    // If listing the root fails, the new store is kept but no rows or folder are shown.
    if (store_)
        return List(0);
    ShowInWindow();
    return S_OK;
}

HRESULT CRepositoryBrowser::SetMultipleSelection(VARIANT_BOOL allowed)
{
    // Any value other than VARIANT_FALSE counts as true.
    multipleSelection_ = allowed != VARIANT_FALSE;
    if (view_)
        view_->SetMultipleSelection(multipleSelection_);
    return S_OK;
}

HRESULT CRepositoryBrowser::SetUpButtonShown(VARIANT_BOOL shown)
{
    upButtonShown_ = shown != VARIANT_FALSE;
    if (view_)
        view_->SetUpButtonShown(upButtonShown_);
    return S_OK;
}

HRESULT CRepositoryBrowser::SetFilter(BSTR condition)
{
    return com::CallingClients(static_cast<IRepositoryBrowser*>(this),
                               [&] { return SetFilterNow(condition); });
}

HRESULT CRepositoryBrowser::SetFilterNow(BSTR condition)
{
    const std::u16string text = Text(condition);
    // An empty filter clears the filter without being parsed.
    if (!text.empty() && !IsQueryCondition(text))
        return Fail(E_INVALIDARG, "The filter is no query condition: " + com::ToUtf8(text));
    const std::u16string before = filter_;
    filter_ = text;
    // With no session the filter is only kept, and it applies at the next listing.
    if (!store_)
        return S_OK;
    const HRESULT hr = List(folderId_);
    // List replaces the rows only when it succeeds, so after a failure the old filter again
    // matches what is shown.
    if (FAILED(hr))
        filter_ = before;
    return hr;
}

HRESULT CRepositoryBrowser::SetMoreProperties(BSTR names)
{
    const std::u16string text = Text(names);
    if (!text.empty() && !IsPropertyList(text))
        return Fail(E_INVALIDARG, "The property list names more than properties: " + com::ToUtf8(text));
    // Stored without a refresh.
    moreProperties_ = text;
    return S_OK;
}

HRESULT CRepositoryBrowser::Refresh()
{
    return com::CallingClients(static_cast<IRepositoryBrowser*>(this), [&] { return RefreshNow(); });
}

HRESULT CRepositoryBrowser::RefreshNow()
{
    return store_ ? List(folderId_) : S_OK;
}

std::vector<CRepositoryBrowser::Column> CRepositoryBrowser::ShownColumns() const
{
    // The name column always comes first; names-only mode drops the added columns.
    std::vector<Column> shown{{NameHeader(), u"SI_NAME"}};
    if (!namesOnly_)
        shown.insert(shown.end(), columns_.begin(), columns_.end());
    return shown;
}

HRESULT CRepositoryBrowser::GetColumnHeaders(BSTR* headers)
{
    if (!headers)
        return E_POINTER;
    std::u16string text;
    // Headers are joined with ", ", as in "Name, Owner".
    for (const auto& column : ShownColumns())
        text += (text.empty() ? u"" : u", ") + column.header;
    *headers = SysAllocStringLen(text.data(), UINT(text.size()));
    // SysAllocStringLen gives null when it cannot allocate.
    return *headers ? S_OK : E_OUTOFMEMORY;
}

HRESULT CRepositoryBrowser::SetNamesOnly(VARIANT_BOOL namesOnly)
{
    return com::CallingClients(static_cast<IRepositoryBrowser*>(this),
                               [&] { return SetNamesOnlyNow(namesOnly); });
}

HRESULT CRepositoryBrowser::SetNamesOnlyNow(VARIANT_BOOL namesOnly)
{
    namesOnly_ = namesOnly != VARIANT_FALSE;
    // Without a store only the flag changes.
    return RefreshNow();
}

HRESULT CRepositoryBrowser::AddBrowserColumn(BSTR header, BSTR property)
{
    return com::CallingClients(static_cast<IRepositoryBrowser*>(this),
                               [&] { return AddBrowserColumnNow(header, property); });
}

HRESULT CRepositoryBrowser::AddBrowserColumnNow(BSTR header, BSTR property)
{
    const std::u16string name = Text(property);
    // One property only: "SI_OWNER" passes, while "SI_OWNER, SI_KIND" and "*" are refused.
    if (name.empty() || name.find(u',') != std::u16string::npos || !IsPropertyList(name))
        return Fail(E_INVALIDARG, "A column shows one property: " + com::ToUtf8(name));
    // The column stays added even if the refresh that follows fails.
    columns_.push_back({Text(header), name});
    return RefreshNow();
}

HRESULT CRepositoryBrowser::ShowFolder(LONG folderId)
{
    return com::CallingClients(static_cast<IRepositoryBrowser*>(this),
                               [&] { return ShowFolderNow(folderId); });
}

HRESULT CRepositoryBrowser::ShowFolderNow(LONG folderId)
{
    if (!store_)
        return Fail(E_POINTER, "The browser has no logon session.");
    return List(folderId);
}

HRESULT CRepositoryBrowser::GetCurrentObject(IUnknown** object)
{
    return com::CallingClients(static_cast<IRepositoryBrowser*>(this),
                               [&] { return GetCurrentObjectNow(object); });
}

HRESULT CRepositoryBrowser::GetCurrentObjectNow(IUnknown** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!folder_)
        return S_OK;
    CComPtr<IInfoObject> folder = folder_; // the client's QueryInterface may change folders
    return com::QueryClient(folder, IUnknown::iid, reinterpret_cast<void**>(object));
}

HRESULT CRepositoryBrowser::List(LONG folderId)
{
    // The store's code may give the browser another session meanwhile: it lists from this one.
    const CComPtr<IInfoStore> store = store_;
    CComPtr<IInfoObject> folder = FindFolder(store, folderId);
    if (!folder)
        return Fail(E_INVALIDARG, "There is no folder " + std::to_string(folderId) + ".");
    const auto shown = ShownColumns();
    std::vector<std::u16string> properties; // the name comes with every object
    // Starts at 1 because ListFolder puts the object's title in the first cell of every row.
    for (size_t i = 1; i < shown.size(); ++i)
        properties.push_back(shown[i].property);
    std::vector<ListedObject> rows;
    // A copy, so that a filter set from client code during the store's calls does not change this
    // listing halfway.
    const std::u16string filter = filter_;
    if (HRESULT hr = ListFolder(store, folderId, filter, properties, rows); FAILED(hr))
        return hr;
    // What was shown is let go after the browser shows the new folder whole.
    rows_.swap(rows);
    std::swap(folder_, folder);
    folderId_ = folderId;
    ShowInWindow();
    return S_OK;
}

void CRepositoryBrowser::ShowInWindow()
{
    if (!view_)
        return;
    QStringList headers;
    for (const auto& column : ShownColumns())
        headers.push_back(Q(column.header));
    std::vector<std::pair<bool, QStringList>> rows;
    rows.reserve(rows_.size());
    for (const auto& row : rows_) {
        QStringList cells;
        for (const auto& cell : row.cells)
            cells.push_back(Q(cell));
        rows.emplace_back(row.folder, std::move(cells));
    }
    CComBSTR title;
    if (folder_)
        folder_->GetTitle(&title);
    // At folder 0 the window disables the up button.
    view_->ShowRows(Q(Text(title)), headers, rows, folderId_ == 0);
}

void CRepositoryBrowser::Selected(int row)
{
    // Out-of-range rows, including the -1 the window sends when no row is current, fire no event.
    if (row < 0 || size_t(row) >= rows_.size())
        return;
    CComPtr<IInfoObject> object = rows_[size_t(row)].object; // the list may change meanwhile
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_UNKNOWN;
    // The VARIANT only borrows the pointer; `object` holds the reference until the event returns.
    argument.punkVal = object.get();
    FireEvent(DISPID_BROWSER_SELECTED, std::span<VARIANT>(&argument, 1));
}

void CRepositoryBrowser::DoubleClicked(int row)
{
    if (row < 0 || size_t(row) >= rows_.size())
        return;
    CComPtr<IInfoObject> object = rows_[size_t(row)].object;
    const bool folder = rows_[size_t(row)].folder;
    // Passed by reference, so a handler can set it false to keep a double-clicked folder from
    // being opened.
    VARIANT_BOOL proceed = VARIANT_TRUE;
    VARIANT arguments[2];
    VariantInit(&arguments[0]);
    arguments[0].vt = VT_UNKNOWN;
    arguments[0].punkVal = object.get();
    VariantInit(&arguments[1]);
    arguments[1].vt = VT_BOOL | VT_BYREF;
    arguments[1].pboolVal = &proceed;
    FireEvent(DISPID_BROWSER_DOUBLECLICKED, std::span<VARIANT>(arguments, 2));
    // Only folders are opened; for a document the event is all that happens.
    if (proceed != VARIANT_FALSE && folder) {
        LONG id = 0;
        object->GetId(&id);
        List(id);
    }
}

void CRepositoryBrowser::Up()
{
    // At the root, or with no folder shown, Up does nothing.
    if (!folder_ || folderId_ == 0)
        return;
    LONG parent = 0;
    // If the parent id is not given, `parent` stays 0 and the root is listed.
    folder_->GetParentId(&parent);
    List(parent);
}

QWidget* CRepositoryBrowser::CreateControlWindow(QWidget* parent)
{
    // The window calls back into this object; the selection mode, the button's visibility and the
    // current rows are applied to it at once.
    BrowserWindow::Actions actions{[this](int row) { Selected(row); },
                                   [this](int row) { DoubleClicked(row); }, [this] { Up(); }};
    view_ = new BrowserWindow(parent, std::move(actions));
    view_->SetMultipleSelection(multipleSelection_);
    view_->SetUpButtonShown(upButtonShown_);
    ShowInWindow();
    return view_;
}

HRESULT CRepositoryBrowser::OnDraw(HDC dc, const RECTL& bounds)
{
    // Without a window (a picture of the control) the frame and the column of names show.
    using namespace uilib;
    // The pen and brush that were selected are restored before returning, leaving the caller's DC
    // as it was given.
    const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Rectangle(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    SetBkMode(dc, TRANSPARENT);
    const std::u16string header = NameHeader();
    // The header is drawn 4 units inside the frame's top-left corner.
    TextOutW(dc, bounds.left + 4, bounds.top + 4, header.c_str(), int(header.size()));
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    return S_OK;
}

} // namespace repository::browser
