#include "webdav_download_util.h"

#include "cs/cs_error.h"
#include "cs/cs_text.h"
#include "cs/cs_url_transfer.h"

#include "ruzo_zedu/lib/error_layer.h"

#include "webdav/webdav.h"

#include "com/client_calls.h"
#include "com/error_info.h"
#include "com/ptr.h"
#include "com/utf.h"

#include <algorithm>

namespace
{
constexpr UINT IDS_NOT_A_URL = 516;
constexpr HRESULT E_NOT_A_URL = HRESULT(0x80040204);
constexpr char16_t progId[] = u"QuarzelReports10.WebDavDownloadUtil.1";

// Error information of this class with `description`.
void setError(BSTR description)
{
    CComPtr<ICreateErrorInfo> created;
    if (SUCCEEDED(CreateErrorInfo(&created))) {
        created->SetDescription(description);
        created->SetSource(const_cast<OLECHAR*>(progId));
        created->SetGUID(GUID_NULL);
        CComPtr<IErrorInfo> info;
        if (SUCCEEDED(created->QueryInterface(IErrorInfo::iid, info.out())))
            SetErrorInfo(0, info);
    }
}

// The address an object argument holds; none (with the error set) for any other value.
bool addressOf(const VARIANT& object, std::u16string& address)
{
    if (object.vt == VT_BSTR && object.bstrVal) {
        address.assign(object.bstrVal, SysStringLen(object.bstrVal));
        if (webdav::IsSupportedAddress(com::ToUtf8(address)))
            return true;
    }
    CComBSTR description;
    description.Attach(LoadResourceMessage(1024, IDS_NOT_A_URL));
    setError(description);
    return false;
}

std::u16string text(BSTR value)
{
    return value ? std::u16string(value, SysStringLen(value)) : std::u16string();
}

HRESULT TransferCodeToHResult(cs::Code code);

// The HRESULT of a transfer; a failure that says more than its code (a redirect the client
// refused, naming both addresses) gives that as error information. A full disk, on this side
// or the server's, names what could not be written (`written`, the local file of a download or
// the address of an upload), as every member that writes a user's file says it.
HRESULT transferResult(cs::Code code, const std::u16string& written)
{
    const HRESULT hr = TransferCodeToHResult(code);
    if (const CSErrorRef error = cs::GetThreadError(); FAILED(hr) && error && !error->message.empty()) {
        CComBSTR description(error->message);
        setError(description);
    } else if (code == cs::DiskFull) {
        const std::u16string reason = cs::LoadCodeText(cs::DiskFull);
        CComBSTR description(u"Cannot write " + written + u": " +
                             (reason.empty() ? u"the disk is full." : reason));
        setError(description);
    }
    return hr;
}

// The storage HRESULT of a transfer's CS code.
HRESULT TransferCodeToHResult(cs::Code code)
{
    switch (code) {
    case 0:
        return S_OK;
    case 14531:
        return HRESULT(0x80030002); // STG_E_FILENOTFOUND
    case 14532:
        return HRESULT(0x80030003); // STG_E_PATHNOTFOUND
    case 14533:
        return HRESULT(0x80030004); // STG_E_TOOMANYOPENFILES
    case 14534:
        return HRESULT(0x80030005); // STG_E_ACCESSDENIED
    case 14535:
        return HRESULT(0x80030006); // STG_E_INVALIDHANDLE
    case 14540:
        return HRESULT(0x80030020); // STG_E_SHAREVIOLATION
    case 14541:
        return HRESULT(0x80030021); // STG_E_LOCKVIOLATION
    case 14542:
        return HRESULT(0x80030070); // STG_E_MEDIUMFULL
    case 14561:
        return HRESULT(0x80030050); // STG_E_FILEALREADYEXISTS
    case 14562:
        return HRESULT(0x80030012);
    case 14593:
        return HRESULT(0x800300FE);
    case 14594:
        return HRESULT(0x80030008); // STG_E_INSUFFICIENTMEMORY
    case 14597:
        return E_ABORT; // the caller's progress stopped it
    default:
        return E_FAIL;
    }
}
} // namespace

HRESULT CSDAVUtil::DownloadFile(VARIANT vObjFile, BSTR localFilename)
{
    SetErrorInfo(0, nullptr);
    std::u16string address;
    if (!addressOf(vObjFile, address))
        return E_NOT_A_URL;
    return transferResult(cs::DownloadUrlToFile(address, text(localFilename), progress_),
                          text(localFilename));
}

HRESULT CSDAVUtil::UploadFile(BSTR FileName, VARIANT vObj)
{
    SetErrorInfo(0, nullptr);
    std::u16string address;
    if (!addressOf(vObj, address))
        return E_NOT_A_URL;
    return transferResult(cs::UploadFileToUrl(text(FileName), address, true, progress_), address);
}

HRESULT CSDAVUtil::CreateAndUploadFile(BSTR localFilename, VARIANT vObjDirectory, BSTR fileDisplayName,
                                       BSTR extension, VARIANT_BOOL vbOverwriteIfExists, VARIANT* pvObjFile)
{
    SetErrorInfo(0, nullptr);
    if (vObjDirectory.vt == VT_BSTR && SysStringLen(vObjDirectory.bstrVal) == 0)
        return E_INVALIDARG;
    std::u16string folder;
    if (!addressOf(vObjDirectory, folder))
        return E_NOT_A_URL;
    if (!pvObjFile)
        return E_POINTER;
    // The name is one segment of the address: it reaches no other folder. The save dialog
    // takes the same names.
    const std::string segment = cs::WebDocumentSegment(text(fileDisplayName) + text(extension));
    if (segment.empty())
        return E_INVALIDARG;
    // A folder written with a closing backslash, as Windows clients do, ends in "/" here.
    std::u16string target = folder;
    if (target.ends_with(u'\\'))
        target.back() = u'/';
    else if (!target.ends_with(u'/'))
        target += u'/';
    target += com::ToUtf16(segment);
    const cs::Code code =
        cs::UploadFileToUrl(text(localFilename), target, vbOverwriteIfExists != VARIANT_FALSE, progress_);
    if (code != cs::Success)
        return transferResult(code, target);
    const CComVariant address{std::u16string_view(target)};
    if (address.vt != VT_BSTR)
        return E_OUTOFMEMORY;
    // The caller's value holds the address before what it held is let go: that object's
    // Release may free the caller's storage or this object, or leave an error of its own.
    return com::CallingClients(static_cast<ISDownloadUtil*>(this),
                               [&] { return VariantCopy(pvObjFile, &address); });
}
