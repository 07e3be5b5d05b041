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
} // namespace com
