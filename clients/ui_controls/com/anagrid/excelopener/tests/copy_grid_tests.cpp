// A value grid copied through Anagrid's helper object: the clipboard bytes, and the
// spreadsheet server's .xlsx file read back by a reader of its own.
#include "fake_value_grid.h"
#include "recording_opener.h"
#include "registered_module.h"
#include "registry_fixture.h"

#include "uilib/clipboard/clipboard_data_helper.h"
#include "uilib/clipboard/system_clipboard.h"

#include "com/library.h"
#include "com/runtime.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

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
                                 "\"FC-01\"\t\"Unit\xC3\xA0 'interna' \nsecond line\tx\"\t\"12.5\"\t\n"
                                 "\"007\"\t\t\"-3\"\t\n";
    EXPECT_EQ(clipboard::QtStore().Read().at("CF_TEXT"), expected + '\0');
    // What other programs are offered: plain text alone, as UTF-8 without the zero.
    const QMimeData* held = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->formats(), QStringList{QStringLiteral("text/plain")});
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
                     "Dati!C3=\"Unit\xC3\xA0 'interna' \\nsecond line\\tx\"\n"
                     "Dati!D3=12.5\n"
                     "Dati!B4=7\n"
                     "Dati!D4=-3\n"
                     "Dati width C 18.7109375\n")
        << "column C is fitted to its longest line, 16 characters";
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
