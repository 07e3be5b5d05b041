#include "ruzo_zedu/lib/property_bag.h"

#include "error_layer.h"
#include "xml_document.h"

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

    HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override
    {
        if (!name || !value)
            return E_POINTER;
        const auto found = find(name);
        if (found == values.end())
            return E_INVALIDARG;
        const VARTYPE wanted = value->vt;
        VariantInit(value);
        if (wanted == VT_EMPTY)
            return VariantCopy(value, &found->second);
        return VariantChangeType(value, &found->second, 0, wanted);
    }
    HRESULT Write(LPCOLESTR name, VARIANT* value) override
    {
        if (!name || !value)
            return E_POINTER;
        CComVariant copy;
        if (const HRESULT hr = VariantCopy(&copy, value); FAILED(hr))
            return hr;
        const auto found = find(name);
        if (found == values.end()) {
            values.emplace_back(name, copy);
            return S_OK;
        }
        // The old value leaves the list before it is let go: its object's Release may write
        // into this bag, and finds the list whole.
        CComVariant old;
        std::swap(static_cast<VARIANT&>(old), static_cast<VARIANT&>(found->second));
        std::swap(static_cast<VARIANT&>(found->second), static_cast<VARIANT&>(copy));
        old.Clear();
        return S_OK;
    }

    std::vector<std::pair<std::u16string, CComVariant>> values;

  private:
    decltype(values)::iterator find(LPCOLESTR name)
    {
        const std::u16string_view wanted(name);
        for (auto it = values.begin(); it != values.end(); ++it)
            if (it->first == wanted)
                return it;
        return values.end();
    }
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
    if (PropertyBag* own = Own(bag))
        return own->values;
    return {};
}

HRESULT SavePropertyBagFile(IPropertyBag* bag, const std::filesystem::path& file)
{
    PropertyBag* own = Own(bag);
    if (!own)
        return E_INVALIDARG;
    SA_GUARD_BEGIN
    for (const auto& [name, value] : own->values)
        if (!Textual(value.vt))
            return DISP_E_TYPEMISMATCH;
    const _xml_util::XmlDocument document = _xml_util::CreateXmlDocument();
    xmlNode* root = _xml_util::CreateElement(document.get(), kRootName);
    xmlDocSetRootElement(document.get(), root);
    for (const auto& [name, value] : own->values) {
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
