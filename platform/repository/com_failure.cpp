/*
 * Turns store failures into HRESULTs and sets the calling thread's COM error information, so the
 * client's error object carries the text, with Repository as its source, while the method returns
 * the code.
 */
#include "com_failure.h"

#include "com/data_transfer.h"
#include "com/error_info.h"
#include "com/ptr.h"

namespace repository
{

HRESULT HresultOf(Failure failure)
{
    switch (failure) {
    case Failure::InvalidArgument:
        return E_INVALIDARG;
    case Failure::NotFound:
        return HRESULT_FROM_WIN32(2); // file not found
    case Failure::AccessDenied:
        return E_ACCESSDENIED;
    case Failure::NameExists:
        return HRESULT_FROM_WIN32(80); // the file exists
    case Failure::LogonFailed:
        return HRESULT_FROM_WIN32(1326); // logon failure
    case Failure::Io:
        return E_FAIL;
    case Failure::DiskFull:
        return STG_E_MEDIUMFULL; // as every member that writes a user's file says it
    }
    // Reached only for a value outside the listed cases, such as one cast from a stray integer.
    return E_FAIL;
}

HRESULT Fail(HRESULT hr, const std::string& description)
{
    CComPtr<ICreateErrorInfo> created;
    if (SUCCEEDED(CreateErrorInfo(&created))) {
        CComBSTR text(std::string_view{description});
        CComBSTR source(u"Repository");
        created->SetDescription(text);
        created->SetSource(source);
        CComPtr<IErrorInfo> info;
        // If any step in building the error object fails, the text is lost but the HRESULT is
        // still returned.
        if (SUCCEEDED(created.QueryInterface(info)))
            SetErrorInfo(0, info);
    }
    return hr;
}

} // namespace repository
