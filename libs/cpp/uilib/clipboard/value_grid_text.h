// A value grid as the tab-separated text that spreadsheets paste: a header line, then one
// line per row; every non-empty cell in double quotes, every cell followed by a tab, every
// line ended by a line feed. Inside a cell a double quote is doubled and a zero character
// becomes kNullMark; every other character stays. A value without a text the copy can carry
// whole (a text holding a surrogate without its pair; what clipboard::CheckOutgoingValue
// refuses: an error value, bytes, a date past the years 100 to 9999) stops the copy with
// DISP_E_TYPEMISMATCH and error information that says why, naming the cell; the text is
// handed out with its length.
#pragma once

#include "uilib/sa_value_grid.h"

#include <string>

// What a zero character inside a cell is written as: the visible symbol for null.
inline constexpr char16_t kNullMark = u'\u2400';

// `text` receives a new BSTR owned by the caller. A failing grid call stops the text and its
// HRESULT is returned with `text` left null; E_POINTER for a null grid or out pointer.
// `cellKinds`, when given, receives the kind of every cell of the text, in the layout of
// clipboard::cellKindsFormat: headers and values held as text are texts; integers, reals,
// money and decimals are numbers; anything else is of another kind.
HRESULT ValueGridToText(ISAValueGrid* grid, BSTR* text, std::string* cellKinds = nullptr);
