// ExcelOpenerObj of Anagrid: the spreadsheet program driven by its dispids (against a
// recording one), the clipboard methods, opening addresses and files on the desktop, and
// its dispatch table.
#include "com/tests/dispatch_call.h"
#include "com/tests/registered_module.h"
#include "com/tests/registry_fixture.h"
#include "docsummary/testing/fixture_writer.h"
#include "recording_opener.h"
#include "recording_spreadsheet.h"

#include "uilib/clipboard/excel_opener.h"
#include "uilib/clipboard/system_clipboard.h"

#include "com/error_info.h"
#include "com/library.h"
#include "com/ptr.h"
#include "com/registry.h"
#include "com/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace
{
namespace fs = std::filesystem;

// The class id under which the recording spreadsheet's factory is registered. Until
// InstallSpreadsheet points "Excel.Application" at it, the fresh registry has no such program id,
// so the opener's class lookup fails as it would for a program that is not installed.
constexpr CLSID recordingSpreadsheet = com::Guid("{1B2C3D4E-5F60-4A7B-8C9D-0E1F2A3B4C5D}");

// Each test gets a fresh registry, an apartment-threaded COM thread, the Anagrid module loaded,
// the recording desktop opener answering for CLSID_DesktopOpener, and one ExcelOpenerObj. The
// recording spreadsheet exists only for tests that call InstallSpreadsheet.
class excelOpener : public FreshRegistry
{
  protected:
    void SetUp() override
    {
        FreshRegistry::SetUp();
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        module_ = LoadRegisteredModule(ANAGRID_MODULE);
        ASSERT_NE(module_, nullptr);
        // The desktop opener is registered before the object is created, so every address or file
        // the object opens is recorded in `desktop.opened` and no real desktop program is asked.
        ASSERT_EQ(CoRegisterClassObject(CLSID_DesktopOpener, static_cast<IClassFactory*>(&desktop),
                                        CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &openerCookie_),
                  S_OK);
        ASSERT_EQ(
            CoCreateInstance(CLSID_ExcelOpenerObj, nullptr, CLSCTX_ALL, IExcelOpenerObj::iid, opener.out()),
            S_OK);
    }
    // The opener is released first, while its module and COM are still up. The spreadsheet's class
    // object is revoked only when a test registered one, which leaves a non-zero cookie.
    void TearDown() override
    {
        opener.Release();
        if (spreadsheetCookie_)
            CoRevokeClassObject(spreadsheetCookie_);
        CoRevokeClassObject(openerCookie_);
        CoUninitialize();
        FreshRegistry::TearDown();
    }
    // "Excel.Application" names the recording program.
    void InstallSpreadsheet()
    {
        // CLSIDFromProgID reads the default value of this key, so the program id now resolves to
        // the recording class.
        ASSERT_EQ(com::registry::WriteString(HKEY_CLASSES_ROOT, u"Excel.Application\\CLSID", u"",
                                             com::GuidToString(recordingSpreadsheet)),
                  ERROR_SUCCESS);
        CComPtr<IClassFactory> factory;
        // Attach takes over the factory's one reference without adding another.
        // CoRegisterClassObject holds its own reference until TearDown revokes the cookie.
        factory.Attach(MakeRecordingFactory(script));
        ASSERT_EQ(CoRegisterClassObject(recordingSpreadsheet, factory, CLSCTX_INPROC_SERVER,
                                        REGCLS_MULTIPLEUSE, &spreadsheetCookie_),
                  S_OK);
    }
    // What the module last published through the Qt store, as format name to bytes.
    static clipboard::FormatSet Clipboard() { return clipboard::QtStore().Read(); }

    // Shared by every recording object. `calls` gathers each dispatch call as "Object.kind
    // dispid(arguments)" with "-" for a missing argument. `failures` maps a call to the code it
    // fails with, `nothing` lists calls that give back no object, and `sheets` lists the sheets a
    // workbook already has.
    SpreadsheetScript script;
    RecordingOpener desktop;
    CComPtr<IExcelOpenerObj> opener;
    HINSTANCE module_ = nullptr;
    DWORD openerCookie_ = 0;
    DWORD spreadsheetCookie_ = 0;
};

using Calls = std::vector<std::string>;

// What every paste ends with on the chosen sheet.
Calls PasteOn(const std::string& sheet)
{
    // Paste (211) with its two missing arguments, then Columns (241) and AutoFit (237), as
    // PasteInto ends after activating the sheet and optionally selecting a range.
    return {sheet + ".call 211(-,-)", sheet + ".get 241()", "Columns.call 237()"};
}

// Concatenates the lists in the order given, so each expected trace reads as its steps: starting
// the program, choosing the sheet, pasting.
Calls Join(std::initializer_list<Calls> parts)
{
    Calls all;
    for (const Calls& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

// In the first case, Item("Data") finds no sheet, because the script knows only "Existing".
// Sheets.Add (181, four missing arguments) and Name (110) follow. The given-workbook cases never
// start the program, so Visible (558) is never put.
TEST_F(excelOpener, StartExcelExDrivesTheSpreadsheetByItsDispids)
{
    InstallSpreadsheet();
    script.sheets = {"Existing"};
    // Visible = True, the Workbooks collection, then Workbooks.Add with its one missing argument,
    // as NewWorkbook does.
    const Calls newWorkbook = {"Application.put 558(True)", "Application.get 572()", "Workbooks.call 181(-)"};
    struct Case {
        const char* name;
        bool givenWorkbook;
        const char16_t* sheet;
        const char16_t* range;
        Calls expected;
    } cases[] = {
        {"new workbook, new named sheet, a range", false, u"Data", u"B2",
         Join({newWorkbook,
               {"Workbook.get 485()", "Sheets.get 170(\"Data\")", "Sheets.call 181(-,-,-,-)",
                "NewSheet.put 110(\"Data\")", "NewSheet.call 304()", "NewSheet.get 197(\"B2\",-)",
                "Range.call 235()"},
               PasteOn("NewSheet")})},
        {"given workbook, its active sheet: never made visible", true, nullptr, nullptr,
         Join({{"Given.get 307()", "ActiveSheet.call 304()"}, PasteOn("ActiveSheet")})},
        {"given workbook, a sheet it has", true, u"Existing", nullptr,
         Join({{"Given.get 485()", "Sheets.get 170(\"Existing\")", "Sheet[Existing].call 304()"},
               PasteOn("Sheet[Existing]")})},
        {"new workbook, active sheet", false, u"", u"",
         Join({newWorkbook, {"Workbook.get 307()", "ActiveSheet.call 304()"}, PasteOn("ActiveSheet")})},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the trace holds only this call's steps.
        script.calls.clear();
        // A recording object named "Given" answers QueryInterface for IDispatch, so
        // StartExcelApplication uses it and skips NewWorkbook.
        const CComPtr<IDispatch> given = c.givenWorkbook ? MakeRecordingObject(script, "Given") : nullptr;
        VARIANT_BOOL ok = VARIANT_FALSE;
        // A null name and an empty one both reach the server as empty texts. So the second and
        // fourth cases both take ActiveSheet (307) and select no range.
        EXPECT_EQ(opener->StartExcelEx(given, CComBSTR(c.sheet), CComBSTR(c.range), &ok), S_OK) << c.name;
        EXPECT_EQ(ok, VARIANT_TRUE) << c.name;
        EXPECT_EQ(script.calls, c.expected) << c.name;
    }
}

TEST_F(excelOpener, SpreadsheetFailuresAreReturnedExceptASelection)
{
    InstallSpreadsheet();
    VARIANT_BOOL ok = VARIANT_TRUE;
    EXPECT_EQ(opener->StartExcelEx(nullptr, nullptr, nullptr, nullptr), E_POINTER);

    // A selection that fails still pastes.
    script.failures = {{"Range.call 235()", E_ACCESSDENIED}};
    EXPECT_EQ(opener->StartExcelEx(nullptr, nullptr, CComBSTR(u"A1"), &ok), S_OK);
    // PasteOn's three calls end every trace, so the third from the end being the paste shows that
    // the failed Select (235) was swallowed and the paste still followed.
    EXPECT_EQ(script.calls.at(script.calls.size() - 3), "ActiveSheet.call 211(-,-)");

    // A failing paste: the server's own code comes back and nothing more is called.
    script.calls.clear();
    // Whatever code the server fails with is handed back unchanged as the method's result, and the
    // flag turns False.
    script.failures = {{"ActiveSheet.call 211(-,-)", HRESULT(0x800A03EC)}};
    EXPECT_EQ(opener->StartExcelEx(nullptr, nullptr, nullptr, &ok), HRESULT(0x800A03EC));
    EXPECT_EQ(ok, VARIANT_FALSE);
    // The paste is the last call: its throw skips Columns and AutoFit.
    EXPECT_EQ(script.calls.back(), "ActiveSheet.call 211(-,-)");

    // A program without workbooks: started, nothing more, success.
    script.calls.clear();
    script.failures.clear();
    // Workbooks returns no object, so NewWorkbook gives none and StartExcelApplication returns
    // S_OK without choosing a sheet.
    script.nothing = {"Application.get 572()"};
    EXPECT_EQ(opener->StartExcelEx(nullptr, nullptr, nullptr, &ok), S_OK);
    EXPECT_EQ(script.calls, (Calls{"Application.put 558(True)", "Application.get 572()"}));
}

// StartExcel reports a missing program only through its flag, with S_OK. StartExcelEx returns the
// class lookup's own failure, taken here from CLSIDFromProgID itself.
TEST_F(excelOpener, StartExcelReportsWhetherTheProgramStarted)
{
    VARIANT_BOOL ok = VARIANT_TRUE;
    EXPECT_EQ(opener->StartExcel(&ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE) << "no spreadsheet program installed";
    CLSID none{};
    const HRESULT notInstalled = CLSIDFromProgID(u"Excel.Application", &none);
    ASSERT_TRUE(FAILED(notInstalled));
    VARIANT_BOOL okEx = VARIANT_TRUE;
    EXPECT_EQ(opener->StartExcelEx(nullptr, nullptr, nullptr, &okEx), notInstalled);
    EXPECT_EQ(okEx, VARIANT_FALSE);

    InstallSpreadsheet();
    EXPECT_EQ(opener->StartExcel(&ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    // StartExcel goes the same way as StartExcelEx, so making the program visible is its first
    // call.
    EXPECT_EQ(script.calls.front(), "Application.put 558(True)");
    EXPECT_EQ(opener->StartExcel(nullptr), E_POINTER);
}

// Format 1 becomes an "HTML FORMAT" block and any other format becomes CF_TEXT. A second Start
// while the clipboard is open is refused with CLIPBRD_E_CANT_OPEN.
TEST_F(excelOpener, ClipboardTakesTextAndHtmlAndReportsCallsOutOfOrder)
{
    const std::u16string html =
        u"<html><body><!--StartFragment--><b>caf\u00e9</b><!--EndFragment--></body></html>";
    ASSERT_EQ(opener->StartSystemClipboard(), S_OK);
    EXPECT_EQ(opener->StartSystemClipboard(), CLIPBRD_E_CANT_OPEN);
    EXPECT_EQ(opener->AddSystemClipboardData(1, CComBSTR(html)), S_OK);
    EXPECT_EQ(opener->AddSystemClipboardData(2, CComBSTR(u"a\tb\u00e9")), S_OK);
    ASSERT_EQ(opener->EndSystemClipboard(), S_OK);

    const clipboard::FormatSet board = Clipboard();
    // Six bytes: 'a', tab, 'b', é as the two UTF-8 bytes C3 A9, and the terminating zero.
    EXPECT_EQ(board.at("CF_TEXT"), std::string("a\tb\xC3\xA9\0", 6));
    const std::string block = board.at("HTML FORMAT");
    // The header is exactly 100 bytes (12+21+19+25+23), hence StartHTML 100. Offsets count UTF-8
    // bytes: "<html><body>" (12) and the start marker (20) put the fragment at 132. "<b>café</b>"
    // is 12 bytes with é as two, giving 144. The end marker (18) and the closing tags (14) bring
    // the end to 176.
    EXPECT_EQ(block.substr(0, 100), "Version:0.9\n"
                                    "StartHTML:0000000100\n"
                                    "EndHTML:0000000176\n"
                                    "StartFragment:0000000132\n"
                                    "EndFragment:0000000144\n");
    // 12 = EndFragment 144 minus StartFragment 132.
    EXPECT_EQ(block.substr(132, 12), "<b>caf\xC3\xA9</b>");

    // Any format other than 1 is plain text; outside Start and End nothing is placed.
    for (LONG format : {0, 2, -1}) {
        ASSERT_EQ(opener->StartSystemClipboard(), S_OK);
        EXPECT_EQ(opener->AddSystemClipboardData(format, CComBSTR(u"t")), S_OK);
        ASSERT_EQ(opener->EndSystemClipboard(), S_OK);
        // Each Start–End round replaces the whole clipboard: the HTML of the first round is gone.
        EXPECT_EQ(Clipboard(), (clipboard::FormatSet{{"CF_TEXT", std::string("t\0", 2)}})) << format;
    }
    EXPECT_EQ(opener->AddSystemClipboardData(0, CComBSTR(u"late")), CLIPBRD_E_CANT_SET);
    EXPECT_EQ(opener->EndSystemClipboard(), CLIPBRD_E_CANT_CLOSE);
}

// The clipboard is one per process: what the module publishes is what this program's clipboard
// holds, whichever store it has, and a store that refuses or keeps it in-process says so.
TEST_F(excelOpener, ModuleAndProgramShareOneClipboardThatTellsWhereTextWent)
{
    // Refuses every publication and reads back nothing, so End can only fail.
    class RefusingStore final : public clipboard::Store
    {
      public:
        bool Publish(const clipboard::FormatSet&) override { return false; }
        clipboard::FormatSet Read() const override { return {}; }
    };
    const auto desktopStandIn = std::make_shared<clipboard::MemoryStore>();
    // Built with true, this store keeps data in-process. End then fails with a description, though
    // the data is kept, as the final check shows.
    const auto processOnly = std::make_shared<clipboard::MemoryStore>(true);
    struct Case {
        const char* name;
        std::shared_ptr<clipboard::Store> store;
        HRESULT expected;
        bool described;
    } cases[] = {
        {"a clipboard other programs see", desktopStandIn, S_OK, false},
        // Nothing reached the desktop: a failure, not a success a client would trust.
        {"the in-process clipboard of a run without a display", processOnly, CLIPBRD_E_CANT_CLOSE, true},
        {"a clipboard that refuses the data", std::make_shared<RefusingStore>(), CLIPBRD_E_CANT_CLOSE, false},
    };
    clipboard::SystemClipboard& board = clipboard::SystemClipboard::Instance();
    for (const Case& c : cases) {
        // SystemClipboard is one instance per process, so the store set here is the one the
        // module's object publishes through.
        board.SetStore(c.store);
        ASSERT_EQ(opener->StartSystemClipboard(), S_OK) << c.name;
        EXPECT_EQ(opener->AddSystemClipboardData(0, CComBSTR(u"shared")), S_OK) << c.name;
        // Cleared so that any description read afterwards comes from this End. The refusing store
        // fails without one.
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(opener->EndSystemClipboard(), c.expected) << c.name;
        CComPtr<IErrorInfo> info;
        CComBSTR description;
        if (GetErrorInfo(0, &info) == S_OK && info)
            info->GetDescription(&description);
        EXPECT_EQ(description.Length() > 0, c.described) << c.name;
    }
    board.SetStore(nullptr);
    // Both memory stores received the text, including the in-process one whose End was reported as
    // a failure.
    for (const auto& store : {desktopStandIn, processOnly})
        EXPECT_EQ(store->Read(), (clipboard::FormatSet{{"CF_TEXT", std::string("shared\0", 7)}}));
}

// Only http, https and mailto addresses with something after the scheme, and files that exist,
// reach the desktop opener. Relative names are resolved against the directory, the verb is matched
// in any case, and spaces in an address pass through unchanged. Everything else is E_INVALIDARG
// with nothing opened.
TEST_F(excelOpener, ExecuteCommandOpensOnlyAddressesAndExistingFiles)
{
    const fs::path folder = fs::path(folder_) / "docs";
    fs::create_directories(folder);
    std::ofstream(folder / "plan.pdf") << "x";
    const std::string planPath = (folder / "plan.pdf").string();

    struct Case {
        const char* name;
        const char16_t* verb;
        std::u16string file;
        std::u16string directory;
        HRESULT expected;
        std::string opened; // empty: nothing opened
    } cases[] = {
        {"web address", nullptr, u"https://example.org/a b?x=1", u"", S_OK, "https://example.org/a b?x=1"},
        {"plain http, verb open in any case", u"OPEN", u"http://example.org", u"", S_OK,
         "http://example.org"},
        {"mail address", u"open", u"mailto:someone@example.org", u"", S_OK, "mailto:someone@example.org"},
        {"existing file by absolute path", nullptr, com::ToUtf16(planPath), u"", S_OK, planPath},
        {"existing file relative to the directory", u"", u"plan.pdf", com::ToUtf16(folder.string()), S_OK,
         planPath},
        {"file that does not exist", nullptr, u"missing.pdf", com::ToUtf16(folder.string()), E_INVALIDARG,
         ""},
        {"a folder", nullptr, com::ToUtf16(folder.string()), u"", E_INVALIDARG, ""},
        {"other scheme", nullptr, u"ftp://example.org/x", u"", E_INVALIDARG, ""},
        {"command-like text", nullptr, u"-e calc; rm -rf ~", u"", E_INVALIDARG, ""},
        {"scheme alone", nullptr, u"https://", u"", E_INVALIDARG, ""},
    };
    for (const Case& c : cases) {
        desktop.opened.clear();
        // Starts non-null so the test proves the out string ends up null after every call here,
        // successful or refused.
        CComBSTR error(u"stale");
        EXPECT_EQ(opener->ExecuteCommand(VARIANT_TRUE, CComBSTR(c.verb), CComBSTR(c.file), CComBSTR(u"/p"),
                                         CComBSTR(c.directory), 1, &error),
                  c.expected)
            << c.name;
        EXPECT_EQ(desktop.opened, c.opened.empty() ? std::vector<std::string>{} : std::vector{c.opened})
            << c.name;
        EXPECT_EQ(error.get(), nullptr) << c.name;
    }
    // With no file at all the call is refused, and the reason is left as the thread's error
    // information.
    EXPECT_EQ(opener->ExecuteCommand(VARIANT_FALSE, nullptr, nullptr, nullptr, nullptr, 1, nullptr),
              E_INVALIDARG);
    // A late-bound client gets no out-argument of a failed call: the reason is the error information.
    CComPtr<IErrorInfo> info;
    CComBSTR description;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    info->GetDescription(&description);
    EXPECT_EQ(description.view(), u"The file to open is missing or names no place.");
}

TEST_F(excelOpener, ExecuteCommandFailuresComeWithTheirReason)
{
    CComBSTR error;
    // The "print" verb has no handler for an address: E_FAIL with the association message, and the
    // desktop opener is never asked.
    EXPECT_EQ(opener->ExecuteCommand(VARIANT_FALSE, CComBSTR(u"print"), CComBSTR(u"http://example.org"),
                                     nullptr, nullptr, 1, &error),
              E_FAIL);
    EXPECT_EQ(error.view(), u"No application is associated with the specified file for this operation.");
    EXPECT_TRUE(desktop.opened.empty());

    // Makes the recording opener fail, which gives its own message. A null error pointer is
    // accepted and the code still comes back.
    desktop.result = E_FAIL;
    EXPECT_EQ(opener->ExecuteCommand(VARIANT_FALSE, nullptr, CComBSTR(u"http://example.org"), nullptr,
                                     nullptr, 1, &error),
              E_FAIL);
    EXPECT_EQ(error.view(),
              u"The program that opens files and addresses on the desktop could not be started.");
    EXPECT_EQ(opener->ExecuteCommand(VARIANT_FALSE, nullptr, CComBSTR(u"http://example.org"), nullptr,
                                     nullptr, 1, nullptr),
              E_FAIL);
}

// A late-bound client gets no out-argument of a failed call: the reason comes as error
// information, and nothing is left for it to free.
TEST_F(excelOpener, LateBoundFailuresBringTheirReasonAndWriteOnlyWhatFits)
{
    CComBSTR print(u"print"), address(u"http://example.org");
    // Zeroed, so the three VT_BSTR entries without a value hold null strings and the owner flag is
    // False.
    VARIANT arguments[6] = {};
    // Reversed order, as IDispatch takes them: show, directory, parameters, file, verb, owner.
    arguments[0].vt = VT_I4;
    arguments[0].lVal = 1;
    arguments[1].vt = VT_BSTR;
    arguments[2].vt = VT_BSTR;
    arguments[3].vt = VT_BSTR;
    arguments[3].bstrVal = address;
    arguments[4].vt = VT_BSTR;
    arguments[4].bstrVal = print;
    arguments[5].vt = VT_BOOL;
    // Six positional arguments and no named ones.
    DISPPARAMS params{arguments, nullptr, 6, 0};
    VARIANT result{};
    EXCEPINFO exception{};
    // Dispid 21 is ExecuteCommand. Given an EXCEPINFO, the failure comes back as DISP_E_EXCEPTION
    // with the real code in scode and the reason in the description, and the result is never
    // written.
    ASSERT_EQ(opener->Invoke(21, GUID_NULL, 0, DISPATCH_METHOD, &params, &result, &exception, nullptr),
              DISP_E_EXCEPTION);
    EXPECT_EQ(exception.scode, E_FAIL);
    EXPECT_EQ(std::u16string(exception.bstrDescription ? exception.bstrDescription : u""),
              u"No application is associated with the specified file for this operation.");
    EXPECT_EQ(result.vt, VT_EMPTY);
    // The caller owns the strings placed in EXCEPINFO and frees each one.
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);

    // The thumbnail's pixels: one VT_UI4 by reference holds one pixel, never 100 x 100.
    struct Case {
        LONG width, height;
        HRESULT expected;
    } cases[] = {{100, 100, E_INVALIDARG}, {2, 1, E_INVALIDARG}};
    for (const Case& c : cases) {
        LONG width = c.width, height = c.height;
        ULONG pixel = 0xABCDEF;
        VARIANT thumbnail[4] = {};
        // Reversed order: thumbnail[3] is the handle (the first parameter), then width and height
        // by reference, and the pixel buffer last.
        thumbnail[0].vt = VT_BYREF | VT_UI4;
        thumbnail[0].byref = &pixel;
        thumbnail[1].vt = VT_BYREF | VT_I4;
        thumbnail[1].plVal = &height;
        thumbnail[2].vt = VT_BYREF | VT_I4;
        thumbnail[2].plVal = &width;
        thumbnail[3].vt = VT_UI4;
        thumbnail[3].ulVal = 1;
        DISPPARAMS call{thumbnail, nullptr, 4, 0};
        // Dispid 13 is ReadOLEDocumentSummaryThumbNail. Without an EXCEPINFO the plain code comes
        // back, and the unchanged pixel shows nothing was written into it.
        EXPECT_EQ(opener->Invoke(13, GUID_NULL, 0, DISPATCH_METHOD, &call, nullptr, nullptr, nullptr),
                  c.expected)
            << c.width << " x " << c.height;
        EXPECT_EQ(pixel, 0xABCDEFu);
        // The refusal says why, as the other members' refusals do.
        EXCEPINFO refusal{};
        // The same refusal, with an EXCEPINFO given, becomes DISP_E_EXCEPTION carrying the code in
        // scode.
        EXPECT_EQ(opener->Invoke(13, GUID_NULL, 0, DISPATCH_METHOD, &call, nullptr, &refusal, nullptr),
                  DISP_E_EXCEPTION);
        EXPECT_EQ(refusal.scode, c.expected);
        EXPECT_GT(SysStringLen(refusal.bstrDescription), 0u) << c.width << " x " << c.height;
        SysFreeString(refusal.bstrSource);
        SysFreeString(refusal.bstrDescription);
        SysFreeString(refusal.bstrHelpFile);
    }
}

TEST_F(excelOpener, DispatchTableAndUnimplementedSettings)
{
    const struct {
        const char16_t* name;
        DISPID id;
    } members[] = {{u"StartExcel", 1},
                   {u"StartSystemClipboard", 2},
                   {u"EndSystemClipboard", 3},
                   {u"AddSystemClipboardData", 4},
                   {u"StartReadingOLEDocumentSummaryInfo", 11},
                   {u"ReadOLEDocumentSummaryString", 12},
                   {u"ReadOLEDocumentSummaryThumbNail", 13},
                   {u"EndReadingOLEDocumentSummaryInfo", 14},
                   {u"getLocaleSetting", 15},
                   {u"setCursor", 16},
                   {u"GetOpenReportName", 20},
                   {u"ExecuteCommand", 21},
                   {u"GetOpenReportNameEx", 22},
                   {u"StartExcelEx", 23}};
    for (const auto& m : members) {
        LPOLESTR name = const_cast<LPOLESTR>(m.name);
        DISPID id = 0;
        // Names are looked up one at a time; each must resolve to the fixed dispid late-bound
        // clients compile against.
        EXPECT_EQ(opener->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id), S_OK);
        EXPECT_EQ(id, m.id) << com::ToUtf8(m.name);
    }

    // StartExcelEx by dispid, as a late-bound client calls it: the flag comes back True.
    InstallSpreadsheet();
    VARIANT arguments[3] = {};
    // Null workbook, worksheet and range: a new workbook and its active sheet, as in the last
    // StartExcelEx case.
    arguments[2].vt = VT_DISPATCH; // workbook: none
    arguments[1].vt = VT_BSTR;     // worksheet
    arguments[0].vt = VT_BSTR;     // range
    DISPPARAMS params{arguments, nullptr, 3, 0};
    CComVariant result;
    EXPECT_EQ(opener->Invoke(23, GUID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_BOOL);
    EXPECT_EQ(result.boolVal, VARIANT_TRUE);

    BSTR separator = nullptr;
    // Neither member is implemented; the out string is left null so the caller has nothing to
    // free.
    EXPECT_EQ(opener->getLocaleSetting(0, &separator), E_NOTIMPL);
    EXPECT_EQ(separator, nullptr);
    EXPECT_EQ(opener->setCursor(1, CComBSTR(u"x")), E_NOTIMPL);
}

// Summary handles are numbers of the whole process: threads read through the current handle by
// dispid while another thread ends it and opens the next. Each read finds its document or is
// told the handle names none; none reads a document that is gone.
TEST_F(excelOpener, SummaryHandlesEndedWhileOtherThreadsReadThemByDispid)
{
    using namespace docsummary::testing;
    const QString path = QString::fromStdString((fs::path(folder_) / "shared.rpt").string());
    // A compound document whose summary stream holds property 2 as the text "Titolo" in code page
    // 1252.
    ASSERT_TRUE(WriteCompoundDocument(
        path,
        {{"Contents", {1}}, {kSummaryStream, PropertySetWriter().codePage(1252).text(2, "Titolo").bytes()}}));
    CComBSTR file(path.toStdU16String());
    auto call = [this](DISPID id, std::vector<VARIANT> arguments, VARIANT* result) {
        return InvokeByDispid(opener, id, DISPATCH_METHOD, std::move(arguments), result);
    };
    // Opens the document by dispid 11 and gives back the handle it returns as a VT_UI4.
    auto start = [&] {
        VARIANT name{}, handle{};
        name.vt = VT_BSTR;
        name.bstrVal = file;
        EXPECT_EQ(call(11, {name}, &handle), S_OK);
        return handle.ulVal;
    };
    // The handle the readers use. exchange below publishes the next handle and hands over the
    // previous one in a single step.
    std::atomic<ULONG> current{start()};
    std::atomic<bool> done{false};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            while (!done) {
                VARIANT handle{}, property{}, text{};
                handle.vt = VT_UI4;
                // A reader may load a handle just before the main thread ends it, so the read is
                // allowed to fail with E_INVALIDARG. A success must still carry "Titolo".
                handle.ulVal = current;
                property.vt = VT_I4;
                property.lVal = 2;
                const HRESULT hr = call(12, {handle, property}, &text);
                EXPECT_TRUE(hr == S_OK || hr == E_INVALIDARG) << std::hex << hr;
                if (hr == S_OK)
                    EXPECT_EQ(std::u16string_view(text.bstrVal), u"Titolo");
                // Frees the string a successful read returned.
                VariantClear(&text);
            }
        });
    for (int i = 0; i < 200; ++i) {
        VARIANT ended{};
        ended.vt = VT_UI4;
        // The next document is opened before the previous handle is ended, so `current` always
        // names an open document; only a handle loaded just before the swap can be stale.
        ended.ulVal = current.exchange(start());
        EXPECT_EQ(call(14, {ended}, nullptr), S_OK);
    }
    done = true;
    for (std::thread& reader : readers)
        reader.join();
    VARIANT last{};
    last.vt = VT_UI4;
    last.ulVal = current;
    // Ends the last handle, leaving no document open.
    EXPECT_EQ(call(14, {last}, nullptr), S_OK);
    // An ended handle names no document, and a late-bound reader is told so.
    LONG width = -1, height = -1;
    VARIANT_BOOL ok = VARIANT_FALSE;
    // Reading through the ended handle is refused with E_INVALIDARG, and the error information
    // gives the reason.
    EXPECT_EQ(opener->ReadOLEDocumentSummaryThumbNail(last.ulVal, &width, &height, nullptr, &ok),
              E_INVALIDARG);
    CComPtr<IErrorInfo> info;
    CComBSTR description;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    info->GetDescription(&description);
    EXPECT_EQ(description.view(), u"The handle names no open document: it was never given or is ended.");
}
