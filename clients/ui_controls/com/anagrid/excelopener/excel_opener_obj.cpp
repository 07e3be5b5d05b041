/*
 * Implements the ExcelOpenerObj methods shown here, together with its dispatch table. The table
 * maps each dispid to a parameter list and a thunk, and the methods forward to the spreadsheet
 * starter, the process-wide clipboard singleton and the desktop opener. Failures are described
 * with com::FailWithDescription under IExcelOpenerObj::iid, the interface the object reports as
 * supporting error information, so late-bound callers can read the reason. The clipboard is used
 * in order: StartSystemClipboard opens and empties it, AddSystemClipboardData adds formats, and
 * EndSystemClipboard closes it.
 */
#include "excel_opener_obj.h"

#include "desktop_target.h"
#include "start_excel.h"

#include "docsummary/summary_reader.h"

#include "uilib/clipboard/cf_html.h"
#include "uilib/clipboard/system_clipboard.h"
#include "uilib/desktop_opener.h"

#include "ruzo_zedu/lib/res_module.h"

#include "com/bstr.h"
#include "com/error_info.h"
#include "com/locale.h"
#include "com/ptr.h"
#include "com/utf.h"

namespace excel_opener
{
using namespace com::dispatch;
namespace
{
constexpr Param okOut[] = {{u"pOK", VT_BOOL, Out | Retval}};
constexpr Param clipboardData[] = {{u"format", VT_I4, In}, {u"data", VT_BSTR, In}};
constexpr Param startReading[] = {{u"fileName", VT_BSTR, In}, {u"pid", VT_UI4, Out | Retval}};
constexpr Param readString[] = {
    {u"id", VT_UI4, In}, {u"propId", VT_I4, In}, {u"pString", VT_BSTR, Out | Retval}};
// In | Out parameters arrive by reference, so the thunk reads width and height through plVal and
// the buffer through byref.
constexpr Param readThumbnail[] = {{u"id", VT_UI4, In},
                                   {u"pWidth", VT_I4, In | Out},
                                   {u"pHeight", VT_I4, In | Out},
                                   {u"pBuffer", VT_UI4, In | Out},
                                   {u"pOK", VT_BOOL, Out | Retval}};
constexpr Param endReading[] = {{u"id", VT_UI4, In}};
constexpr Param localeSetting[] = {{u"lLocaleSetting", VT_I4, In}, {u"psDecimalSep", VT_BSTR, Out | Retval}};
constexpr Param cursor[] = {{u"lCursorStyle", VT_I4, In}, {u"bstrWindowTitlePrefix", VT_BSTR, In}};
constexpr Param openReportName[] = {{u"lFlags", VT_I4, In},
                                    {u"bstrInitialPath", VT_BSTR, In},
                                    {u"bstrFilters", VT_BSTR, In},
                                    {u"bstrTitle", VT_BSTR, In},
                                    {u"pbstrFileName", VT_BSTR, Out | Retval}};
constexpr Param executeCommand[] = {
    {u"bSetOwnerWindow", VT_BOOL, In},     {u"bstrVerb", VT_BSTR, In},      {u"bstrFile", VT_BSTR, In},
    {u"bstrParameters", VT_BSTR, In},      {u"bstrDirectory", VT_BSTR, In}, {u"lShowCmd", VT_I4, In},
    {u"pbstrError", VT_BSTR, Out | Retval}};
constexpr Param openReportNameEx[] = {{u"hwndParent", VT_UI4, In},
                                      {u"lFlags", VT_I4, In},
                                      {u"bstrInitialPath", VT_BSTR, In},
                                      {u"bstrFilters", VT_BSTR, In},
                                      {u"bstrTitle", VT_BSTR, In},
                                      {u"reserved", VT_UI4, In},
                                      {u"pbstrFileName", VT_BSTR, Out | Retval}};
constexpr Param startExcelEx[] = {{u"pdispWorkbook", VT_DISPATCH, In},
                                  {u"bstrXLSWorksheet", VT_BSTR, In},
                                  {u"bstrXLSRange", VT_BSTR, In},
                                  {u"pvbOK", VT_BOOL, Out | Retval}};

// Through IDispatch the pixel buffer arrives as one VT_UI4 by reference: it holds a single
// pixel, so a picture of more pixels is refused instead of written past it.
HRESULT readThumbnailThunk(void* self, VARIANT* a)
{
    // Width and height may be null; the capacity test is then skipped and the method itself
    // decides.
    const LONG* width = a[1].plVal;
    const LONG* height = a[2].plVal;
    // Only a request whose capacity is at most one pixel reaches the method; the error text tells
    // the caller which requests qualify.
    if (width && height && docsummary::ThumbnailCapacity(*width, *height) > 1)
        return com::FailWithDescription(E_INVALIDARG, IExcelOpenerObj::iid, nullptr,
                                        u"By late binding the thumbnail's buffer holds one pixel: ask for "
                                        u"the size with -1, or for 1 by 1.");
    return static_cast<IExcelOpenerObj*>(self)->ReadOLEDocumentSummaryThumbNail(
        a[0].ulVal, a[1].plVal, a[2].plVal, static_cast<ULONG*>(a[3].byref), a[4].pboolVal);
}

// Dispids follow the type library and skip some numbers. StartSystemClipboard and
// EndSystemClipboard take no parameters, and only the thumbnail member has a hand-written thunk.
constexpr Member members[] = {
    {u"StartExcel", 1, Method, okOut, ThunkOf<&IExcelOpenerObj::StartExcel>},
    {u"StartSystemClipboard", 2, Method, {}, ThunkOf<&IExcelOpenerObj::StartSystemClipboard>},
    {u"EndSystemClipboard", 3, Method, {}, ThunkOf<&IExcelOpenerObj::EndSystemClipboard>},
    {u"AddSystemClipboardData", 4, Method, clipboardData, ThunkOf<&IExcelOpenerObj::AddSystemClipboardData>},
    {u"StartReadingOLEDocumentSummaryInfo", 11, Method, startReading,
     ThunkOf<&IExcelOpenerObj::StartReadingOLEDocumentSummaryInfo>},
    {u"ReadOLEDocumentSummaryString", 12, Method, readString,
     ThunkOf<&IExcelOpenerObj::ReadOLEDocumentSummaryString>},
    {u"ReadOLEDocumentSummaryThumbNail", 13, Method, readThumbnail, readThumbnailThunk},
    {u"EndReadingOLEDocumentSummaryInfo", 14, Method, endReading,
     ThunkOf<&IExcelOpenerObj::EndReadingOLEDocumentSummaryInfo>},
    {u"getLocaleSetting", 15, Method, localeSetting, ThunkOf<&IExcelOpenerObj::getLocaleSetting>},
    {u"setCursor", 16, Method, cursor, ThunkOf<&IExcelOpenerObj::setCursor>},
    {u"GetOpenReportName", 20, Method, openReportName, ThunkOf<&IExcelOpenerObj::GetOpenReportName>},
    {u"ExecuteCommand", 21, Method, executeCommand, ThunkOf<&IExcelOpenerObj::ExecuteCommand>},
    {u"GetOpenReportNameEx", 22, Method, openReportNameEx, ThunkOf<&IExcelOpenerObj::GetOpenReportNameEx>},
    {u"StartExcelEx", 23, Method, startExcelEx, ThunkOf<&IExcelOpenerObj::StartExcelEx>},
};
} // namespace

const InterfaceTable table{IExcelOpenerObj::iid, u"IExcelOpenerObj", members};
} // namespace excel_opener

namespace
{
// The format value a caller passes for HTML; any other value is stored as plain text.
constexpr LONG htmlFormat = 1;
// String resource ids that FailWithText loads for the two ExecuteCommand failures reported with
// text.
constexpr UINT IDS_NO_ASSOCIATION = 2301;
constexpr UINT IDS_OPENER_NOT_STARTED = 2302;

std::u16string_view View(BSTR text)
{
    // SysStringLen returns 0 for a null BSTR, which COM treats as empty, so null becomes an empty
    // view.
    return {text ? text : u"", SysStringLen(text)};
}

// The text placed on the clipboard: the bytes and the terminating zero.
std::string Terminated(std::string text)
{
    // The added zero makes the byte count include the terminator, which is stored with the
    // clipboard data.
    text.push_back('\0');
    return text;
}

// A failure of ExecuteCommand: its reason in `error` (may be null) and, for late-bound
// clients, which receive no out-argument of a failed call, in the error information.
HRESULT FailWithText(BSTR* error, UINT stringId)
{
    // The same text becomes the thread's error information and is handed back in error; Detach
    // gives the caller ownership, and the caller must free it.
    CComBSTR text;
    LoadStringToBSTR(LOCALE_USER_DEFAULT, stringId, &text);
    com::FailWithDescription(E_FAIL, IExcelOpenerObj::iid, nullptr, text);
    if (error)
        *error = text.Detach();
    return E_FAIL;
}
} // namespace

// Whenever ok is given, the result is S_OK; a failed start shows only as ok being false.
HRESULT CExcelOpenerObj::StartExcel(VARIANT_BOOL* ok)
{
    if (!ok)
        return E_POINTER;
    *ok = SUCCEEDED(StartExcelApplication(nullptr, {}, {})) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// Unlike StartExcel, this returns the failing HRESULT as well. ok is cleared first, so it is false
// on every failure path.
HRESULT CExcelOpenerObj::StartExcelEx(IDispatch* workbook, BSTR worksheet, BSTR range, VARIANT_BOOL* ok)
{
    if (!ok)
        return E_POINTER;
    *ok = VARIANT_FALSE;
    const HRESULT hr = StartExcelApplication(workbook, View(worksheet), View(range));
    if (SUCCEEDED(hr))
        *ok = VARIANT_TRUE;
    return hr;
}

HRESULT CExcelOpenerObj::StartSystemClipboard()
{
    // Open must succeed before Empty runs. Emptying clears the formats already on the clipboard,
    // so only data added afterwards remain.
    clipboard::SystemClipboard& board = clipboard::SystemClipboard::Instance();
    if (const HRESULT hr = board.Open(); FAILED(hr))
        return hr;
    return board.Empty();
}

HRESULT CExcelOpenerObj::EndSystemClipboard()
{
    // Kept where only this process sees it, the text has not reached the desktop's clipboard:
    // a client that pastes elsewhere must not be told it did.
    const HRESULT hr = clipboard::SystemClipboard::Instance().Close();
    // S_FALSE from Close means the data stayed in the process-local clipboard; it is reported as
    // CLIPBRD_E_CANT_CLOSE with a description.
    if (hr == S_FALSE)
        return com::FailWithDescription(CLIPBRD_E_CANT_CLOSE, IExcelOpenerObj::iid, nullptr,
                                        u"There is no desktop clipboard: the data stay inside this program.");
    return hr;
}

// Format 1 wraps the text with BuildHtmlClipboardData and appends a zero byte; every other format
// stores plain text.
HRESULT CExcelOpenerObj::AddSystemClipboardData(LONG format, BSTR data)
{
    // Text on the clipboard is UTF-8 in both formats.
    if (format == htmlFormat)
        return clipboard::SystemClipboard::Instance().SetData(
            clipboard::htmlFormat, Terminated(BuildHtmlClipboardData(com::ToUtf8(View(data)))));
    // Plain text is converted with the string's own terminating zero, so the text is made
    // once at its final length (it may be the whole of a large grid).
    const std::u16string_view terminated(data ? data : u"", SysStringLen(data) + 1);
    // For a BSTR "ab" the view is three units long (a, b and the zero), so the UTF-8 result
    // already ends in its zero. A null BSTR gives a lone zero.
    return clipboard::SystemClipboard::Instance().SetData(clipboard::textFormat, com::ToUtf8(terminated));
}

// The target is checked before the verb, so a bad file is reported as E_INVALIDARG even when the
// verb is also unsupported.
HRESULT CExcelOpenerObj::ExecuteCommand(VARIANT_BOOL, BSTR verb, BSTR file, BSTR, BSTR directory, LONG,
                                        BSTR* error)
{
    // error is cleared first so that it holds null after a failure that sets no text, such as a
    // bad target.
    if (error)
        *error = nullptr;
    // A null file gives no target, and DesktopTarget is not called.
    const std::optional<std::u16string> target =
        file ? DesktopTarget(View(file), View(directory)) : std::nullopt;
    if (!target)
        return com::FailWithDescription(E_INVALIDARG, IExcelOpenerObj::iid, nullptr,
                                        u"The file to open is missing or names no place.");
    // Only this failure and the opener failure load a resource string and fill error; a bad target
    // sets only the error information.
    if (!IsOpenVerb(View(verb)))
        return FailWithText(error, IDS_NO_ASSOCIATION);
    // Whatever the opener's HRESULT, the caller receives E_FAIL with one fixed text.
    if (FAILED(uilib::OpenOnDesktop(*target)))
        return FailWithText(error, IDS_OPENER_NOT_STARTED);
    return S_OK;
}

HRESULT CExcelOpenerObj::getLocaleSetting(LONG, BSTR*)
{
    return E_NOTIMPL;
}

HRESULT CExcelOpenerObj::setCursor(LONG, BSTR)
{
    return E_NOTIMPL;
}

// The document summary members and the open-report dialog: openreport/excel_opener_documents.cpp.
