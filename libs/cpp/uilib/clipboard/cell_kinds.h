// Which cells of a value grid's tab text are texts and which numbers: put on the clipboard
// beside the text, so that a spreadsheet pasting it keeps a text that looks like a number
// ("007", "1e5", "0.0") as the text the grid shows, and reads numbers as numbers.
#pragma once

#include <string_view>

namespace clipboard
{

// The format's name (also its MIME type on the desktop's clipboard). Its bytes: one line per
// line of the tab text, one letter per cell of the line (kinds below), each line ended by a
// line feed.
inline constexpr std::string_view cellKindsFormat = "application/x-value-grid-cell-kinds";

inline constexpr char kTextCell = 'T';   // a text: stays the text it is
inline constexpr char kNumberCell = 'N'; // a number written in full
inline constexpr char kOtherCell = '.';  // empty, a date, a Boolean or anything else

} // namespace clipboard
