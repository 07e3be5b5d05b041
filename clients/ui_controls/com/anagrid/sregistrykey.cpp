#include "sregistrykey.h"

HRESULT CSRegistryKey::CreateNewKey(ISRegistryKey** key)
{
    if (!key)
        return E_POINTER;
    return com::Create<CSRegistryKey>(nullptr, ISRegistryKey::iid, reinterpret_cast<void**>(key));
}
