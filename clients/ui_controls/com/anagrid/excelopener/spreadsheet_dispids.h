// Dispatch identifiers of the spreadsheet program's object model, as its automation
// clients and our own spreadsheet server use them.
#pragma once

#include "com/types.h"

namespace spreadsheet
{
constexpr DISPID dispidName = 110;        // Worksheet.Name
constexpr DISPID dispidItem = 170;        // Sheets.Item
constexpr DISPID dispidAdd = 181;         // Workbooks.Add, Sheets.Add
constexpr DISPID dispidRange = 197;       // Worksheet.Range
constexpr DISPID dispidPaste = 211;       // Worksheet.Paste
constexpr DISPID dispidSelect = 235;      // Range.Select
constexpr DISPID dispidAutoFit = 237;     // Range.AutoFit
constexpr DISPID dispidColumns = 241;     // Worksheet.Columns
constexpr DISPID dispidActivate = 304;    // Worksheet.Activate
constexpr DISPID dispidActiveSheet = 307; // Workbook.ActiveSheet
constexpr DISPID dispidWorksheets = 485;  // Workbook.Worksheets
constexpr DISPID dispidVisible = 558;     // Application.Visible
constexpr DISPID dispidWorkbooks = 572;   // Application.Workbooks
} // namespace spreadsheet
