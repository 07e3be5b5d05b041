// Copying a value grid through the helper object: the order of its calls, and which
// failure comes back when a step fails.
#include "com/tests/registry_fixture.h"
#include "com/tests/self_factory.h"
#include "fake_value_grid.h"

#include "uilib/clipboard/clipboard_data_helper.h"
#include "uilib/clipboard/excel_opener.h"

#include "com/ptr.h"
#include "com/runtime.h"
#include "com/utf.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

// The helper object, recording its calls; `failures` makes a call fail with a code.
class RecordingHelper final : public SelfFactory<IExcelOpenerObj>
{
  public:
    // Each entry is a call's name followed by its arguments, so "Add 0 ..." holds the format
    // number and the text that was added.
    std::vector<std::string> calls;
    // Keyed by the call's name alone: Record looks up the text before the first space, so a
    // failure under "Add" matches every Add, whatever its arguments.
    std::map<std::string, HRESULT> failures;
    std::vector<Qt::CursorShape> cursorShapes; // the cursor shown while the clipboard opens

    // The dispatch methods and the unused helper methods below answer E_NOTIMPL without recording,
    // so a call to one of them would not appear in calls.
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // With no override cursor set, ArrowCursor is recorded. This lets the first test see that a
    // wait cursor was shown while the clipboard opened.
    HRESULT StartSystemClipboard() override
    {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        cursorShapes.push_back(cursor ? cursor->shape() : Qt::ArrowCursor);
        return Record("Start");
    }
    HRESULT EndSystemClipboard() override { return Record("End"); }
    HRESULT AddSystemClipboardData(LONG format, BSTR data) override
    {
        // The BSTR is converted by its length (SysStringLen), not up to a zero, so the recorded
        // text is exactly what was added.
        return Record("Add " + std::to_string(format) + " " + com::ToUtf8({data, SysStringLen(data)}));
    }
    // ok is set to true before recording, so a failure code from failures still comes with ok
    // true. A null worksheet or range records as empty: with both null the entry is "StartExcelEx
    // ", with two spaces.
    HRESULT StartExcelEx(IDispatch* workbook, BSTR worksheet, BSTR range, VARIANT_BOOL* ok) override
    {
        *ok = VARIANT_TRUE;
        return Record(std::string("StartExcelEx ") + (workbook ? "book " : "") +
                      com::ToUtf8(worksheet ? worksheet : u"") + " " + com::ToUtf8(range ? range : u""));
    }
    HRESULT StartExcel(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT StartReadingOLEDocumentSummaryInfo(BSTR, ULONG*) override { return E_NOTIMPL; }
    HRESULT ReadOLEDocumentSummaryString(ULONG, LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT ReadOLEDocumentSummaryThumbNail(ULONG, LONG*, LONG*, ULONG*, VARIANT_BOOL*) override
    {
        return E_NOTIMPL;
    }
    HRESULT EndReadingOLEDocumentSummaryInfo(ULONG) override { return E_NOTIMPL; }
    HRESULT getLocaleSetting(LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT setCursor(LONG, BSTR) override { return E_NOTIMPL; }
    HRESULT GetOpenReportName(LONG, BSTR, BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT ExecuteCommand(VARIANT_BOOL, BSTR, BSTR, BSTR, BSTR, LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetOpenReportNameEx(ULONG, LONG, BSTR, BSTR, BSTR, ULONG, BSTR*) override { return E_NOTIMPL; }

  private:
    // If the call has no space, find gives npos and substr takes the whole string, so "Start" and
    // "End" are keyed by their full names.
    HRESULT Record(const std::string& call)
    {
        calls.push_back(call);
        const auto failure = failures.find(call.substr(0, call.find(' ')));
        return failure == failures.end() ? S_OK : failure->second;
    }
};

// The grid in every test has one header "A" and one row holding the number 1. The helper is found
// only after Register.
class copyValueGrid : public FreshRegistry
{
  protected:
    void SetUp() override
    {
        FreshRegistry::SetUp();
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        grid.headers = {CComVariant(u"A")};
        grid.rows = {{CComVariant(LONG(1))}};
    }
    void TearDown() override
    {
        // cookie_ stays 0 unless Register succeeded, so tests that never register skip the revoke.
        if (cookie_)
            CoRevokeClassObject(cookie_);
        CoUninitialize();
        FreshRegistry::TearDown();
    }
    // Until this runs, creating the helper object fails. The second test expects that case to
    // return REGDB_E_CLASSNOTREG.
    void Register()
    {
        ASSERT_EQ(CoRegisterClassObject(CLSID_ExcelOpenerObj, static_cast<IClassFactory*>(&opener),
                                        CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_),
                  S_OK);
    }

    FakeGrid grid;
    RecordingHelper opener;
    DWORD cookie_ = 0;
};

// The one Add call the fixture's grid produces: format 0, the header quoted and followed by a tab
// and a newline, then the row's value quoted the same way.
const std::string gridText = "Add 0 \"A\"\t\n\"1\"\t\n";

} // namespace

TEST_F(copyValueGrid, TextGoesToTheClipboardThenToTheSpreadsheet)
{
    Register();
    // The copy shows a wait cursor while Start runs and then puts back the cursor that was there,
    // here IBeam.
    QGuiApplication::setOverrideCursor(Qt::IBeamCursor); // the cursor before
    EXPECT_EQ(CopyValueGridToClipboard(&grid), S_OK);
    EXPECT_EQ(opener.calls, (std::vector<std::string>{"Start", gridText, "End"}));
    EXPECT_EQ(opener.cursorShapes, std::vector{Qt::WaitCursor});
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor);
    QGuiApplication::restoreOverrideCursor();

    opener.calls.clear();
    EXPECT_EQ(CopyValueGridAndStartExcel(&grid, nullptr, CComBSTR(u"Data"), CComBSTR(u"B2")), S_OK);
    // The spreadsheet is started only after the clipboard is closed, with the worksheet and range
    // passed through.
    EXPECT_EQ(opener.calls, (std::vector<std::string>{"Start", gridText, "End", "StartExcelEx Data B2"}));
}

TEST_F(copyValueGrid, TheFirstFailingStepIsReturned)
{
    // A null grid is refused before the helper is looked up. With no helper registered, the
    // registry's failure comes back and nothing is recorded.
    EXPECT_EQ(CopyValueGridToClipboard(nullptr), E_POINTER);
    EXPECT_EQ(CopyValueGridToClipboard(&grid), REGDB_E_CLASSNOTREG)
        << "no helper object: nothing else happens";

    Register();
    // RowCount fails, so the grid is read in full before the clipboard is opened. That is why
    // calls stays empty.
    grid.failCount = E_FAIL;
    EXPECT_EQ(CopyValueGridAndStartExcel(&grid, nullptr, nullptr, nullptr), E_FAIL);
    EXPECT_TRUE(opener.calls.empty()) << "a failing grid places nothing";
    grid.failCount = S_OK;

    // Each case names the step that fails, its code and the calls expected. A failing Add still
    // reaches End, so the clipboard is closed, yet Add's code is the one returned. A failing Start
    // stops everything after it.
    const struct {
        const char* failing;
        HRESULT code;
        std::vector<std::string> calls;
    } cases[] = {
        {"Start", HRESULT(0x800401D0), {"Start"}},
        {"Add", E_OUTOFMEMORY, {"Start", gridText, "End"}},
        {"End", E_ACCESSDENIED, {"Start", gridText, "End"}},
        {"StartExcelEx", HRESULT(0x800A03EC), {"Start", gridText, "End", "StartExcelEx  "}},
    };
    for (const auto& c : cases) {
        opener.calls.clear();
        // The map is replaced on each pass, so only this case's step fails.
        opener.failures = {{c.failing, c.code}};
        EXPECT_EQ(CopyValueGridAndStartExcel(&grid, nullptr, nullptr, nullptr), c.code) << c.failing;
        EXPECT_EQ(opener.calls, c.calls) << c.failing;
    }
}
