#include "sregistrykeyimpl.h"
#include "stored_text_reading.h"

#include "enum_bstr.h"
#include "error_layer.h"
#include "variantutil.h"
#include "xml_values.h"

#include "com/dispatch_shapes.h"
#include "com/error_info.h"

#include <set>
#include <utility>
#include <vector>

using namespace com::dispatch;

namespace settings_key
{
namespace
{
constexpr OLECHAR defaultCompanyKey[] = u"SOFTWARE\\Quarzel Group\\10.0";

char16_t lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}
} // namespace

namespace
{

// Interface arguments come as VT_DISPATCH or VT_UNKNOWN and are asked for the key.
CComPtr<ISRegistryKey> keyArgument(const VARIANT& v)
{
    CComPtr<ISRegistryKey> key;
    if ((v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) && v.punkVal)
        v.punkVal->QueryInterface(ISRegistryKey::iid, key.out());
    return key;
}
BSTR textArgument(const VARIANT& v)
{
    return v.vt == VT_BSTR ? v.bstrVal : nullptr;
}

HRESULT copyToThunk(void* self, VARIANT* a)
{
    if (!keyArgument(a[0]) && a[0].punkVal)
        return DISP_E_TYPEMISMATCH;
    return static_cast<ISRegistryKey*>(self)->CopyTo(keyArgument(a[0]), a[1].lVal);
}
HRESULT putSubKeyThunk(void* self, VARIANT* a)
{
    if (!keyArgument(a[1]) && a[1].punkVal)
        return DISP_E_TYPEMISMATCH;
    return static_cast<ISRegistryKey*>(self)->put_SubKey(textArgument(a[0]), keyArgument(a[1]));
}
HRESULT putValueThunk(void* self, VARIANT* a)
{
    return static_cast<ISRegistryKey*>(self)->put_Value(textArgument(a[0]), &a[1]);
}
// A Boolean is taken as the key reads one back: the text "Yes" too.
HRESULT putBoolThunk(void* self, VARIANT* a)
{
    return settings_key::RunMember(static_cast<ISRegistryKey*>(self), [&]() -> HRESULT {
        VARIANT_BOOL value = VARIANT_FALSE;
        if (const HRESULT hr = settings_key::BoolOfArgument(a[1], value); FAILED(hr))
            return ReturnError(0, hr, u"The value given as BoolValue is not a Boolean.", SA_SOURCE_FILE,
                               __LINE__, nullptr);
        return static_cast<ISRegistryKey*>(self)->put_BoolValue(textArgument(a[0]), value);
    });
}
HRESULT addSubKeyThunk(void* self, VARIANT* a)
{
    // The out argument is optional: a missing one arrives without a reference.
    auto** out = (a[1].vt & VT_BYREF) ? static_cast<ISRegistryKey**>(a[1].byref) : nullptr;
    return static_cast<ISRegistryKey*>(self)->AddSubKey(textArgument(a[0]), out);
}

constexpr Param copyParams[] = {{u"pSettingsDest", VT_DISPATCH, In}, {u"nOptions", VT_I4, In}};
constexpr Param cloneParams[] = {{u"ppCopy", VT_DISPATCH, Out | Retval}};
constexpr Param addSubKeyParams[] = {{u"bsSubkeyName", VT_BSTR, In},
                                     {u"pVal", VT_DISPATCH, Out | Optional | Retval}};
constexpr Param subKeyGet[] = {{u"bsSubkeyName", VT_BSTR, In}, {u"pVal", VT_DISPATCH, Out | Retval}};
constexpr Param subKeyPut[] = {{u"bsSubkeyName", VT_BSTR, In}, {u"newVal", VT_DISPATCH, In}};
constexpr Param valueGet[] = {{u"bsName", VT_BSTR, In}, {u"pVal", VT_VARIANT, Out | Retval}};
constexpr Param valuePut[] = {{u"bsName", VT_BSTR, In}, {u"newVal", VT_VARIANT, In}};
constexpr Param stringGet[] = {{u"bsName", VT_BSTR, In}, {u"pVal", VT_BSTR, Out | Retval}};
constexpr Param stringPut[] = {{u"bsName", VT_BSTR, In}, {u"newVal", VT_BSTR, In}};
constexpr Param boolGet[] = {{u"bsName", VT_BSTR, In}, {u"pVal", VT_BOOL, Out | Retval}};
constexpr Param boolPut[] = {{u"bsName", VT_BSTR, In}, {u"newVal", VT_VARIANT, In}};
constexpr Param longGet[] = {{u"bsName", VT_BSTR, In}, {u"pVal", VT_I4, Out | Retval}};
constexpr Param longPut[] = {{u"bsName", VT_BSTR, In}, {u"newVal", VT_I4, In}};
constexpr Param doubleGet[] = {{u"bsName", VT_BSTR, In}, {u"pVal", VT_R8, Out | Retval}};
constexpr Param doublePut[] = {{u"bsName", VT_BSTR, In}, {u"newVal", VT_R8, In}};
constexpr Param enumValues[] = {{u"ppEnumValueName", VT_UNKNOWN, Out | Retval}};
constexpr Param enumSubKeys[] = {{u"ppEnumSubKeyName", VT_UNKNOWN, Out | Retval}};
constexpr Param xmlIn[] = {{u"bsXML", VT_BSTR, In}};
constexpr Param xmlOut[] = {{u"pbsXML", VT_BSTR, Out | Retval}};

constexpr Member members[] = {
    {u"DeleteRegistry", 1, Method, shapes::none, ThunkOf<&ISRegistryKey::DeleteRegistry>},
    {u"LoadFromRegistry", 2, Method, shapes::none, ThunkOf<&ISRegistryKey::LoadFromRegistry>},
    {u"SaveToRegistry", 3, Method, shapes::none, ThunkOf<&ISRegistryKey::SaveToRegistry>},
    {u"SaveToRegistryAsDefault", 4, Method, shapes::none, ThunkOf<&ISRegistryKey::SaveToRegistryAsDefault>},
    {u"CopyTo", 5, Method, copyParams, copyToThunk},
    {u"Clone", 6, Method, cloneParams, ThunkOf<&ISRegistryKey::Clone>},
    {u"RootKey", 10, PropGet, shapes::get<VT_I4>, ThunkOf<&ISRegistryKey::get_RootKey>},
    {u"RootKey", 10, PropPut, shapes::put<VT_I4>, ThunkOf<&ISRegistryKey::put_RootKey>},
    {u"CompanyKey", 11, PropGet, shapes::get<VT_BSTR>, ThunkOf<&ISRegistryKey::get_CompanyKey>},
    {u"CompanyKey", 11, PropPut, shapes::put<VT_BSTR>, ThunkOf<&ISRegistryKey::put_CompanyKey>},
    {u"KeyName", 12, PropGet, shapes::get<VT_BSTR>, ThunkOf<&ISRegistryKey::get_KeyName>},
    {u"KeyName", 12, PropPut, shapes::put<VT_BSTR>, ThunkOf<&ISRegistryKey::put_KeyName>},
    {u"KeyExist", 13, PropGet, shapes::get<VT_BOOL>, ThunkOf<&ISRegistryKey::get_KeyExist>},
    {u"AddSubKey", 20, Method, addSubKeyParams, addSubKeyThunk},
    {u"SubKey", 21, PropGet, subKeyGet, ThunkOf<&ISRegistryKey::get_SubKey>},
    {u"SubKey", 21, PropPut, subKeyPut, putSubKeyThunk},
    {u"Value", 30, PropGet, valueGet, ThunkOf<&ISRegistryKey::get_Value>},
    {u"Value", 30, PropPut, valuePut, putValueThunk},
    {u"StringValue", 31, PropGet, stringGet, ThunkOf<&ISRegistryKey::get_StringValue>},
    {u"StringValue", 31, PropPut, stringPut, ThunkOf<&ISRegistryKey::put_StringValue>},
    {u"BoolValue", 32, PropGet, boolGet, ThunkOf<&ISRegistryKey::get_BoolValue>},
    {u"BoolValue", 32, PropPut, boolPut, putBoolThunk},
    {u"LongValue", 33, PropGet, longGet, ThunkOf<&ISRegistryKey::get_LongValue>},
    {u"LongValue", 33, PropPut, longPut, ThunkOf<&ISRegistryKey::put_LongValue>},
    {u"DoubleValue", 34, PropGet, doubleGet, ThunkOf<&ISRegistryKey::get_DoubleValue>},
    {u"DoubleValue", 34, PropPut, doublePut, ThunkOf<&ISRegistryKey::put_DoubleValue>},
    {u"EnumValueName", 40, Method, enumValues, ThunkOf<&ISRegistryKey::EnumValueName>},
    {u"EnumSubKeyName", 41, Method, enumSubKeys, ThunkOf<&ISRegistryKey::EnumSubKeyName>},
    {u"LoadFromXML", 51, Method, xmlIn, ThunkOf<&ISRegistryKey::LoadFromXML>},
    {u"SaveToXML", 52, Method, xmlOut, ThunkOf<&ISRegistryKey::SaveToXML>},
    {u"RemoveAll", 53, Method, shapes::none, ThunkOf<&ISRegistryKey::RemoveAll>},
    {u"LoadSubKeys", 54, Method, shapes::none, ThunkOf<&ISRegistryKey::LoadSubKeys>},
};
} // namespace

const InterfaceTable registryKeyTable{ISRegistryKey::iid, u"ISRegistryKey", members};

bool CaseInsensitiveLess::operator()(const std::u16string& a, const std::u16string& b) const
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (lower(a[i]) != lower(b[i]))
            return lower(a[i]) < lower(b[i]);
    return a.size() < b.size();
}
} // namespace settings_key

namespace
{
std::optional<std::u16string> optionalText(BSTR text)
{
    return text ? std::optional<std::u16string>(std::u16string(text, SysStringLen(text))) : std::nullopt;
}

BSTR copyText(const std::optional<std::u16string>& text)
{
    return text ? SysAllocStringLen(text->data(), UINT(text->size())) : nullptr;
}

// Hands out a copy of a text (null when unset).
HRESULT handOut(const std::optional<std::u16string>& member, BSTR* text)
{
    *text = copyText(member);
    return member && !*text ? E_OUTOFMEMORY : S_OK;
}

// A company key or key name put into a key: one that a saved key could not carry back, or
// that names a registry key that cannot be listed, is refused.
std::optional<std::u16string> checkedLocation(BSTR text, const char16_t* what)
{
    std::optional<std::u16string> result = optionalText(text);
    if (result)
        settings_key::CheckLocationText(*result, what);
    return result;
}

CComBSTR nameText(const std::optional<std::u16string>& name)
{
    return name ? CComBSTR(std::u16string_view(*name)) : CComBSTR();
}

// A failed HRESULT of the key's own work leaves as an error of ISRegistryKey (a call into a
// key of another implementation goes through CallClient instead). The thread's error
// information is cleared before the expression runs: a failure is described by what that call
// set, never by an earlier failure that was passed over.
#define KEY_CHECK(expression, self)                                                                          \
    SA_CHECK((SetErrorInfo(0, nullptr), (expression)), ISRegistryKey::iid, static_cast<ISRegistryKey*>(self))
} // namespace

using Lock = com::CalloutGuard;

namespace
{
// A failure of the registry at a key's location, described as this key's own: the location,
// what was being done and the system's text for the failure.
void checkRegistry(HRESULT hr, const std::optional<std::u16string>& path, const char16_t* doing)
{
    if (SUCCEEDED(hr))
        return;
    std::u16string reason;
    if (BSTR text = GetSystemErrorMessage(0, hr)) {
        reason.assign(text, SysStringLen(text));
        SysFreeString(text);
    }
    while (!reason.empty() && (reason.back() == u'\n' || reason.back() == u'\r'))
        reason.pop_back();
    const std::u16string text =
        u"The registry key " + path.value_or(u"") + u" could not be " + doing + u": " + reason;
    ThrowError(0, hr, text.c_str(), SA_SOURCE_FILE, __LINE__);
}
} // namespace

CSRegistryKeyImpl::CSRegistryKeyImpl()
{
    companyKey_ = std::make_shared<const std::u16string>(settings_key::defaultCompanyKey);
    recomputePath();
}

CSRegistryKeyImpl::~CSRegistryKeyImpl()
{
    Lock lock(lock_);
    detachAll();
}

void CSRegistryKeyImpl::recomputePath()
{
    // The path is built whenever the key is opened: only the open handle goes.
    Close();
}

std::optional<std::u16string> CSRegistryKeyImpl::keyNameText() const
{
    return keyName_ ? std::optional<std::u16string>(settings_key::FullName(*keyName_)) : std::nullopt;
}

std::u16string CSRegistryKeyImpl::describedKey() const
{
    return u"the key \"" + PathText().value_or(u"") + u"\"";
}

std::optional<std::u16string> CSRegistryKeyImpl::PathText() const
{
    Lock lock(lock_);
    const std::optional<std::u16string> name = keyNameText();
    const bool named = name && !name->empty();
    if (companyKey_ && !companyKey_->empty())
        return *companyKey_ + u"\\" + (named ? *name : u"");
    if (named)
        return name;
    return std::nullopt;
}

std::optional<std::u16string> CSRegistryKeyImpl::textForm(const VARIANT& value)
{
    switch (value.vt) {
    case VT_EMPTY:
    case VT_DISPATCH:
    case VT_UNKNOWN:
        return std::nullopt;
    case VT_BSTR:
        return std::u16string(value.bstrVal ? value.bstrVal : u"", SysStringLen(value.bstrVal));
    case VT_BOOL:
        return value.boolVal ? u"Yes" : u"No";
    default: {
        BSTR text = nullptr;
        if (FAILED(VariantToBSTR(&value, &text, 0, 0)))
            return std::nullopt;
        std::u16string result(text ? text : u"", SysStringLen(text));
        SysFreeString(text);
        return result;
    }
    }
}

std::vector<std::pair<CSRegistryKeyImpl::SubKeyName, settings_key::KeyRef>>
CSRegistryKeyImpl::subKeySnapshot()
{
    Lock lock(lock_);
    return {subKeys_.begin(), subKeys_.end()};
}

HRESULT CSRegistryKeyImpl::Process(RegProcessMode mode)
{
    if (const HRESULT hr = Open(mode); FAILED(hr))
        return hr;
    HRESULT hr = S_OK;
    try {
        switch (mode) {
        case RegLoad:
            hr = loadValues();
            break;
        case RegSave:
            hr = saveValues(*this, false);
            break;
        case RegSaveAsDefault:
            hr = saveValues(*this, true);
            break;
        case RegDeleteValues:
            hr = deleteValues();
            break;
        }
    } catch (...) {
        // A registry text that a key cannot hold is refused, and the key is closed again.
        Close();
        throw;
    }
    Close();
    return hr;
}

HRESULT CSRegistryKeyImpl::loadValues()
{
    RegistryValues read;
    if (const HRESULT hr = readValues(read); FAILED(hr))
        return hr;
    storeValues(read);
    return S_OK;
}

HRESULT CSRegistryKeyImpl::readValues(RegistryValues& read)
{
    for (DWORD index = 0;; ++index) {
        OLECHAR name[settings_key::maxValueName + 1];
        DWORD length = settings_key::maxValueName + 1, type = 0;
        const LONG result = RegEnumValueW(Handle(), index, name, &length, nullptr, &type, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            return S_OK;
        if (result != ERROR_SUCCESS)
            return HRESULT_FROM_WIN32(result);
        const std::u16string valueName(name, length);
        settings_key::CheckValueName(valueName);
        // A key holds texts and numbers: other data, a text of an odd number of bytes or a
        // number of another size would be taken in part, or as a text that was never written.
        DWORD stored = 0;
        const bool text = type == REG_SZ || type == REG_EXPAND_SZ;
        if (RegQueryValueExW(Handle(), name, nullptr, nullptr, nullptr, &stored) == ERROR_SUCCESS &&
            (text ? stored % 2 != 0 : type != REG_DWORD || stored != sizeof(DWORD))) {
            const std::u16string refused =
                u"The registry value " + valueName + u" holds " + com::ToUtf16(std::to_string(stored)) +
                u" bytes of type " + com::ToUtf16(std::to_string(type)) +
                u": a key takes only a text or a number of four bytes from the registry.";
            ThrowError(0, E_INVALIDARG, refused.c_str(), SA_SOURCE_FILE, __LINE__);
        }
        if (type == REG_DWORD) {
            DWORD number = 0, size = sizeof number;
            if (RegQueryValueExW(Handle(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size) ==
                ERROR_SUCCESS) {
                CComVariant v;
                v.vt = VT_UI4;
                v.ulVal = number;
                read.emplace_back(valueName, settings_key::MakeStored(std::move(v)));
            }
            continue;
        }
        // A text longer than a key holds is refused before it is read.
        DWORD size = 0;
        if (RegQueryValueExW(Handle(), name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS &&
            size > (settings_key::maxTextLength + 1) * sizeof(char16_t)) {
            const std::u16string text =
                u"The registry value " + valueName + u" holds " + com::ToUtf16(std::to_string(size)) +
                u" bytes, more than the text of a value: " +
                com::ToUtf16(std::to_string(settings_key::maxTextLength)) + u" characters.";
            ThrowError(0, E_INVALIDARG, text.c_str(), SA_SOURCE_FILE, __LINE__);
        }
        std::optional<std::u16string> current;
        if (auto it = values_.find(valueName); it != values_.end())
            current = textForm(it->second->data);
        if (const auto text = ReadString(name, current)) {
            CComVariant v{std::u16string_view(*text)};
            settings_key::CheckStorable(v);
            read.emplace_back(valueName, settings_key::MakeStored(std::move(v)));
        }
    }
}

HRESULT CSRegistryKeyImpl::readOwnValues(RegistryValues& read)
{
    if (const HRESULT hr = Open(RegLoad); FAILED(hr))
        return hr;
    HRESULT hr = S_OK;
    try {
        hr = readValues(read);
    } catch (...) {
        Close();
        throw;
    }
    Close();
    return hr;
}

void CSRegistryKeyImpl::storeValues(const RegistryValues& read)
{
    for (const auto& [name, value] : read)
        storeMade(name, value);
}

HRESULT CSRegistryKeyImpl::saveValues(CRegOptions& target, bool onlyMissing)
{
    // Every value that cannot be written is reported (the first failure), after the others.
    LONG failure = ERROR_SUCCESS;
    for (const auto& [name, value] : Values(values_)) {
        const std::u16string text = textForm(value->data).value_or(u"");
        const LONG result = onlyMissing ? target.WriteStringIfEmpty(name.c_str(), text)
                                        : target.WriteString(name.c_str(), text);
        if (result != ERROR_SUCCESS && failure == ERROR_SUCCESS)
            failure = result;
    }
    return failure == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(failure);
}

HRESULT CSRegistryKeyImpl::deleteValues()
{
    for (;;) {
        OLECHAR name[settings_key::maxValueName + 1];
        DWORD length = settings_key::maxValueName + 1;
        const LONG result = RegEnumValueW(Handle(), 0, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            return S_OK;
        if (result != ERROR_SUCCESS)
            return HRESULT_FROM_WIN32(result);
        // A value that cannot be deleted ends the walk with its failure (no retry for ever).
        if (const LONG deleted = RegDeleteValueW(Handle(), name); deleted != ERROR_SUCCESS)
            return HRESULT_FROM_WIN32(deleted);
    }
}

template <class Own, class Other> void CSRegistryKeyImpl::eachTreeKey(Order order, Own own, Other other)
{
    // The keys are listed under the lock and each of this implementation is done under it;
    // a key of another implementation is called with no lock held, since its code may wait
    // for another thread that uses settings keys. A key of another implementation that leads
    // back into a key being walked on this thread is refused instead of walked for ever.
    // A key of another implementation is named, in the failures its calls raise, by the first
    // key that holds it and the name it holds it by.
    settings_key::WalkGuard guard(this);
    std::vector<KeyRef> keys;
    std::map<ISRegistryKey*, std::u16string> heldAs;
    {
        Lock lock(lock_);
        keys = treeKeys(order, false);
        for (const KeyRef& key : keys)
            if (auto* mine = dynamic_cast<CSRegistryKeyImpl*>(key.get()))
                for (const auto& [name, sub] : mine->subKeys_)
                    if (sub && !dynamic_cast<CSRegistryKeyImpl*>(sub.get()))
                        heldAs.try_emplace(sub.get(), u"sub-key \"" + name.value_or(u"") + u"\" of " +
                                                          mine->describedKey());
    }
    for (const KeyRef& key : keys) {
        if (auto* mine = dynamic_cast<CSRegistryKeyImpl*>(key.get())) {
            Lock lock(lock_);
            own(*mine);
        } else {
            other(key.get(), heldAs[key.get()]);
        }
    }
}

HRESULT CSRegistryKeyImpl::storeValue(const std::u16string& name, const VARIANT& given)
{
    const VARIANT flat = given.vt == (VT_VARIANT | VT_BYREF) && given.pvarVal ? *given.pvarVal : given;
    if ((flat.vt & VT_BYREF) && !flat.byref)
        ThrowError(0, E_POINTER, u"The value is a reference to nothing.", SA_SOURCE_FILE, __LINE__);
    VARIANT stored{};
    const VARTYPE base = VARTYPE(flat.vt & ~VT_BYREF);
    // An object is taken only by reference; a plain one is refused as the platform does.
    if ((base == VT_DISPATCH || base == VT_UNKNOWN) && !(flat.vt & VT_BYREF))
        ThrowError(0, E_INVALIDARG, u"An object is stored as a value only when it is passed by reference.",
                   SA_SOURCE_FILE, __LINE__);
    // A reference to a reference is refused: it may refer to itself.
    if (base == VT_VARIANT || (flat.vt & VT_ARRAY) || FAILED(VariantDereference(&stored, &flat)))
        stored = VARIANT{};
    // What is stored saves as text that loads back equal.
    settings_key::CheckValueName(name);
    settings_key::CheckStorable(stored);
    // The key's own copy, and whether an object is a key, are taken before the lock: the
    // object's AddRef and QueryInterface run its own code.
    CComVariant copy;
    if (const HRESULT hr = VariantCopy(&copy, &stored); FAILED(hr)) {
        copy.vt = VT_ERROR;
        copy.scode = hr;
    }
    storeMade(name, settings_key::MakeStored(std::move(copy)));
    return S_OK;
}

void CSRegistryKeyImpl::storeMade(const std::u16string& name, const settings_key::StoredValue& made)
{
    // The check and the change are one step under the lock: two threads storing each other's
    // key cannot both pass it. The value replaced is released after the lock.
    Lock lock(lock_);
    checkMayHold(made->key);
    settings_key::StoredValue& entry = values_[name];
    if (entry)
        detach(entry->key);
    entry = made;
    attach(made->key);
}

std::vector<CSRegistryKeyImpl::SharedCopy> CSRegistryKeyImpl::sharedCopies()
{
    Lock lock(lock_);
    const std::vector<KeyRef> keys = treeKeys(Order::ParentsFirst, false);
    std::map<CSRegistryKeyImpl*, int> holders;
    for (const KeyRef& key : keys)
        if (auto* parent = dynamic_cast<CSRegistryKeyImpl*>(key.get()))
            for (const auto& [name, sub] : parent->subKeys_)
                if (auto* child = dynamic_cast<CSRegistryKeyImpl*>(sub.get()))
                    ++holders[child];
    std::vector<SharedCopy> copies;
    for (const KeyRef& key : keys) {
        auto* parent = dynamic_cast<CSRegistryKeyImpl*>(key.get());
        const std::optional<std::u16string> parentPath = parent ? parent->PathText() : std::nullopt;
        if (!parentPath)
            continue;
        for (const auto& [name, sub] : parent->subKeys_) {
            auto* child = dynamic_cast<CSRegistryKeyImpl*>(sub.get());
            if (!child || holders[child] < 2 || !name)
                continue;
            const bool separated = parentPath->empty() || parentPath->back() == u'\\';
            std::u16string path = *parentPath + (separated ? u"" : u"\\") + *name;
            if (child->PathText() != path)
                copies.push_back({parent->Root(), std::move(path), child});
        }
    }
    return copies;
}

void CSRegistryKeyImpl::refuseSubKeysWithoutName()
{
    Lock lock(lock_);
    for (const KeyRef& key : treeKeys(Order::ParentsFirst, false))
        if (auto* parent = dynamic_cast<CSRegistryKeyImpl*>(key.get()))
            for (const auto& [name, sub] : parent->subKeys_)
                if (auto* child = dynamic_cast<CSRegistryKeyImpl*>(sub.get());
                    child && child->keyNameText().value_or(u"").empty())
                    settings_key::RefuseSubKeyWithoutName(name.value_or(u""),
                                                          parent->PathText().value_or(u""));
}

void CSRegistryKeyImpl::saveSharedUnderEachParent(bool onlyMissing)
{
    Lock lock(lock_);
    for (const SharedCopy& copy : sharedCopies()) {
        CRegOptions target;
        target.SetRoot(copy.root);
        target.SetPath(copy.path.c_str());
        checkRegistry(target.Open(onlyMissing ? RegSaveAsDefault : RegSave), copy.path, u"opened");
        const HRESULT hr = copy.key->saveValues(target, onlyMissing);
        target.Close();
        checkRegistry(hr, copy.path, u"saved");
    }
}

HRESULT CSRegistryKeyImpl::DeleteRegistry()
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        SA_GUARD_BEGIN
        refuseSubKeysWithoutName();
        // The copies of shared keys first, then sub-keys before their parents, so that a key's own
        // registry key has none left when it is deleted.
        for (const SharedCopy& copy : sharedCopies()) {
            CRegOptions target;
            target.SetRoot(copy.root);
            target.SetPath(copy.path.c_str());
            checkRegistry(target.DeleteKey(), copy.path, u"deleted");
        }
        eachTreeKey(
            Order::HeldFirst,
            [this](CSRegistryKeyImpl& key) {
                Lock lock(key.lock_);
                for (const auto& [name, value] : key.values_)
                    key.detach(value->key);
                key.values_.clear();
                checkRegistry(key.DeleteKey(), key.PathText(), u"deleted");
            },
            [](ISRegistryKey* key, const std::u16string& heldAs) {
                settings_key::CallClientOrRaise(
                    [key] { return key->DeleteRegistry(); },
                    [&heldAs] { return u"The " + heldAs + u" could not be deleted from the registry"; });
            });
        SA_GUARD_END
    });
}

HRESULT CSRegistryKeyImpl::LoadFromRegistry()
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        SA_GUARD_BEGIN
        // Every key's values are read and checked first, and the keys of other implementations
        // load themselves; the values are stored only when all of that succeeded: a text that put
        // refuses, or a key that fails to load, anywhere in the tree, leaves every key of this
        // implementation as it was. A sub-key missing in the registry keeps what it holds in memory.
        std::map<CSRegistryKeyImpl*, RegistryValues> read;
        {
            Lock lock(lock_);
            checkRegistry(readOwnValues(read[this]), PathText(), u"read");
        }
        eachTreeKey(
            Order::ParentsFirst,
            [this, &read](CSRegistryKeyImpl& key) {
                if (&key == this)
                    return;
                Lock lock(key.lock_);
                if (const HRESULT hr = key.readOwnValues(read[&key]); FAILED(hr)) {
                    read.erase(&key);
                    if (!settings_key::IsMissingInRegistry(hr))
                        checkRegistry(hr, key.PathText(), u"read");
                }
            },
            [](ISRegistryKey* key, const std::u16string& heldAs) {
                settings_key::CallClientOrRaise(
                    [key] {
                        const HRESULT hr = key->LoadFromRegistry();
                        return settings_key::IsMissingInRegistry(hr) ? S_FALSE : hr;
                    },
                    [&heldAs] { return u"The " + heldAs + u" could not be loaded from the registry"; });
            });
        eachTreeKey(
            Order::ParentsFirst,
            [&read](CSRegistryKeyImpl& key) {
                if (const auto it = read.find(&key); it != read.end()) {
                    Lock lock(key.lock_);
                    key.storeValues(it->second);
                }
            },
            [](ISRegistryKey*, const std::u16string&) {});
        SA_GUARD_END
    });
}

HRESULT CSRegistryKeyImpl::SaveToRegistry()
{
    return saveTree(false);
}

HRESULT CSRegistryKeyImpl::SaveToRegistryAsDefault()
{
    return saveTree(true);
}

HRESULT CSRegistryKeyImpl::saveTree(bool onlyMissing)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        SA_GUARD_BEGIN
        refuseSubKeysWithoutName();
        eachTreeKey(
            Order::ParentsFirst,
            [this, onlyMissing](CSRegistryKeyImpl& key) {
                Lock lock(key.lock_);
                checkRegistry(key.Process(onlyMissing ? RegSaveAsDefault : RegSave), key.PathText(),
                              u"saved");
            },
            [onlyMissing](ISRegistryKey* key, const std::u16string& heldAs) {
                settings_key::CallClientOrRaise(
                    [key, onlyMissing] {
                        return onlyMissing ? key->SaveToRegistryAsDefault() : key->SaveToRegistry();
                    },
                    [&heldAs] { return u"The " + heldAs + u" could not be saved to the registry"; });
            });
        saveSharedUnderEachParent(onlyMissing);
        SA_GUARD_END
    });
}

HRESULT CSRegistryKeyImpl::CopyTo(ISRegistryKey* destination, LONG options)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        if (!destination)
            return E_POINTER;
        SA_GUARD_BEGIN
        CComPtr<IUnknown> mine, theirs;
        static_cast<ISRegistryKey*>(this)->QueryInterface(IUnknown::iid, mine.out());
        destination->QueryInterface(IUnknown::iid, theirs.out());
        if (mine.get() == theirs.get())
            return S_OK;
        if (options & caRegistryKeyCopySubKeys) {
            const auto keys = treeKeys(Order::ParentsFirst, false);
            const bool below = std::any_of(keys.begin(), keys.end(), [destination](const auto& key) {
                return key.get() == destination;
            });
            if (below) {
                // Copied into one of its own sub-keys, the tree would grow under the walk that
                // copies it, for ever: the copy is made from a clone taken first.
                CComPtr<ISRegistryKey> snapshot;
                KEY_CHECK(Clone(&snapshot), this);
                KEY_CHECK(snapshot->CopyTo(destination, options), this);
                return S_OK;
            }
        }
        // No lock is held here: the destination and the keys of other implementations in the
        // tree run their own code. Each key's content is taken under the lock.
        settings_key::WalkGuard guard(this);
        // A copy the destination cannot take whole is refused before the destination is emptied.
        if (auto* target = dynamic_cast<CSRegistryKeyImpl*>(destination)) {
            std::map<CSRegistryKeyImpl*, int> known;
            std::vector<KeyRef> byReference;
            target->checkMayTakeCopy(levelsCopied(options, known, byReference), byReference);
        }
        Copies copies;
        copyInto(destination, options, copies);
        SA_GUARD_END
    });
}

void CSRegistryKeyImpl::copyInto(ISRegistryKey* destination, LONG options, Copies& copies)
{
    // The tree is copied with a stack of its own, each key once: a key held by several
    // parents is copied once and its copy held by the copies of each.
    struct Frame {
        CSRegistryKeyImpl* source;
        std::vector<std::pair<SubKeyName, KeyRef>> subKeys;
        CComPtr<ISRegistryKey> target;
        size_t next = 0;
    };
    std::vector<Frame> stack;
    auto begin = [&](CSRegistryKeyImpl& source, ISRegistryKey* target) {
        copies[&source] = target;
        source.copyOwnContent(target, options);
        if (options & caRegistryKeyCopySubKeys)
            stack.push_back({&source, source.subKeySnapshot(), CComPtr<ISRegistryKey>(target)});
    };
    begin(*this, destination);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.subKeys.size()) {
            stack.pop_back();
            continue;
        }
        const auto [name, key] = top.subKeys[top.next++];
        const CComPtr<ISRegistryKey> parent = top.target;
        CSRegistryKeyImpl* const source = top.source;
        if (!key)
            continue;
        const CComBSTR n = nameText(name);
        const auto failure = [source, &name = n](const char16_t* step) {
            return [source, &name, step] {
                return u"Copying the sub-key \"" + std::u16string(name.view()) + u"\" of " +
                       source->describedKey() + u" failed: " + step;
            };
        };
        auto* own = dynamic_cast<CSRegistryKeyImpl*>(key.get());
        if (const auto copied = own ? copies.find(own) : copies.end(); copied != copies.end()) {
            const CComPtr<ISRegistryKey> copy = copied->second;
            settings_key::CallClientOrRaise([&] { return parent->put_SubKey(n, copy); },
                                            failure(u"the destination did not take its copy"));
            continue;
        }
        CComPtr<ISRegistryKey> target;
        settings_key::CallClientOrRaise([&] { return parent->AddSubKey(n, &target); },
                                        failure(u"the destination did not add it"));
        if (!target)
            continue;
        if (own)
            begin(*own, target);
        else
            settings_key::CallClientOrRaise([&] { return key->CopyTo(target, options); },
                                            failure(u"it did not copy itself"));
    }
}

void CSRegistryKeyImpl::copyOwnContent(ISRegistryKey* destination, LONG options)
{
    const auto failure = [this](std::u16string step) {
        return [this, step = std::move(step)] { return u"Copying " + describedKey() + u" failed: " + step; };
    };
    settings_key::CallClientOrRaise([destination] { return destination->RemoveAll(); },
                                    failure(u"the destination could not be emptied"));
    std::optional<std::u16string> company, keyName;
    HKEY root = 0;
    Values values;
    {
        Lock lock(lock_);
        if (companyKey_)
            company = *companyKey_;
        keyName = keyNameText();
        root = Root();
        values = values_;
    }
    if (options & caRegistryKeyCopyLocation) {
        settings_key::CallClientOrRaise([&] { return destination->put_RootKey(LONG(root)); },
                                        failure(u"the destination did not take its root key"));
        settings_key::CallClientOrRaise([&] { return destination->put_CompanyKey(nameText(company)); },
                                        failure(u"the destination did not take its company key"));
        settings_key::CallClientOrRaise([&] { return destination->put_KeyName(nameText(keyName)); },
                                        failure(u"the destination did not take its key name"));
    }
    if (options & caRegistryKeyCopyValues)
        for (const auto& [name, value] : values) {
            CComBSTR n{std::u16string_view(name)};
            // An object value is handed on by reference, the one form put Value takes it in.
            const VARIANT& data = value->data;
            VARIANT given = data;
            IUnknown* object = data.punkVal;
            if (data.vt == VT_DISPATCH || data.vt == VT_UNKNOWN) {
                given.vt = VT_BYREF | data.vt;
                given.ppunkVal = &object;
            }
            settings_key::CallClientOrRaise(
                [&] { return destination->put_Value(n, &given); },
                failure(u"the destination did not take the value \"" + name + u"\""));
        }
}

HRESULT CSRegistryKeyImpl::Clone(ISRegistryKey** copy)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        if (!copy)
            return E_POINTER;
        *copy = nullptr;
        CComPtr<ISRegistryKey> key;
        if (const HRESULT hr = CreateNewKey(&key); FAILED(hr))
            return hr;
        if (const HRESULT hr = CopyTo(key, -1); FAILED(hr))
            return hr;
        *copy = key.Detach();
        return S_OK;
    });
}

HRESULT CSRegistryKeyImpl::get_RootKey(LONG* root)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        if (!root)
            return E_POINTER;
        Lock lock(lock_);
        *root = LONG(Root());
        return S_OK;
    });
}

HRESULT CSRegistryKeyImpl::put_RootKey(LONG root)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        SA_GUARD_BEGIN
        if (!settings_key::IsRegistryRoot(root)) {
            const std::u16string text =
                u"The root key " + com::ToUtf16(std::to_string(root)) + u" is not a registry root.";
            ThrowError(0, E_INVALIDARG, text.c_str(), SA_SOURCE_FILE, __LINE__);
        }
        eachTreeKey(
            Order::ParentsFirst,
            [root](CSRegistryKeyImpl& key) {
                Lock lock(key.lock_);
                key.SetRoot(HKEY(root));
                key.Close();
            },
            [root](ISRegistryKey* key, const std::u16string& heldAs) {
                settings_key::CallClientOrRaise(
                    [key, root] { return key->put_RootKey(root); },
                    [&heldAs] { return u"The " + heldAs + u" could not take the root key"; });
            });
        SA_GUARD_END
    });
}

HRESULT CSRegistryKeyImpl::get_CompanyKey(BSTR* text)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        if (!text)
            return E_POINTER;
        Lock lock(lock_);
        return handOut(companyKey_ ? std::optional<std::u16string>(*companyKey_) : std::nullopt, text);
    });
}

HRESULT CSRegistryKeyImpl::put_CompanyKey(BSTR text)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        SA_GUARD_BEGIN
        const std::optional<std::u16string> given = checkedLocation(text, u"A company key");
        const auto company = given ? std::make_shared<const std::u16string>(*given) : nullptr;
        eachTreeKey(
            Order::ParentsFirst,
            [&company](CSRegistryKeyImpl& key) {
                Lock lock(key.lock_);
                key.companyKey_ = company;
                key.recomputePath();
            },
            [text](ISRegistryKey* key, const std::u16string& heldAs) {
                settings_key::CallClientOrRaise(
                    [key, text] { return key->put_CompanyKey(text); },
                    [&heldAs] { return u"The " + heldAs + u" could not take the company key"; });
            });
        SA_GUARD_END
    });
}

HRESULT CSRegistryKeyImpl::get_KeyName(BSTR* text)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        if (!text)
            return E_POINTER;
        Lock lock(lock_);
        return handOut(keyNameText(), text);
    });
}

HRESULT CSRegistryKeyImpl::put_KeyName(BSTR text)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        SA_GUARD_BEGIN
        const std::optional<std::u16string> given = checkedLocation(text, u"A key name");
        // Each key takes its name from the first parent that a walk meets it under; the names
        // of a tree share the parts above them.
        std::map<ISRegistryKey*, settings_key::KeyNameText> names{
            {this, given ? std::make_shared<const settings_key::KeyNamePart>(
                               settings_key::KeyNamePart{nullptr, *given})
                         : nullptr}};
        eachTreeKey(
            Order::ParentsFirst,
            [&names](CSRegistryKeyImpl& key) {
                // A key taken out of the tree since it was listed is no longer named from here.
                const auto found = names.find(&key);
                if (found == names.end())
                    return;
                const settings_key::KeyNameText keyName = found->second;
                key.keyName_ = keyName;
                key.recomputePath();
                for (auto& [name, sub] : key.subKeys_)
                    if (sub)
                        names.try_emplace(sub.get(),
                                          settings_key::SubKeyNameUnder(keyName, name.value_or(u"")));
            },
            [&names](ISRegistryKey* key, const std::u16string& heldAs) {
                const auto found = names.find(key);
                if (found == names.end())
                    return;
                const auto& name = found->second;
                const CComBSTR text =
                    name ? CComBSTR(std::u16string_view(settings_key::FullName(*name))) : CComBSTR();
                settings_key::CallClientOrRaise(
                    [key, &text] { return key->put_KeyName(text); },
                    [&heldAs] { return u"The " + heldAs + u" could not take its key name"; });
            });
        SA_GUARD_END
    });
}

HRESULT CSRegistryKeyImpl::get_KeyExist(VARIANT_BOOL* exists)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        if (!exists)
            return E_POINTER;
        Lock lock(lock_);
        // Asked of the registry every time: the key may have been deleted since it was opened.
        const bool found = SUCCEEDED(Open(RegLoad));
        Close();
        *exists = found ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CSRegistryKeyImpl::AddSubKey(BSTR name, ISRegistryKey** result)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        if (!name)
            return E_POINTER;
        if (result)
            *result = nullptr;
        SA_GUARD_BEGIN
        settings_key::CheckSubKeyName(std::u16string_view(name, SysStringLen(name)));
        const SubKeyName key = optionalText(name);
        // A key held already is handed out (its AddRef after the lock); a new one is made before
        // the lock and put under it, unless another thread put one first.
        KeyRef chosen;
        bool found = false;
        {
            Lock lock(lock_);
            if (const KeyRef* held = subKeys_.Find(key)) {
                chosen = *held;
                found = true;
            }
        }
        if (!found) {
            CComPtr<ISRegistryKey> created;
            KEY_CHECK(CreateNewKey(&created), this);
            auto* own = dynamic_cast<CSRegistryKeyImpl*>(created.get());
            settings_key::KeyNameText childName;
            if (!own) {
                // A key of another implementation is placed by its own members, outside the lock.
                HKEY root = 0;
                CComBSTR company;
                {
                    Lock lock(lock_);
                    root = Root();
                    company = companyKey_ ? CComBSTR(std::u16string_view(*companyKey_)) : CComBSTR();
                    childName = settings_key::SubKeyNameUnder(keyName_, *key);
                }
                const auto failure = [this, key] {
                    return u"The sub-key \"" + *key + u"\" of " + describedKey() + u" could not be placed";
                };
                const CComBSTR childText(std::u16string_view(settings_key::FullName(*childName)));
                settings_key::CallClientOrRaise([&] { return created->put_RootKey(LONG(root)); }, failure);
                settings_key::CallClientOrRaise([&] { return created->put_CompanyKey(company); }, failure);
                settings_key::CallClientOrRaise([&] { return created->put_KeyName(childText); }, failure);
            }
            const KeyRef made(std::move(created));
            Lock lock(lock_);
            if (const KeyRef* held = subKeys_.Find(key)) {
                chosen = *held;
            } else {
                if (const auto sibling = subKeys_.SiblingInAnotherCase(*key))
                    settings_key::RefuseSiblingInAnotherCase(*key, *sibling);
                if (levelsAbove() + 1 > settings_key::maxKeyDepth)
                    settings_key::RefuseDeeperTree();
                if (own) {
                    // The new key shares this key's company key and name instead of copying them.
                    own->SetRoot(Root());
                    own->companyKey_ = companyKey_;
                    own->keyName_ = settings_key::SubKeyNameUnder(keyName_, *key);
                    own->recomputePath();
                }
                subKeys_.Entry(key) = made;
                attach(made);
                chosen = made;
            }
        }
        if (result)
            *result = chosen.Counted().Detach();
        SA_GUARD_END
    });
}

HRESULT CSRegistryKeyImpl::get_SubKey(BSTR name, ISRegistryKey** key)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        if (!name || !key)
            return E_POINTER;
        KeyRef held;
        {
            Lock lock(lock_);
            const KeyRef* found = subKeys_.Find(optionalText(name));
            if (!found)
                return S_FALSE;
            held = *found;
        }
        *key = held.Counted().Detach();
        return S_OK;
    });
}

HRESULT CSRegistryKeyImpl::put_SubKey(BSTR name, ISRegistryKey* key)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        SA_GUARD_BEGIN
        // A null name would be saved as an empty one, which names no registry key.
        settings_key::CheckSubKeyName(std::u16string_view(name ? name : u"", SysStringLen(name)));
        // The key's AddRef runs before the lock. The check and the change are one step under the
        // lock: two threads putting each other's key cannot both pass it. The key replaced is
        // released after the lock.
        const KeyRef given(key);
        Lock lock(lock_);
        if (const auto sibling = subKeys_.SiblingInAnotherCase(std::u16string_view(name, SysStringLen(name))))
            settings_key::RefuseSiblingInAnotherCase(std::u16string_view(name, SysStringLen(name)), *sibling);
        checkMayHold(given);
        KeyRef& entry = subKeys_.Entry(optionalText(name));
        detach(entry);
        entry = given;
        attach(entry);
        SA_GUARD_END
    });
}

settings_key::StoredValue CSRegistryKeyImpl::valueCopy(BSTR name) const
{
    Lock lock(lock_);
    const auto it = values_.find(std::u16string(name, SysStringLen(name)));
    return it == values_.end() ? nullptr : it->second;
}

HRESULT CSRegistryKeyImpl::get_Value(BSTR name, VARIANT* value)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        if (!name || !value)
            return E_POINTER;
        const settings_key::StoredValue stored = valueCopy(name);
        if (!stored)
            return S_FALSE;
        // Both after the lock: the caller's old value may be a client's object, and a copy of an
        // object runs its AddRef.
        VariantClear(value);
        return VariantCopy(value, &stored->data);
    });
}

HRESULT CSRegistryKeyImpl::put_Value(BSTR name, VARIANT* value)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        if (!name || !value)
            return E_POINTER;
        SA_GUARD_BEGIN
        const std::u16string valueName(name, SysStringLen(name));
        settings_key::CheckValueName(valueName);
        return storeValue(valueName, *value);
        SA_GUARD_END
    });
}

HRESULT CSRegistryKeyImpl::get_StringValue(BSTR name, BSTR* value)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        if (!name || !value)
            return E_POINTER;
        *value = nullptr;
        const settings_key::StoredValue stored = valueCopy(name);
        if (!stored)
            return S_FALSE;
        *value = copyText(textForm(stored->data));
        return S_OK;
    });
}

HRESULT CSRegistryKeyImpl::put_StringValue(BSTR name, BSTR value)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        CComVariant v(std::u16string_view(value ? value : u"", SysStringLen(value)));
        return put_Value(name, &v);
    });
}

namespace
{
// A typed getter's failure, described as its own: the value's name, the start of its text and
// the type it was read as.
HRESULT refuseTypedRead(HRESULT hr, BSTR name, std::u16string_view text, const char16_t* type)
{
    std::size_t shown = 64; // and never half of a surrogate pair
    if (text.size() > shown && text[shown - 1] >= 0xD800 && text[shown - 1] <= 0xDBFF)
        --shown;
    const std::u16string start =
        text.size() > shown ? std::u16string(text.substr(0, shown)) + u"..." : std::u16string(text);
    const char16_t* why = hr == DISP_E_OVERFLOW       ? u"\", which lies outside the range of "
                          : hr == DISP_E_TYPEMISMATCH ? u"\", which is not "
                                                      : u"\", which could not be read as ";
    const std::u16string description = u"The value \"" + std::u16string(name, SysStringLen(name)) +
                                       u"\" holds \"" + start + why + type + u".";
    return ReturnError(0, hr, description.c_str(), SA_SOURCE_FILE, __LINE__, nullptr);
}
} // namespace

template <class T, HRESULT (*Read)(std::u16string_view, T&)>
HRESULT CSRegistryKeyImpl::typedGet(BSTR name, T* value, const char16_t* type)
{
    if (!name || !value)
        return E_POINTER;
    SA_GUARD_BEGIN
    // A shared reference taken under the lock; the text is read after it.
    const settings_key::StoredValue stored = valueCopy(name);
    if (!stored)
        return S_FALSE;
    // The text the key saves: an object and an empty value are saved as an empty text.
    const std::u16string text = textForm(stored->data).value_or(u"");
    T read{};
    if (const HRESULT hr = Read(text, read); FAILED(hr))
        return refuseTypedRead(hr, name, text, type);
    *value = read;
    return S_OK;
    SA_GUARD_END
}

HRESULT CSRegistryKeyImpl::get_BoolValue(BSTR name, VARIANT_BOOL* value)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        return typedGet<VARIANT_BOOL, settings_key::BoolOfStoredText>(name, value, u"a Boolean");
    });
}

HRESULT CSRegistryKeyImpl::put_BoolValue(BSTR name, VARIANT_BOOL value)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        CComVariant v(value != 0);
        return put_Value(name, &v);
    });
}

HRESULT CSRegistryKeyImpl::get_LongValue(BSTR name, LONG* value)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        return typedGet<LONG, settings_key::LongOfStoredText>(name, value, u"a 32-bit whole number");
    });
}

HRESULT CSRegistryKeyImpl::put_LongValue(BSTR name, LONG value)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        CComVariant v(value);
        return put_Value(name, &v);
    });
}

HRESULT CSRegistryKeyImpl::get_DoubleValue(BSTR name, double* value)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        return typedGet<double, settings_key::DoubleOfStoredText>(name, value, u"a double");
    });
}

HRESULT CSRegistryKeyImpl::put_DoubleValue(BSTR name, double value)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        CComVariant v(value);
        return put_Value(name, &v);
    });
}

HRESULT CSRegistryKeyImpl::EnumValueName(IEnumBSTR** names)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        if (!names)
            return E_POINTER;
        SA_GUARD_BEGIN
        CEnumBSTROnCComBSTRVector::Names list;
        {
            Lock lock(lock_);
            for (const auto& [name, value] : values_)
                list.push_back(name);
        }
        return CEnumBSTROnCComBSTRVector::Create(std::move(list), names);
        SA_GUARD_END
    });
}

HRESULT CSRegistryKeyImpl::EnumSubKeyName(IEnumBSTR** names)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        if (!names)
            return E_POINTER;
        SA_GUARD_BEGIN
        CEnumBSTROnCComBSTRVector::Names list;
        {
            Lock lock(lock_);
            for (const auto& [name, key] : subKeys_)
                list.push_back(name.value_or(u""));
        }
        return CEnumBSTROnCComBSTRVector::Create(std::move(list), names);
        SA_GUARD_END
    });
}

HRESULT CSRegistryKeyImpl::RemoveAll()
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        // Released after the lock: the last reference to an object of another implementation
        // runs its own code.
        Values values;
        SubKeys subKeys;
        Lock lock(lock_);
        detachAll();
        values.swap(values_);
        subKeys.Swap(subKeys_);
        return S_OK;
    });
}

HRESULT CSRegistryKeyImpl::LoadSubKeys()
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        SA_GUARD_BEGIN
        std::vector<std::u16string> names;
        {
            Lock lock(lock_);
            checkRegistry(Open(RegLoad), PathText(), u"read");
            LONG result = ERROR_SUCCESS;
            for (DWORD index = 0;; ++index) {
                OLECHAR name[512];
                DWORD length = 512;
                result = RegEnumKeyExW(Handle(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
                if (result != ERROR_SUCCESS)
                    break;
                names.emplace_back(name, length);
            }
            Close();
            if (result != ERROR_NO_MORE_ITEMS)
                checkRegistry(HRESULT_FROM_WIN32(result), PathText(), u"read");
        }
        // Every name is checked before any is taken: a name that put refuses leaves the key as it
        // was instead of with the siblings listed before it.
        for (const std::u16string& name : names)
            settings_key::CheckSubKeyName(name);
        for (const std::u16string& name : names) {
            // A sub-key spelt otherwise in memory is the same registry key: it is kept as it is.
            {
                Lock lock(lock_);
                if (subKeys_.SiblingInAnotherCase(name))
                    continue;
            }
            CComPtr<ISRegistryKey> key;
            KEY_CHECK(AddSubKey(CComBSTR(std::u16string_view(name)), &key), this);
        }
        SA_GUARD_END
    });
}
