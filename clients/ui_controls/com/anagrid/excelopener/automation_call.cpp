#include "automation_call.h"

#include "ruzo_zedu/lib/error_layer.h"

#include "com/error_info.h"

#include <algorithm>
#include <vector>

namespace automation
{

namespace
{

// A server that reports an exception gives its own code in the exception information;
// that code, not DISP_E_EXCEPTION, is what the caller is told, and its text becomes the
// thread's error information, for the user to read where the failure is shown.
HRESULT CodeOf(HRESULT hr, EXCEPINFO& exception)
{
    if (hr == DISP_E_EXCEPTION) {
        if (exception.pfnDeferredFillIn)
            exception.pfnDeferredFillIn(&exception);
        if (exception.scode != 0)
            hr = exception.scode;
        if (SysStringLen(exception.bstrDescription) > 0)
            com::FailWithDescription(hr, IDispatch::iid, exception.bstrSource, exception.bstrDescription);
    }
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    return hr;
}

CComVariant Invoke(IDispatch* object, DISPID id, WORD flags, std::initializer_list<VARIANT> arguments)
{
    if (!object)
        throw _com_error(E_POINTER);
    // DISPPARAMS holds the arguments last first.
    std::vector<VARIANT> reversed(arguments.begin(), arguments.end());
    std::reverse(reversed.begin(), reversed.end());
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.data(), nullptr, UINT(reversed.size()), 0};
    if (flags == DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    CComVariant result;
    EXCEPINFO exception{};
    UINT argumentError = 0;
    const HRESULT hr =
        object->Invoke(id, GUID_NULL, 0, flags, &params, flags == DISPATCH_PROPERTYPUT ? nullptr : &result,
                       &exception, &argumentError);
    if (FAILED(hr))
        throw _com_error(CodeOf(hr, exception));
    CodeOf(hr, exception);
    return result;
}

} // namespace

VARIANT Missing()
{
    VARIANT missing;
    VariantInit(&missing);
    missing.vt = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    return missing;
}

CComVariant Get(IDispatch* object, DISPID id, std::initializer_list<VARIANT> arguments)
{
    return Invoke(object, id, DISPATCH_PROPERTYGET, arguments);
}

void Put(IDispatch* object, DISPID id, const VARIANT& value)
{
    Invoke(object, id, DISPATCH_PROPERTYPUT, {value});
}

CComVariant Call(IDispatch* object, DISPID id, std::initializer_list<VARIANT> arguments)
{
    return Invoke(object, id, DISPATCH_METHOD, arguments);
}

CComPtr<IDispatch> ObjectOf(const CComVariant& result)
{
    if (result.vt == VT_DISPATCH)
        return CComPtr<IDispatch>(result.pdispVal);
    CComPtr<IDispatch> object;
    if (result.vt == VT_UNKNOWN && result.punkVal)
        result.punkVal->QueryInterface(IDispatch::iid, object.out());
    return object;
}

} // namespace automation
