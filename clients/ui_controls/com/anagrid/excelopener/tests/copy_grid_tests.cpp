// A value grid copied through Anagrid's helper object: the clipboard bytes, and the
// spreadsheet server's .xlsx file read back by a reader of its own.
#include "com/tests/registered_module.h"
#include "com/tests/registry_fixture.h"
#include "recording_opener.h"
#include "uilib/clipboard/tests/fake_value_grid.h"

#include "uilib/clipboard/cell_kinds.h"
#include "uilib/clipboard/clipboard_data_helper.h"
#include "uilib/clipboard/excel_opener.h"
#include "uilib/clipboard/system_clipboard.h"

#include "com/error_info.h"
#include "com/library.h"
#include "com/runtime.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{
namespace fs = std::filesystem;

class copyGrid : public FreshRegistry
{
  protected:
    void SetUp() override
    {
        FreshRegistry::SetUp();
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        for (const char* path : {ANAGRID_MODULE, SHEET_SERVER}) {
            ASSERT_NE(LoadRegisteredModule(path), nullptr);
        }
        ASSERT_EQ(CoRegisterClassObject(CLSID_DesktopOpener, static_cast<IClassFactory*>(&desktop),
                                        CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_),
                  S_OK);
        const char* previous = std::getenv("TMPDIR");
        previousTemp_ = previous ? previous : "";
        fs::create_directories(fs::path(folder_) / "tmp");
        setenv("TMPDIR", (fs::path(folder_) / "tmp").c_str(), 1);

        grid.headers = {CComVariant(u"Code"), CComVariant(u"Descrizione"), CComVariant(u"Price")};
        grid.rows = {{CComVariant(u"FC-01"), CComVariant(u"Unit\u00e0 \"interna\"\r\nsecond line\tx"),
                      CComVariant(12.5)},
                     {CComVariant(u"007"), CComVariant(), CComVariant(LONG(-3))}};
    }
    void TearDown() override
    {
        if (previousTemp_.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", previousTemp_.c_str(), 1);
        CoRevokeClassObject(cookie_);
        CoUninitialize();
        FreshRegistry::TearDown();
    }

    FakeGrid grid;
    RecordingOpener desktop;
    DWORD cookie_ = 0;
    std::string previousTemp_;
};

// The sheets and the active one, every non-empty cell as "sheet!cell=value" (texts
// quoted, numbers bare) and the width of column C when set.
const char* readBack = R"(
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
print("sheets", " ".join(book.sheetnames), "active", book.active.title)
for sheet in book.worksheets:
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None:
                print("%s!%s=%r" % (sheet.title, cell.coordinate, cell.value))
    if "C" in sheet.column_dimensions:
        print("%s width C %s" % (sheet.title, sheet.column_dimensions["C"].width))
)";

} // namespace

TEST_F(copyGrid, ClipboardTextReadsBackByteForByte)
{
    QGuiApplication::clipboard()->clear();
    ASSERT_EQ(CopyValueGridToClipboard(&grid), S_OK);
    const std::string expected = "\"Code\"\t\"Descrizione\"\t\"Price\"\t\n"
                                 "\"FC-01\"\t\"Unit\xC3\xA0 \"\"interna\"\"\r\nsecond line\tx\"\t\"12.5\"\t\n"
                                 "\"007\"\t\t\"-3\"\t\n";
    EXPECT_EQ(clipboard::QtStore().Read().at("CF_TEXT"), expected + '\0');
    // Beside it, which cells are texts (the quoted "007" too) and which numbers.
    EXPECT_EQ(clipboard::QtStore().Read().at(std::string(clipboard::cellKindsFormat)), "TTT\nTTN\nT.N\n");
    // What other programs are offered: plain text, as UTF-8 without the zero, and the kinds.
    const QMimeData* held = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->formats(),
              (QStringList{QStringLiteral("text/plain"),
                           QString::fromUtf8(clipboard::cellKindsFormat.data(),
                                             qsizetype(clipboard::cellKindsFormat.size()))}));
    EXPECT_EQ(held->data(QStringLiteral("text/plain")).toStdString(), expected);
    EXPECT_EQ(held->text().toStdString(), expected);
    EXPECT_TRUE(desktop.opened.empty());
}

TEST_F(copyGrid, SpreadsheetServerWritesTheGridIntoAnXlsxAndOpensIt)
{
    const char* python = "/usr/bin/python3";
    if (QProcess::execute(python, {"-c", "import openpyxl"}) != 0)
        GTEST_SKIP() << "python3-openpyxl is not installed";

    ASSERT_EQ(CopyValueGridAndStartExcel(&grid, nullptr, CComBSTR(u"Dati"), CComBSTR(u"B2")), S_OK);
    ASSERT_EQ(desktop.opened.size(), 1u) << "the workbook is opened once all references are gone";
    const fs::path file = desktop.opened.front();
    EXPECT_EQ(file.parent_path(), fs::path(folder_) / "tmp");
    EXPECT_EQ(file.extension(), ".xlsx");

    QProcess reader;
    reader.start(python, {"-c", readBack, QString::fromStdString(file.string())});
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const std::string cells = reader.readAllStandardOutput().toStdString();
    EXPECT_EQ(cells, "sheets Sheet1 Dati active Dati\n"
                     "Dati!B2='Code'\n"
                     "Dati!C2='Descrizione'\n"
                     "Dati!D2='Price'\n"
                     "Dati!B3='FC-01'\n"
                     // The carriage return as the format escapes it, which this reader leaves.
                     "Dati!C3='Unit\xC3\xA0 \"interna\"_x000D_\\nsecond line\\tx'\n"
                     "Dati!D3=12.5\n"
                     "Dati!B4='007'\n"
                     "Dati!D4=-3\n"
                     "Dati width C 18.7109375\n")
        << "column C is fitted to its longest line, 16 characters; the text 007 stays text";
}

TEST_F(copyGrid, SheetNameTheSpreadsheetRefusesIsAnErrorAndNothingIsOpened)
{
    for (const char16_t* name : {u"a/b", u"[x]", u"a name longer than thirty-one characters"}) {
        EXPECT_EQ(CopyValueGridAndStartExcel(&grid, nullptr, CComBSTR(name), nullptr), E_INVALIDARG)
            << com::ToUtf8(name);
    }
    EXPECT_TRUE(desktop.opened.empty());
    EXPECT_EQ(CopyValueGridAndStartExcel(&grid, nullptr, nullptr, CComBSTR(u"ZZ0")), E_INVALIDARG)
        << "no such cell";
}

// A paste the workbook could not hold (cells past the sheet's last row or column from the range
// given) or could not be saved (a temporary folder that cannot hold the file) fails with its
// reason, and no workbook is opened; the ranges where the grid ends on the last row or column
// are pasted.
TEST_F(copyGrid, APasteTheWorkbookCannotHoldOrSaveFailsWithItsReason)
{
    const fs::path temporary = fs::path(folder_) / "tmp";
    const fs::path aFile = fs::path(folder_) / "a file";
    std::ofstream(aFile) << "not a folder";
    const struct {
        const char* what;
        const char16_t* range;
        fs::path temporaryFolder;
        HRESULT result;
        const char16_t* reason;
    } cases[] = {
        {"from the last column", u"XFD1", temporary, E_INVALIDARG, u"last column"},
        {"from the last row", u"A1048576", temporary, E_INVALIDARG, u"last row"},
        {"from the last cell", u"XFD1048576", temporary, E_INVALIDARG, u"last row"},
        {"two rows short of the end", u"B1048575", temporary, E_INVALIDARG, u"last row"},
        {"ending on the last column", u"XFB1", temporary, S_OK, nullptr},
        {"ending on the last row", u"C1048574", temporary, S_OK, nullptr},
        {"no temporary folder", u"A1", fs::path(folder_) / "missing", E_ACCESSDENIED, u"temporary folder"},
        {"a file for a temporary folder", u"A1", aFile, E_ACCESSDENIED, u"temporary folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setenv("TMPDIR", c.temporaryFolder.c_str(), 1);
        desktop.opened.clear();
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(CopyValueGridAndStartExcel(&grid, nullptr, nullptr, CComBSTR(c.range)), c.result);
        if (c.reason) {
            CComPtr<IErrorInfo> info;
            ASSERT_EQ(GetErrorInfo(0, &info), S_OK) << "failed without a reason";
            CComBSTR description;
            info->GetDescription(&description);
            EXPECT_NE(std::u16string(description.view()).find(c.reason), std::u16string::npos)
                << com::ToUtf8(std::u16string(description.view()));
            EXPECT_TRUE(desktop.opened.empty()) << "a workbook was opened";
        } else {
            EXPECT_EQ(desktop.opened.size(), 1u);
        }
        for (const std::string& file : desktop.opened)
            fs::remove(file);
    }
    EXPECT_TRUE(fs::is_empty(temporary)) << "a workbook file was left behind";
}

// Text another program put on the clipboard tells no kinds: a cell is a number where the
// workbook holds it as written, and any other cell, digits a number cell would round among
// them, stays the text it is.
TEST_F(copyGrid, PastedTextBecomesNumbersOnlyWhereTheWorkbookHoldsThemAsWritten)
{
    const char* python = "/usr/bin/python3";
    if (QProcess::execute(python, {"-c", "import openpyxl"}) != 0)
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const struct {
        const char* pasted;
        const char* read;
    } cases[] = {
        {"1e5", "100000"},
        {"007", "7"},
        {"-12.50", "-12.5"},
        {"9007199254740992", "9007199254740992"},
        {"-9007199254740992", "-9007199254740992"},
        {"9007199254740993", "'9007199254740993'"},
        {"9223372036854775807", "'9223372036854775807'"},
        {"0.1", "0.1"},
        {"0.3000000000000000", "0.3"},
        {"0.30000000000000004", "'0.30000000000000004'"},
        {"1e400", "'1e400'"},
        {"12abc", "'12abc'"},
    };
    std::string text;
    for (const auto& c : cases)
        text += std::string(c.pasted) + "\t";
    auto& board = clipboard::SystemClipboard::Instance();
    ASSERT_EQ(board.Open(), S_OK);
    ASSERT_EQ(board.Empty(), S_OK);
    ASSERT_EQ(board.SetData(clipboard::textFormat, text + "\n"), S_OK);
    ASSERT_EQ(board.Close(), S_OK);
    CComPtr<IExcelOpenerObj> opener;
    ASSERT_EQ(CoCreateInstance(CLSID_ExcelOpenerObj, nullptr, CLSCTX_ALL, IExcelOpenerObj::iid, opener.out()),
              S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(opener->StartExcelEx(nullptr, nullptr, nullptr, &ok), S_OK);
    opener.Release();
    ASSERT_EQ(desktop.opened.size(), 1u);

    QProcess reader;
    reader.start(python, {"-c", readBack, QString::fromStdString(desktop.opened.front())});
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    std::string expected = "sheets Sheet1 active Sheet1\n";
    char column = 'A';
    for (const auto& c : cases)
        expected += std::string("Sheet1!") + column++ + "1=" + c.read + "\n";
    std::string cells = reader.readAllStandardOutput().toStdString();
    if (const size_t width = cells.find("Sheet1 width"); width != std::string::npos)
        cells.erase(width); // the fitted width, the last line
    EXPECT_EQ(cells, expected);
}

// A text that would read as the file format's escape ("_x" and four hexadecimal digits before
// an underscore) has its underscore escaped, also when the underscore after the digits is the
// start of the escape of the character that follows them: a reader that turns every escape
// back into its character (here: each shared string of the file, in UTF-8 as hexadecimal)
// gets the text whole.
TEST_F(copyGrid, TextsThatReadAsEscapesAreWrittenToReadBackWhole)
{
    const char* python = "/usr/bin/python3";
    const char* sharedStrings = R"(
import re, sys, zipfile, xml.etree.ElementTree as tree
main = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
strings = tree.fromstring(zipfile.ZipFile(sys.argv[1]).read("xl/sharedStrings.xml"))
for item in strings.iter(main + "si"):
    text = "".join(t.text or "" for t in item.iter(main + "t"))
    print(re.sub("_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), text).encode("utf-8").hex())
)";
    const char16_t* const texts[] = {u"_x0041_", u"_xa007\x1F", u"_xBEEF\x01",
                                     u"_x0041",  u"_x004\x01",  u"x_x1234_y"};
    grid.headers = {CComVariant(u"t")};
    grid.rows.clear();
    for (const char16_t* text : texts)
        grid.rows.push_back({CComVariant(text)});
    ASSERT_EQ(CopyValueGridAndStartExcel(&grid, nullptr, nullptr, nullptr), S_OK);
    ASSERT_EQ(desktop.opened.size(), 1u);
    QProcess reader;
    reader.start(python, {"-c", sharedStrings, QString::fromStdString(desktop.opened.front())});
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    std::string expected = QByteArray("t").toHex().toStdString() + "\n";
    for (const char16_t* text : texts)
        expected += QString::fromStdU16String(text).toUtf8().toHex().toStdString() + "\n";
    EXPECT_EQ(reader.readAllStandardOutput().toStdString(), expected);
}

// A desktop program takes its locale from the environment: where that locale writes a
// decimal comma, the workbook file still holds its numbers and widths with a point.
TEST_F(copyGrid, WorkbookFileKeepsItsNumbersUnderALocaleWithADecimalComma)
{
    const char* python = "/usr/bin/python3";
    if (QProcess::execute(python, {"-c", "import openpyxl"}) != 0)
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "it_IT.UTF-8"))
        GTEST_SKIP() << "no locale it_IT.UTF-8";
    const HRESULT copied = CopyValueGridAndStartExcel(&grid, nullptr, CComBSTR(u"Dati"), CComBSTR(u"B2"));
    std::setlocale(LC_NUMERIC, previous.c_str());
    ASSERT_EQ(copied, S_OK);
    ASSERT_EQ(desktop.opened.size(), 1u);

    QProcess reader;
    reader.start(python, {"-c", readBack, QString::fromStdString(desktop.opened.front())});
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const std::string cells = reader.readAllStandardOutput().toStdString();
    EXPECT_NE(cells.find("Dati!D3=12.5\n"), std::string::npos) << cells;
    EXPECT_NE(cells.find("Dati width C 18.7109375\n"), std::string::npos) << cells;
}
