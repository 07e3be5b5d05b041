// The settings key as XML: its root, location texts, values (typed) and sub-keys (objects
// writing their own content) in a fixed element order.
#include "sregistrykeyimpl.h"

#include "error_layer.h"
#include "xml_context.h"
#include "xml_document.h"
#include "xml_values.h"

#include "com/error_info.h"
#include "com/runtime.h"

#include <libxml/tree.h>

using namespace _xml_util;

namespace
{
constexpr char16_t keyVersion[] = u"2";

using ValueList = std::vector<std::pair<std::u16string, settings_key::StoredValue>>;
using SubKeyName = std::optional<std::u16string>;
using SubKeyList = std::vector<std::pair<SubKeyName, settings_key::KeyRef>>;
using Lock = com::CalloutGuard;

[[noreturn]] void raise(HRESULT hr)
{
    throw _com_error(hr);
}

xmlNode* requiredChild(xmlNode* item, std::u16string_view name)
{
    return RequiredChildElement(item, name);
}

std::u16string elementText(xmlNode* element)
{
    CComVariant value = ReadElementText(element);
    if (value.vt != VT_BSTR)
        SA_CHECK((SetErrorInfo(0, nullptr), VariantChangeType(&value, &value, 0, VT_BSTR)), IUnknown::iid,
                 nullptr);
    return std::u16string(value.bstrVal ? value.bstrVal : u"", SysStringLen(value.bstrVal));
}

// The level of the key being written or read on this thread: each key's content is written
// and read inside its holder's.
thread_local int keyLevel = -1;

// A key nested deeper than a document is read back with is refused, whether it is written or
// read: only a key held through another implementation can reach that far.
class KeyLevel
{
  public:
    KeyLevel()
    {
        if (++keyLevel > settings_key::maxKeyDepth) {
            --keyLevel;
            settings_key::RefuseDeeperTree();
        }
    }
    ~KeyLevel() { --keyLevel; }
    KeyLevel(const KeyLevel&) = delete;
    KeyLevel& operator=(const KeyLevel&) = delete;
};

// A write that raises its failure, as the result and error information a call leaves.
template <class Write> HRESULT asResult(Write write)
{
    try {
        write();
        return S_OK;
    } catch (const _com_error& error) {
        return ReturnComError(error);
    }
}

// Writes an object a key holds. A key of this implementation raises its own failures; an
// object of another one writes its content with its own code, and its failure is raised as
// the failure of the key writing it, which names it by `what`.
template <class Write> void writeHeldObject(ISRegistryKey* key, const std::u16string& what, Write write)
{
    if (dynamic_cast<CSRegistryKeyImpl*>(key)) {
        write();
        return;
    }
    settings_key::CallClientOrRaise([&] { return asResult(write); },
                                    [&what] { return u"The " + what + u" could not be written as XML"; });
}

xmlNode* appendChild(xmlNode* parent, std::u16string_view name)
{
    xmlNode* child = CreateElement(parent->doc, name);
    xmlAddChild(parent, child);
    return child;
}

// RegValue items: a Name and a typed Value. On reading, a name already read (in any case: a
// key keeps one value per name) is refused rather than one of the two values dropped.
class ValueItems : public CXmlSerializableContainer
{
  public:
    // `holder` names the key whose values they are.
    ValueItems(ValueList saved = {}, std::u16string holder = {})
        : saved_(std::move(saved)), holder_(std::move(holder))
    {
    }
    LONG Count() override { return LONG(saved_.size()); }
    void Clear() override { read_.clear(); }
    void SaveItem(xmlNode* item, IUnknown* context, LONG index) override
    {
        const auto& [name, value] = saved_[size_t(index)];
        WriteElementText(appendChild(item, u"Name"), CComVariant(std::u16string_view(name)));
        xmlNode* element = appendChild(item, u"Value");
        const VARIANT& data = value->data;
        if (data.vt != VT_DISPATCH && data.vt != VT_UNKNOWN) {
            WriteTypedValue(element, data, context);
            return;
        }
        writeHeldObject(value->key, u"value \"" + name + u"\" of " + holder_,
                        [&] { WriteTypedValue(element, data, context); });
    }
    void LoadItem(xmlNode* item, IUnknown* context) override
    {
        xmlNode* nameElement = requiredChild(item, u"Name");
        xmlNode* valueElement = requiredChild(item, u"Value");
        CComVariant value;
        ReadTypedValue(valueElement, &value, nullptr, context);
        // What a key holds is what put Value takes: a document's "Nothing", "Null" or untyped
        // value would give a key that cannot be copied or saved again.
        settings_key::CheckStorable(value);
        std::u16string name = elementText(nameElement);
        settings_key::CheckValueName(name);
        if (const auto earlier = read_.find(name); earlier != read_.end()) {
            const std::u16string text = u"The document holds two values named " + earlier->first + u" and " +
                                        name + u": a key keeps one value per name, whatever its case.";
            ThrowError(0, E_INVALIDARG, text.c_str(), SA_SOURCE_FILE, __LINE__);
        }
        read_.emplace(std::move(name), settings_key::MakeStored(std::move(value)));
    }
    std::map<std::u16string, settings_key::StoredValue, settings_key::CaseInsensitiveLess> read_;

  private:
    ValueList saved_;
    std::u16string holder_;
};

// Item entries: a SubKey name and the sub-key as an object value.
class SubKeyItems : public CXmlSerializableContainer
{
  public:
    // `holder` names the key whose sub-keys they are.
    SubKeyItems(SubKeyList saved = {}, std::u16string holder = {})
        : saved_(std::move(saved)), holder_(std::move(holder))
    {
    }
    LONG Count() override { return LONG(saved_.size()); }
    void Clear() override { read_ = settings_key::SubKeyTable(); }
    void SaveItem(xmlNode* item, IUnknown* context, LONG index) override
    {
        const auto& [name, key] = saved_[size_t(index)];
        WriteElementText(appendChild(item, u"SubKey"), CComVariant(std::u16string_view(name.value_or(u""))));
        xmlNode* value = appendChild(item, u"Value");
        CComPtr<ISPersistXml> persist;
        if (key && SUCCEEDED(key->QueryInterface(ISPersistXml::iid, persist.out())))
            writeHeldObject(key, u"sub-key \"" + name.value_or(u"") + u"\" of " + holder_,
                            [&] { WriteObjectValue(value, persist, context); });
    }
    void LoadItem(xmlNode* item, IUnknown* context) override
    {
        xmlNode* nameElement = requiredChild(item, u"SubKey");
        xmlNode* valueElement = requiredChild(item, u"Value");
        std::u16string name = elementText(nameElement);
        settings_key::CheckSubKeyName(name);
        // An exact duplicate is dropped; one spelt otherwise would be the same registry key.
        if (const auto sibling = read_.SiblingInAnotherCase(name))
            settings_key::RefuseSiblingInAnotherCase(name, *sibling);
        CComPtr<ISRegistryKey> key;
        if (CComPtr<ISPersistXml> object = ReadObjectValue(valueElement, nullptr, context))
            object->QueryInterface(ISRegistryKey::iid, key.out());
        if (!read_.Find(name))
            read_.Entry(name) = settings_key::KeyRef(std::move(key));
    }
    settings_key::SubKeyTable read_;

  private:
    SubKeyList saved_;
    std::u16string holder_;
};

// A new serialisation context for one call, through the class registered for it.
CComPtr<IUnknown> createContext()
{
    CComPtr<IUnknown> context;
    EnsureSerializationContextClass();
    SA_CHECK((SetErrorInfo(0, nullptr), CoCreateInstance(CLSID_SerializationContext, nullptr, CLSCTX_ALL,
                                                         ISerializationContext::iid, context.out())),
             GUID_NULL, nullptr);
    return context;
}
} // namespace

void CSRegistryKeyImpl::saveXmlContent(xmlNode* element, IUnknown* context)
{
    const KeyLevel level;
    LONG root = 0;
    CComBSTR company, keyName;
    ValueList values;
    std::u16string holder;
    {
        Lock lock(lock_);
        holder = describedKey();
        root = LONG(Root());
        if (companyKey_)
            company = CComBSTR(std::u16string_view(*companyKey_));
        if (const auto name = keyNameText())
            keyName = CComBSTR(std::u16string_view(*name));
        values.assign(values_.begin(), values_.end());
    }
    WriteVersionAttribute(element, context, keyVersion);
    WriteChildLong(element, u"RootKey", root);
    WriteChildText(element, u"CompanyKey", company, context);
    WriteChildText(element, u"KeyName", keyName, context);
    ValueItems valueItems(std::move(values), holder);
    WriteContainer(element, u"RegValues", u"RegValue", valueItems, context);
    SubKeyItems subKeyItems(subKeySnapshot(), holder);
    WriteContainer(element, u"Subkeys", u"Item", subKeyItems, context);
}

void CSRegistryKeyImpl::loadXmlContent(xmlNode* element, IUnknown* context)
{
    const KeyLevel level;
    const LONG root = ReadChildLong(element, u"RootKey");
    if (!settings_key::IsRegistryRoot(root)) {
        const std::u16string text =
            u"The root key " + com::ToUtf16(std::to_string(root)) + u" is not a registry root.";
        ThrowError(0, E_INVALIDARG, text.c_str(), SA_SOURCE_FILE, __LINE__);
    }
    CComBSTR company, keyName;
    ReadChildText(element, u"CompanyKey", company);
    ReadChildText(element, u"KeyName", keyName);
    settings_key::CheckLocationText(company.view(), u"A company key");
    settings_key::CheckLocationText(keyName.view(), u"A key name");
    ValueItems valueItems;
    ReadContainer(element, u"RegValues", u"RegValue", valueItems, context);
    SubKeyItems subKeyItems;
    ReadContainer(element, u"Subkeys", u"Item", subKeyItems, context);

    // What this key is to hold is checked and taken as one step under the lock. The keys it
    // held go: they are no longer counted as held by it while the new ones are checked.
    Lock lock(lock_);
    const std::vector<settings_key::KeyRef> before = heldKeys(true);
    detachAll();
    try {
        for (const auto& [name, key] : subKeyItems.read_)
            checkMayHold(key);
        for (const auto& [name, value] : valueItems.read_)
            checkMayHold(value->key);
    } catch (...) {
        for (const settings_key::KeyRef& key : before)
            attach(key);
        throw;
    }
    SetRoot(HKEY(root));
    companyKey_ = std::make_shared<const std::u16string>(company.view());
    keyName_ = std::make_shared<const settings_key::KeyNamePart>(
        settings_key::KeyNamePart{nullptr, std::u16string(keyName.view())});
    values_.swap(valueItems.read_);
    subKeys_.Swap(subKeyItems.read_);
    for (const settings_key::KeyRef& key : heldKeys(true))
        attach(key);
    recomputePath();
}

HRESULT CSRegistryKeyImpl::GetInterfaces(ULONG* count, IID** ids)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        static constexpr IID map[] = {ISRegistryKey::iid, IDispatch::iid, ISPersistXml::iid,
                                      ISupportErrorInfo::iid};
        return GetInterfaceMapIds(map, count, ids);
    });
}

HRESULT CSRegistryKeyImpl::GetXmlTypeName(BSTR* name)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        if (!name)
            return E_POINTER;
        SA_GUARD_BEGIN
        *name = CComBSTR(std::u16string_view(XmlTypeName())).Detach();
        SA_GUARD_END
    });
}

HRESULT CSRegistryKeyImpl::SaveXml(IUnknown* element, LONG, IUnknown* context)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        SA_GUARD_BEGIN
        xmlNode* node = ElementOf(element);
        if (!node)
            raise(E_INVALIDARG);
        saveXmlContent(node, context);
        SA_GUARD_END
    });
}

HRESULT CSRegistryKeyImpl::LoadXml(IUnknown* element, IUnknown* context)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        SA_GUARD_BEGIN
        xmlNode* node = ElementOf(element);
        if (!node)
            raise(E_INVALIDARG);
        loadXmlContent(node, context);
        SA_GUARD_END
    });
}

HRESULT CSRegistryKeyImpl::GetXmlVersion(LONG* version)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        if (!version)
            return E_POINTER;
        *version = 1;
        return S_OK;
    });
}

HRESULT CSRegistryKeyImpl::SaveToXML(BSTR* xml)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        if (!xml)
            return E_POINTER;
        *xml = nullptr;
        SA_GUARD_BEGIN
        // No lock is held while the tree is written: keys and objects of other implementations
        // in it write themselves with their own code. Each key's content is taken under the lock.
        CComPtr<IUnknown> context = createContext();
        // A key held by several keys is written once; the others refer to it by its id.
        std::vector<CComPtr<IUnknown>> shared;
        for (const settings_key::KeyRef& key : sharedKeys())
            shared.emplace_back(key.get());
        PlanSharedObjects(context, shared);
        const std::u16string text = SaveObjectToXmlText(this, context);
        *xml = SysAllocStringLen(text.data(), UINT(text.size()));
        if (!*xml)
            return E_OUTOFMEMORY;
        SA_GUARD_END
    });
}

HRESULT CSRegistryKeyImpl::LoadFromXML(BSTR xml)
{
    return settings_key::RunMember(this, [&]() -> HRESULT {
        SA_GUARD_BEGIN
        CComPtr<IUnknown> context = createContext();
        LoadObjectFromXmlText(this, context, std::u16string_view(xml ? xml : u"", SysStringLen(xml)));
        shareKeyNames();
        SA_GUARD_END
    });
}
