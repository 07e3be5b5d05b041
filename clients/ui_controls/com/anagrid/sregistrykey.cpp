#include "sregistrykey.h"

#include "ruzo_zedu/lib/xml_document.h"
#include "ruzo_zedu/lib/xml_values.h"

#include <mutex>

namespace
{
// Keys read from XML may create sub-keys: the one class allowed as an object value.
struct XmlRegistration {
    XmlRegistration() { _xml_util::AllowXmlObjectClass(CLSID_SRegistryKey, com::Create<CSRegistryKey>); }
} xmlRegistration;
} // namespace

HRESULT CSRegistryKey::CreateNewKey(ISRegistryKey** key)
{
    if (!key)
        return E_POINTER;
    return com::Create<CSRegistryKey>(nullptr, ISRegistryKey::iid, reinterpret_cast<void**>(key));
}

std::u16string CSRegistryKey::XmlTypeName()
{
    static std::mutex lock;
    static std::u16string typeName;
    std::lock_guard guard(lock);
    if (typeName.empty())
        _xml_util::GetProgIdPrefix(CLSID_SRegistryKey, typeName);
    return typeName;
}
