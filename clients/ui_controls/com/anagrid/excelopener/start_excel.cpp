#include "start_excel.h"

#include "automation_call.h"
#include "spreadsheet_dispids.h"

#include "ruzo_zedu/lib/error_layer.h"

#include "com/runtime.h"

namespace
{

using namespace spreadsheet;
using automation::Missing;
using automation::ObjectOf;

// Balances a successful initialisation of the calling thread on every way out.
class ThreadInitialisation
{
  public:
    ThreadInitialisation() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ThreadInitialisation()
    {
        if (SUCCEEDED(result_))
            CoUninitialize();
    }
    ThreadInitialisation(const ThreadInitialisation&) = delete;
    ThreadInitialisation& operator=(const ThreadInitialisation&) = delete;
    HRESULT Result() const { return result_; }

  private:
    HRESULT result_;
};

CComVariant Text(std::u16string_view text)
{
    return CComVariant(text);
}

// Starts the program and gives the new workbook, or none when the program has no
// collection of workbooks. Throws the class lookup's failure when it is not installed.
CComPtr<IDispatch> NewWorkbook()
{
    CLSID clsid{};
    if (const HRESULT hr = CLSIDFromProgID(u"Excel.Application", &clsid); FAILED(hr))
        throw _com_error(hr);
    // A running instance is attached by the program's own class factory; there is no
    // table of running objects to ask first.
    CComPtr<IUnknown> unknown;
    if (const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IUnknown::iid, unknown.out());
        FAILED(hr))
        throw _com_error(hr);
    CComPtr<IDispatch> application;
    if (const HRESULT hr = unknown.QueryInterface(application); FAILED(hr))
        throw _com_error(hr);
    automation::Put(application, dispidVisible, CComVariant(true));
    const CComPtr<IDispatch> workbooks = ObjectOf(automation::Get(application, dispidWorkbooks));
    if (!workbooks)
        return {};
    return ObjectOf(automation::Call(workbooks, dispidAdd, {Missing()}));
}

CComPtr<IDispatch> ChooseWorksheet(IDispatch* workbook, std::u16string_view name)
{
    if (name.empty())
        return ObjectOf(automation::Get(workbook, dispidActiveSheet));
    const CComPtr<IDispatch> sheets = ObjectOf(automation::Get(workbook, dispidWorksheets));
    CComPtr<IDispatch> sheet;
    try {
        sheet = ObjectOf(automation::Get(sheets, dispidItem, {Text(name)}));
    } catch (const _com_error&) {
        // No sheet of that name: one is added below.
    }
    if (!sheet) {
        sheet = ObjectOf(automation::Call(sheets, dispidAdd, {Missing(), Missing(), Missing(), Missing()}));
        automation::Put(sheet, dispidName, Text(name));
    }
    return sheet;
}

void PasteInto(IDispatch* sheet, std::u16string_view range)
{
    automation::Call(sheet, dispidActivate);
    if (!range.empty()) {
        const CComPtr<IDispatch> selection =
            ObjectOf(automation::Get(sheet, dispidRange, {Text(range), Missing()}));
        if (selection) {
            try {
                automation::Call(selection, dispidSelect);
            } catch (const _com_error&) {
                // The paste goes where the sheet's selection already is.
            }
        }
    }
    automation::Call(sheet, dispidPaste, {Missing(), Missing()});
    if (const CComPtr<IDispatch> columns = ObjectOf(automation::Get(sheet, dispidColumns)))
        automation::Call(columns, dispidAutoFit);
}

} // namespace

HRESULT StartExcelApplication(IDispatch* workbook, std::u16string_view worksheet, std::u16string_view range)
{
    const ThreadInitialisation thread;
    if (FAILED(thread.Result()))
        return thread.Result();
    try {
        CComPtr<IDispatch> book;
        if (workbook) {
            const HRESULT hr = workbook->QueryInterface(IDispatch::iid, book.out());
            if (FAILED(hr) && hr != E_NOINTERFACE)
                throw _com_error(hr);
        }
        if (!book)
            book = NewWorkbook();
        if (!book)
            return S_OK;
        if (const CComPtr<IDispatch> sheet = ChooseWorksheet(book, worksheet))
            PasteInto(sheet, range);
        return S_OK;
    } catch (const _com_error& error) {
        return error.Error();
    } catch (...) {
        return E_UNEXPECTED;
    }
}
