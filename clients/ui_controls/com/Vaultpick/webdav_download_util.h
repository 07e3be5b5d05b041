// WebDavDownloadUtil: documents of Web folders (http:// and https:// addresses) copied to
// local files and back through the support library's URL transfer. A failure answers the
// storage HRESULT of its CS code (E_FAIL for a server's refusal) and leaves the CS error as
// the thread's current one; only an object argument that is not an address the transfer
// speaks to gets error information.
#pragma once

#include "download_util.h"

#include "cs/cs_url_transfer.h"

#include "com/object.h"

inline constexpr CLSID CLSID_WebDavDownloadUtil = com::Guid("{A6D46348-33C8-409F-A1C5-18FCCB93713E}");

class CSDAVUtil : public com::ModuleObjectRoot,
                  public com::DispatchImpl<ISDownloadUtil, downloadUtilTable>,
                  public ISupportErrorInfo
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CSDAVUtil, ISDownloadUtil, com::Via<IDispatch, ISDownloadUtil>, ISupportErrorInfo>(
            this, iid);
    }
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override
    {
        return iid == ISDownloadUtil::iid ? S_OK : S_FALSE;
    }

    HRESULT DownloadFile(VARIANT vObjFile, BSTR localFilename) override;
    HRESULT UploadFile(BSTR FileName, VARIANT vObj) override;
    // With `vbOverwriteIfExists` false an existing document is kept: 0x80030050. A folder
    // address with a query or fragment answers 0x80040204, a name that is empty, holds a
    // control character or would reach another folder E_INVALIDARG, all before any request.
    HRESULT CreateAndUploadFile(BSTR localFilename, VARIANT vObjDirectory, BSTR fileDisplayName,
                                BSTR extension, VARIANT_BOOL vbOverwriteIfExists,
                                VARIANT* pvObjFile) override;

    // For callers in this module that show a transfer's progress and let the user stop it:
    // asked by each later transfer of this object on the calling thread; a stopped transfer
    // answers E_ABORT.
    void SetProgress(cs::TransferProgress progress) { progress_ = std::move(progress); }

  private:
    cs::TransferProgress progress_;
};
