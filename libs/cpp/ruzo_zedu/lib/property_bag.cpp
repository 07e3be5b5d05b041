#include "ruzo_zedu/lib/property_bag.h"

#include "error_layer.h"
#include "xml_document.h"

#include "com/client_calls.h"
#include "com/object.h"
#include "com/utf.h"
#include "com/variant.h"
#include "userfile/user_file_hresult.h"
#include "userfile/user_file_writer.h"

#include <libxml/tree.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <utility>

namespace propertybag
{
namespace
{

constexpr char16_t kRootName[] = u"PropertyBag";
constexpr char16_t kValueName[] = u"Property";

// The bags of ours alive now, by their IPropertyBag: the helpers of this file read the values
// of those only. Any other bag, whatever its QueryInterface answers, is not ours.
struct LiveBags {
    std::mutex mutex;
    std::set<const IPropertyBag*> bags;
};
LiveBags& Live()
{
    static LiveBags live;
    return live;
}

// A value as the bag holds it: shared and never changed, so that the list is copied, grown
// and reordered without running a value's code (copying a VARIANT AddRefs its object, a
// client's), and a value being read stays alive whatever the bag does meanwhile.
using HeldValue = std::shared_ptr<const CComVariant>;
using Values = std::vector<std::pair<std::u16string, HeldValue>>;

class PropertyBag : public com::ObjectRoot, public IPropertyBag
{
  public:
    PropertyBag()
    {
        LiveBags& live = Live();
        const std::lock_guard lock(live.mutex);
        live.bags.insert(this);
    }
    ~PropertyBag()
    {
        LiveBags& live = Live();
        const std::lock_guard lock(live.mutex);
        live.bags.erase(this);
    }
    PropertyBag(const PropertyBag&) = delete;
    PropertyBag& operator=(const PropertyBag&) = delete;

    void* FindInterface(REFIID iid) { return com::FindIn<PropertyBag, IPropertyBag>(this, iid); }

    // A value's object is a client's: its QueryInterface, AddRef and Release may write into
    // this bag or drop its last reference (CallingClients).
    HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override
    {
        if (!name || !value)
            return E_POINTER;
        return com::CallingClients(this, [&] {
            const HeldValue found = find(name);
            if (!found)
                return E_INVALIDARG;
            const VARTYPE wanted = value->vt;
            VariantInit(value);
            if (wanted == VT_EMPTY)
                return VariantCopy(value, found.get());
            return VariantChangeType(value, found.get(), 0, wanted);
        });
    }
    HRESULT Write(LPCOLESTR name, VARIANT* value) override
    {
        if (!name || !value)
            return E_POINTER;
        return com::CallingClients(this, [&] {
            auto copy = std::make_shared<CComVariant>();
            if (const HRESULT hr = VariantCopy(copy.get(), value); FAILED(hr))
                return hr;
            // The copy's AddRef ran before the list is looked at; the value replaced leaves
            // the list before it is let go, and its Release finds the list whole.
            HeldValue old = Put(name, std::move(copy));
            old.reset();
            return S_OK;
        });
    }

    // The values now, each held: copying the list runs no value's code.
    Values Snapshot() const { return values_; }
    // Puts `value` under `name` and hands back the value it replaces, if any.
    HeldValue Put(std::u16string_view name, HeldValue value)
    {
        for (auto& [held, was] : values_)
            if (held == name) {
                std::swap(was, value);
                return value;
            }
        values_.emplace_back(std::u16string(name), std::move(value));
        return {};
    }

  private:
    HeldValue find(std::u16string_view name) const
    {
        for (const auto& [held, value] : values_)
            if (held == name)
                return value;
        return {};
    }

    Values values_;
};

// The bag as one of ours, or null for any other bag. The caller's reference keeps it alive.
PropertyBag* Own(IPropertyBag* bag)
{
    LiveBags& live = Live();
    const std::lock_guard lock(live.mutex);
    return live.bags.count(bag) ? static_cast<PropertyBag*>(bag) : nullptr;
}

bool Textual(VARTYPE type)
{
    switch (type) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_BOOL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
    case VT_DECIMAL:
        return true;
    default:
        return false;
    }
}

} // namespace

HRESULT CreatePropertyBag(IPropertyBag** bag)
{
    return com::Create<PropertyBag>(nullptr, IPropertyBag::iid, reinterpret_cast<void**>(bag));
}

std::vector<std::pair<std::u16string, CComVariant>> PropertyBagValues(IPropertyBag* bag)
{
    std::vector<std::pair<std::u16string, CComVariant>> values;
    PropertyBag* own = Own(bag);
    if (!own)
        return values;
    // Copying a value AddRefs its object, whose code may change the bag or drop it: the walk
    // is over the list as it was, and the bag is held for it (CallingClients).
    com::CallingClients(bag, [&] {
        for (const auto& [name, value] : own->Snapshot())
            values.emplace_back(name, *value);
        return S_OK;
    });
    return values;
}

HRESULT SavePropertyBagFile(IPropertyBag* bag, const std::filesystem::path& file)
{
    PropertyBag* own = Own(bag);
    if (!own)
        return E_INVALIDARG;
    SA_GUARD_BEGIN
    const Values values = own->Snapshot();
    for (const auto& [name, value] : values)
        if (!Textual(value->vt))
            return DISP_E_TYPEMISMATCH;
    const _xml_util::XmlDocument document = _xml_util::CreateXmlDocument();
    xmlNode* root = _xml_util::CreateElement(document.get(), kRootName);
    xmlDocSetRootElement(document.get(), root);
    for (const auto& [name, held] : values) {
        const CComVariant& value = *held;
        xmlNode* item = _xml_util::CreateElement(document.get(), kValueName);
        xmlAddChild(root, item);
        _xml_util::SetAttribute(item, u"name", name);
        _xml_util::SetAttribute(item, u"type", com::ToUtf16(std::to_string(value.vt)));
        // A real is written with the fewest digits that read back as the same number.
        if (value.vt == VT_R8 || value.vt == VT_R4)
            _xml_util::WriteElementText(
                item, CComVariant(com::RealText(value.vt == VT_R8 ? value.dblVal : value.fltVal, true)));
        else if (value.vt != VT_EMPTY && value.vt != VT_NULL)
            _xml_util::WriteElementText(item, value);
    }
    const std::string bytes = com::ToUtf8(_xml_util::DocumentXmlText(document.get()));
    // Replaced whole: a failed write keeps the old file, its mode and group.
    try {
        userfile::WriteUserFile(file, bytes.data(), bytes.size());
    } catch (const userfile::WriteError& error) {
        return userfile::HResultOf(error);
    }
    SA_GUARD_END
}

HRESULT LoadPropertyBagFile(const std::filesystem::path& file, IPropertyBag** bag)
{
    if (!bag)
        return E_POINTER;
    *bag = nullptr;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return STG_E_FILENOTFOUND;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CComPtr<IPropertyBag> made;
    if (const HRESULT hr = CreatePropertyBag(&made); FAILED(hr))
        return hr;
    PropertyBag* own = Own(made);
    SA_GUARD_BEGIN
    const _xml_util::XmlDocument document = _xml_util::ParseXmlText(com::ToUtf16(bytes));
    xmlNode* root = xmlDocGetRootElement(document.get());
    if (!root || _xml_util::TagName(root) != kRootName)
        return E_INVALIDARG;
    for (xmlNode* item = root->children; item; item = item->next) {
        if (item->type != XML_ELEMENT_NODE || _xml_util::TagName(item) != kValueName)
            continue;
        const auto name = _xml_util::GetAttribute(item, u"name");
        const auto type = _xml_util::GetAttribute(item, u"type");
        if (!name || !type)
            return E_INVALIDARG;
        const std::string typeText = com::ToUtf8(*type);
        unsigned number = 0;
        const auto [end, error] = std::from_chars(typeText.data(), typeText.data() + typeText.size(), number);
        const VARTYPE vt = VARTYPE(number);
        if (error != std::errc() || end != typeText.data() + typeText.size() || number > 0xFFFF ||
            !Textual(vt))
            return DISP_E_TYPEMISMATCH;
        CComVariant value;
        if (vt == VT_NULL) {
            value.vt = VT_NULL;
        } else if (vt != VT_EMPTY) {
            value = _xml_util::ReadElementText(item);
            if (value.vt == VT_EMPTY)
                value = CComVariant(u"");
            if (const HRESULT hr = value.ChangeType(vt); FAILED(hr))
                return hr;
        }
        own->Write(name->c_str(), &value);
    }
    *bag = made.Detach();
    SA_GUARD_END
}

} // namespace propertybag
