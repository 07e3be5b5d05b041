// The settings key: typed values and named sub-keys in memory, bound to one registry
// location (root, company key and key name) that they are loaded from, saved to and
// deleted from. Values are stored in the registry as text (REG_SZ) in the neutral form.
// Every member locks the key, so one key may be shared between threads. The key also
// writes itself, its values and its sub-key tree as XML and reads itself back.
#pragma once

#include "reg_options.h"
#include "sabstr.h"
#include "sregistrykey_interfaces.h"
#include "xml_interfaces.h"

#include "com/dispatch.h"
#include "com/ptr.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace settings_key
{
// Value names: one entry per name whatever its case, keeping the first spelling.
struct CaseInsensitiveLess {
    bool operator()(const std::u16string& a, const std::u16string& b) const;
};
extern const com::dispatch::InterfaceTable registryKeyTable;
// The longest value name the registry hands back when it lists a key's values.
inline constexpr std::size_t maxValueName = 511;
// Raises E_INVALIDARG, with a text, for a name that could be saved but not loaded back.
void CheckValueName(std::u16string_view name);
// The same for a sub-key name: the registry lists sub-keys of this length at most.
inline constexpr std::size_t maxSubKeyName = 511;
void CheckSubKeyName(std::u16string_view name);
// Raises E_INVALIDARG, with a text, for a value (already taken out of its references) that
// could not be saved and loaded back equal: a type without a typed-value name, a number that
// is not finite, a decimal scale beyond 28, a date outside 100-01-01 to 9999-12-31, an object
// that cannot write itself as XML or be made again from it.
void CheckStorable(const VARIANT& value);
bool IsRegistryRoot(LONG root);
} // namespace settings_key

class CSRegistryKeyImpl : public CRegOptions,
                          public com::DispatchImpl<ISRegistryKey, settings_key::registryKeyTable>,
                          public ISPersistXml
{
  public:
    CSRegistryKeyImpl();
    ~CSRegistryKeyImpl() override;

    // A new, empty key of the concrete class.
    virtual HRESULT CreateNewKey(ISRegistryKey** key) = 0;
    // The XML type name of the concrete class (empty while the class is not registered).
    virtual std::u16string XmlTypeName() = 0;
    HRESULT Process(RegProcessMode mode) override;

    HRESULT DeleteRegistry() override;
    HRESULT LoadFromRegistry() override;
    HRESULT SaveToRegistry() override;
    HRESULT SaveToRegistryAsDefault() override;
    HRESULT CopyTo(ISRegistryKey* destination, LONG options) override;
    HRESULT Clone(ISRegistryKey** copy) override;
    HRESULT get_RootKey(LONG* root) override;
    HRESULT put_RootKey(LONG root) override;
    HRESULT get_CompanyKey(BSTR* text) override;
    HRESULT put_CompanyKey(BSTR text) override;
    HRESULT get_KeyName(BSTR* text) override;
    HRESULT put_KeyName(BSTR text) override;
    HRESULT get_KeyExist(VARIANT_BOOL* exists) override;
    HRESULT AddSubKey(BSTR name, ISRegistryKey** key) override;
    HRESULT get_SubKey(BSTR name, ISRegistryKey** key) override;
    HRESULT put_SubKey(BSTR name, ISRegistryKey* key) override;
    HRESULT get_Value(BSTR name, VARIANT* value) override;
    HRESULT put_Value(BSTR name, VARIANT* value) override;
    HRESULT get_StringValue(BSTR name, BSTR* value) override;
    HRESULT put_StringValue(BSTR name, BSTR value) override;
    HRESULT get_BoolValue(BSTR name, VARIANT_BOOL* value) override;
    HRESULT put_BoolValue(BSTR name, VARIANT_BOOL value) override;
    HRESULT get_LongValue(BSTR name, LONG* value) override;
    HRESULT put_LongValue(BSTR name, LONG value) override;
    HRESULT get_DoubleValue(BSTR name, double* value) override;
    HRESULT put_DoubleValue(BSTR name, double value) override;
    HRESULT EnumValueName(IEnumBSTR** names) override;
    HRESULT EnumSubKeyName(IEnumBSTR** names) override;
    HRESULT LoadFromXML(BSTR xml) override;
    HRESULT SaveToXML(BSTR* xml) override;
    HRESULT RemoveAll() override;
    HRESULT LoadSubKeys() override;

    HRESULT GetInterfaces(ULONG* count, IID** ids) override;
    HRESULT GetXmlTypeName(BSTR* name) override;
    HRESULT SaveXml(IUnknown* element, LONG flags, IUnknown* context) override;
    HRESULT LoadXml(IUnknown* element, IUnknown* context) override;
    HRESULT GetXmlVersion(LONG* version) override;

  private:
    // A sub-key name: none (a null name) sorts before every text.
    using SubKeyName = std::optional<std::u16string>;
    using SubKeys = std::map<SubKeyName, CComPtr<ISRegistryKey>>;
    using Values = std::map<std::u16string, CComVariant, settings_key::CaseInsensitiveLess>;

    void recomputePath();
    // The text form of a stored value; none for objects and empty values.
    static std::optional<std::u16string> textForm(const VARIANT& value);
    HRESULT loadValues();
    HRESULT saveValues(bool onlyMissing);
    HRESULT deleteValues();
    HRESULT storeValue(const std::u16string& name, const VARIANT& given);
    // True when `root` is this key or holds it anywhere below (as a sub-key or as a value):
    // under this key it would make the key its own ancestor, and every walk of the tree would
    // never end.
    bool isInTreeOf(ISRegistryKey* root);
    // The sub-keys, as references taken under the lock, for calls made outside it.
    std::vector<std::pair<SubKeyName, CComPtr<ISRegistryKey>>> subKeySnapshot();
    // The keys this key holds: its sub-keys and, with `withValues`, the keys stored as values.
    std::vector<CComPtr<ISRegistryKey>> heldKeys(bool withValues);
    // Each key of this key's tree once, however many parents hold it (a key may be the
    // sub-key of several keys, and a walk that followed every path would take time doubling
    // with each level): this key first and every key before what it holds, or every key after
    // what it holds. Keys of another implementation are listed but not looked into.
    enum class Order { ParentsFirst, HeldFirst };
    std::vector<CComPtr<ISRegistryKey>> treeKeys(Order order, bool withValues);
    // The keys of the tree that more than one key holds, in the order a walk meets them first.
    std::vector<CComPtr<ISRegistryKey>> sharedKeys();
    // Runs `own` on each key of this implementation in the tree, once, and `other` on a key of
    // another implementation (which walks its own sub-keys).
    template <class Own, class Other>
    void eachTreeKey(Order order, Own own, Other other);
    // CopyTo's work: `copies` holds the copy made of each key so far, so that a key held by
    // several parents is copied once and the copies share it as the originals do.
    using Copies = std::map<CSRegistryKeyImpl*, CComPtr<ISRegistryKey>>;
    void copyInto(ISRegistryKey* destination, LONG options, Copies& copies);
    // Writes the content into the key's element, or reads it from there: on reading,
    // the whole content is replaced only when the element reads without failure.
    void saveXmlContent(xmlNode* element, IUnknown* context);
    void loadXmlContent(xmlNode* element, IUnknown* context);

    std::recursive_mutex lock_;
    std::optional<std::u16string> companyKey_;
    std::optional<std::u16string> keyName_;
    Values values_;
    SubKeys subKeys_;
};
