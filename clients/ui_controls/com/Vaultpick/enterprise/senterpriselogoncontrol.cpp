/*
 * Implements the logon control's COM side: the stock appearance properties, the four logon values
 * with their registry history, and the Qt form that shows them. The values live in members. While
 * form_ exists, each getter first pulls the field's text and each setter also pushes into the
 * field, and OnWindowDestroying copies the fields back before the form goes. FinalConstruct reads
 * the history and CreateControlWindow fills the form through FillForm. Logon reads the fields,
 * rebuilds the used-systems text, logs on through the lazily made session manager and writes the
 * history only when a session comes back.
 */
#include "senterpriselogoncontrol.h"

#include "template_window.h"

#include "com/font.h"
#include "com/registry.h"
#include "ruzo_zedu/lib/enterpriseutil.h"
#include "ruzo_zedu/lib/error_layer.h"
#include "ruzo_zedu/lib/token_iterator.h"
#include "uilib/gdi/device.h"
#include "uilib/processing_cursor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include <climits>
#include <pwd.h>
#include <unistd.h>

namespace
{
const uilib::ControlClass logonControlClass{
    CLSID_EnterpriseLogonControl, DIID__ISEnterpriseLogonControlEvents, {}, SIZEL{8784, 6456}};

// Order matters: FinalConstruct reads and WriteHistory writes by index, so index 0 is system_, 1
// userName_, 2 usedSystems_ and 3 progId_.
constexpr const char16_t* valueNames[] = {u"LastZrsName", u"LastUserName", u"UsedZrsNames",
                                          u"LastAuthentication"};

// A null BSTR gives an empty text; the length comes from SysStringLen, so embedded nulls are kept.
std::u16string Text(BSTR text)
{
    return text ? std::u16string(text, SysStringLen(text)) : std::u16string();
}
QString Q(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

// A copy handed out; an empty value as a null text.
HRESULT HandOut(const std::u16string& value, BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // An empty value hands out null, so a caller cannot tell an empty value from an unset one.
    if (value.empty())
        return S_OK;
    *out = SysAllocStringLen(value.data(), UINT(value.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// A value of the history key as text, whatever its type; empty when it cannot be read.
std::u16string ReadValue(HKEY key, const char16_t* name)
{
    DWORD type = 0, size = 0;
    // The first call only asks for the size in bytes; a missing value or a size of zero gives
    // empty text.
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || size == 0)
        return {};
    // Bytes are rounded up to whole char16_t units: 11 bytes give 6 units, so an odd size still
    // fits.
    std::u16string value((size + 1) / 2, u'\0');
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
        ERROR_SUCCESS)
        return {};
    // The text is cut to the bytes actually returned, then terminators are stripped: "abc" stored
    // as 8 bytes gives 4 units, then 3.
    value.resize(size / 2);
    while (!value.empty() && value.back() == u'\0')
        value.pop_back();
    return value;
}

std::u16string HostName()
{
    char name[HOST_NAME_MAX + 1] = {};
    // One byte less than the zeroed buffer is passed, so the last byte stays zero even if the name
    // is cut short.
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return com::ToUtf16(name);
}

std::u16string HostUserName()
{
    // Uses the name of the effective user; no password entry gives empty text.
    const passwd* entry = getpwuid(geteuid());
    return entry && entry->pw_name ? com::ToUtf16(entry->pw_name) : std::u16string();
}
} // namespace

CSEnterpriseLogonControl::CSEnterpriseLogonControl() : ControlBase(logonControlClass) {}

HRESULT CSEnterpriseLogonControl::FinalConstruct()
{
    // Read-only: making the control must not change the history; only a logon writes it.
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kLogonHistoryKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        system_ = ReadValue(key, valueNames[0]);
        userName_ = ReadValue(key, valueNames[1]);
        usedSystems_ = ReadValue(key, valueNames[2]);
        progId_ = ReadValue(key, valueNames[3]);
        RegCloseKey(key);
    }
    // The fallbacks apply only to values the history left empty, including when the key could not
    // be opened.
    if (system_.empty())
        system_ = HostName();
    if (userName_.empty())
        userName_ = HostUserName();
    return S_OK;
}

// --- Stock properties ----------------------------------------------------------------------

HRESULT CSEnterpriseLogonControl::put_BackColor(LONG color)
{
    backColor_ = color;
    FireOnChanged(DISPID_BACKCOLOR);
    return S_OK;
}
HRESULT CSEnterpriseLogonControl::get_BackColor(LONG* color)
{
    return color ? (*color = backColor_, S_OK) : E_POINTER;
}
HRESULT CSEnterpriseLogonControl::put_BorderWidth(LONG width)
{
    borderWidth_ = width;
    FireOnChanged(DISPID_BORDERWIDTH);
    return S_OK;
}
HRESULT CSEnterpriseLogonControl::get_BorderWidth(LONG* width)
{
    return width ? (*width = borderWidth_, S_OK) : E_POINTER;
}
HRESULT CSEnterpriseLogonControl::putref_Font(IDispatch* font)
{
    // Only a font object: any other object (the control itself, say) held here could hold the
    // control in turn, and neither would ever be freed. Null takes the font away.
    CComPtr<IFontDisp> held;
    CComPtr<IFont> isFont;
    // Both interfaces are required; the IFontDisp pointer is the one stored, so get_Font hands
    // back that one.
    if (font && (FAILED(font->QueryInterface(IFont::iid, isFont.out())) ||
                 FAILED(font->QueryInterface(IFontDisp::iid, held.out()))))
        return ReturnError(0, E_INVALIDARG, u"The font must be a font object.", SA_SOURCE_FILE, __LINE__,
                           nullptr);
    font_ = held.get();
    FireOnChanged(DISPID_FONT);
    return S_OK;
}
HRESULT CSEnterpriseLogonControl::get_Font(IDispatch** font)
{
    return font_.CopyTo(font);
}
HRESULT CSEnterpriseLogonControl::put_ForeColor(LONG color)
{
    foreColor_ = color;
    FireOnChanged(DISPID_FORECOLOR);
    return S_OK;
}
HRESULT CSEnterpriseLogonControl::get_ForeColor(LONG* color)
{
    return color ? (*color = foreColor_, S_OK) : E_POINTER;
}
HRESULT CSEnterpriseLogonControl::put_BorderVisible(VARIANT_BOOL visible)
{
    borderVisible_ = visible ? VARIANT_TRUE : VARIANT_FALSE;
    FireOnChanged(DISPID_BORDERVISIBLE);
    return S_OK;
}
HRESULT CSEnterpriseLogonControl::get_BorderVisible(VARIANT_BOOL* visible)
{
    return visible ? (*visible = borderVisible_, S_OK) : E_POINTER;
}

// --- The logon values ----------------------------------------------------------------------

ISessionManager* CSEnterpriseLogonControl::SessionManager()
{
    // The manager is made on first need; per SA_CHECK a failure is raised rather than returned,
    // and Logon's guard and CreateControlWindow's catch are the callers here.
    if (!manager_)
        SA_CHECK(CreateSessionManager(&manager_), ISessionManager::iid, nullptr);
    return manager_;
}

HRESULT CSEnterpriseLogonControl::get_SessionMgr(IUnknown** manager)
{
    if (!manager)
        return E_POINTER;
    *manager = nullptr;
    // Unlike SessionManager, a failed creation is returned here as an HRESULT.
    if (!manager_)
        if (HRESULT hr = CreateSessionManager(&manager_); FAILED(hr))
            return hr;
    return manager_->QueryInterface(IUnknown::iid, reinterpret_cast<void**>(manager));
}

HRESULT CSEnterpriseLogonControl::put_SessionMgr(IUnknown* manager)
{
    CComPtr<ISessionManager> held;
    // An object without ISessionManager leaves held null, so no manager is kept and the next use
    // makes a new one.
    if (manager)
        manager->QueryInterface(ISessionManager::iid, held.out());
    manager_ = held;
    return S_OK;
}

void CSEnterpriseLogonControl::ReadFields()
{
    if (!form_)
        return;
    vaultpick::GetWindowTextAsString(form_->UserName(), userName_);
    vaultpick::GetWindowTextAsString(form_->Password(), password_);
    vaultpick::GetWindowTextAsString(form_->System(), system_);
    std::u16string shown;
    vaultpick::GetWindowTextAsString(form_->Authentication(), shown);
    // Shown text with no entry in the map keeps the previous prog id.
    if (const auto found = authentications_.find(shown); found != authentications_.end())
        progId_ = found->second;
}

HRESULT CSEnterpriseLogonControl::get_UserName(BSTR* name)
{
    if (form_)
        vaultpick::GetWindowTextAsString(form_->UserName(), userName_);
    return HandOut(userName_, name);
}
HRESULT CSEnterpriseLogonControl::put_UserName(BSTR name)
{
    userName_ = Text(name);
    if (form_)
        form_->UserName()->setText(Q(userName_));
    return S_OK;
}
HRESULT CSEnterpriseLogonControl::get_Password(BSTR* password)
{
    if (form_)
        vaultpick::GetWindowTextAsString(form_->Password(), password_);
    return HandOut(password_, password);
}
HRESULT CSEnterpriseLogonControl::put_Password(BSTR password)
{
    password_ = Text(password);
    if (form_)
        form_->Password()->setText(Q(password_));
    return S_OK;
}
HRESULT CSEnterpriseLogonControl::get_ZrsName(BSTR* name)
{
    if (form_)
        vaultpick::GetWindowTextAsString(form_->System(), system_);
    return HandOut(system_, name);
}
HRESULT CSEnterpriseLogonControl::put_ZrsName(BSTR name)
{
    system_ = Text(name);
    if (form_)
        form_->System()->setEditText(Q(system_));
    return S_OK;
}
HRESULT CSEnterpriseLogonControl::get_Authentication(BSTR* progId)
{
    if (form_) {
        std::u16string shown;
        vaultpick::GetWindowTextAsString(form_->Authentication(), shown);
        if (const auto found = authentications_.find(shown); found != authentications_.end())
            progId_ = found->second;
    }
    return HandOut(progId_, progId);
}
HRESULT CSEnterpriseLogonControl::put_Authentication(BSTR progId)
{
    progId_ = Text(progId);
    if (form_) {
        // The selection is cleared first so that a prog id with no listed match leaves nothing
        // selected; matching ignores case.
        form_->Authentication()->setCurrentIndex(-1);
        for (int i = 0; i < form_->Authentication()->count(); ++i) {
            const auto found = authentications_.find(form_->Authentication()->itemText(i).toStdU16String());
            if (found != authentications_.end() &&
                QString::compare(Q(found->second), Q(progId_), Qt::CaseInsensitive) == 0) {
                form_->Authentication()->setCurrentIndex(i);
                break;
            }
        }
    }
    return S_OK;
}

void CSEnterpriseLogonControl::RebuildUsedSystems()
{
    if (!form_)
        return;
    // The current system leads, followed by every listed item, joined with ';'. With system_ "A"
    // and items "A" and "B" the text is "A;A;B"; FillForm adds each token only once, so the repeat
    // never reaches the list.
    std::u16string text = system_;
    for (int i = 0; i < form_->System()->count(); ++i)
        text += u";" + form_->System()->itemText(i).toStdU16String();
    usedSystems_ = text;
}

// --- Logging on ----------------------------------------------------------------------------

HRESULT CSEnterpriseLogonControl::Logon(IUnknown** ppEnterpriseSession)
{
    if (!ppEnterpriseSession)
        return E_POINTER;
    *ppEnterpriseSession = nullptr;
    SA_GUARD_BEGIN
    uilib::CSAWaitCursor wait;
    ISessionManager* manager = SessionManager();
    // The fields are read before the used-systems text is rebuilt, so the typed system leads it.
    ReadFields();
    RebuildUsedSystems();
    CComPtr<ISessionManager> logon;
    if (FAILED(manager->QueryInterface(ISessionManager::iid, logon.out())))
        return E_POINTER;
    CComPtr<IEnterpriseSession> session;
    SA_CHECK(logon->Logon(CComBSTR(userName_), CComBSTR(password_), CComBSTR(system_), CComBSTR(progId_),
                          &session),
             ISessionManager::iid, logon);
    // A logon that returns no session hands out null with S_OK and leaves the history as it was.
    if (!session)
        return S_OK;
    // History is written only after a session is obtained, so a failed logon never changes it.
    WriteHistory();
    return session->QueryInterface(IUnknown::iid, reinterpret_cast<void**>(ppEnterpriseSession));
    SA_GUARD_END
}

void CSEnterpriseLogonControl::WriteHistory() const
{
    // Four values, never the password; a registry that refuses is no reason to fail the logon.
    HKEY key = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kLogonHistoryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    const std::u16string* values[] = {&system_, &userName_, &usedSystems_, &progId_};
    // Each size counts the terminator, in bytes: "abc" gives (3 + 1) * 2 = 8.
    for (size_t i = 0; i < 4; ++i)
        RegSetValueExW(key, valueNames[i], 0, REG_SZ, reinterpret_cast<const BYTE*>(values[i]->c_str()),
                       DWORD((values[i]->size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
}

// --- The window ----------------------------------------------------------------------------

QWidget* CSEnterpriseLogonControl::CreateControlWindow(QWidget* parent)
{
    // form_ is a QPointer, so it becomes null once the parent deletes the form, and the
    // field-syncing code then stops touching it.
    form_ = new vaultpick::LogonForm(parent);
    try {
        FillForm();
    } catch (const _com_error&) {
        // Without the manager's list the user can still type the system and the names.
    }
    return form_;
}

void CSEnterpriseLogonControl::FillForm()
{
    ISessionManager* manager = SessionManager();
    CComPtr<IAuthenticationList> list;
    SA_CHECK(manager->GetAuthentications(&list), ISessionManager::iid, manager);
    LONG count = 0;
    SA_CHECK(list->get_Count(&count), IAuthenticationList::iid, list);
    // The list is indexed from 1 to count, and entries with an empty prog id are skipped.
    for (LONG i = 1; i <= count; ++i) {
        CComBSTR progId, shown;
        SA_CHECK(list->Item(CComVariant(i), &progId), IAuthenticationList::iid, list);
        if (progId.Length() == 0)
            continue;
        SA_CHECK(manager->GetAuthenticationName(progId, &shown), ISessionManager::iid, manager);
        // emplace keeps the first prog id for a repeated display text.
        authentications_.emplace(std::u16string(shown.view()), std::u16string(progId.view()));
    }
    QComboBox* authentication = form_->Authentication();
    // The map is ordered by display text, so the combo box lists the kinds in that order.
    for (const auto& entry : authentications_)
        authentication->addItem(Q(entry.first));
    // This needs the items added first, since it picks by row.
    SelectAuthentication();

    QComboBox* system = form_->System();
    TokenIterator tokens;
    tokens.SetText(usedSystems_.c_str());
    tokens.Separators().push_back(u";");
    std::u16string token;
    bool separator = false;
    // Separators and empty tokens are skipped, so "A;;B" adds A and B.
    while (tokens.NextToken(token, separator))
        if (!separator && !token.empty())
            vaultpick::AddSortedUnlessListed(system, Q(token));
    if (!system_.empty()) {
        vaultpick::AddSortedUnlessListed(system, Q(system_));
        // The held system is added if missing, then selected as the first item that starts with
        // its text.
        system->setCurrentIndex(system->findText(Q(system_), Qt::MatchStartsWith));
    }
    form_->UserName()->setText(Q(userName_));
    form_->Password()->setText(Q(password_));
    // Focus goes to the password, the one value never remembered.
    form_->Password()->setFocus();
    // Once the window shows, the system's text is not left selected.
    QTimer::singleShot(0, form_, [form = form_] {
        if (form && form->System()->lineEdit())
            form->System()->lineEdit()->deselect();
    });
}

void CSEnterpriseLogonControl::SelectAuthentication()
{
    QComboBox* authentication = form_->Authentication();
    // The default is the first row, or none on an empty list; an empty prog id keeps that default.
    int selected = authentication->count() > 0 ? 0 : -1;
    for (int i = 0; i < authentication->count(); ++i) {
        const auto found = authentications_.find(authentication->itemText(i).toStdU16String());
        if (!progId_.empty() && found != authentications_.end() &&
            QString::compare(Q(found->second), Q(progId_), Qt::CaseInsensitive) == 0) {
            selected = i;
            break;
        }
    }
    authentication->setCurrentIndex(selected);
}

void CSEnterpriseLogonControl::OnWindowDestroying()
{
    // The fields are copied out before the form goes, so the getters and a later Logon see the
    // last typed values.
    ReadFields();
    RebuildUsedSystems();
    // The map is cleared because FillForm refills it for the next window, and emplace would
    // otherwise keep stale entries.
    authentications_.clear();
}

HRESULT CSEnterpriseLogonControl::OnDraw(HDC dc, const RECTL& bounds)
{
    // A picture of the control (no window): its frame.
    using namespace uilib;
    // A null brush draws only the outline; the old pen and brush are put back before returning.
    const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    return S_OK;
}
