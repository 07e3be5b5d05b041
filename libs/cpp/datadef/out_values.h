// Handing values out through a caller's pointer, as every getter of the model does.
#pragma once

#include "com/bstr.h"
#include "com/types.h"

#include <string_view>

namespace datadef
{

// A new string for `text`; an empty text is handed out as null.
HRESULT OutText(std::u16string_view text, BSTR* out);

// A plain value; a null pointer is E_POINTER.
template <class Out, class Value> HRESULT OutValue(const Value& value, Out* out)
{
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

} // namespace datadef
