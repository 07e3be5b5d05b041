// The settings key: typed values and named sub-keys in memory, bound to one registry
// location (root, company key and key name) that they are loaded from, saved to and
// deleted from. Values are stored in the registry as text (REG_SZ) in the neutral form.
// Every member locks the keys (one lock for all of them, so that a change that joins two keys
// is checked and made as one step), so one key may be shared between threads. The lock is never
// held while code of another implementation runs (a key, an object held as a value, their
// QueryInterface, AddRef and Release): that code may wait for another thread that uses
// settings keys. What the keys hold is kept as shared references (KeyRef, StoredValue) that
// are copied under the lock and used after it; an object's AddRef runs before the lock is
// taken and its last Release after it is let go. The key also
// writes itself, its values and its sub-key tree as XML and reads itself back.
#pragma once

#include "reg_options.h"
#include "sabstr.h"
#include "sregistrykey_children.h"
#include "sregistrykey_interfaces.h"
#include "xml_interfaces.h"

#include "com/callout_lock.h"
#include "com/dispatch.h"
#include "com/error_info.h"
#include "com/ptr.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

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
// The same for a sub-key name: the registry lists sub-keys of this length at most, and a
// registry path holds no empty name and no name with a backslash.
inline constexpr std::size_t maxSubKeyName = 511;
void CheckSubKeyName(std::u16string_view name);
// The longest text a key holds, in UTF-16 units: a value's text, and so its registry value
// (twice as many bytes and a terminator) and its element text in XML, which is read whatever
// its size.
inline constexpr std::size_t maxTextLength = 10'000'000;
// Raises E_INVALIDARG, with a text naming `what`, for a text that an XML document cannot
// carry: a control character other than tab, line feed and carriage return, U+FFFE, U+FFFF,
// or half of a surrogate pair; or that is longer than maxTextLength.
void CheckText(std::u16string_view text, const char16_t* what);
// The same for a company key or key name, whose every part between backslashes names a
// registry key: a part is listed back only up to maxSubKeyName characters.
void CheckLocationText(std::u16string_view text, const char16_t* what);
// Names the registry keeps as one: equal but for the case of ASCII letters.
bool SameRegistryName(std::u16string_view a, std::u16string_view b);
// Raises E_INVALIDARG, saying so, for a sub-key name that the registry would not keep apart
// from its sibling's.
[[noreturn]] void RefuseSiblingInAnotherCase(std::u16string_view name, std::u16string_view sibling);
// The most levels of keys below a key, through sub-keys and keys held as values alike. A
// saved key nests three elements per level; a document read back nests at most 256.
inline constexpr int maxKeyDepth = 84;
// Raises E_INVALIDARG, saying so, for a key that would grow deeper than maxKeyDepth.
[[noreturn]] void RefuseDeeperTree();
// The string resource (of the module that serves settings keys, in the user's language) that
// refuses to save or delete a tree holding a sub-key without a key name of its own: %1 the
// sub-key's name, %2 its holder's path.
inline constexpr UINT IDS_SUB_KEY_WITHOUT_NAME = 2401;
// Raises E_INVALIDARG with that text: such a key's path is the company key alone, and saving
// it would write its values there, deleting it remove every value there.
[[noreturn]] void RefuseSubKeyWithoutName(std::u16string_view name, std::u16string_view holderPath);
// Begins every member of a key, as its first statement, and ends it last:
// - the key is kept alive for the whole call. What the member releases (a value or sub-key
//   replaced or emptied) or any client's code it runs may drop the last other reference to
//   the key: an object held as a value or sub-key may own the key that holds it;
// - the thread's error information is cleared, so that a failure the member reports carries
//   the text it sets itself (or none), never an earlier failure's.
class MemberCall
{
  public:
    explicit MemberCall(ISRegistryKey* key);
    ~MemberCall();
    MemberCall(const MemberCall&) = delete;
    MemberCall& operator=(const MemberCall&) = delete;

  private:
    ISRegistryKey* key_;
};
// Runs a member's body (returning its HRESULT) within a MemberCall; a member that succeeds
// leaves no error information behind: what a client's QueryInterface, AddRef or Release set
// meanwhile is cleared once the key is let go (its Release may run clients' code too).
template <class Body> HRESULT RunMember(ISRegistryKey* key, Body&& body)
{
    HRESULT hr;
    {
        const MemberCall member(key);
        hr = body();
    }
    if (SUCCEEDED(hr))
        SetErrorInfo(0, nullptr);
    return hr;
}
// Raises the failure of a client's call as a failure of the member that made it: `sentence`
// says what the member could not do and names the key or value (no final stop); the client's
// own description follows it (the system's text for the failure when the client set none), and
// the client's error is kept as the inner one.
[[noreturn]] void RaiseClientFailure(HRESULT hr, const std::u16string& sentence);
// Every call of a member (beyond IUnknown's) of a key or object of another implementation goes
// through here. The
// thread's error information is cleared before the call and again after it succeeds: an error
// a client sets on a call that then succeeds never reaches the caller, and never describes a
// later failure. A failure's error information is left for the caller to raise or replace.
template <class Call> HRESULT CallClient(Call&& call)
{
    SetErrorInfo(0, nullptr);
    const HRESULT hr = call();
    if (SUCCEEDED(hr))
        SetErrorInfo(0, nullptr);
    return hr;
}
// CallClient for a call whose failure fails the member: raised with RaiseClientFailure(sentence()).
template <class Call, class Sentence> HRESULT CallClientOrRaise(Call&& call, Sentence&& sentence)
{
    const HRESULT hr = CallClient(call);
    if (FAILED(hr))
        RaiseClientFailure(hr, sentence());
    return hr;
}
// A failure a key of another implementation answers for a registry key it does not find: a
// sub-key missing in the registry keeps what it holds in memory.
bool IsMissingInRegistry(HRESULT hr);
// The one lock of every settings key of the process.
com::CalloutMutex& TreeLock();
// A value as a key holds it: the data and, for an object that is a key, that key (asked once,
// when the value is put, with no lock held).
struct Stored {
    CComVariant data;
    KeyRef key;
};
using StoredValue = std::shared_ptr<const Stored>;
// A stored value of `data`, which it takes over; asks an object whether it is a key.
StoredValue MakeStored(CComVariant&& data);
// A key name kept as the name it was derived from and its own last part: the keys of a tree
// share the names above them instead of each holding its whole path.
struct KeyNamePart {
    std::shared_ptr<const KeyNamePart> above;
    std::u16string part;
};
using KeyNameText = std::shared_ptr<const KeyNamePart>; // none when null
std::u16string FullName(const KeyNamePart& name);
// Marks a key whose tree this thread is walking, for as long as it lives: a key of another
// implementation in the tree that leads back into that key is refused (E_INVALIDARG) instead
// of being walked again and again until the stack runs out.
class WalkGuard
{
  public:
    explicit WalkGuard(const void* key);
    ~WalkGuard();
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;

  private:
    const void* key_;
};
// A sub-key's name under a key of this name: the name, a backslash and the part, or the part
// alone when the name is empty.
KeyNameText SubKeyNameUnder(const KeyNameText& name, std::u16string part);
// Raises E_INVALIDARG, with a text, for a value (already taken out of its references) that
// could not be saved and loaded back equal: a type without a typed-value name, a number that
// is not finite, a decimal scale beyond 28, a date outside 100-01-01 to 9999-12-31 or not on a whole millisecond, an object
// that cannot write itself as XML or be made again from it.
void CheckStorable(const VARIANT& value);
bool IsRegistryRoot(LONG root);
// The key a value holds, if it holds one (asks the object: never under the lock).
CComPtr<ISRegistryKey> HeldKey(const VARIANT& value);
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
    std::optional<std::u16string> PathText() const override;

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
    using SubKeyName = settings_key::SubKeyTable::Name;
    using KeyRef = settings_key::KeyRef;
    using SubKeys = settings_key::SubKeyTable;
    using Values = std::map<std::u16string, settings_key::StoredValue, settings_key::CaseInsensitiveLess>;

    void recomputePath();
    std::optional<std::u16string> keyNameText() const;
    // The key as a failure names it: "the key" and its path in quotes.
    std::u16string describedKey() const;
    // The text form of a stored value; none for objects and empty values.
    static std::optional<std::u16string> textForm(const VARIANT& value);
    // The value stored under `name`, as a shared reference taken under the lock (no client code
    // runs: nothing is AddRef'd); null when there is none. Every reader of a stored value goes
    // through it and uses the value after the lock: a copy of its VARIANT is the reader's own
    // to clear, and the stored value keeps its own.
    settings_key::StoredValue valueCopy(BSTR name) const;
    // A typed getter: the text the key saves the value as, read by `Read`, so that the value
    // reads the same after the registry and XML give it back. A text that is no `type` (named
    // in the failure's description) fails with Read's error.
    template <class T, HRESULT (*Read)(std::u16string_view, T&)>
    HRESULT typedGet(BSTR name, T* value, const char16_t* type);
    HRESULT loadValues();
    // The values the registry holds at this key, open, read whole and checked as put checks
    // them (a text put refuses is refused here too); nothing is stored yet.
    using RegistryValues = std::vector<std::pair<std::u16string, settings_key::StoredValue>>;
    HRESULT readValues(RegistryValues& read);
    // The same with the key opened and closed again.
    HRESULT readOwnValues(RegistryValues& read);
    void storeValues(const RegistryValues& read);
    // This key's values written into `target`, open.
    HRESULT saveValues(CRegOptions& target, bool onlyMissing);
    // A registry key has one parent: a key that several keys of the tree hold is written at its
    // own location by the walk, and here under each other holder (at the holder's path and
    // the name it holds the key by) as well.
    void saveSharedUnderEachParent(bool onlyMissing);
    // SaveToRegistry and, writing only the values the registry lacks, SaveToRegistryAsDefault:
    // the whole tree below this key, each key of another implementation through its own member.
    HRESULT saveTree(bool onlyMissing);
    struct SharedCopy {
        HKEY root;
        std::u16string path;
        CSRegistryKeyImpl* key;
    };
    // Where those other copies go: each holder's path and name that is not the key's own.
    std::vector<SharedCopy> sharedCopies();
    // Raises RefuseSubKeyWithoutName for the first sub-key of the tree below this key (this
    // key's own sub-keys and theirs) that has no key name: a fresh key put as a sub-key keeps
    // none. Checked before a save or delete touches the registry, which is then left as it was.
    void refuseSubKeysWithoutName();
    HRESULT deleteValues();
    HRESULT storeValue(const std::u16string& name, const VARIANT& given);
    // Puts a value made outside the lock.
    void storeMade(const std::u16string& name, const settings_key::StoredValue& made);
    // True when `root` is this key or holds it anywhere below (as a sub-key or as a value):
    // under this key it would make the key its own ancestor, and every walk of the tree would
    // never end.
    bool isInTreeOf(ISRegistryKey* root);
    // Raises E_INVALIDARG, with a text, when this key may not hold `held`: it would hold
    // itself, or some key's tree would grow deeper than maxKeyDepth. Called under TreeLock,
    // with the change it guards, so that no other thread joins keys in between.
    void checkMayHold(ISRegistryKey* held);
    // The keys that hold this key, and the levels of keys below and above it.
    void attach(ISRegistryKey* held);
    void detach(ISRegistryKey* held);
    void detachAll();
    int levelsBelow();
    // Names read whole from a document take the shared form where they are derived.
    void shareKeyNames();
    int levelsAbove();
    // The sub-keys, as references taken under the lock, for calls made outside it.
    std::vector<std::pair<SubKeyName, KeyRef>> subKeySnapshot();
    // The keys this key holds: its sub-keys and, with `withValues`, the keys stored as values.
    std::vector<KeyRef> heldKeys(bool withValues);
    // Each key of this key's tree once, however many parents hold it (a key may be the
    // sub-key of several keys, and a walk that followed every path would take time doubling
    // with each level): this key first and every key before what it holds, or every key after
    // what it holds. Keys of another implementation are listed but not looked into.
    enum class Order { ParentsFirst, HeldFirst };
    std::vector<KeyRef> treeKeys(Order order, bool withValues);
    // The keys of the tree that more than one key holds, in the order a walk meets them first.
    std::vector<KeyRef> sharedKeys();
    // Runs `own` on each key of this implementation in the tree, once, and `other` on a key of
    // another implementation (which walks its own sub-keys).
    template <class Own, class Other> void eachTreeKey(Order order, Own own, Other other);
    // CopyTo's work: `copies` holds the copy made of each key so far, so that a key held by
    // several parents is copied once and the copies share it as the originals do.
    using Copies = std::map<CSRegistryKeyImpl*, CComPtr<ISRegistryKey>>;
    void copyInto(ISRegistryKey* destination, LONG options, Copies& copies);
    // The levels of keys that a copy with `options` puts below the key it is copied into, and
    // the keys it puts there by reference (the keys values hold); `known` keeps the levels of
    // each key met, so that a key held by several parents is counted once.
    int levelsCopied(LONG options, std::map<CSRegistryKeyImpl*, int>& known,
                     std::vector<KeyRef>& byReference);
    // Raises E_INVALIDARG, with a text, when this key cannot take such a copy: it would hold
    // itself through one of those keys, or grow deeper than maxKeyDepth.
    void checkMayTakeCopy(int levels, const std::vector<KeyRef>& byReference);
    // The location and the values that `options` ask for, into `destination` emptied first.
    void copyOwnContent(ISRegistryKey* destination, LONG options);
    // Writes the content into the key's element, or reads it from there: on reading,
    // the whole content is replaced only when the element reads without failure.
    void saveXmlContent(xmlNode* element, IUnknown* context);
    void loadXmlContent(xmlNode* element, IUnknown* context);

    com::CalloutMutex& lock_ = settings_key::TreeLock();
    // Shared with the sub-keys made under this key.
    std::shared_ptr<const std::u16string> companyKey_;
    settings_key::KeyNameText keyName_;
    Values values_;
    SubKeys subKeys_;
    // One entry per sub-key or value of another key of this class that holds this key.
    std::vector<CSRegistryKeyImpl*> holders_;
};
