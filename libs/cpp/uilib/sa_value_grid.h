// The value-grid contract as far as the clipboard text reads it: the first four members in
// slot order. The value-grid control adds its later members after these.
#pragma once

#include "com/interfaces.h"

struct ISAValueGrid : IUnknown {
    // Number of data rows.
    virtual HRESULT RowCount(LONG* rows) = 0;
    virtual HRESULT ColumnCount(LONG* columns) = 0;
    // The column's header text.
    virtual HRESULT Header(LONG column, VARIANT* header) = 0;
    // The cell, rows and columns from 0; S_FALSE when there is no more data.
    virtual HRESULT value(LONG row, LONG column, VARIANT* cell) = 0;
};
