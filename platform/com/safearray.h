// One-dimensional arrays of plain values (bytes, numbers) as VARIANTs carry them
// (VT_ARRAY | type): what clients pass as a file's bytes. Arrays of texts, interfaces or
// variants are not made here.
#pragma once

#include "com/variant.h"

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
    VARTYPE vt; // element type
};

extern "C" {
// A vector of `count` zeroed elements from index `lowerBound`; null for an element type
// this layer does not hold or when memory runs out.
SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG count);
// E_INVALIDARG while the data is accessed (DISP_E_ARRAYISLOCKED in the original sense).
HRESULT SafeArrayDestroy(SAFEARRAY* array);
// A new array of the same elements. The source is checked first (com::CheckArray): one a
// client made up is refused with E_INVALIDARG, and what is copied is its elements at the
// size of their type, never at the size the descriptor states.
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy);
UINT SafeArrayGetDim(SAFEARRAY* array);
UINT SafeArrayGetElemsize(SAFEARRAY* array);
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound);
HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* type);
}

namespace com
{
// The element size of a type this layer holds in arrays, 0 for any other.
ULONG PlainElementSize(VARTYPE type);

// The most bytes an array's elements may take: what a client's address space could hold.
inline constexpr uint64_t kMaxArrayBytes = 0x7FFFFFFF;

// Whether an array descriptor, which may come from a client, can be read as it says: one
// dimension; an element type held here (`elementType` when given, else its own) with the
// element size of that type; bounds that stay within 32 bits; elements within
// kMaxArrayBytes; a data pointer when there are elements (an empty array needs none). A
// null array is sound (no array). DISP_E_BADVARTYPE for an element type not held here,
// E_INVALIDARG for any other fault.
HRESULT CheckArray(const SAFEARRAY* array, VARTYPE elementType = VT_EMPTY);
// The same for the array a VARIANT carries, by value or by reference, also through one
// VT_BYREF|VT_VARIANT; S_OK for a value that carries no array.
HRESULT CheckVariantArray(const VARIANT& value);
} // namespace com
