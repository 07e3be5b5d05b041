// One cell of an SQLite result row as the VARIANT a rowset column hands out.
//
// SQLite keeps any value in a column of any declared type, so the column's OLE DB type is
// used only where it holds the value exactly; any other value arrives in the widest type
// that does: integers as VT_I8, reals as VT_R8, text as VT_BSTR, blobs as VT_ARRAY|VT_UI1.
// A date column turns only "yyyy-MM-dd" or "yyyy-MM-ddTHH:mm:ss" text of the years 100 to
// 9999 (an OLE date's range) into VT_DATE (ParseStoredDate); other text, earlier years among
// it, and numbers arrive as they are stored.
//
// Text and blobs over kCellByteLimit are never copied whole: a text arrives as its first
// kCellByteLimit bytes followed by kCutTextMark and its full size, a blob as the text
// "(binary, N bytes, over the cell limit)".
#pragma once

#include "com/oledb.h"
#include "com/rowset_provider.h"

#include <cstddef>
#include <vector>

struct sqlite3_stmt;

namespace sqliterowset
{

inline constexpr size_t kCellByteLimit = size_t(16) << 20;
// Put after the part of a text that was kept; the text's full size in bytes follows.
inline constexpr char16_t kCutTextMark[] = u"\u2026 [cut, bytes in all: ";

// The cells of one result row as SQLite held them, kept so that their values can be made
// after the statement has moved on: numbers as they are, the bytes of texts and blobs in
// one buffer (of a text over kCellByteLimit only the part shown, of such a blob none). A
// row is taken once, its values are made as often as they are asked for, each time anew.
class StoredRow : public com::oledb::RowsetProvider::KeptCells
{
  public:
    // Takes the statement's current row, `columns` cells; E_OUTOFMEMORY when its bytes
    // cannot be kept. The statement's connection is locked while its cells are read.
    HRESULT Take(sqlite3_stmt* statement, size_t columns);
    // The value of cell `column` for a column of `type` (VT_EMPTY for NULL); E_OUTOFMEMORY
    // when the value cannot be made, E_UNEXPECTED for a cell the row does not have.
    HRESULT Value(size_t column, DBTYPE type, VARIANT* value) const;

  private:
    struct Cell {
        int type = 0; // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL
        long long integer = 0;
        double real = 0;
        size_t offset = 0, kept = 0; // the bytes kept in the buffer
        size_t length = 0;           // the full size in bytes
    };
    std::vector<Cell> cells_;
    std::vector<unsigned char> bytes_;
};

// Stored date text as a date: "yyyy-MM-dd" or "yyyy-MM-ddTHH:mm:ss" (a blank for the T
// too), nothing before or after, of a year from 100 to 9999: a date of an earlier year has
// no text in the conversions of dates and would show blank. A time on 30 December 1899 is
// no date either: that day's dates are times alone, whose text leaves the day out.
bool ParseStoredDate(const char* text, size_t length, DATE* date);

} // namespace sqliterowset
