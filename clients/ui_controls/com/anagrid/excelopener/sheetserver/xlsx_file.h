// A workbook written as an .xlsx file (libxlsxwriter).
#pragma once

#include <optional>
#include <string>

namespace sheets
{
class Book;

// Writes every sheet with its cells (numbers as numbers), the fitted column widths and the
// active sheet; false when the file cannot be written.
bool WriteXlsx(const Book& book, const std::string& path);
// Into a new file of the temporary folder, created for this call alone; its path.
std::optional<std::string> WriteToTemporaryXlsx(const Book& book);
} // namespace sheets
