// Whole numbers of every 64-bit size and texts that look like numbers, stored by SQLite and
// read through the SQLite rowset into the value-grid control, leave the grid as SQLite holds
// them: the VARIANT conversion and the clipboard's copy write SQLite's own text of them, and
// Copy To Excel's workbook (written by the spreadsheet server, read back by a reader of its
// own) holds each whole number a number cell holds exactly as that number and every other
// one, and every text of a text column, as that text. The field-content window copies a zero
// character as the mark the grid's own copy writes.
#include "bounded_check.h"
#include "dao/sqliterowset/sqlite_rowset.h"
#include "excelopener/tests/recording_opener.h"
#include "hosted_value_grid.h"

#include "ruzo_zedu/valuegridimpl/value_grid_on_irowset.h"
#include "uilib/clipboard/value_grid_text.h"
#include "uilib/command_status.h"
#include "uilib/control_id.h"

#include "com/utf.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace valuegridcontrol;
using namespace valuegridtest;

// Reads the workbooks it is given, one path a line, and writes each one's active sheet: a
// line per cell that holds a value, "<cell> n <value>" for a number (an integer's digits or
// a real's shortest text) and "<cell> s <text>" for a text, then "end".
const char* kWorkbookReader = R"(
import sys, openpyxl
for path in sys.stdin:
    sheet = openpyxl.load_workbook(path.strip()).active
    for row in sheet.iter_rows():
        for cell in row:
            v = cell.value
            if v is None:
                continue
            if isinstance(v, str):
                print(cell.coordinate, "s", v)
            else:
                print(cell.coordinate, "n", repr(v))
    print("end", flush=True)
)";

class WorkbookReader
{
  public:
    bool Start()
    {
        if (QProcess::execute(python_, {"-c", "import openpyxl"}) != 0)
            return false;
        process_.start(python_, {"-c", kWorkbookReader});
        return process_.waitForStarted(60000);
    }
    ~WorkbookReader()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.closeWriteChannel();
            process_.waitForFinished(60000);
        }
    }
    // Cell ("A1") to "n <value>" or "s <text>".
    std::map<std::string, std::string> Read(const std::string& path)
    {
        std::map<std::string, std::string> cells;
        process_.write((path + "\n").c_str());
        process_.waitForBytesWritten(60000);
        for (;;) {
            while (!process_.canReadLine())
                if (!process_.waitForReadyRead(60000))
                    return cells;
            std::string line = process_.readLine().toStdString();
            if (!line.empty() && line.back() == '\n')
                line.pop_back();
            if (line == "end")
                return cells;
            const size_t blank = line.find(' ');
            cells[line.substr(0, blank)] = line.substr(blank + 1);
        }
    }
    std::string Errors() { return process_.readAllStandardError().toStdString(); }

  private:
    const QString python_ = QStringLiteral("/usr/bin/python3");
    QProcess process_;
};

// Whole numbers of each size class: small, around 2^53 where a double stops holding every
// whole number, and out to the 64-bit ends.
rc::Gen<int64_t> wholeNumbers()
{
    const auto near = [](int64_t centre) {
        return rc::gen::map(rc::gen::inRange<int64_t>(-3, 4), [centre](int64_t k) { return centre + k; });
    };
    return rc::gen::oneOf(rc::gen::inRange<int64_t>(-1000, 1001), near(int64_t(1) << 53),
                          near(-(int64_t(1) << 53)), near(std::numeric_limits<int64_t>::max() - 3),
                          near(std::numeric_limits<int64_t>::min() + 3), rc::gen::arbitrary<int64_t>());
}

// Texts a spreadsheet would read as numbers: signs, leading and trailing zeros, points,
// exponents, and digits past what a double holds.
rc::Gen<std::string> numberLikeTexts()
{
    const auto digits = [](int most) {
        return rc::gen::map(rc::gen::resize(most, rc::gen::string<std::string>()), [](std::string s) {
            for (char& c : s)
                c = char('0' + static_cast<unsigned char>(c) % 10);
            return s;
        });
    };
    return rc::gen::oneOf(
        rc::gen::element<std::string>("007", "1e5", "0.0", "-0", "+5", ".5", "5.", "1E+10", "0", "12.50",
                                      "9223372036854775807", "9007199254740993", "1e400"),
        rc::gen::exec([digits] {
            std::string text = *rc::gen::element<std::string>("", "-", "+");
            text += *rc::gen::nonEmpty(digits(20));
            if (*rc::gen::arbitrary<bool>())
                text += "." + *digits(20);
            if (*rc::gen::arbitrary<bool>())
                text += *rc::gen::element<std::string>("e", "E", "e-", "E+") + *rc::gen::nonEmpty(digits(3));
            return text;
        }));
}

class CopiedValues : public HostedValueGrid
{
  protected:
    void SetUp() override
    {
        HostedValueGrid::SetUp();
        if (HasFatalFailure())
            return;
        for (const char* path : {SQLITE_ROWSET_MODULE, SHEET_SERVER})
            ASSERT_NE(LoadRegisteredModule(path), nullptr) << path;
        ASSERT_EQ(CoRegisterClassObject(CLSID_DesktopOpener, static_cast<IClassFactory*>(&desktop_),
                                        CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_),
                  S_OK);
        if (const char* previous = std::getenv("TMPDIR"))
            previousTemp_ = previous;
        fs::create_directories(fs::path(folder_) / "tmp");
        setenv("TMPDIR", (fs::path(folder_) / "tmp").c_str(), 1);
        ASSERT_EQ(sqlite3_open((folder_ + "/values.db").c_str(), &db_), SQLITE_OK);
        // A table made anew for every case: no case waits for the disk.
        ASSERT_EQ(sqlite3_exec(db_, "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
    }
    void TearDown() override
    {
        sqlite3_close(db_);
        if (previousTemp_.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", previousTemp_.c_str(), 1);
        CoRevokeClassObject(cookie_);
        HostedValueGrid::TearDown();
    }

    void exec(const char* sql)
    {
        ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
    }
    // The table Vals: a whole number in n, a text in t, row by row.
    void store(const std::vector<std::pair<int64_t, std::string>>& rows)
    {
        exec("BEGIN; DROP TABLE IF EXISTS Vals; CREATE TABLE Vals (n INTEGER, t TEXT)");
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db_, "INSERT INTO Vals VALUES (?, ?)", -1, &s, nullptr), SQLITE_OK);
        for (const auto& [number, text] : rows) {
            sqlite3_bind_int64(s, 1, number);
            sqlite3_bind_text(s, 2, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        exec("COMMIT");
    }
    // SQLite's own text of each cell, row by row, and whether it holds an integer.
    struct Stored {
        std::string text;
        bool integer;
        int64_t number;
    };
    std::vector<std::vector<Stored>> stored(const char* select)
    {
        std::vector<std::vector<Stored>> rows;
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, select, -1, &s, nullptr), SQLITE_OK);
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::vector<Stored> row;
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                row.push_back({std::string(text, size_t(sqlite3_column_bytes(s, c))),
                               sqlite3_column_type(s, c) == SQLITE_INTEGER, sqlite3_column_int64(s, c)});
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(s);
        return rows;
    }
    CComPtr<ISAValueGrid> query(const char16_t* select)
    {
        CComPtr<ISQLiteRowset> rowset;
        CoCreateInstance(CLSID_SQLiteRowset, nullptr, CLSCTX_INPROC_SERVER, ISQLiteRowset::iid, rowset.out());
        CComPtr<ISAValueGridOnIRowset> owner;
        CoCreateInstance(CLSID_ValueGridOnIRowset, nullptr, CLSCTX_INPROC_SERVER, ISAValueGridOnIRowset::iid,
                         owner.out());
        CComPtr<ISAValueGrid> grid;
        if (rowset && owner && rowset->Open(CComBSTR(folder_ + "/values.db"), CComBSTR(select)) == S_OK &&
            owner->put_Rowset(rowset) == S_OK)
            owner.QueryInterface(grid);
        return grid;
    }
    void show(ISAValueGrid* source)
    {
        ASSERT_EQ(control_->put_ValueGrid(source), S_OK);
        QApplication::processEvents();
    }

    sqlite3* db_ = nullptr;
    RecordingOpener desktop_;
    DWORD cookie_ = 0;
    std::string previousTemp_;
};

// The progress window of the work under way: one its work has not hidden yet (work that lasts
// shows it by itself).
QWidget* RunningProgressWindow()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == QStringLiteral("longWorkProgress") &&
            !(widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->isHidden()))
            return widget;
    return nullptr;
}

// The spreadsheet's name of column c (from 0; the few columns of these tables) and row r.
std::string CellName(int row, int column)
{
    return std::string(1, char('A' + column)) + std::to_string(row + 1);
}

} // namespace

TEST_F(CopiedValues, WholeNumbersAndNumberLikeTextsLeaveTheGridAsSQLiteHoldsThem)
{
    WorkbookReader reader;
    const bool readable = reader.Start();
    const bool held = CheckCases("whole numbers and number-like texts", 10, [&] {
        const auto values = *rc::gen::container<std::vector<std::pair<int64_t, std::string>>>(
            30, rc::gen::pair(wholeNumbers(), numberLikeTexts()));
        store(values);
        const auto expected = stored("SELECT n, t FROM Vals ORDER BY rowid");
        RC_ASSERT(expected.size() == values.size());
        const CComPtr<ISAValueGrid> source = query(u"SELECT n, t FROM Vals ORDER BY rowid");
        RC_ASSERT(source);
        show(source);

        std::string copy = "\"n\"\t\"t\"\t\n";
        for (size_t r = 0; r < expected.size(); ++r) {
            for (LONG c = 0; c < 2; ++c) {
                CComVariant value;
                RC_ASSERT(source->value(LONG(r), c, &value) == S_OK);
                CComVariant text;
                RC_ASSERT(VariantChangeType(&text, &value, 0, VT_BSTR) == S_OK);
                RC_ASSERT(com::ToUtf8(Text(text)) == expected[r][size_t(c)].text);
                copy += "\"" + expected[r][size_t(c)].text + "\"\t";
            }
            copy += "\n";
        }
        RC_ASSERT(control_->CopyToClipboard(VARIANT_FALSE) == S_OK);
        RC_ASSERT(QApplication::clipboard()->text().toStdString() == copy);

        if (!readable)
            return;
        desktop_.opened.clear();
        RC_ASSERT(control_->CopyToExcel(VARIANT_FALSE, nullptr, nullptr, nullptr) == S_OK);
        RC_ASSERT(desktop_.opened.size() == 1u);
        const std::map<std::string, std::string> cells = reader.Read(desktop_.opened.front());
        fs::remove(desktop_.opened.front());
        RC_ASSERT(cells.at("A1") == "s n");
        RC_ASSERT(cells.at("B1") == "s t");
        for (size_t r = 0; r < expected.size(); ++r) {
            const Stored& number = expected[r][0];
            RC_ASSERT(number.integer);
            // Up to 2^53 a number cell holds every whole number; beyond it the digits stay text.
            const bool exact = number.number >= -(int64_t(1) << 53) && number.number <= int64_t(1) << 53;
            const std::string& wrote = cells.at(CellName(int(r + 1), 0));
            if (exact)
                RC_ASSERT(wrote == "n " + number.text || wrote == "n " + number.text + ".0");
            else
                RC_ASSERT(wrote == "s " + number.text);
            RC_ASSERT(cells.at(CellName(int(r + 1), 1)) == "s " + expected[r][1].text);
        }
    });
    EXPECT_TRUE(held) << reader.Errors();
    if (!readable)
        GTEST_SKIP() << "python3-openpyxl is not installed: the workbooks were not read back";
}

// A user double-clicks a text cell holding a zero character and copies the field-content
// window's whole text: the clipboard gets the mark of the grid's own copy, and the rest of
// the text after it.
TEST_F(CopiedValues, FieldContentCopiesAZeroCharacterAsTheGridsMark)
{
    exec("CREATE TABLE Notes (t TEXT); INSERT INTO Notes VALUES (CAST(x'6100620063' AS TEXT))");
    const CComPtr<ISAValueGrid> source = query(u"SELECT t FROM Notes");
    ASSERT_TRUE(source);
    show(source);

    struct CopyingUser : FieldContentRunner {
        int Run(CShowFieldValueDialog& dialog) override
        {
            dialog.show();
            dialog.Edit()->selectAll();
            dialog.Edit()->copy();
            dialog.CloseButton()->click();
            return dialog.result();
        }
    } user;
    FieldContentRunner::Set(&user);
    QApplication::clipboard()->clear();
    doubleClick(cellPoint(1, 0));
    FieldContentRunner::Set(nullptr);
    EXPECT_EQ(QApplication::clipboard()->text().toStdU16String(), u"a\u2400b\u2400c");

    QApplication::clipboard()->clear();
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdU16String(), u"\"t\"\t\n\"a\u2400b\u2400c\"\t\n")
        << "the grid's own copy of the same cell";
}

namespace
{
// Reads a workbook's active sheet as a reader of the file format does: its texts with the
// format's escapes ("_xHHHH_") turned back into their characters, each cell's text written
// as UTF-8 in hexadecimal ("<cell> <hex>"), then "end".
const char* kTextReader = R"(
import re, sys, openpyxl
import openpyxl.reader.excel as excel
from openpyxl.cell.text import Text
from openpyxl.xml.functions import iterparse
from openpyxl.xml.constants import SHEET_MAIN_NS
def strings(source):
    escape = re.compile("_x([0-9A-Fa-f]{4})_")
    texts = []
    for _, node in iterparse(source):
        if node.tag == "{%s}si" % SHEET_MAIN_NS:
            texts.append(escape.sub(lambda m: chr(int(m.group(1), 16)), Text.from_tree(node).content))
            node.clear()
    return texts
excel.read_string_table = strings
sheet = openpyxl.load_workbook(sys.argv[1]).active
for row in sheet.iter_rows():
    for cell in row:
        if cell.value is not None:
            print(cell.coordinate, str(cell.value).encode("utf-8").hex())
print("end")
)";

// Texts with what XML cannot hold (control characters, U+FFFE, U+FFFF), what reads as the
// format's escape, quotes, line breaks and characters of every width.
rc::Gen<std::string> awkwardTexts()
{
    return rc::gen::map(
        rc::gen::container<std::vector<std::string>>(rc::gen::element<std::string>(
            "a", "Z", " ", "\t", "\n", "\r", "\x01", "\x08", "\x0B", "\x1F", "\x7F", "\xEF\xBF\xBE",
            "\xEF\xBF\xBF", "\xEF\xBF\xBD", "_x0041_", "_x005F_", "_xFFFE_", "_x", "\"", "'", "<&>",
            "\xC3\xA8", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "007", "1e5")),
        [](const std::vector<std::string>& pieces) {
            std::string text = "t";
            for (const std::string& piece : pieces)
                text += piece;
            return text;
        });
}

std::string Hex(const std::string& text)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}
} // namespace

// Texts holding what XML cannot hold or what reads as the format's escape reach the
// workbook whole: it opens, and each cell reads back as the text the grid copied.
TEST_F(CopiedValues, AwkwardTextsReadBackWholeFromTheWorkbook)
{
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {"-c", "import openpyxl"}) != 0)
        GTEST_SKIP() << "python3-openpyxl is not installed: the workbooks cannot be read back";
    const bool held = CheckCases("awkward texts", 10, [&] {
        const auto texts = *rc::gen::container<std::vector<std::string>>(8, awkwardTexts());
        std::vector<std::pair<int64_t, std::string>> rows;
        for (const std::string& text : texts)
            rows.emplace_back(int64_t(rows.size()), text);
        store(rows);
        show(query(u"SELECT t FROM Vals ORDER BY rowid"));
        desktop_.opened.clear();
        RC_ASSERT(control_->CopyToExcel(VARIANT_FALSE, nullptr, nullptr, nullptr) == S_OK);
        RC_ASSERT(desktop_.opened.size() == 1u);
        QProcess reader;
        reader.start(QStringLiteral("/usr/bin/python3"),
                     {"-c", kTextReader, QString::fromStdString(desktop_.opened.front())});
        RC_ASSERT(reader.waitForFinished(60000));
        const std::string errors = reader.readAllStandardError().toStdString();
        if (reader.exitCode() != 0)
            RC_FAIL("the workbook does not open: " + errors);
        std::string expected = "A1 " + Hex("t") + "\n";
        for (size_t r = 0; r < texts.size(); ++r)
            expected += CellName(int(r + 1), 0) + " " + Hex(texts[r]) + "\n";
        RC_ASSERT(reader.readAllStandardOutput().toStdString() == expected + "end\n");
        fs::remove(desktop_.opened.front());
    });
    EXPECT_TRUE(held);
}

// A text of 32,767 characters (counted as the grid's text counts them) goes into the
// workbook whole; one longer than a worksheet cell holds is refused with a message the user
// reads, and no workbook is written or opened.
TEST_F(CopiedValues, ATextLongerThanACellHoldsIsRefusedWithAMessage)
{
    struct Case {
        const char* what;
        std::string text;
        bool fits;
    } const cases[] = {
        {"32,767 characters", std::string(32767, 'x'), true},
        {"32,766 and a character of two units", std::string(32765, 'x') + "\xF0\x9F\x98\x80", true},
        {"32,768 characters", std::string(32768, 'x'), false},
        {"32,766 and a character of two units", std::string(32766, 'x') + "\xF0\x9F\x98\x80", false},
        {"a control character written as seven", std::string(32761, 'x') + "\x01", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store({{1, "short"}, {2, c.text}});
        show(query(u"SELECT t FROM Vals ORDER BY rowid"));
        desktop_.opened.clear();
        const HRESULT hr = control_->CopyToExcel(VARIANT_FALSE, nullptr, nullptr, nullptr);
        if (c.fits) {
            EXPECT_EQ(hr, S_OK);
            EXPECT_EQ(desktop_.opened.size(), 1u);
            continue;
        }
        EXPECT_TRUE(FAILED(hr));
        CComPtr<IErrorInfo> info;
        ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
        CComBSTR description;
        info->GetDescription(&description);
        EXPECT_NE(std::u16string(description.view()).find(u"32,767"), std::u16string::npos);
        // From the toolbar, every record selected, the user is shown it.
        ASSERT_EQ(control_->SelectAll(), S_OK);
        forms::testing::ScriptedMessageBoxes boxes;
        static_cast<CSAValueGridControl*>(control_.get())->RunCommand(32779); // Copy To Excel
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_TRUE(boxes.Shown().front().prompt.contains(QStringLiteral("32,767")))
            << boxes.Shown().front().prompt.toStdString();
        EXPECT_TRUE(desktop_.opened.empty()) << "no workbook was opened";
    }
}

// A Copy To Excel the workbook cannot take (a range from which the rows or columns run past
// the sheet's edge, a temporary folder the workbook cannot be saved in) fails with the
// spreadsheet's reason, by the call and from the toolbar, and opens no workbook.
TEST_F(CopiedValues, ACopyToExcelTheWorkbookCannotTakeSaysWhy)
{
    store({{1, "a"}, {2, "b"}, {3, "c"}});
    show(query(u"SELECT n, t FROM Vals ORDER BY rowid"));
    ASSERT_EQ(control_->SelectAll(), S_OK);
    const std::string temporary = (fs::path(folder_) / "tmp").string();
    const std::string missing = (fs::path(folder_) / "missing").string();
    const auto byCall = [this](const char16_t* range) {
        SetErrorInfo(0, nullptr);
        const HRESULT hr = control_->CopyToExcel(VARIANT_FALSE, nullptr, nullptr, CComBSTR(range));
        CComPtr<IErrorInfo> info;
        CComBSTR description;
        if (FAILED(hr) && GetErrorInfo(0, &info) == S_OK)
            info->GetDescription(&description);
        return QString::fromStdU16String(std::u16string(description.view()));
    };
    const auto fromTheToolbar = [this](const char16_t*) {
        forms::testing::ScriptedMessageBoxes boxes;
        static_cast<CSAValueGridControl*>(control_.get())->RunCommand(32779); // Copy To Excel
        return boxes.Shown().size() == 1 ? boxes.Shown().front().prompt : QString();
    };
    const struct {
        const char* what;
        std::function<QString(const char16_t*)> copy;
        const char16_t* range;
        std::string temporaryFolder;
        const char* reason;
    } cases[] = {
        {"past the last column", byCall, u"XFD1", temporary, "last column"},
        {"past the last row", byCall, u"A1048576", temporary, "last row"},
        {"no temporary folder", byCall, nullptr, missing, "temporary folder"},
        {"no temporary folder, from the toolbar", fromTheToolbar, nullptr, missing, "temporary folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setenv("TMPDIR", c.temporaryFolder.c_str(), 1);
        desktop_.opened.clear();
        const QString said = c.copy(c.range);
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.reason))) << "said: " << said.toStdString();
        EXPECT_TRUE(desktop_.opened.empty()) << "a workbook was opened";
    }
    setenv("TMPDIR", temporary.c_str(), 1);
}

// A host that clears the selection leaves no block: the control answers no rows and no
// columns, the toolbar's Copy is off, and a copy of the selection copies nothing, says so,
// and leaves the clipboard and the desktop as they were.
TEST_F(CopiedValues, ACopyOfAClearedSelectionCopiesNothingAndSaysSo)
{
    store({{1, "a"}, {2, "b"}, {3, "c"}});
    show(query(u"SELECT n, t, n, t FROM Vals ORDER BY rowid"));
    QToolBar* tools = host_.ControlWindow()->findChild<QToolBar*>();
    ASSERT_NE(tools, nullptr);
    QAction* copyButton = nullptr;
    for (QAction* action : tools->actions())
        if (uilib::CommandId(action) == 32778)
            copyButton = action;
    ASSERT_NE(copyButton, nullptr);

    struct Selection {
        const char* what;
        std::function<void()> select;
    } const selections[] = {
        {"a cell", [&] { control_->PutCurrentSelection(1, 1, 1, 1); }},
        {"a record", [&] { control_->PutCurrentSelection(0, 0, 1, 4); }},
        {"every record", [&] { control_->SelectAll(); }},
    };
    // What the caller of a copy reads of its failure: a call's error description, a command's
    // message box; empty when it reported success.
    const auto described = [](HRESULT hr) {
        CComPtr<IErrorInfo> info;
        if (SUCCEEDED(hr) || GetErrorInfo(0, &info) != S_OK)
            return QString();
        CComBSTR description;
        info->GetDescription(&description);
        return QString::fromStdU16String(std::u16string(description.view()));
    };
    const auto command = [&](UINT id) {
        forms::testing::ScriptedMessageBoxes boxes;
        static_cast<CSAValueGridControl*>(control_.get())->RunCommand(id);
        return boxes.Shown().size() == 1 ? boxes.Shown().front().prompt : QString();
    };
    struct Copy {
        const char* what;
        std::function<QString()> failure;
    } const copies[] = {
        {"CopyToClipboard", [&] { return described(control_->CopyToClipboard(VARIANT_TRUE)); }},
        {"CopyToExcel",
         [&] { return described(control_->CopyToExcel(VARIANT_TRUE, nullptr, nullptr, nullptr)); }},
        {"the Copy command (toolbar, menu, Ctrl+C)", [&] { return command(32778); }},
        {"the Copy To Excel command", [&] { return command(32779); }},
    };
    for (const Selection& selection : selections) {
        SCOPED_TRACE(selection.what);
        selection.select();
        QApplication::processEvents();
        ASSERT_TRUE(copyButton->isEnabled()) << "something is selected";
        ASSERT_EQ(control_->PutCurrentSelection(-2, 0, 1, 1), S_OK);
        QApplication::processEvents();

        LONG row = 0, col = 0, rowCount = 7, colCount = 7;
        ASSERT_EQ(control_->GetCurrentSelection(&row, &col, &rowCount, &colCount), S_OK);
        EXPECT_EQ(row, -1);
        EXPECT_EQ(rowCount, 0);
        EXPECT_EQ(colCount, 0);
        EXPECT_FALSE(copyButton->isEnabled());

        for (const Copy& copy : copies) {
            SCOPED_TRACE(copy.what);
            QApplication::clipboard()->setText(QStringLiteral("before"));
            desktop_.opened.clear();
            SetErrorInfo(0, nullptr);
            EXPECT_EQ(copy.failure(), QStringLiteral("Nothing is selected, so nothing was copied."));
            EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
            EXPECT_TRUE(desktop_.opened.empty()) << "no workbook was opened";
        }
    }
}

// Ctrl+Home and Down typed at every stage of a copy (while its rows are read, once the
// clipboard is set, once the workbook is opened), into its progress window or the grid, as
// the window system delivers them (queued for that window, handled when events run): the
// copy is whole and the keys run after it, in the order typed.
TEST_F(CopiedValues, KeysTypedAtEveryStageOfACopyRunAfterIt)
{
    constexpr int kRecords = 3000;
    std::vector<std::pair<int64_t, std::string>> values;
    for (int i = 0; i < kRecords; ++i)
        values.emplace_back(i, "Unit " + std::to_string(i));
    store(values);
    enum Stage { reading, clipboardSet, workbookOpened };
    struct Case {
        const char* what;
        Stage stage;
        bool toExcel;
        bool intoProgressWindow;
    } const cases[] = {
        {"Ctrl+C, reading, progress window", reading, false, true},
        {"Ctrl+C, reading, grid", reading, false, false},
        {"Ctrl+C, clipboard set, progress window", clipboardSet, false, true},
        {"Ctrl+C, clipboard set, grid", clipboardSet, false, false},
        {"Copy To Excel, reading, progress window", reading, true, true},
        {"Copy To Excel, clipboard set, progress window", clipboardSet, true, true},
        {"Copy To Excel, workbook opened, progress window", workbookOpened, true, true},
        {"Copy To Excel, workbook opened, grid", workbookOpened, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show(query(u"SELECT n, t FROM Vals ORDER BY rowid"));
        ASSERT_EQ(control_->SelectAll(), S_OK);
        QApplication::processEvents();
        QApplication::clipboard()->setText(QStringLiteral("before"));
        desktop_.opened.clear();
        bool typed = false;
        const auto type = [&] {
            if (typed)
                return;
            QWidget* into = gridWindow_;
            if (QWidget* progress = c.intoProgressWindow ? RunningProgressWindow() : nullptr) {
                progress->show(); // as after a copy that lasted
                into = progress;
            }
            if (c.intoProgressWindow && into == gridWindow_)
                return; // not made yet
            for (const auto& [qtKey, modifiers] : {std::pair{int(Qt::Key_Home), Qt::ControlModifier},
                                                   std::pair{int(Qt::Key_Down), Qt::NoModifier}}) {
                QCoreApplication::postEvent(into, new QKeyEvent(QEvent::KeyPress, qtKey, modifiers));
                QCoreApplication::postEvent(into, new QKeyEvent(QEvent::KeyRelease, qtKey, modifiers));
            }
            typed = true;
        };
        QTimer whileReading;
        QMetaObject::Connection onClipboard;
        if (c.stage == reading) {
            whileReading.setInterval(0);
            QObject::connect(&whileReading, &QTimer::timeout, type);
            whileReading.start();
        } else if (c.stage == clipboardSet) {
            onClipboard = QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, type);
        } else {
            desktop_.opening = type;
        }
        forms::testing::ScriptedMessageBoxes boxes;
        if (c.toExcel)
            static_cast<CSAValueGridControl*>(control_.get())->RunCommand(32779); // Copy To Excel
        else
            key(Qt::Key_C, Qt::ControlModifier);
        whileReading.stop();
        QObject::disconnect(onClipboard);
        desktop_.opening = nullptr;
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        EXPECT_TRUE(typed);
        EXPECT_TRUE(boxes.Shown().empty());
        EXPECT_EQ(QApplication::clipboard()->text().count(QLatin1Char('\n')), kRecords + 1)
            << "the whole copy";
        EXPECT_EQ(desktop_.opened.size(), c.toExcel ? 1u : 0u);
        EXPECT_EQ(selectedRow(), 2) << "Ctrl+Home, then Down";
        for (const std::string& file : desktop_.opened)
            fs::remove(file);
    }
}

// Ctrl+Home and Down typed through the window system at every stage of a copy while its
// progress window is up, into the progress window or into the form beside it (a progress
// window that did not take the keyboard: the user types where the grid has the focus): the
// copy is whole and the keys run after it, in the order typed. A form blocked by a modal
// progress window would have lost them.
TEST_F(CopiedValues, KeysTypedWhileTheProgressWindowIsUpRunAfterTheCopy)
{
    constexpr int kRecords = 3000;
    std::vector<std::pair<int64_t, std::string>> values;
    for (int i = 0; i < kRecords; ++i)
        values.emplace_back(i, "Unit " + std::to_string(i));
    store(values);
    enum Stage { reading, clipboardSet, workbookOpened };
    struct Case {
        const char* what;
        Stage stage;
        bool toExcel;
        bool intoProgressWindow;
    } const cases[] = {
        {"Ctrl+C, reading, progress window", reading, false, true},
        {"Ctrl+C, reading, form", reading, false, false},
        {"Ctrl+C, clipboard set, progress window", clipboardSet, false, true},
        {"Ctrl+C, clipboard set, form", clipboardSet, false, false},
        {"Copy To Excel, reading, progress window", reading, true, true},
        {"Copy To Excel, reading, form", reading, true, false},
        {"Copy To Excel, clipboard set, progress window", clipboardSet, true, true},
        {"Copy To Excel, clipboard set, form", clipboardSet, true, false},
        {"Copy To Excel, workbook opened, progress window", workbookOpened, true, true},
        {"Copy To Excel, workbook opened, form", workbookOpened, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show(query(u"SELECT n, t FROM Vals ORDER BY rowid"));
        ASSERT_EQ(control_->SelectAll(), S_OK);
        gridWindow_->setFocus();
        QApplication::processEvents();
        QApplication::clipboard()->setText(QStringLiteral("before"));
        desktop_.opened.clear();
        bool typed = false;
        const auto type = [&] {
            QWidget* progress = RunningProgressWindow();
            if (typed || !progress)
                return;
            progress->show(); // as after a copy that lasted
            QWindow* into = c.intoProgressWindow ? progress->windowHandle() : host_.windowHandle();
            ASSERT_NE(into, nullptr);
            for (const auto& [qtKey, modifiers] :
                 {std::pair{Qt::Key_Home, Qt::ControlModifier}, std::pair{Qt::Key_Down, Qt::NoModifier}})
                QTest::keyClick(into, qtKey, modifiers);
            typed = true;
        };
        QTimer whileReading;
        QMetaObject::Connection onClipboard;
        if (c.stage == reading) {
            whileReading.setInterval(0);
            QObject::connect(&whileReading, &QTimer::timeout, type);
            whileReading.start();
        } else if (c.stage == clipboardSet) {
            onClipboard = QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, type);
        } else {
            desktop_.opening = type;
        }
        forms::testing::ScriptedMessageBoxes boxes;
        if (c.toExcel)
            static_cast<CSAValueGridControl*>(control_.get())->RunCommand(32779); // Copy To Excel
        else
            key(Qt::Key_C, Qt::ControlModifier);
        whileReading.stop();
        QObject::disconnect(onClipboard);
        desktop_.opening = nullptr;
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        EXPECT_TRUE(typed);
        EXPECT_TRUE(boxes.Shown().empty());
        EXPECT_EQ(QApplication::clipboard()->text().count(QLatin1Char('\n')), kRecords + 1)
            << "the whole copy";
        EXPECT_EQ(desktop_.opened.size(), c.toExcel ? 1u : 0u);
        EXPECT_EQ(selectedRow(), 2) << "Ctrl+Home, then Down";
        for (const std::string& file : desktop_.opened)
            fs::remove(file);
    }
}

// A click on the grid and a turn of the wheel while a copy runs reach the control no more
// than they would under a modal window: the selection copied stays, and the copy is whole.
TEST_F(CopiedValues, TheMouseStaysOffTheControlWhileACopyRuns)
{
    constexpr int kRecords = 3000;
    std::vector<std::pair<int64_t, std::string>> values;
    for (int i = 0; i < kRecords; ++i)
        values.emplace_back(i, "Unit " + std::to_string(i));
    store(values);
    show(query(u"SELECT n, t FROM Vals ORDER BY rowid"));
    ASSERT_EQ(control_->SelectAll(), S_OK);
    const auto selection = [this] {
        LONG row = -1, col = -1, rows = -1, cols = -1;
        control_->GetCurrentSelection(&row, &col, &rows, &cols);
        return std::tuple(row, col, rows, cols);
    };
    const auto before = selection();
    bool clicked = false;
    QTimer whileCopying;
    whileCopying.setInterval(0);
    QObject::connect(&whileCopying, &QTimer::timeout, [&] {
        if (std::exchange(clicked, true))
            return;
        const QPoint at = gridWindow_->mapTo(&host_, cellPoint(3, 1));
        QTest::mouseClick(host_.windowHandle(), Qt::LeftButton, {}, at);
        QWheelEvent wheel(QPointF(at), QPointF(host_.mapToGlobal(at)), {}, QPoint(0, -240), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(gridWindow_, &wheel);
    });
    whileCopying.start();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    EXPECT_EQ(control_->CopyToClipboard(VARIANT_TRUE), S_OK);
    whileCopying.stop();
    ASSERT_TRUE(clicked);
    EXPECT_EQ(selection(), before) << "the click reached the grid";
    EXPECT_EQ(QApplication::clipboard()->text().count(QLatin1Char('\n')), kRecords + 1) << "the whole copy";
}

namespace
{
// Reads a workbook's active sheet: "<cell> s <UTF-8 in hexadecimal>" for a text (the
// format's escapes turned back into their characters), "<cell> n <repr>" for a number.
const char* kTypedReader = R"(
import re, sys, openpyxl
import openpyxl.reader.excel as excel
from openpyxl.cell.text import Text
from openpyxl.xml.functions import iterparse
from openpyxl.xml.constants import SHEET_MAIN_NS
def strings(source):
    escape = re.compile("_x([0-9A-Fa-f]{4})_")
    texts = []
    for _, node in iterparse(source):
        if node.tag == "{%s}si" % SHEET_MAIN_NS:
            texts.append(escape.sub(lambda m: chr(int(m.group(1), 16)), Text.from_tree(node).content))
            node.clear()
    return texts
excel.read_string_table = strings
sheet = openpyxl.load_workbook(sys.argv[1]).active
for row in sheet.iter_rows():
    for cell in row:
        v = cell.value
        if v is None:
            continue
        if isinstance(v, str):
            print(cell.coordinate, "s", v.encode("utf-8", "surrogatepass").hex())
        else:
            print(cell.coordinate, "n", repr(v))
print("end")
)";

// The cells of a clipboard text of one column: the header's, then each row's, with a
// doubled quote read as one quote, as a reader of the text reads it.
std::vector<std::u16string> ClipboardCells(const std::u16string& text)
{
    std::vector<std::u16string> cells;
    std::u16string cell;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (quoted && c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
            cell += u'"';
            ++i;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && c == u'\t') {
            cells.push_back(cell);
            cell.clear();
        } else if (quoted || c != u'\n') {
            cell += c;
        }
    }
    return cells;
}

std::string Utf8Hex(std::u16string_view text)
{
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        // A lone surrogate as its own three bytes, as the reader writes it.
        if (c < 0x80) {
            bytes += char(c);
        } else if (c < 0x800) {
            bytes += char(0xC0 | (c >> 6));
            bytes += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes += char(0xE0 | (c >> 12));
            bytes += char(0x80 | ((c >> 6) & 0x3F));
            bytes += char(0x80 | (c & 0x3F));
        } else {
            bytes += char(0xF0 | (c >> 18));
            bytes += char(0x80 | ((c >> 12) & 0x3F));
            bytes += char(0x80 | ((c >> 6) & 0x3F));
            bytes += char(0x80 | (c & 0x3F));
        }
    }
    return Hex(bytes);
}

CComVariant LargestDecimal()
{
    DECIMAL d{};
    d.Hi32 = 0xFFFFFFFF;
    d.Lo64 = ~0ull;
    CComVariant v;
    std::memcpy(static_cast<VARIANT*>(&v), &d, sizeof d);
    v.vt = VT_DECIMAL;
    return v;
}

CComVariant FloatValue(float number)
{
    CComVariant v;
    v.vt = VT_R4;
    v.fltVal = number;
    return v;
}

CComVariant ErrorValue(SCODE code)
{
    CComVariant v;
    v.vt = VT_ERROR;
    v.scode = code;
    return v;
}

CComVariant DateValue(double date)
{
    CComVariant v;
    v.vt = VT_DATE;
    v.date = date;
    return v;
}
} // namespace

// Whether `text` names the value: a real number's text reads back as that real (not a
// number as not a number), any other value's text is its own text.
bool Names(const std::u16string& text, const VARIANT& value, const std::u16string& own)
{
    if (value.vt != VT_R8 && value.vt != VT_R4)
        return text == own;
    const std::string narrow = QString::fromStdU16String(text).toStdString();
    char* end = nullptr;
    const double read =
        value.vt == VT_R4 ? std::strtof(narrow.c_str(), &end) : std::strtod(narrow.c_str(), &end);
    const double stored = value.vt == VT_R4 ? value.fltVal : value.dblVal;
    return !narrow.empty() && *end == 0 && (read == stored || (std::isnan(read) && std::isnan(stored)));
}

// A value the grid holds leaves it by the clipboard and by Copy To Excel as that value: the
// clipboard's cell names it, and the workbook's cell holds that text or the value itself;
// or the copy is refused with a message. A changed character (a quote, a carriage return, a zero
// character, a lone surrogate), a real cut to 15 digits or a dropped part of a second,
// written without a word, passes another value off as the stored one.
TEST_F(CopiedValues, EveryValueLeavesTheGridWholeOrIsRefused)
{
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {"-c", "import openpyxl"}) != 0)
        GTEST_SKIP() << "python3-openpyxl is not installed: the workbooks cannot be read back";
    struct Case {
        const char* what;
        LONG fieldType;
        CComVariant value;
        std::u16string text; // the value's own text
        bool hasText = true; // false: a value no text names, which only a refusal keeps
    } const cases[] = {
        {"a text with double quotes", qzFieldValueTypeStringField, CComVariant(u"say \"hi\""), u"say \"hi\""},
        {"a text with a carriage return", qzFieldValueTypeStringField, CComVariant(u"a\r\nb"), u"a\r\nb"},
        {"a text with a lone surrogate", qzFieldValueTypeStringField, CComVariant(u"a\xD800z"), u"a\xD800z"},
        // Written as the grid shows it: a zero character would end the text for its readers.
        {"a zero character", qzFieldValueTypeStringField, CComVariant(std::u16string_view(u"a\0b", 3)),
         u"a\u2400b"},
        {"a date with half a second", qzFieldValueTypeDateField, DateValue(45000.0 + 1.5 / 86400),
         u"2023-03-15 00:00:01.5"},
        {"the sum of a tenth and two tenths", qzFieldValueTypeNumberField, CComVariant(0.1 + 0.2), {}},
        {"a third", qzFieldValueTypeNumberField, CComVariant(1.0 / 3), {}},
        {"the smallest real", qzFieldValueTypeNumberField, CComVariant(5e-324), {}},
        {"not a number", qzFieldValueTypeNumberField, CComVariant(std::nan("")), {}},
        {"the largest decimal", qzFieldValueTypeNumberField, LargestDecimal(),
         u"79228162514264337593543950335"},
        {"a float next to one", qzFieldValueTypeNumberField, FloatValue(1.00000012f), {}},
        {"a date past the year 9999", qzFieldValueTypeDateField, DateValue(2958466.0), u"10000-01-01"},
        {"an error value", qzFieldValueTypeNumberField, ErrorValue(E_FAIL), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LazySource source{{{u"v", c.fieldType}}, 1, 10};
        const CComVariant value = c.value;
        source.cell = [value](LONG, LONG) { return value; };
        show(&source);
        forms::testing::ScriptedMessageBoxes boxes;
        const HRESULT copied = control_->CopyToClipboard(VARIANT_FALSE);
        EXPECT_TRUE(c.hasText || FAILED(copied)) << "a value without text was copied";
        if (copied == S_OK) {
            const std::u16string clipboard = QApplication::clipboard()->text().toStdU16String();
            const std::vector<std::u16string> cells = ClipboardCells(clipboard);
            ASSERT_EQ(cells.size(), 2u);
            EXPECT_TRUE(Names(cells[1], c.value, c.text)) << "clipboard: " << Utf8Hex(clipboard);
        }
        desktop_.opened.clear();
        const HRESULT exported = control_->CopyToExcel(VARIANT_FALSE, nullptr, nullptr, nullptr);
        EXPECT_TRUE(c.hasText || FAILED(exported)) << "a value without text was written";
        if (exported != S_OK) {
            CComPtr<IErrorInfo> info;
            EXPECT_EQ(GetErrorInfo(0, &info), S_OK) << "refused without a message";
        } else {
            ASSERT_EQ(desktop_.opened.size(), 1u);
            QProcess reader;
            reader.start(QStringLiteral("/usr/bin/python3"),
                         {"-c", kTypedReader, QString::fromStdString(desktop_.opened.front())});
            ASSERT_TRUE(reader.waitForFinished(60000));
            ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
            const std::string read = reader.readAllStandardOutput().toStdString();
            const std::string head = "A1 s " + Hex("v") + "\nA2 ";
            ASSERT_EQ(read.substr(0, head.size()), head);
            const std::string cell =
                read.substr(head.size(), read.size() - head.size() - std::string("\nend\n").size());
            if (cell.rfind("s ", 0) == 0) {
                const QByteArray bytes = QByteArray::fromHex(QByteArray::fromStdString(cell.substr(2)));
                if (c.text.empty()) // a real number written as a text
                    EXPECT_TRUE(Names(QString::fromUtf8(bytes).toStdU16String(), c.value, {}))
                        << "workbook text " << bytes.toStdString();
                else
                    EXPECT_EQ(cell.substr(2), Utf8Hex(c.text)) << "workbook text " << bytes.toStdString();
            } else {
                EXPECT_TRUE(c.value.vt == VT_R8 || c.value.vt == VT_R4) << "workbook cell " << cell;
                EXPECT_TRUE(Names(QString::fromStdString(cell.substr(2)).toStdU16String(), c.value, {}))
                    << "workbook number " << cell;
            }
        }
        control_->put_ValueGrid(nullptr);
    }
}

// Rows of numbers and texts with error values (cells the source could not read) at random
// places. The screen shows each error as its text; every copy of rows holding one, by the
// clipboard, Copy To Excel or the toolbar, is refused with a message naming the first such
// cell, and leaves the clipboard as it was and no workbook; rows without one leave whole, as
// the clipboard's text and as the workbook's numbers and texts read back.
TEST_F(CopiedValues, ErrorValuesAreRefusedByEveryCopyNamingTheirCell)
{
    WorkbookReader reader;
    const bool readable = reader.Start();
    const bool held = CheckCases("rows with error values", 12, [&] {
        const LONG rows = *rc::gen::inRange<LONG>(1, 16);
        const auto errors = *rc::gen::container<std::vector<bool>>(
            size_t(rows) * 2, rc::gen::weightedElement<bool>({{14, false}, {1, true}}));
        const auto codes =
            *rc::gen::container<std::vector<SCODE>>(size_t(rows) * 2, rc::gen::arbitrary<SCODE>());
        const auto number = [](LONG row) { return row * 7 - 3; };
        const auto text = [](LONG row) { return u"row " + com::ToUtf16(std::to_string(row)); };
        LazySource source{
            {{u"n", qzFieldValueTypeInt32sField}, {u"t", qzFieldValueTypeStringField}}, rows, 7};
        source.cell = [&](LONG row, LONG column) {
            const size_t at = size_t(row) * 2 + size_t(column);
            if (errors[at])
                return ErrorValue(codes[at]);
            return column == 0 ? CComVariant(LONG(number(row))) : CComVariant(text(row).c_str());
        };
        show(&source);
        // The control lets the source go before it does, whichever way the case ends.
        const std::unique_ptr<ISAValueGridControl, void (*)(ISAValueGridControl*)> letGo(
            control_.get(), [](ISAValueGridControl* control) { control->put_ValueGrid(nullptr); });
        const auto first = std::find(errors.begin(), errors.end(), true);

        CComPtr<IGridValueModel> model;
        grid_->get_GridValueModel(&model);
        RC_ASSERT(model);
        for (size_t at = 0; at < errors.size(); ++at) {
            if (!errors[at])
                continue;
            CComVariant shown;
            model->GetGridValue(LONG(at / 2) + 1, LONG(at % 2), &shown);
            char expected[32];
            std::snprintf(expected, sizeof expected, "(error 0x%08X)", unsigned(codes[at]));
            RC_ASSERT(shown.vt == VT_BSTR);
            RC_ASSERT(com::ToUtf8(Text(shown)) == expected);
        }

        QApplication::clipboard()->setText(QStringLiteral("before"));
        desktop_.opened.clear();
        const HRESULT copied = control_->CopyToClipboard(VARIANT_FALSE);
        if (first != errors.end()) {
            const size_t at = size_t(first - errors.begin());
            const std::u16string named = u"row " + com::ToUtf16(std::to_string(at / 2 + 1)) + u", column \"" +
                                         (at % 2 ? u"t" : u"n") + u"\"";
            const auto refusedNaming = [&](HRESULT hr) {
                RC_ASSERT(hr == DISP_E_TYPEMISMATCH);
                CComPtr<IErrorInfo> info;
                RC_ASSERT(GetErrorInfo(0, &info) == S_OK);
                CComBSTR description;
                info->GetDescription(&description);
                RC_ASSERT(std::u16string(description.view()).find(named) != std::u16string::npos);
            };
            refusedNaming(copied);
            refusedNaming(control_->CopyToExcel(VARIANT_FALSE, nullptr, nullptr, nullptr));
            RC_ASSERT(control_->SelectAll() == S_OK);
            forms::testing::ScriptedMessageBoxes boxes;
            static_cast<CSAValueGridControl*>(control_.get())->RunCommand(32778); // Copy
            RC_ASSERT(boxes.Shown().size() == 1u);
            RC_ASSERT(boxes.Shown().front().prompt.toStdU16String().find(named) != std::u16string::npos);
            RC_ASSERT(QApplication::clipboard()->text() == QStringLiteral("before"));
            RC_ASSERT(desktop_.opened.empty());
            return;
        }
        RC_ASSERT(copied == S_OK);
        std::u16string expected = u"\"n\"\t\"t\"\t\n";
        for (LONG r = 0; r < rows; ++r)
            expected += u"\"" + com::ToUtf16(std::to_string(number(r))) + u"\"\t\"" + text(r) + u"\"\t\n";
        RC_ASSERT(QApplication::clipboard()->text().toStdU16String() == expected);
        if (!readable)
            return;
        RC_ASSERT(control_->CopyToExcel(VARIANT_FALSE, nullptr, nullptr, nullptr) == S_OK);
        RC_ASSERT(desktop_.opened.size() == 1u);
        const std::map<std::string, std::string> cells = reader.Read(desktop_.opened.front());
        fs::remove(desktop_.opened.front());
        for (LONG r = 0; r < rows; ++r) {
            RC_ASSERT(cells.at(CellName(int(r + 1), 0)) == "n " + std::to_string(number(r)));
            RC_ASSERT(cells.at(CellName(int(r + 1), 1)) == "s " + com::ToUtf8(text(r)));
        }
    });
    EXPECT_TRUE(held) << reader.Errors();
    if (!readable)
        GTEST_SKIP() << "python3-openpyxl is not installed: the workbooks were not read back";
}
