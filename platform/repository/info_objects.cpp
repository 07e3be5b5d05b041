/*
 * Implements the list of info objects and each object in it as COM objects over shared ObjectState
 * records. The list holds the states; each object it hands out gets the connection, a reference to
 * the list and the same state pointer, so every wrapper of one entry sees the same edits and dirty
 * flag. Properties are read and written by SI_ names: a few fixed names map onto the record's
 * fields and the rest live in its property map. Store access goes through Connection::Run.
 */
#include "info_objects.h"

#include "com_failure.h"
#include "object_values.h"

#include "com/client_calls.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace repository
{
namespace
{

// Property names are compared in upper case, so si_name and SI_NAME are the same; the text is
// upcased one byte at a time.
std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

bool isPropertyName(const std::string& name)
{
    // A valid name is SI_ followed by at least one more character, all upper-case letters, digits
    // or underscores; since the text is upcased first, a name with a space or hyphen such as
    // SI_MY-KEY is still rejected.
    return name.size() > 3 && name.compare(0, 3, "SI_") == 0 &&
           std::all_of(name.begin(), name.end(),
                       [](unsigned char c) { return std::isupper(c) || std::isdigit(c) || c == '_'; });
}

HRESULT putText(const std::string& text, BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = CComBSTR(std::string_view(text)).Detach();
    // An empty text can come back as a null BSTR, which COM treats as empty, so a null result
    // means out of memory only when the text was not empty.
    return *out || text.empty() ? S_OK : E_OUTOFMEMORY;
}

void putNumber(int64_t number, VARIANT* value)
{
    // Numbers within the 32-bit range go out as VT_I4; larger ones, such as 3000000000, go out as
    // VT_I8.
    if (number >= INT32_MIN && number <= INT32_MAX) {
        value->vt = VT_I4;
        value->lVal = LONG(number);
    } else {
        value->vt = VT_I8;
        value->llVal = number;
    }
}

} // namespace

HRESULT MakeObjectList(std::shared_ptr<Connection> connection, States states, IInfoObjectList** list)
{
    return MakeObject<CInfoObjectList>(list, std::move(connection), std::move(states));
}

HRESULT CInfoObjectList::get_Count(LONG* count)
{
    if (!count)
        return E_POINTER;
    *count = LONG(states_.size());
    return S_OK;
}

HRESULT CInfoObjectList::objectAt(size_t index, IInfoObject** object)
{
    // The object holds a counted reference to this list, so the list lives at least as long as
    // every object it has handed out.
    return MakeObject<CInfoObject>(object, connection_, CComPtr<IInfoObjectList>(this), states_[index]);
}

HRESULT CInfoObjectList::Item(VARIANT index, IInfoObject** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    const auto number = NumberOf(index);
    if (!number)
        return Fail(E_INVALIDARG, "An object of a list is chosen by its number from 1.");
    if (*number < 1 || size_t(*number) > states_.size())
        return Fail(DISP_E_BADINDEX, "The list has no object " + std::to_string(*number) + ".");
    // Numbers count from 1, so Item(1) is the first state.
    return objectAt(size_t(*number - 1), object);
}

HRESULT CInfoObjectList::Next(ULONG count, IInfoObject** object, ULONG* fetched)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (fetched)
        *fetched = 0;
    // Only single fetches are served; any other count, 0 included, is refused before the cursor
    // moves.
    if (count != 1)
        return Fail(E_INVALIDARG, "Objects are fetched one at a time.");
    // S_FALSE with fetched at 0 ends the enumeration; the cursor stays at the end.
    if (cursor_ >= states_.size())
        return S_FALSE;
    const HRESULT hr = objectAt(cursor_++, object);
    if (SUCCEEDED(hr) && fetched)
        *fetched = 1;
    return hr;
}

HRESULT CInfoObjectList::Add(IDispatch* plugin, IInfoObject** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // The plug-in may be a client's object, whose code may drop this list or add to it: the
    // call holds the list, and the list is grown only after that code has run.
    return com::CallingClients(static_cast<IInfoObjectList*>(this), [&] {
        CComPtr<IPluginInfo> info;
        // The plug-in must answer for IPluginInfo; a null plug-in or one without that interface is
        // an invalid argument.
        if (!plugin || FAILED(plugin->QueryInterface(IPluginInfo::iid, info.out())))
            return Fail(E_INVALIDARG, "A new object needs the plug-in of its kind.");
        CComBSTR kind;
        if (const HRESULT hr = info->get_ProgId(&kind); FAILED(hr))
            return hr;
        return Guarded([&] {
            // A new object starts out new and dirty with only its kind set, and it is appended, so
            // the numbers of existing objects stay valid.
            auto state = std::make_shared<ObjectState>();
            state->isNew = true;
            state->dirty = true;
            state->record.progId = kind.utf8();
            states_.push_back(state);
            return objectAt(states_.size() - 1, object);
        });
    });
}

void* CInfoObject::FindInterface(REFIID iid)
{
    // The report interface is offered only when the kind matches reportKind, ignoring case; for
    // other objects the query finds no interface.
    if (iid == IReportInfoObject::iid && strcasecmp(state_->record.progId.c_str(), reportKind) != 0)
        return nullptr;
    return com::FindIn<CInfoObject, IInfoObject, com::Via<IDispatch, IInfoObject>, IReportInfoObject>(this,
                                                                                                      iid);
}

HRESULT CInfoObject::GetProperty(BSTR name, VARIANT* value)
{
    if (!value)
        return E_POINTER;
    // The value starts as VT_EMPTY, which is what a client gets back for a well-formed SI_ name
    // the object does not have.
    VariantInit(value);
    return Guarded([&] {
        const std::string key = upper(Utf8(name));
        const ObjectRecord& r = state_->record;
        // SI_ID and SI_PARENTID come from the record's own fields, not from the property map.
        if (key == "SI_ID")
            putNumber(LONG(r.id), value);
        else if (key == "SI_PARENTID")
            putNumber(LONG(r.parentId), value);
        else if (key == "SI_NAME" || key == "SI_CUID" || key == "SI_PROGID") {
            value->vt = VT_BSTR;
            return putText(key == "SI_NAME" ? r.name : key == "SI_CUID" ? r.cuid : r.progId, &value->bstrVal);
        } else if (!isPropertyName(key)) {
            return Fail(E_INVALIDARG, "Object properties are named SI_...");
        } else if (const auto found = r.properties.find(key); found != r.properties.end()) {
            if (const auto* number = std::get_if<int64_t>(&found->second))
                putNumber(*number, value);
            else {
                value->vt = VT_BSTR;
                return putText(std::get<std::string>(found->second), &value->bstrVal);
            }
        }
        return S_OK;
    });
}

HRESULT CInfoObject::SetProperty(BSTR name, VARIANT value)
{
    return Guarded([&]() -> HRESULT {
        const std::string key = upper(Utf8(name));
        // The id, the CUID and the kind are fixed; SI_NAME and SI_PARENTID change the record's
        // fields, and any other valid name goes into the map.
        if (!isPropertyName(key) || key == "SI_ID" || key == "SI_CUID" || key == "SI_PROGID")
            return Fail(E_INVALIDARG, "The property " + key + " cannot be set.");
        const VARIANT& given = Followed(value);
        if (key == "SI_PARENTID") {
            const auto number = NumberOf(given);
            if (!number)
                return Fail(E_INVALIDARG, "SI_PARENTID is a number.");
            state_->record.parentId = uint32_t(*number);
        } else if (key == "SI_NAME") {
            CComVariant text;
            if (FAILED(VariantCopyInd(&text, &given)) || text.vt != VT_BSTR)
                return Fail(E_INVALIDARG, "SI_NAME is a text.");
            state_->record.name = Utf8(text.bstrVal);
        } else {
            CComVariant copy;
            if (FAILED(VariantCopyInd(&copy, &given)))
                return Fail(DISP_E_TYPEMISMATCH, "The value of " + key + " is neither a number nor a text.");
            // A text is stored as text; anything variant conversion can turn into a 64-bit
            // integer, such as the double 2.0, is stored as a number, and a value it cannot
            // convert is refused.
            if (copy.vt == VT_BSTR)
                state_->record.properties[key] = Utf8(copy.bstrVal);
            else if (SUCCEEDED(copy.ChangeType(VT_I8)))
                state_->record.properties[key] = int64_t(copy.llVal);
            else
                return Fail(DISP_E_TYPEMISMATCH, "The value of " + key + " is neither a number nor a text.");
        }
        state_->dirty = true;
        return S_OK;
    });
}

HRESULT CInfoObject::GetId(LONG* id)
{
    if (!id)
        return E_POINTER;
    *id = LONG(state_->record.id);
    return S_OK;
}

HRESULT CInfoObject::GetParentId(LONG* id)
{
    if (!id)
        return E_POINTER;
    *id = LONG(state_->record.parentId);
    return S_OK;
}

HRESULT CInfoObject::GetTitle(BSTR* title)
{
    return Guarded([&] { return putText(state_->record.name, title); });
}

HRESULT CInfoObject::SetTitle(BSTR title)
{
    return Guarded([&] {
        state_->record.name = Utf8(title);
        state_->dirty = true;
        return S_OK;
    });
}

HRESULT CInfoObject::GetCuid(BSTR* cuid)
{
    if (state_->isNew)
        return Fail(E_FAIL, "A new object gets its CUID when it is committed.");
    return Guarded([&] { return putText(state_->record.cuid, cuid); });
}

HRESULT CInfoObject::GetProgId(BSTR* progId)
{
    return Guarded([&] { return putText(state_->record.progId, progId); });
}

HRESULT CInfoObject::GetPluginObject(LONG, IDispatch** object)
{
    if (!object)
        return E_POINTER;
    *object = static_cast<IInfoObject*>(this);
    (*object)->AddRef();
    return S_OK;
}

HRESULT CInfoObject::GetOwnerList(IInfoObjectList** list)
{
    if (!list)
        return E_POINTER;
    *list = list_.get();
    (*list)->AddRef();
    return S_OK;
}

HRESULT CInfoObject::SetParent(LONG, LONG, VARIANT parentId)
{
    const auto number = NumberOf(parentId);
    if (!number)
        return Fail(E_INVALIDARG, "The containing folder is given by its number.");
    state_->record.parentId = uint32_t(*number);
    state_->dirty = true;
    return S_OK;
}

HRESULT CInfoObject::GetFiles(IInfoObjectFiles** files)
{
    // The files collection shares this state, so files it stages count toward the size
    // RefreshProperties computes.
    return MakeObject<CInfoObjectFiles>(files, connection_, list_, state_);
}

HRESULT CInfoObject::GetRights(IInfoObjectRights** rights)
{
    return MakeObject<CInfoObjectRights>(rights, connection_, state_->record.id);
}

HRESULT CInfoObject::SetRefreshOption(VARIANT_BOOL refresh)
{
    // The option is only remembered here; ApplyRefreshOption writes it into SI_REFRESH_OPTION as 1
    // or 0 and then clears it, so a second apply without a new set fails.
    state_->refreshOption = refresh != VARIANT_FALSE;
    return S_OK;
}

HRESULT CInfoObject::ApplyRefreshOption()
{
    if (!state_->refreshOption)
        return Fail(E_FAIL, "No refresh option was set.");
    return Guarded([&] {
        state_->record.properties["SI_REFRESH_OPTION"] = int64_t(*state_->refreshOption ? 1 : 0);
        state_->refreshOption.reset();
        state_->dirty = true;
        return S_OK;
    });
}

// What the report's properties say of its document: its size.
HRESULT CInfoObject::RefreshProperties()
{
    return Guarded([&] {
        const ObjectState& s = *state_;
        uint64_t size = 0;
        // The size is that of the first stored file, or of its staged replacement if there is one;
        // with no stored files it is the first added file, otherwise 0. A stored 4096-byte file
        // replaced by a 5000-byte source gives SI_SIZE 5000.
        if (!s.record.files.empty()) {
            const auto replaced = s.replacedFiles.find(s.record.files.front().id);
            size = replaced != s.replacedFiles.end() ? replaced->second->size() : s.record.files.front().size;
        } else if (!s.addedFiles.empty()) {
            size = s.addedFiles.front()->size();
        }
        state_->record.properties["SI_SIZE"] = int64_t(size);
        state_->dirty = true;
        return S_OK;
    });
}

HRESULT CInfoObjectRights::HasRight(LONG right, VARIANT_BOOL* granted)
{
    if (!granted)
        return E_POINTER;
    return Guarded([&] {
        // The store is asked about the logged-on principal's right on this object's id, under the
        // connection's lock.
        const bool has = connection_->Run(
            [&](RepositoryStore& store) { return store.HasRight(connection_->Who(), id_, right); });
        *granted = has ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

} // namespace repository
