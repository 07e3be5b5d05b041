#include "xlsx_file.h"

#include "sheet_book.h"

#include "com/utf.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include <locale.h>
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

// The library writes numbers, widths and margins with the C library's formatting, which
// follows the numeric locale: a process whose locale writes a decimal comma ("12,5") would
// make a file no spreadsheet reads. This thread writes with the neutral one while it lives.
class NeutralNumbers
{
  public:
    NeutralNumbers()
    {
        const locale_t base = duplocale(LC_GLOBAL_LOCALE); // the process's other categories
        if (!base)
            return;
        neutral_ = newlocale(LC_NUMERIC_MASK, "C", base);
        if (!neutral_) {
            freelocale(base);
            return;
        }
        previous_ = uselocale(neutral_);
    }
    ~NeutralNumbers()
    {
        if (!neutral_)
            return;
        uselocale(previous_);
        freelocale(neutral_);
    }
    bool Set() const { return neutral_ != locale_t(0); }
    NeutralNumbers(const NeutralNumbers&) = delete;
    NeutralNumbers& operator=(const NeutralNumbers&) = delete;

  private:
    locale_t neutral_ = locale_t(0);
    locale_t previous_ = locale_t(0);
};

} // namespace

bool WriteXlsx(const Book& book, const std::string& path)
{
    const NeutralNumbers neutral;
    if (!neutral.Set())
        return false;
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
