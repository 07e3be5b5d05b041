// The members of ExcelOpenerObj that read the summary information of documents and show the
// open-report dialog: COM-shaped entries over the summary readers and the dialog.
#include "excelopener/excel_opener_obj.h"

#include "docsummary/summary_reader.h"
#include "openreport/report_dialog.h"

#include "ruzo_zedu/lib/error_layer.h"
#include "ruzo_zedu/lib/res_module.h"
#include "uilib/widget_application.h"

#include "com/bstr.h"
#include "com/locale.h"

#include <QApplication>

namespace
{

QString Text(BSTR text)
{
    return text ? QString::fromUtf16(text, SysStringLen(text)) : QString();
}

// The pane's labels, messages and tooltips from the module's string table.
openreport::ReportDialogTexts LoadTexts()
{
    openreport::ReportDialogTexts texts;
    auto load = [](UINT id, QString& target) {
        BSTR text = nullptr;
        if (LoadStringToBSTR(LOCALE_USER_DEFAULT, id, &text) && text)
            target = Text(text);
        SysFreeString(text);
    };
    for (UINT i = 0; i < 5; ++i)
        load(101 + i, texts.labels[i]);
    load(106, texts.previewNotAvailable);
    load(107, texts.summaryNotAvailable);
    load(108, texts.summaryTip);
    load(109, texts.previewTip);
    return texts;
}

// A failure of a summary read, with its reason for late-bound clients.
HRESULT Failed(HRESULT hr)
{
    switch (hr) {
    case E_POINTER:
        return ReturnError(0, hr, u"No document is open under handle 0.", SA_SOURCE_FILE, __LINE__, nullptr);
    case E_INVALIDARG:
        return ReturnError(0, hr, u"The handle names no open document: it was never given or is ended.",
                           SA_SOURCE_FILE, __LINE__, nullptr);
    default:
        return hr;
    }
}

} // namespace

HRESULT CExcelOpenerObj::StartReadingOLEDocumentSummaryInfo(BSTR fileName, ULONG* id)
{
    if (!id)
        return E_POINTER;
    uint32_t handle = 0;
    const HRESULT hr = docsummary::StartReadingSummary(Text(fileName), handle);
    *id = handle;
    return hr;
}

HRESULT CExcelOpenerObj::ReadOLEDocumentSummaryString(ULONG id, LONG propId, BSTR* text)
{
    if (!text)
        return E_POINTER;
    if (id == 0)
        return Failed(E_POINTER);
    std::u16string value;
    const HRESULT hr = docsummary::ReadSummaryString(id, static_cast<uint32_t>(propId), value);
    if (hr != S_OK)
        return Failed(hr);
    *text = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
    return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT CExcelOpenerObj::ReadOLEDocumentSummaryThumbNail(ULONG id, LONG* width, LONG* height, ULONG* buffer,
                                                         VARIANT_BOOL* ok)
{
    if (!width || !height || !ok)
        return E_POINTER;
    // The buffer holds the product of the sizes passed in; with -1 in either, nothing is
    // written (the size alone is reported).
    bool read = false;
    const HRESULT hr = docsummary::ReadSummaryThumbnail(id, *width, *height, buffer,
                                                        docsummary::ThumbnailCapacity(*width, *height), read);
    *ok = read ? VARIANT_TRUE : VARIANT_FALSE;
    return Failed(hr);
}

HRESULT CExcelOpenerObj::EndReadingOLEDocumentSummaryInfo(ULONG id)
{
    return Failed(docsummary::EndReadingSummary(id));
}

HRESULT CExcelOpenerObj::GetOpenReportName(LONG flags, BSTR initialPath, BSTR filters, BSTR title,
                                           BSTR* fileName)
{
    return GetOpenReportNameEx(0, flags, initialPath, filters, title, 0, fileName);
}

HRESULT CExcelOpenerObj::GetOpenReportNameEx(ULONG, LONG flags, BSTR initialPath, BSTR filters, BSTR title,
                                             ULONG, BSTR* fileName)
{
    if (!fileName)
        return E_INVALIDARG;
    *fileName = nullptr;
    // A dialog needs the process's widget application; the owner is the active window.
    if (!uilib::HasWidgetApplication())
        return uilib::NoWidgetApplication(IExcelOpenerObj::iid, u"The open-report dialog");
    QString chosen;
    const HRESULT hr = openreport::GetOpenReportNameEx(nullptr, flags, Text(initialPath), Text(filters),
                                                       Text(title), &chosen, LoadTexts());
    if (hr != S_OK)
        return hr;
    *fileName =
        SysAllocStringLen(reinterpret_cast<const OLECHAR*>(chosen.utf16()), static_cast<UINT>(chosen.size()));
    return *fileName ? S_OK : E_OUTOFMEMORY;
}
