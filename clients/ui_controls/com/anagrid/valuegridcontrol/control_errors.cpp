/*
 * Turns a string id into the control's failing HRESULT and records matching COM error information
 * for the calling thread, so a refusing method just returns what this gives back.
 */
#include "control_errors.h"

#include "value_grid_control_interfaces.h"
#include "value_grid_texts.h"

#include "com/error_info.h"
#include "com/ptr.h"

namespace valuegridcontrol
{

HRESULT ReportControlError(UINT stringId)
{
    const HRESULT hr = ControlErrorOf(stringId);
    const std::u16string description =
        LoadText(stringId).value_or(QStringLiteral("Unknown Error")).toStdU16String();
    std::u16string source = kValueGridControlProgId;
    CComPtr<ICreateErrorInfo> create;
    // When no error object can be made, the call still fails with the same HRESULT, only without a
    // description or source.
    if (FAILED(CreateErrorInfo(&create)) || !create)
        return hr;
    create->SetGUID(ISAValueGridControl::iid);
    create->SetSource(source.data());
    create->SetDescription(const_cast<OLECHAR*>(description.c_str()));
    CComPtr<IErrorInfo> info;
    if (SUCCEEDED(create.QueryInterface(info)))
        SetErrorInfo(0, info);
    return hr;
}

} // namespace valuegridcontrol
