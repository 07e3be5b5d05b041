/*
 * Stores a failure message as the thread's COM error information, with the given source, and
 * answers E_FAIL.
 */
#include "grvocx/com/com_errors.h"

#include <com/error_info.h>
#include <com/ptr.h>
#include <com/utf.h>

namespace grvocx
{

HRESULT ReportFailure(const char16_t* source, const char* what)
{
    CComPtr<ICreateErrorInfo> create;
    if (SUCCEEDED(CreateErrorInfo(&create)) && create) {
        const std::u16string text = com::ToUtf16(what ? what : "");
        create->SetDescription(const_cast<LPOLESTR>(text.c_str()));
        create->SetSource(const_cast<LPOLESTR>(source));
        CComPtr<IErrorInfo> info;
        create.QueryInterface(info);
        SetErrorInfo(0, info);
    }
    // E_FAIL comes back even when no error object could be made.
    return E_FAIL;
}

} // namespace grvocx
