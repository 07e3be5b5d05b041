// The spreadsheet and document helper object (coclass ExcelOpenerObj): clipboard, the
// spreadsheet program, opening addresses and files on the desktop. It keeps no state
// between calls.
#pragma once

#include "uilib/clipboard/excel_opener.h"

#include "com/dispatch.h"
#include "com/object.h"

namespace excel_opener
{
// DispatchImpl below is given this table, whose thunks carry late-bound calls to the methods
// declared here.
extern const com::dispatch::InterfaceTable table;
}

// Late-bound calls reach the methods through DispatchImpl and the table. ISupportErrorInfo tells
// clients that the descriptions the methods set can be read.
class CExcelOpenerObj : public com::ModuleObjectRoot,
                        public com::DispatchImpl<IExcelOpenerObj, excel_opener::table>,
                        public ISupportErrorInfo
{
  public:
    void* FindInterface(REFIID iid)
    {
        // IDispatch is handed out through the IExcelOpenerObj base, so both interface ids lead to
        // the one dispatch implementation.
        return com::FindIn<CExcelOpenerObj, IExcelOpenerObj, com::Via<IDispatch, IExcelOpenerObj>,
                           ISupportErrorInfo>(this, iid);
    }
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override
    {
        // This matches the iid the methods pass to FailWithDescription; any other interface gets
        // S_FALSE.
        return iid == IExcelOpenerObj::iid ? S_OK : S_FALSE;
    }

    HRESULT StartExcel(VARIANT_BOOL* ok) override;
    HRESULT StartSystemClipboard() override;
    HRESULT EndSystemClipboard() override;
    HRESULT AddSystemClipboardData(LONG format, BSTR data) override;
    HRESULT StartReadingOLEDocumentSummaryInfo(BSTR fileName, ULONG* id) override;
    HRESULT ReadOLEDocumentSummaryString(ULONG id, LONG propId, BSTR* text) override;
    HRESULT ReadOLEDocumentSummaryThumbNail(ULONG id, LONG* width, LONG* height, ULONG* buffer,
                                            VARIANT_BOOL* ok) override;
    HRESULT EndReadingOLEDocumentSummaryInfo(ULONG id) override;
    HRESULT getLocaleSetting(LONG setting, BSTR* decimalSeparator) override;
    HRESULT setCursor(LONG cursorStyle, BSTR windowTitlePrefix) override;
    HRESULT GetOpenReportName(LONG flags, BSTR initialPath, BSTR filters, BSTR title,
                              BSTR* fileName) override;
    HRESULT ExecuteCommand(VARIANT_BOOL setOwnerWindow, BSTR verb, BSTR file, BSTR parameters, BSTR directory,
                           LONG showCmd, BSTR* error) override;
    HRESULT GetOpenReportNameEx(ULONG parentWindow, LONG flags, BSTR initialPath, BSTR filters, BSTR title,
                                ULONG reserved, BSTR* fileName) override;
    HRESULT StartExcelEx(IDispatch* workbook, BSTR worksheet, BSTR range, VARIANT_BOOL* ok) override;
};
