#include "clipboard/clipboard_data_helper.h"

#include "clipboard/cell_kinds.h"
#include "clipboard/excel_opener.h"
#include "clipboard/system_clipboard.h"
#include "clipboard/value_grid_text.h"
#include "uilib/processing_cursor.h"

#include "com/ptr.h"
#include "com/runtime.h"

namespace
{

// The clipboard is closed only when this call opened it: closing it after a failed open
// would end another caller's turn. The text is freed once the clipboard holds its own form,
// before that form is published: a large grid's text is not held three times over. The
// cells' kinds join the text on the process's clipboard, which the helper object opened; a
// helper that keeps a clipboard of its own gets the text alone.
HRESULT PlaceText(IExcelOpenerObj* opener, CComBSTR& text, std::string& cellKinds)
{
    if (const HRESULT hr = opener->StartSystemClipboard(); FAILED(hr))
        return hr;
    const HRESULT added = opener->AddSystemClipboardData(0, text);
    text.Attach(nullptr);
    if (SUCCEEDED(added))
        clipboard::SystemClipboard::Instance().SetData(clipboard::cellKindsFormat, std::move(cellKinds));
    const HRESULT closed = opener->EndSystemClipboard();
    return FAILED(added) ? added : closed;
}

} // namespace

HRESULT CopyValueGridToExcel(ISAValueGrid* grid, bool startExcel, IDispatch* workbook, BSTR worksheet,
                             BSTR range)
{
    if (!grid)
        return E_POINTER;
    const uilib::CSAWaitCursor waitCursor;

    CComBSTR text;
    std::string cellKinds;
    if (const HRESULT hr = ValueGridToText(grid, &text, &cellKinds); FAILED(hr))
        return hr;

    CComPtr<IExcelOpenerObj> opener;
    if (const HRESULT hr =
            CoCreateInstance(CLSID_ExcelOpenerObj, nullptr, CLSCTX_ALL, IExcelOpenerObj::iid, opener.out());
        FAILED(hr))
        return hr;
    if (const HRESULT hr = PlaceText(opener, text, cellKinds); FAILED(hr))
        return hr;
    if (!startExcel)
        return S_OK;
    VARIANT_BOOL ok = VARIANT_FALSE;
    return opener->StartExcelEx(workbook, worksheet, range, &ok);
}

HRESULT CopyValueGridAndStartExcel(ISAValueGrid* grid, IDispatch* workbook, BSTR worksheet, BSTR range)
{
    return CopyValueGridToExcel(grid, true, workbook, worksheet, range);
}

HRESULT CopyValueGridToClipboard(ISAValueGrid* grid)
{
    return CopyValueGridToExcel(grid, false, nullptr, nullptr, nullptr);
}
