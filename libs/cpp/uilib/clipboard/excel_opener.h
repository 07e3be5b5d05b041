// The contract of Anagrid's spreadsheet and document helper object (coclass ExcelOpenerObj):
// the system clipboard, the spreadsheet program, document summaries, the open-report dialog
// and opening files and addresses on the desktop. Slots in order after IDispatch.
#pragma once

#include "com/guid.h"
#include "com/interfaces.h"

struct IExcelOpenerObj : IDispatch {
    static constexpr IID iid = com::Guid("{5B516C02-5D96-11D4-9E16-00902741EE80}");

    // `ok` is True when the spreadsheet program started with a new workbook.
    virtual HRESULT StartExcel(VARIANT_BOOL* ok) = 0;
    // Opens and empties the clipboard for the calling thread.
    virtual HRESULT StartSystemClipboard() = 0;
    virtual HRESULT EndSystemClipboard() = 0;
    // Format 1 is an HTML document (placed as CF_HTML); any other value plain text.
    virtual HRESULT AddSystemClipboardData(LONG format, BSTR data) = 0;
    virtual HRESULT StartReadingOLEDocumentSummaryInfo(BSTR fileName, ULONG* id) = 0;
    virtual HRESULT ReadOLEDocumentSummaryString(ULONG id, LONG propId, BSTR* text) = 0;
    virtual HRESULT ReadOLEDocumentSummaryThumbNail(ULONG id, LONG* width, LONG* height, ULONG* buffer,
                                                    VARIANT_BOOL* ok) = 0;
    virtual HRESULT EndReadingOLEDocumentSummaryInfo(ULONG id) = 0;
    virtual HRESULT getLocaleSetting(LONG setting, BSTR* decimalSeparator) = 0;
    virtual HRESULT setCursor(LONG cursorStyle, BSTR windowTitlePrefix) = 0;
    virtual HRESULT GetOpenReportName(LONG flags, BSTR initialPath, BSTR filters, BSTR title,
                                      BSTR* fileName) = 0;
    // `error` (may be null) receives the reason when the target could not be opened.
    virtual HRESULT ExecuteCommand(VARIANT_BOOL setOwnerWindow, BSTR verb, BSTR file, BSTR parameters,
                                   BSTR directory, LONG showCmd, BSTR* error) = 0;
    virtual HRESULT GetOpenReportNameEx(ULONG parentWindow, LONG flags, BSTR initialPath, BSTR filters,
                                        BSTR title, ULONG reserved, BSTR* fileName) = 0;
    // Pastes the clipboard into `worksheet` (made when missing) of `workbook`, or of a new
    // workbook of a started spreadsheet program; `range`, when given, is selected first.
    virtual HRESULT StartExcelEx(IDispatch* workbook, BSTR worksheet, BSTR range, VARIANT_BOOL* ok) = 0;
};

inline constexpr CLSID CLSID_ExcelOpenerObj = com::Guid("{C9951739-53B5-4C5D-A3B2-3181BED8BB48}");
