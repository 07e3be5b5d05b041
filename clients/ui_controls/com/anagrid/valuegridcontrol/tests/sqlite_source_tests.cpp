// The value-grid control over real SQLite queries, read through the SQLite rowset and the
// value grid over it: a table holding, in a column of each declared type, NULL, the 64-bit
// extremes, full-precision reals, money out of range, dates as ISO text, as other text and
// as numbers, text in numeric columns and blobs, each cell checked against what SQLite
// holds; cells over the size limit; and the paging of tables of 4, 100 and 250 rows.
#include "dao/sqliterowset/sqlite_rowset.h"
#include "hosted_value_grid.h"

#include "ruzo_zedu/valuegridimpl/value_grid_on_irowset.h"
#include "uilib/clipboard/value_grid_text.h"

#include "com/safearray.h"
#include "com/utf.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

namespace
{
using namespace valuegridcontrol;
using namespace valuegridtest;

// One value written into every column of a row of the fixture table.
using Bind = std::function<void(sqlite3_stmt*, int)>;

std::vector<Bind> kindsOfValue()
{
    std::vector<Bind> kinds;
    const auto integer = [&](sqlite3_int64 n) {
        kinds.push_back([n](sqlite3_stmt* s, int i) { sqlite3_bind_int64(s, i, n); });
    };
    const auto real = [&](double d) {
        kinds.push_back([d](sqlite3_stmt* s, int i) { sqlite3_bind_double(s, i, d); });
    };
    const auto text = [&](const char* t) {
        kinds.push_back([t](sqlite3_stmt* s, int i) { sqlite3_bind_text(s, i, t, -1, SQLITE_STATIC); });
    };
    kinds.push_back([](sqlite3_stmt* s, int i) { sqlite3_bind_null(s, i); });
    for (sqlite3_int64 n :
         {std::numeric_limits<sqlite3_int64>::max(), std::numeric_limits<sqlite3_int64>::min(),
          sqlite3_int64(5000000000), sqlite3_int64(2147483648), sqlite3_int64(70000), sqlite3_int64(300),
          sqlite3_int64(1), sqlite3_int64(0), sqlite3_int64(-1)})
        integer(n);
    for (double d :
         {3.141592653589793, 922337203685477.5807, -922337203685477.5807, 1e300, 0.1, 12.3456, 0.5})
        real(d);
    for (const char* t : {"2024-02-29T13:30:15", "2024-02-29", "29/02/2024", "45351.5", "abc", "12abc",
                          "\xC3\xBCn\xC3\xAF \xE2\x98\x83 \xF0\x9D\x84\x9E", ""})
        text(t);
    static std::vector<unsigned char> noise = [] {
        std::mt19937 generator(56);
        std::vector<unsigned char> bytes(1000);
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(generator());
        return bytes;
    }();
    kinds.push_back([](sqlite3_stmt* s, int i) {
        sqlite3_bind_blob(s, i, noise.data(), int(noise.size()), SQLITE_STATIC);
    });
    kinds.push_back([](sqlite3_stmt* s, int i) { sqlite3_bind_zeroblob(s, i, 0); });
    return kinds;
}

constexpr const char* kColumnTypes[] = {"BOOLEAN", "TINYINT", "SMALLINT", "INTEGER",  "CURRENCY", "REAL",
                                        "SINGLE",  "DOUBLE",  "DATETIME", "TEXT(10)", "LONGTEXT", "BLOB"};
constexpr int kColumns = int(std::size(kColumnTypes));

// Whether a real is exactly the integer `n`.
bool exactInteger(double d, sqlite3_int64 n)
{
    return d >= -0x1p63 && d < 0x1p63 && sqlite3_int64(d) == n && d == std::trunc(d);
}

// Whether `v` holds exactly the value SQLite gives for column `c` of the statement's row.
::testing::AssertionResult HoldsExactly(const VARIANT& v, sqlite3_stmt* s, int c)
{
    const auto fail = [&](const std::string& what) {
        return ::testing::AssertionFailure() << what << " arrived as vt " << v.vt;
    };
    switch (sqlite3_column_type(s, c)) {
    case SQLITE_NULL:
        return v.vt == VT_EMPTY ? ::testing::AssertionSuccess() : fail("NULL");
    case SQLITE_INTEGER: {
        const sqlite3_int64 n = sqlite3_column_int64(s, c);
        const bool same =
            (v.vt == VT_I8 && v.llVal == n) || (v.vt == VT_I4 && v.lVal == n) ||
            (v.vt == VT_I2 && v.iVal == n) || (v.vt == VT_UI1 && v.bVal == n) ||
            (v.vt == VT_BOOL && (n == 0 || n == 1 || n == -1) && (v.boolVal != 0) == (n != 0)) ||
            (v.vt == VT_CY && n <= INT64_MAX / 10000 && n >= INT64_MIN / 10000 &&
             v.cyVal.int64 == n * 10000) ||
            (v.vt == VT_R4 && exactInteger(v.fltVal, n)) || (v.vt == VT_R8 && exactInteger(v.dblVal, n)) ||
            (v.vt == VT_BSTR && com::ToUtf8(Text(v)) == std::to_string(n)); // a text column
        return same ? ::testing::AssertionSuccess() : fail("integer " + std::to_string(n));
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(s, c);
        const bool same =
            (v.vt == VT_R8 && std::memcmp(&v.dblVal, &d, sizeof d) == 0) ||
            (v.vt == VT_R4 && double(v.fltVal) == d) ||
            (v.vt == VT_CY && double(v.cyVal.int64) / 10000.0 == d && double(v.cyVal.int64) == d * 10000.0) ||
            (v.vt == VT_BSTR && std::strtod(com::ToUtf8(Text(v)).c_str(), nullptr) == d);
        char text[40];
        std::snprintf(text, sizeof text, "real %.17g", d);
        return same ? ::testing::AssertionSuccess() : fail(text);
    }
    case SQLITE_TEXT: {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
        const std::string text(bytes, size_t(sqlite3_column_bytes(s, c)));
        if (v.vt == VT_BSTR && Text(v) == com::ToUtf16(text))
            return ::testing::AssertionSuccess();
        if (v.vt == VT_DATE) {
            // A date only from ISO text, and the same instant.
            CComVariant shown;
            VariantChangeType(&shown, &v, 0, VT_BSTR);
            std::string iso = text;
            if (iso.size() == 19)
                iso[10] = ' ';
            if (com::ToUtf8(Text(shown)) == iso)
                return ::testing::AssertionSuccess();
        }
        return fail("text \"" + text + "\"");
    }
    default: {
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(s, c));
        const size_t size = size_t(sqlite3_column_bytes(s, c));
        if (v.vt != (VT_ARRAY | VT_UI1))
            return fail("blob of " + std::to_string(size) + " bytes");
        void* data = nullptr;
        SafeArrayAccessData(v.parray, &data);
        LONG upper = -1;
        SafeArrayGetUBound(v.parray, 1, &upper);
        const bool same = size_t(upper + 1) == size && (size == 0 || std::memcmp(data, bytes, size) == 0);
        SafeArrayUnaccessData(v.parray);
        return same ? ::testing::AssertionSuccess() : fail("blob of " + std::to_string(size) + " bytes");
    }
    }
}

class SqliteValueGrid : public HostedValueGrid
{
  protected:
    void SetUp() override
    {
        HostedValueGrid::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(LoadRegisteredModule(SQLITE_ROWSET_MODULE), nullptr);
        database_ = folder_ + "/cells.db";
    }
    void exec(const std::string& sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(database_.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // The fixture table: one row per kind of value, the value in every column.
    void makeCells()
    {
        std::string create = "CREATE TABLE Cells (";
        for (int c = 0; c < kColumns; ++c)
            create += (c ? ", c" : "c") + std::to_string(c) + " " + kColumnTypes[c];
        exec(create + ")");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(database_.c_str(), &db), SQLITE_OK);
        std::string insert = "INSERT INTO Cells VALUES (?";
        for (int c = 1; c < kColumns; ++c)
            insert += ", ?";
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &s, nullptr), SQLITE_OK);
        for (const Bind& bind : kindsOfValue()) {
            for (int c = 1; c <= kColumns; ++c)
                bind(s, c);
            EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
    // Rows 1 to `count` of a number and "Unit <number>".
    void makeNumbers(int count, const std::string& table = "Numbers")
    {
        exec("CREATE TABLE " + table +
             " (n INTEGER, name TEXT(20));"
             "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < " +
             std::to_string(count) + ") INSERT INTO " + table + " SELECT n, 'Unit ' || n FROM k");
    }
    CComPtr<ISAValueGrid> query(const char16_t* select)
    {
        CComPtr<ISQLiteRowset> rowset;
        EXPECT_EQ(CoCreateInstance(CLSID_SQLiteRowset, nullptr, CLSCTX_INPROC_SERVER, ISQLiteRowset::iid,
                                   rowset.out()),
                  S_OK);
        CComPtr<ISAValueGridOnIRowset> owner;
        EXPECT_EQ(CoCreateInstance(CLSID_ValueGridOnIRowset, nullptr, CLSCTX_INPROC_SERVER,
                                   ISAValueGridOnIRowset::iid, owner.out()),
                  S_OK);
        CComPtr<ISAValueGrid> grid;
        if (!rowset || !owner)
            return grid;
        EXPECT_EQ(rowset->Open(CComBSTR(database_), CComBSTR(select)), S_OK);
        EXPECT_EQ(owner->put_Rowset(rowset), S_OK);
        owner.QueryInterface(grid);
        return grid;
    }
    // Paints, and lets the grid follow what the source read during the paint.
    void settle()
    {
        paint();
        QApplication::processEvents();
    }
    // The value the grid pulls for a cell, as it shows it.
    CComVariant shown(LONG row, LONG col)
    {
        CComPtr<IGridValueModel> model;
        grid_->get_GridValueModel(&model);
        CComVariant value;
        if (model)
            model->GetGridValue(row, col, &value);
        return value;
    }
    std::string database_;
};

TEST_F(SqliteValueGrid, EveryCellHoldsWhatSQLiteHoldsAndTheGridShowsIt)
{
    makeCells();
    auto source = query(u"SELECT * FROM Cells ORDER BY rowid");
    ASSERT_TRUE(source);
    ASSERT_EQ(control_->put_ValueGrid(source), S_OK);
    settle();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT * FROM Cells ORDER BY rowid", -1, &s, nullptr), SQLITE_OK);
    LONG row = 0;
    for (; sqlite3_step(s) == SQLITE_ROW; ++row) {
        for (int c = 0; c < kColumns; ++c) {
            CComVariant value;
            ASSERT_EQ(source->value(row, c, &value), S_OK);
            EXPECT_TRUE(HoldsExactly(value, s, c)) << "row " << row << ", column " << kColumnTypes[c];
            // What the grid cannot hold as it is, it shows as text.
            const CComVariant cell = shown(row + 1, c);
            if (value.vt == VT_I8)
                EXPECT_EQ(Text(cell), com::ToUtf16(std::to_string(value.llVal)));
            else if (value.vt == (VT_ARRAY | VT_UI1))
                EXPECT_EQ(Text(cell), u"(binary, " +
                                          com::ToUtf16(std::to_string(sqlite3_column_bytes(s, c))) +
                                          u" bytes)");
            else
                EXPECT_EQ(cell.vt, value.vt) << "row " << row << ", column " << kColumnTypes[c];
        }
    }
    sqlite3_finalize(s);
    sqlite3_close(db);

    EXPECT_EQ(rows(), row + 1) << "the header and the records, no row after them";
    EXPECT_EQ(counter_->text(), QStringLiteral("Record: 1/%1").arg(row));
    CComVariant past;
    EXPECT_EQ(source->value(row, 0, &past), S_FALSE);
}

// The copy borrows whole rows from the value grid's record batches; what it writes must be
// what reading every cell through the grid's model gives, also where the grid shows a cell
// otherwise (64-bit numbers, bytes), and over the source's columns chosen and reordered.
TEST_F(SqliteValueGrid, ACopyOfBorrowedRowsHasTheTextOfTheCellsReadOneByOne)
{
    makeCells();
    auto source = query(u"SELECT * FROM Cells ORDER BY rowid");
    ASSERT_TRUE(source);
    ASSERT_EQ(control_->put_ValueGrid(source), S_OK);
    settle();
    CComPtr<IQZXRowsetMetaData> meta;
    ASSERT_EQ(source->ColumnInfo(&meta), S_OK);
    CComPtr<IQZXFields> fields;
    ASSERT_EQ(meta->get_DataFields(&fields), S_OK);
    const auto field = [&](LONG c) {
        CComPtr<IQZXField> item;
        fields->get_Item(c, &item);
        return item;
    };
    struct Case {
        const char* name;
        CComPtr<IQZXFields> visible;
    };
    const Case cases[] = {
        {"every column", nullptr},
        {"columns chosen and reordered", MakeFields({field(11), field(3), field(0), field(9)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(control_->put_VisibleColumns(c.visible), S_OK);
        settle();
        ASSERT_EQ(control_->CopyToClipboard(VARIANT_FALSE), S_OK);

        LONG cols = 0, gridRows = 0;
        grid_->get_Cols(&cols);
        grid_->get_Rows(&gridRows);
        CComPtr<IGridValueModel> model;
        grid_->get_GridValueModel(&model);
        ASSERT_TRUE(model);
        const CComPtr<ISAValueGrid> oneByOne = MakeGridBlockView(model, GridBlock{1, 0, gridRows - 1, cols});
        CComBSTR expected;
        ASSERT_EQ(ValueGridToText(oneByOne, &expected), S_OK);
        EXPECT_EQ(QApplication::clipboard()->text().toStdU16String(), expected.view());
        EXPECT_GT(expected.Length(), 100u);
    }
}

// What SQLite stores as an integer keeps every digit in what the grid shows and in the copy
// of Ctrl+A, Ctrl+C, whatever the column's declared type; a zero character inside a text is
// copied as a mark, with the rest of the cell and every later cell and row.
TEST_F(SqliteValueGrid, WholeNumbersAndZeroCharactersAreShownAndCopiedWhole)
{
    const char* const types[] = {"NUMERIC", "DECIMAL(18,0)", "CURRENCY", "MONEY",    "SINGLE", "INTEGER",
                                 "TINYINT", "BOOLEAN",       "DATETIME", "LONGTEXT", ""};
    const sqlite3_int64 numbers[] = {999999999999999,
                                     1000000000000000,
                                     -1000000000000001,
                                     1234567890123456,
                                     (sqlite3_int64(1) << 53) + 1,
                                     sqlite3_int64(1) << 62,
                                     std::numeric_limits<sqlite3_int64>::min(),
                                     std::numeric_limits<sqlite3_int64>::max()};
    std::string create = "CREATE TABLE Whole (";
    for (size_t c = 0; c < std::size(types); ++c)
        create += "c" + std::to_string(c) + " " + types[c] + ", ";
    exec(create + "t TEXT)");
    std::string expected;
    for (size_t c = 0; c < std::size(types); ++c)
        expected += "\"c" + std::to_string(c) + "\"\t";
    expected += "\"t\"\t\n";
    for (const sqlite3_int64 n : numbers) {
        std::string insert = "INSERT INTO Whole VALUES (";
        for (size_t c = 0; c < std::size(types); ++c) {
            insert += std::to_string(n) + ", ";
            expected += "\"" + std::to_string(n) + "\"\t";
        }
        exec(insert + "CAST(x'610062' AS TEXT))");
        expected += "\"a\xE2\x90\x80"
                    "b\"\t\n";
    }
    auto source = query(u"SELECT * FROM Whole ORDER BY rowid");
    ASSERT_TRUE(source);
    ASSERT_EQ(control_->put_ValueGrid(source), S_OK);
    settle();

    for (size_t r = 0; r < std::size(numbers); ++r)
        for (size_t c = 0; c < std::size(types); ++c) {
            CComVariant cell = shown(LONG(r + 1), LONG(c));
            ASSERT_EQ(cell.ChangeType(VT_BSTR), S_OK);
            EXPECT_EQ(com::ToUtf8(Text(cell)), std::to_string(numbers[r])) << types[c];
        }
    const CComVariant text = shown(1, LONG(std::size(types)));
    EXPECT_EQ(Text(text), std::u16string_view(u"a\0b", 3)) << "the grid holds the text whole";

    QApplication::clipboard()->clear();
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), expected);
}

TEST_F(SqliteValueGrid, ACellOverTheSizeLimitIsCutWithAMark)
{
    // The values are made by the query, not written to the file first.
    makeNumbers(1);
    auto source = query(u"SELECT printf('%.*c', 16777216 + 5, 'x') AS t, zeroblob(16777216 + 1) AS b");
    CComVariant text, blob;
    ASSERT_EQ(source->value(0, 0, &text), S_OK);
    ASSERT_EQ(source->value(0, 1, &blob), S_OK);
    ASSERT_EQ(text.vt, VT_BSTR);
    const std::u16string_view cut(text.bstrVal, SysStringLen(text.bstrVal));
    EXPECT_EQ(cut.substr(16777216), u"\u2026 [cut, bytes in all: 16777221]");
    EXPECT_EQ(cut.substr(16777216 - 3, 3), u"xxx");
    EXPECT_EQ(Text(blob), u"(binary, 16777217 bytes, over the cell limit)");
}

// Paging over tables that end inside the first batch, on a batch's edge and inside a later
// batch: at every step the counter is right, and no row follows the last record.
TEST_F(SqliteValueGrid, PagingToTheEndShowsNoGhostRowAndARightCounter)
{
    for (int total : {4, 100, 250}) {
        SCOPED_TRACE(total);
        const std::string table = "Numbers" + std::to_string(total);
        makeNumbers(total, table);
        auto source = query(com::ToUtf16("SELECT * FROM " + table + " ORDER BY n").c_str());
        ASSERT_EQ(control_->put_ValueGrid(source), S_OK);
        settle();
        const auto check = [&] {
            LONG read = 0;
            VARIANT_BOOL complete = VARIANT_FALSE;
            source->RowCount(&read);
            source->LastRecordFetched(&complete);
            EXPECT_LE(read, total);
            EXPECT_EQ(rows(), read + 1 + (complete ? 0 : 1));
            EXPECT_EQ(counter_->text(), QString::fromLatin1(complete ? "Record: %1/%2" : "Record: %1/%2+")
                                            .arg(selectedRow())
                                            .arg(read));
        };
        check();
        EXPECT_NE(counter_->text(), QStringLiteral("Record: 1/0+")) << "the first portion is counted";
        for (LONG before = -1; selectedRow() != before;) {
            before = selectedRow();
            key(Qt::Key_PageDown, Qt::NoModifier);
            settle();
            check();
        }
        EXPECT_EQ(selectedRow(), total);
        EXPECT_EQ(counter_->text(), QStringLiteral("Record: %1/%1").arg(total));

        QApplication::clipboard()->clear();
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_C, Qt::ControlModifier);
        const QStringList lines =
            QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), total + 1) << "the header and every record";
        EXPECT_EQ(lines.last(), QStringLiteral("\"%1\"\t\"Unit %1\"\t").arg(total));

        // Ctrl+End from the top goes to the same last record.
        control_->PutCurrentSelection(0, 0, 1, 2);
        key(Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(selectedRow(), total);
        EXPECT_EQ(rows(), total + 1);
    }
}

} // namespace

namespace
{
// Presses Escape in the progress window as soon as it exists (the work runs the window's
// events at its first step).
class EscapePresser
{
  public:
    EscapePresser()
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* progress : QApplication::allWidgets())
                if (progress->objectName() == QStringLiteral("longWorkProgress")) {
                    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(progress, &escape);
                    ++pressed;
                    timer_.stop();
                    return;
                }
        });
        timer_.start();
    }
    int pressed = 0;

  private:
    QTimer timer_;
};

// Escape stops the long work; the selection and the clipboard stay as they were, and the
// rows read so far are in the grid with a right counter.
TEST_F(SqliteValueGrid, EscapeStopsReadingAndCopyingAndLeavesTheGridAsItWas)
{
    makeNumbers(250);
    auto source = query(u"SELECT * FROM Numbers ORDER BY n");
    ASSERT_EQ(control_->put_ValueGrid(source), S_OK);
    settle();
    {
        EscapePresser escape;
        key(Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(escape.pressed, 1);
    }
    EXPECT_EQ(selectedRow(), 1) << "the selection did not move";
    VARIANT_BOOL final = VARIANT_TRUE;
    source->LastRecordFetched(&final);
    EXPECT_EQ(final, VARIANT_FALSE) << "reading stopped before the end";
    LONG read = 0;
    source->RowCount(&read);
    EXPECT_EQ(rows(), read + 2);
    EXPECT_EQ(counter_->text(), QStringLiteral("Record: 1/%1+").arg(read));

    key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(counter_->text(), QStringLiteral("Record: 1/250"));
    QApplication::clipboard()->setText(QStringLiteral("before"));
    {
        EscapePresser escape;
        key(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(escape.pressed, 1);
    }
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before")) << "nothing was copied";
    EXPECT_EQ(control_->CopyToClipboard(VARIANT_TRUE), S_OK) << "without Escape the copy goes through";
    EXPECT_TRUE(QApplication::clipboard()->text().endsWith(QStringLiteral("\"250\"\t\"Unit 250\"\t\n")));
}

// Keys as the window system delivers them: queued, handled when the loop runs.
void postKey(QWidget* window, int qtKey)
{
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, qtKey, Qt::ControlModifier));
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, qtKey, Qt::ControlModifier));
}

// Ctrl+A, then Ctrl+C back to back or after a delay, on a table not read to its end: the
// copy arrives while "select all" reads, waits for it and copies every record, with no
// message box inside the reading; Escape in the reading stops the reading alone, and the
// copy typed before it then copies the selection the stopped reading left.
TEST_F(SqliteValueGrid, ACommandArrivingDuringALongOneWaitsForItOrIsStoppedWithIt)
{
    constexpr int kRecords = 10000;
    makeNumbers(kRecords);
    struct Case {
        const char* what;
        int delayMs; // -1: posted together
        bool escape;
    } const cases[] = {
        {"back to back", -1, false}, {"0 ms", 0, false},     {"20 ms", 20, false},
        {"150 ms", 150, false},      {"500 ms", 500, false}, {"Escape in the reading", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto source = query(u"SELECT * FROM Numbers ORDER BY n");
        ASSERT_EQ(control_->put_ValueGrid(source), S_OK);
        settle();
        QApplication::clipboard()->setText(QStringLiteral("before"));
        forms::testing::ScriptedMessageBoxes boxes;
        std::unique_ptr<EscapePresser> escape(c.escape ? new EscapePresser : nullptr);
        postKey(gridWindow_, Qt::Key_A);
        if (c.delayMs < 0)
            postKey(gridWindow_, Qt::Key_C);
        else
            QTimer::singleShot(c.delayMs, gridWindow_, [this] { postKey(gridWindow_, Qt::Key_C); });
        QElapsedTimer waited;
        waited.start();
        const qint64 enough = c.escape ? 2000 : 60000;
        while (QApplication::clipboard()->text() == QStringLiteral("before") && waited.elapsed() < enough)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        QApplication::processEvents();
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().prompt.toStdString();
        if (c.escape) {
            EXPECT_EQ(escape->pressed, 1);
            EXPECT_EQ(QApplication::clipboard()->text(),
                      QStringLiteral("\"n\"\t\"name\"\t\n\"1\"\t\"Unit 1\"\t\n"))
                << "the copy ran, over the one record still selected";
            EXPECT_EQ(selectedRow(), 1) << "the selection is as it was";
            continue;
        }
        const QStringList lines =
            QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), kRecords + 1) << "the header and every record";
        EXPECT_EQ(lines.last(), QStringLiteral("\"%1\"\t\"Unit %1\"\t").arg(kRecords));
        EXPECT_EQ(counter_->text(), QStringLiteral("Record: 1/%1").arg(kRecords));
    }
}
// Types keys into a window of the control once its long work has begun (at the work's
// first step, its progress window made): the window that has the keyboard then.
class KeysDuringWork
{
  public:
    using Key = std::pair<int, Qt::KeyboardModifiers>;
    KeysDuringWork(std::function<QWidget*(QWidget* progress)> window, std::vector<Key> keys)
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this, window, keys] {
            for (QWidget* progress : QApplication::allWidgets())
                if (progress->objectName() == QStringLiteral("longWorkProgress")) {
                    timer_.stop();
                    QWidget* typedInto = window(progress);
                    for (const auto& [key, modifiers] : keys) {
                        QKeyEvent press(QEvent::KeyPress, key, modifiers);
                        QApplication::sendEvent(typedInto, &press);
                        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
                        QApplication::sendEvent(typedInto, &release);
                    }
                    typed = true;
                    return;
                }
        });
        timer_.start();
    }
    bool typed = false;

  private:
    QTimer timer_;
};

// Keys typed while a long command reads the table, into the progress window, the grid or
// the toolbar: each waits for the command and then runs, in the order typed; Escape stops
// the command wherever it is typed, and the keys typed before it run after it all the same.
TEST_F(SqliteValueGrid, KeysTypedDuringALongCommandRunAfterItInOrder)
{
    constexpr int kRecords = 10000;
    makeNumbers(kRecords);
    const auto progressWindow = [](QWidget* progress) { return progress; };
    const auto gridWindow = [this](QWidget*) { return gridWindow_; };
    const auto toolbar = [this](QWidget*) -> QWidget* {
        return static_cast<CSAValueGridControl*>(control_.get())->Toolbar();
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    struct Case {
        const char* what;
        int command; // a Ctrl+key that reads to the end
        std::function<QWidget*(QWidget*)> window;
        std::vector<KeysDuringWork::Key> keys;
        LONG selectedRow;      // afterwards
        bool everythingCopied; // the clipboard holds every record
    } const cases[] = {
        {"Ctrl+End, Up into the progress window",
         Qt::Key_End,
         progressWindow,
         {{Qt::Key_Up, none}},
         kRecords - 1,
         false},
        {"Ctrl+End, Up Up into the grid",
         Qt::Key_End,
         gridWindow,
         {{Qt::Key_Up, none}, {Qt::Key_Up, none}},
         kRecords - 2,
         false},
        {"Ctrl+End, Ctrl+Home into the toolbar", Qt::Key_End, toolbar, {{Qt::Key_Home, ctrl}}, 1, false},
        {"Ctrl+End, 40 Up into the grid", Qt::Key_End, gridWindow,
         std::vector<KeysDuringWork::Key>(40, {Qt::Key_Up, none}), kRecords - 40, false},
        {"Ctrl+A, Ctrl+C into the progress window", Qt::Key_A, progressWindow, {{Qt::Key_C, ctrl}}, 1, true},
        {"Ctrl+A, Ctrl+C then Ctrl+End into the grid",
         Qt::Key_A,
         gridWindow,
         {{Qt::Key_C, ctrl}, {Qt::Key_End, ctrl}},
         kRecords,
         true},
        {"Ctrl+End, Escape into the grid", Qt::Key_End, gridWindow, {{Qt::Key_Escape, none}}, 1, false},
        {"Ctrl+End, Up then Escape into the progress window",
         Qt::Key_End,
         progressWindow,
         {{Qt::Key_Up, none}, {Qt::Key_Escape, none}},
         1,
         false},
        {"Ctrl+End, Down then Escape into the grid",
         Qt::Key_End,
         gridWindow,
         {{Qt::Key_Down, none}, {Qt::Key_Escape, none}},
         2,
         false},
        {"Ctrl+A, Escape then Ctrl+End into the toolbar",
         Qt::Key_A,
         toolbar,
         {{Qt::Key_Escape, none}, {Qt::Key_End, ctrl}},
         kRecords,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto source = query(u"SELECT * FROM Numbers ORDER BY n");
        ASSERT_EQ(control_->put_ValueGrid(source), S_OK);
        settle();
        QApplication::clipboard()->setText(QStringLiteral("before"));
        forms::testing::ScriptedMessageBoxes boxes;
        KeysDuringWork typing(c.window, c.keys);
        key(c.command, ctrl);
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        EXPECT_TRUE(typing.typed);
        EXPECT_TRUE(boxes.Shown().empty());
        EXPECT_EQ(selectedRow(), c.selectedRow);
        const QString copied = QApplication::clipboard()->text();
        if (c.everythingCopied)
            EXPECT_EQ(copied.count(QLatin1Char('\n')), kRecords + 1) << "the header and every record";
        else
            EXPECT_EQ(copied, QStringLiteral("before"));
    }
}

} // namespace
