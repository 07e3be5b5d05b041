#include "enum_bstr.h"

#include "com/bstr.h"

namespace
{
HRESULT make(std::shared_ptr<const CEnumBSTROnCComBSTRVector::Names> names, size_t position,
             IEnumBSTR** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    com::Object<CEnumBSTROnCComBSTRVector>* object = nullptr;
    if (const HRESULT hr = com::Object<CEnumBSTROnCComBSTRVector>::Make(&object, std::move(names), position);
        FAILED(hr))
        return hr;
    return object->QueryInterface(IEnumBSTR::iid, reinterpret_cast<void**>(result));
}
} // namespace

HRESULT CEnumBSTROnCComBSTRVector::Create(Names names, IEnumBSTR** result)
{
    try {
        return make(std::make_shared<const Names>(std::move(names)), 0, result);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CEnumBSTROnCComBSTRVector::Next(ULONG count, BSTR* names, ULONG* fetched)
{
    if (!names || (count > 1 && !fetched))
        return E_POINTER;
    ULONG done = 0;
    while (done < count && position_ < names_->size()) {
        const std::u16string& name = (*names_)[position_];
        names[done] = SysAllocStringLen(name.data(), UINT(name.size()));
        if (!names[done]) {
            for (ULONG i = 0; i < done; ++i)
                SysFreeString(names[i]);
            return E_OUTOFMEMORY;
        }
        ++done;
        ++position_;
    }
    if (fetched)
        *fetched = done;
    return done == count ? S_OK : S_FALSE;
}

HRESULT CEnumBSTROnCComBSTRVector::Reset()
{
    position_ = 0;
    return S_OK;
}

HRESULT CEnumBSTROnCComBSTRVector::Skip(ULONG count)
{
    const size_t left = names_->size() - position_;
    position_ += std::min<size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
}

HRESULT CEnumBSTROnCComBSTRVector::Clone(IEnumBSTR** copy)
{
    try {
        return make(names_, position_, copy);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
