// A source's value as the grid can show it. The grid's cells hold numbers of up to 32 bits,
// reals, money, dates, booleans and text; a source may also hand out 64-bit integers,
// bytes and errors of cells it could not read. Those become text here:
//  - VT_I8 and VT_UI8: their decimal digits, all of them;
//  - bytes (VT_ARRAY|VT_UI1): "(binary, N bytes)";
//  - VT_ERROR: "(error 0xXXXXXXXX)" with the cell's error.
#pragma once

#include "com/oledb.h"

namespace valuegridcontrol
{

// Turns `value` in place into a type the grid shows; values it shows already stay.
HRESULT MakeShownValue(VARIANT* value);
// True when MakeShownValue leaves `value` as it is.
bool IsShownAsItIs(const VARIANT& value);
// True when a copy takes `value` as it is: what the grid shows as it is; 64-bit integers,
// whose copy writes the same digits the grid shows and which stay numbers for a spreadsheet;
// and errors, which a copy is to refuse rather than carry as the grid's text of them.
bool IsCopiedAsItIs(const VARIANT& value);
// Turns a stored value in place into what a copy takes: MakeShownValue of what a copy does
// not take as it is.
HRESULT MakeCopiedValue(VARIANT* value);

} // namespace valuegridcontrol
