// Dates as SQLite stores them, of every year it can hold (0 to 9999), read through the
// SQLite rowset into the value-grid control: every way a date leaves the grid (the text a
// cell shows and reads back as, the clipboard's copy, the VARIANT conversion) gives the same
// Gregorian date as SQLite's own date functions give for the stored text, or the stored
// text itself.
#include "bounded_check.h"
#include "dao/sqliterowset/sqlite_rowset.h"
#include "hosted_value_grid.h"

#include "gridcontrol/cell_value_conversion.h"
#include "gridengine/cell.h"

#include "ruzo_zedu/lib/variantutil.h"
#include "ruzo_zedu/valuegridimpl/value_grid_on_irowset.h"

#include "com/utf.h"

#include <QApplication>
#include <QClipboard>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using namespace valuegridcontrol;
using namespace valuegridtest;

// The locale of the texts a cell shows, for the length of a test: its dates are day/month/
// year without leading zeros, its times hours:minutes:seconds.
class ItalianLocale
{
  public:
    ItalianLocale()
    {
        if (const char* value = std::getenv("LC_ALL"))
            previous_ = value;
        setenv("LC_ALL", "it_IT.UTF-8", 1);
    }
    ~ItalianLocale()
    {
        if (previous_.empty())
            unsetenv("LC_ALL");
        else
            setenv("LC_ALL", previous_.c_str(), 1);
    }

  private:
    std::string previous_;
};

bool leapYear(int y)
{
    return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

int daysIn(int y, int m)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

// A date and time text as a date column may hold it: the date alone, the date and the time
// joined by "T" or a blank, or the time alone.
std::string StoredText(int y, int mo, int d, int h, int mi, int s, int form)
{
    char text[32];
    if (form == 0)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, mo, d);
    else if (form == 3)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, mi, s);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d%c%02d:%02d:%02d", y, mo, d, form == 1 ? 'T' : ' ', h,
                      mi, s);
    return text;
}

// Any day of the years 0 to 9999, the days where calendars and ranges turn more often, any
// time or midnight, in any of the stored forms.
rc::Gen<std::string> storedDates()
{
    return rc::gen::exec([] {
        int y = 0, mo = 0, d = 0;
        if (*rc::gen::inRange(0, 4) == 0) {
            static const int turning[][3] = {{1582, 10, 4}, {1582, 10, 15}, {1899, 12, 30}, {1899, 12, 31},
                                             {99, 12, 31},  {100, 1, 1},    {0, 1, 1},      {0, 2, 29},
                                             {1000, 1, 1},  {9999, 12, 31}, {1, 1, 1},      {1600, 2, 29}};
            const auto& day = turning[*rc::gen::inRange<size_t>(0, std::size(turning))];
            y = day[0], mo = day[1], d = day[2];
        } else {
            y = *rc::gen::inRange(0, 10000);
            mo = *rc::gen::inRange(1, 13);
            d = *rc::gen::inRange(1, daysIn(y, mo) + 1);
        }
        const bool midnight = *rc::gen::inRange(0, 3) == 0;
        const int h = midnight ? 0 : *rc::gen::inRange(0, 24);
        const int mi = midnight ? 0 : *rc::gen::inRange(0, 60);
        const int s = midnight ? 0 : *rc::gen::inRange(0, 60);
        return StoredText(y, mo, d, h, mi, s, *rc::gen::inRange(0, 4));
    });
}

constexpr const char* kDateTypes[] = {"DATE", "DATETIME", "TIME"};

class StoredDates : public HostedValueGrid
{
  protected:
    void SetUp() override
    {
        HostedValueGrid::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(LoadRegisteredModule(SQLITE_ROWSET_MODULE), nullptr);
        ASSERT_EQ(sqlite3_open((folder_ + "/dates.db").c_str(), &db_), SQLITE_OK);
        // A table made anew for every case: no case waits for the disk.
        ASSERT_EQ(sqlite3_exec(db_, "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
    }
    void TearDown() override
    {
        sqlite3_close(db_);
        HostedValueGrid::TearDown();
    }

    // The table Dates: each text in a column of every date type.
    void store(const std::vector<std::string>& texts)
    {
        ASSERT_EQ(sqlite3_exec(
                      db_,
                      "BEGIN; DROP TABLE IF EXISTS Dates; CREATE TABLE Dates (d DATE, dt DATETIME, t TIME)",
                      nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db_, "INSERT INTO Dates VALUES (?1, ?1, ?1)", -1, &s, nullptr),
                  SQLITE_OK);
        for (const std::string& text : texts) {
            sqlite3_bind_text(s, 1, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        EXPECT_EQ(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // What SQLite's date functions make of each stored text: the neutral text a date value
    // converts to (the date alone at midnight) and the Italian text a cell shows (day/month/
    // year, then the time unless it is midnight).
    struct SqliteText {
        std::string stored, neutral, shown;
    };
    std::vector<SqliteText> sqliteTexts()
    {
        std::vector<SqliteText> texts;
        sqlite3_stmt* s = nullptr;
        const char* select = "SELECT d,"
                             " CASE WHEN time(d) = '00:00:00' THEN date(d) ELSE datetime(d) END,"
                             " printf('%d/%d/%d', strftime('%d', d), strftime('%m', d), strftime('%Y', d))"
                             "  || CASE WHEN time(d) = '00:00:00' THEN '' ELSE ' ' || time(d) END"
                             " FROM Dates ORDER BY rowid";
        EXPECT_EQ(sqlite3_prepare_v2(db_, select, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        while (sqlite3_step(s) == SQLITE_ROW) {
            const auto column = [s](int c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                return std::string(text ? text : "");
            };
            texts.push_back({column(0), column(1), column(2)});
        }
        sqlite3_finalize(s);
        return texts;
    }
    CComPtr<ISAValueGrid> query()
    {
        CComPtr<ISQLiteRowset> rowset;
        CoCreateInstance(CLSID_SQLiteRowset, nullptr, CLSCTX_INPROC_SERVER, ISQLiteRowset::iid, rowset.out());
        CComPtr<ISAValueGridOnIRowset> owner;
        CoCreateInstance(CLSID_ValueGridOnIRowset, nullptr, CLSCTX_INPROC_SERVER, ISAValueGridOnIRowset::iid,
                         owner.out());
        CComPtr<ISAValueGrid> grid;
        if (rowset && owner &&
            rowset->Open(CComBSTR(folder_ + "/dates.db"), CComBSTR(u"SELECT * FROM Dates ORDER BY rowid")) ==
                S_OK &&
            owner->put_Rowset(rowset) == S_OK)
            owner.QueryInterface(grid);
        return grid;
    }
    // The text the grid's cell shows for the value the grid pulls for it.
    std::string cellText(LONG row, LONG col)
    {
        CComPtr<IGridValueModel> model;
        grid_->get_GridValueModel(&model);
        CComVariant value;
        if (model)
            model->GetGridValue(row, col, &value);
        gridengine::CCellData cell;
        gridcontrol::VariantToCellValue(value, 0, cell);
        OLECHAR buffer[gridengine::kDisplayBufferSize];
        return com::ToUtf8(cell.GetDisplayText(nullptr, buffer, gridengine::kDisplayBufferSize));
    }

    sqlite3* db_ = nullptr;
};

} // namespace

TEST_F(StoredDates, EveryDateShowsCopiesAndConvertsAsSQLiteReadsIt)
{
    const ItalianLocale italian;
    const bool held = CheckCases("stored dates of the years 0 to 9999", 10, [this] {
        const auto texts = *rc::gen::container<std::vector<std::string>>(30, storedDates());
        store(texts);
        const std::vector<SqliteText> expected = sqliteTexts();
        RC_ASSERT(expected.size() == texts.size());
        const CComPtr<ISAValueGrid> source = query();
        RC_ASSERT(source);
        RC_ASSERT(control_->put_ValueGrid(source) == S_OK);
        QApplication::processEvents();
        RC_ASSERT(control_->CopyToClipboard(VARIANT_FALSE) == S_OK);
        const std::string copied = QApplication::clipboard()->text().toStdString();

        std::string copy = "\"d\"\t\"dt\"\t\"t\"\t\n";
        for (size_t r = 0; r < expected.size(); ++r) {
            const SqliteText& sqlite = expected[r];
            for (LONG c = 0; c < LONG(std::size(kDateTypes)); ++c) {
                CComVariant value;
                RC_ASSERT(source->value(LONG(r), c, &value) == S_OK);
                // A date value, or the text as stored.
                const bool date = value.vt == VT_DATE;
                RC_ASSERT(date || (value.vt == VT_BSTR && com::ToUtf8(Text(value)) == sqlite.stored));
                const std::string neutral = date ? sqlite.neutral : sqlite.stored;
                const std::string shown = date ? sqlite.shown : sqlite.stored;

                CComVariant text;
                RC_ASSERT(VariantChangeType(&text, &value, 0, VT_BSTR) == S_OK);
                RC_ASSERT(com::ToUtf8(Text(text)) == neutral);
                RC_ASSERT(cellText(LONG(r + 1), c) == shown);
                if (date && r == 0 && c == 0) {
                    // The text shown reads back as the same date (reading a locale's text
                    // costs more than all else here: one a case).
                    CComVariant fromShown;
                    const std::u16string shownText = com::ToUtf16(shown);
                    RC_ASSERT(XmlTextToVariant(VT_DATE, shownText.c_str(), &fromShown, 1024) == S_OK);
                    RC_ASSERT(fromShown.date == value.date);
                }
                copy += "\"" + neutral + "\"\t";
            }
            copy += "\n";
        }
        RC_ASSERT(copied == copy);
    });
    EXPECT_TRUE(held);
}
