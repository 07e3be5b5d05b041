// One cell of an SQLite result row as the VARIANT a rowset column hands out.
//
// SQLite keeps any value in a column of any declared type, so the column's OLE DB type is
// used only where it holds the value exactly; any other value arrives in the widest type
// that does: integers as VT_I8, reals as VT_R8, text as VT_BSTR, blobs as VT_ARRAY|VT_UI1.
// A date column turns only "yyyy-MM-dd" or "yyyy-MM-ddTHH:mm:ss" text into VT_DATE; other
// text and numbers arrive as they are stored.
//
// Text and blobs over kCellByteLimit are never copied whole: a text arrives as its first
// kCellByteLimit bytes followed by kCutTextMark and its full size, a blob as the text
// "(binary, N bytes, over the cell limit)".
#pragma once

#include "com/oledb.h"

#include <cstddef>

struct sqlite3_stmt;

namespace sqliterowset
{

inline constexpr size_t kCellByteLimit = size_t(16) << 20;
// Put after the part of a text that was kept; the text's full size in bytes follows.
inline constexpr char16_t kCutTextMark[] = u"\u2026 [cut, bytes in all: ";

// The value of `column` in the statement's current row for a column of `type` (VT_EMPTY
// for NULL); E_OUTOFMEMORY when the value cannot be made.
HRESULT ReadCell(sqlite3_stmt* statement, int column, DBTYPE type, VARIANT* value);

// Stored date text as a date: "yyyy-MM-dd" or "yyyy-MM-ddTHH:mm:ss" (a blank for the T
// too), nothing before or after.
bool ParseStoredDate(const char* text, size_t length, DATE* date);

} // namespace sqliterowset
