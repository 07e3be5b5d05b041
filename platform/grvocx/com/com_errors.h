// Glue between the engine's C++ and its COM callers. A C++ failure of the engine or of an add-on as a COM result: the thread's error information
// carries its message, so that a dispatch caller receives it in EXCEPINFO.
#pragma once

#include <com/bstr.h>
#include <com/interfaces.h>
#include <com/utf.h>

#include <string>

namespace grvocx
{

// A text argument of a member as UTF-8 (a null text is empty).
inline std::string TextOf(BSTR value)
{
    return value ? com::ToUtf8(std::u16string_view(value, SysStringLen(value))) : std::string();
}

// Runs `body`; an exception becomes E_FAIL (E_OUTOFMEMORY for an allocation) with the
// exception's text as error information from `source`.
HRESULT ReportFailure(const char16_t* source, const char* what);

template <class Body> HRESULT ComCall(const char16_t* source, Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception& e) {
        return ReportFailure(source, e.what());
    } catch (...) {
        return ReportFailure(source, "unexpected failure");
    }
}

} // namespace grvocx
