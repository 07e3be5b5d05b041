/*
 * Builds, checks and reads one-dimensional arrays of fixed-size values held in VARIANTs.
 * PlainElementSize is the single table of the element types held here. CheckArray and
 * CheckVariantArray use it to accept a descriptor that may come from a client before its data is
 * read, and SafeArrayCopy runs that check before copying. An array made here owns a calloc'd data
 * block, which SafeArrayDestroy frees only once every SafeArrayAccessData has been balanced by a
 * SafeArrayUnaccessData.
 */
#include "com/safearray.h"

#include "com/variant_reference.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace com
{
// Sizes in bytes by element type. A result of 0 marks a type not held here, and callers treat it
// as refusal: CheckArray returns DISP_E_BADVARTYPE and SafeArrayCreateVector returns null.
ULONG PlainElementSize(VARTYPE type)
{
    switch (type) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
        return 8;
    default:
        return 0;
    }
}

HRESULT CheckArray(const SAFEARRAY* array, VARTYPE elementType)
{
    if (!array)
        return S_OK;
    // VT_EMPTY means no expected type was given, so the array's own vt is checked. A given type
    // must equal array->vt exactly.
    const VARTYPE type = elementType == VT_EMPTY ? array->vt : elementType;
    const ULONG size = PlainElementSize(type);
    if (size == 0)
        return DISP_E_BADVARTYPE;
    if (array->cDims != 1 || array->vt != type || array->cbElements != size)
        return E_INVALIDARG;
    const SAFEARRAYBOUND& bound = array->rgsabound[0];
    const uint64_t count = bound.cElements;
    // Computed in 64 bits so a large count cannot wrap. For example, a lower bound of 10 with
    // 0x7FFFFFFF elements gives 0x80000008, which is past INT32_MAX and refused.
    const int64_t upper = int64_t(bound.lLbound) + int64_t(count) - 1;
    // The product cannot overflow 64 bits, since count is at most 2^32-1 and size at most 8.
    if (count * size > kMaxArrayBytes || upper > INT32_MAX || upper < INT32_MIN)
        return E_INVALIDARG;
    // An empty array needs no data pointer, so a count of 0 with a null pvData passes.
    if (count != 0 && !array->pvData)
        return E_INVALIDARG;
    return S_OK;
}

HRESULT CheckVariantArray(const VARIANT& value)
{
    // Steps through one VT_BYREF|VT_VARIANT, so the inner value's type is what decides. A null
    // result is treated as a value with no array.
    const VARIANT* carried = FollowVariantReference(&value);
    if (!carried || !(carried->vt & VT_ARRAY))
        return S_OK;
    const VARTYPE elementType = carried->vt & VT_TYPEMASK;
    // By value, the descriptor is carried->parray. By reference, byref points at a SAFEARRAY*
    // slot; a null slot reaches CheckArray and passes as no array.
    if (!(carried->vt & VT_BYREF))
        return CheckArray(carried->parray, elementType);
    if (!carried->byref)
        return E_INVALIDARG;
    return CheckArray(*static_cast<SAFEARRAY* const*>(carried->byref), elementType);
}
} // namespace com

extern "C" {

SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG count)
{
    const ULONG size = com::PlainElementSize(type);
    if (size == 0)
        return nullptr;
    auto* array = new (std::nothrow) SAFEARRAY{};
    if (!array)
        return nullptr;
    array->cDims = 1;
    array->cbElements = size;
    array->vt = type;
    array->rgsabound[0] = {count, lowerBound};
    // At least one element is allocated, so an empty vector still has a non-null data block for
    // SafeArrayAccessData to hand out and SafeArrayDestroy to free.
    array->pvData = std::calloc(count ? count : 1, size);
    if (!array->pvData) {
        delete array;
        return nullptr;
    }
    return array;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array)
{
    if (!array)
        return S_OK;
    // Each SafeArrayAccessData raises cLocks, so an array is freed only after every access has
    // been unaccessed.
    if (array->cLocks)
        return E_INVALIDARG;
    std::free(array->pvData);
    delete array;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data)
{
    if (!array || !data)
        return E_INVALIDARG;
    ++array->cLocks;
    *data = array->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array)
{
    // An unaccess with no matching access is refused instead of wrapping cLocks below zero.
    if (!array || array->cLocks == 0)
        return E_UNEXPECTED;
    --array->cLocks;
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy)
{
    if (!copy)
        return E_INVALIDARG;
    *copy = nullptr;
    if (!source)
        return S_OK;
    // The source is checked against its own element type, so count times that type's size bounds
    // the bytes read from source->pvData.
    if (const HRESULT hr = com::CheckArray(source); FAILED(hr))
        return hr;
    const ULONG count = source->rgsabound[0].cElements;
    // The copy's element size comes from the type's table entry, which CheckArray has just shown
    // equals the source's cbElements.
    SAFEARRAY* made = SafeArrayCreateVector(source->vt, source->rgsabound[0].lLbound, count);
    if (!made)
        return E_OUTOFMEMORY;
    if (count != 0)
        std::memcpy(made->pvData, source->pvData, size_t(made->cbElements) * count);
    *copy = made;
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array)
{
    return array ? array->cDims : 0;
}
UINT SafeArrayGetElemsize(SAFEARRAY* array)
{
    return array ? array->cbElements : 0;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound)
{
    if (!array || !bound)
        return E_INVALIDARG;
    // Only the first dimension is answered; any other index gives DISP_E_BADINDEX.
    if (dimension != 1)
        return DISP_E_BADINDEX;
    *bound = array->rgsabound[0].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound)
{
    if (!array || !bound)
        return E_INVALIDARG;
    if (dimension != 1)
        return DISP_E_BADINDEX;
    // In 64 bits: an array a client made up may state bounds past 32 bits.
    const int64_t upper = int64_t(array->rgsabound[0].lLbound) + int64_t(array->rgsabound[0].cElements) - 1;
    // For example, lLbound INT32_MAX with 2 elements gives INT32_MAX+1, which is refused instead
    // of being cut to a negative LONG.
    if (upper > INT32_MAX || upper < INT32_MIN)
        return E_INVALIDARG;
    *bound = LONG(upper);
    return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* type)
{
    if (!array || !type)
        return E_INVALIDARG;
    *type = array->vt;
    return S_OK;
}
}
