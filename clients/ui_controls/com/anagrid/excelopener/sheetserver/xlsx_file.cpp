#include "xlsx_file.h"

#include "sheet_book.h"

#include "com/utf.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include <stdlib.h>
#include <unistd.h>

namespace sheets
{

namespace
{

constexpr double widestColumn = 255;

// Widths in characters of the longest line of each column's cells, plus a margin.
std::map<int, double> FittedWidths(const Sheet& sheet)
{
    std::map<int, double> widths;
    for (const auto& [at, cell] : sheet.cells) {
        std::size_t longest = 0;
        std::size_t start = 0;
        const std::u16string text = com::ToUtf16(cell.text);
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find(u'\n', start), text.size());
            longest = std::max(longest, end - start);
            start = end + 1;
        }
        double& width = widths[at.second];
        width = std::min(widestColumn, std::max(width, double(longest) + 2));
    }
    return widths;
}

} // namespace

bool WriteXlsx(const Book& book, const std::string& path)
{
    lxw_workbook* workbook = workbook_new(path.c_str());
    if (!workbook)
        return false;
    bool written = true;
    for (std::size_t i = 0; i < book.Sheets().size() && written; ++i) {
        const Sheet& sheet = book.Sheets()[i];
        lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet.name.c_str());
        if (!worksheet) {
            written = false;
            break;
        }
        for (const auto& [at, cell] : sheet.cells) {
            const lxw_error error =
                cell.number ? worksheet_write_number(worksheet, lxw_row_t(at.first), lxw_col_t(at.second),
                                                     cell.value, nullptr)
                            : worksheet_write_string(worksheet, lxw_row_t(at.first), lxw_col_t(at.second),
                                                     cell.text.c_str(), nullptr);
            written = written && error == LXW_NO_ERROR;
        }
        if (sheet.fitColumns)
            for (const auto& [column, width] : FittedWidths(sheet))
                worksheet_set_column(worksheet, lxw_col_t(column), lxw_col_t(column), width, nullptr);
        if (int(i) == book.Active())
            worksheet_activate(worksheet);
    }
    // Closing writes the file and frees the workbook in every case.
    return workbook_close(workbook) == LXW_NO_ERROR && written;
}

std::optional<std::string> WriteToTemporaryXlsx(const Book& book)
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error)
        return std::nullopt;
    std::string path = (folder / (book.Name() + "-XXXXXX.xlsx")).string();
    const int descriptor = mkstemps(path.data(), 5);
    if (descriptor < 0)
        return std::nullopt;
    close(descriptor);
    if (!WriteXlsx(book, path)) {
        std::filesystem::remove(path, error);
        return std::nullopt;
    }
    return path;
}

} // namespace sheets
