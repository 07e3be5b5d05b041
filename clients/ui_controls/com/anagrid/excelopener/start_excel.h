// Pasting the clipboard into a worksheet of the spreadsheet program ("Excel.Application"),
// driven by the program's dispatch identifiers.
#pragma once

#include "com/interfaces.h"

#include <string_view>

// With no workbook, the program is started, made visible and given a new workbook (S_OK
// and nothing more when it has none). The worksheet named `worksheet` is used, added when
// missing, or the active one when the name is empty; `range`, when given, is selected; then
// the clipboard is pasted and the columns fitted. The program stays open for the user.
// Returns the failing call's code: the class lookup's when the program is not installed,
// the server's for automation failures, E_UNEXPECTED for anything else.
HRESULT StartExcelApplication(IDispatch* workbook, std::u16string_view worksheet, std::u16string_view range);
