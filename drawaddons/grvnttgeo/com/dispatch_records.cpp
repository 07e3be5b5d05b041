/*
 * Carries the EntityRecords calls to a drawing control through IDispatch::Invoke, using the
 * control's dispatch ids. Each method wraps its arguments as variants; call then reverses them
 * into DISPPARAMS and invokes, and textOf or truthOf converts the returned variant. A failed
 * Invoke becomes a DispatchFailure holding the HRESULT and a message.
 */
#include "dispatch_records.h"

#include <com/ptr.h>
#include <com/utf.h>

#include <grvocx/com/grvocx_dispatch.h>

#include <array>
#include <cstdio>

namespace grvnttgeo
{

namespace
{

// Calls the member with the arguments in call order; the result as a variant.
template <size_t N> CComVariant call(IDispatch& control, DISPID id, std::array<CComVariant, N> arguments)
{
    std::array<VARIANTARG, N == 0 ? 1 : N> reversed{};
    for (size_t i = 0; i < N; ++i)
        reversed[i] = arguments[N - 1 - i]; // dispatch arguments go last first
    // With no arguments the argument array is passed as null with a count of 0; no named arguments
    // are ever passed.
    DISPPARAMS params{N ? reversed.data() : nullptr, nullptr, UINT(N), 0};
    CComVariant result;
    EXCEPINFO exception{};
    UINT argumentError = 0;
    const HRESULT hr =
        control.Invoke(id, IID{}, 0, DISPATCH_METHOD, &params, &result, &exception, &argumentError);
    if (FAILED(hr)) {
        std::string what = exception.bstrDescription
                               ? com::ToUtf8(std::u16string_view(exception.bstrDescription,
                                                                 SysStringLen(exception.bstrDescription)))
                               : std::string();
        // The exception strings that Invoke may fill are freed here, after the description has
        // been copied.
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrHelpFile);
        // Without a description, the message names the member and the result, e.g. "drawing
        // control call 3 failed (0x80004005)".
        if (what.empty()) {
            char code[64];
            std::snprintf(code, sizeof code, "drawing control call %d failed (0x%08X)", int(id),
                          unsigned(hr));
            what = code;
        }
        throw DispatchFailure(hr, what);
    }
    return result;
}

std::string textOf(const CComVariant& value)
{
    CComVariant copy;
    // A value that cannot convert to a string, or converts to a null string, reads as empty text.
    if (FAILED(VariantChangeType(&copy, &value, 0, VT_BSTR)) || !copy.bstrVal)
        return {};
    return com::ToUtf8(std::u16string_view(copy.bstrVal, SysStringLen(copy.bstrVal)));
}

bool truthOf(const CComVariant& value)
{
    CComVariant copy;
    // A value that cannot convert to a 32-bit integer reads as false; any nonzero one reads as
    // true.
    if (FAILED(VariantChangeType(&copy, &value, 0, VT_I4)))
        return false;
    return copy.lVal != 0;
}

CComVariant utf16(const std::string& text)
{
    // The UTF-8 text is turned into UTF-16 and wrapped as a string variant for the dispatch call.
    return CComVariant(std::u16string_view(com::ToUtf16(text)));
}

} // namespace

void DispatchRecords::SeekEntity(const std::string& key)
{
    call<1>(control_, grvocx::dispid::SeekEntity, {utf16(key)});
}

std::string DispatchRecords::GetEntityId()
{
    return textOf(call<0>(control_, grvocx::dispid::GetEntityId, {}));
}

std::string DispatchRecords::GetField(const std::string& name)
{
    return textOf(call<1>(control_, grvocx::dispid::GetField, {utf16(name)}));
}

void DispatchRecords::SetField(const std::string& name, const std::string& value)
{
    call<2>(control_, grvocx::dispid::SetField, {utf16(name), utf16(value)});
}

void DispatchRecords::NextRecord(int steps)
{
    // The step count goes to the control as a 32-bit LONG variant.
    call<1>(control_, grvocx::dispid::NextRecord, {CComVariant(LONG(steps))});
}

bool DispatchRecords::EndOfRecords()
{
    return truthOf(call<0>(control_, grvocx::dispid::EndOfRecords, {}));
}

} // namespace grvnttgeo
