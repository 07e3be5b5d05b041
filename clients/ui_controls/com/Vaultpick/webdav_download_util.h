// WebDavDownloadUtil: documents of Web folders (http:// and https:// addresses) copied to
// local files and back through the support library's URL transfer. A failure answers the
// storage HRESULT of its CS code (E_FAIL for a server's refusal) and leaves the CS error as
// the thread's current one; only an object argument that is not an address the transfer
// speaks to gets error information.
#pragma once

#include "download_util.h"

#include "com/object.h"

inline constexpr CLSID CLSID_WebDavDownloadUtil = com::Guid("{A6D46348-33C8-409F-A1C5-18FCCB93713E}");

class CSDAVUtil : public com::ModuleObjectRoot,
                  public com::DispatchImpl<ISDownloadUtil, downloadUtilTable>,
                  public ISupportErrorInfo
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CSDAVUtil, ISDownloadUtil, com::Via<IDispatch, ISDownloadUtil>, ISupportErrorInfo>(this,
                                                                                                              iid);
    }
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override { return iid == ISDownloadUtil::iid ? S_OK : S_FALSE; }

    HRESULT DownloadFile(VARIANT vObjFile, BSTR localFilename) override;
    HRESULT UploadFile(BSTR FileName, VARIANT vObj) override;
    // With `vbOverwriteIfExists` false an existing document is kept: 0x80030050.
    HRESULT CreateAndUploadFile(BSTR localFilename, VARIANT vObjDirectory, BSTR fileDisplayName, BSTR extension,
                                VARIANT_BOOL vbOverwriteIfExists, VARIANT* pvObjFile) override;
};

// The storage HRESULT of a CS code of a transfer.
HRESULT TransferCodeToHResult(uint32_t code);
