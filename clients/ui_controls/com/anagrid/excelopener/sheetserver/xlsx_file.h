// A workbook written as an .xlsx file (libxlsxwriter).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sheets
{
class Book;

// The most characters (UTF-16 units) a worksheet cell holds.
inline constexpr std::size_t kMostCellCharacters = 32767;
// A cell's text as the workbook file holds it: every character XML cannot carry (control
// characters other than tab and line feed, U+FFFE, U+FFFF) written as the file format's
// escape "_xHHHH_", and a text that reads as such an escape with its underscore escaped
// ("_x005F_"), so that a reader of the file gets the text back whole. Nothing when the
// written text is longer than a cell holds.
std::optional<std::string> CellTextOf(std::string_view text);

// Writes every sheet with its cells (numbers as numbers), the fitted column widths and the
// active sheet; false when the file cannot be written.
bool WriteXlsx(const Book& book, const std::string& path);
// A new empty file of the temporary folder, named after the workbook and made for it alone;
// its path, or nothing when the folder cannot hold it.
std::optional<std::string> MakeTemporaryXlsx(const std::string& bookName);
} // namespace sheets
