/*
 * Hands text out through a caller's BSTR pointer; empty text is handed out as null with S_OK.
 */
#include "out_values.h"

namespace datadef
{

HRESULT OutText(std::u16string_view text, BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (text.empty())
        return S_OK;
    *out = SysAllocStringLen(text.data(), UINT(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

} // namespace datadef
