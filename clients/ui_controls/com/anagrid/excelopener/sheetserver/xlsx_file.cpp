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

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

void PutEscape(std::string& out, unsigned code)
{
    static const char hex[] = "0123456789ABCDEF";
    out += "_x";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += hex[(code >> shift) & 0xF];
    out += '_';
}

} // namespace

std::optional<std::string> CellTextOf(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t characters = 0; // UTF-16 units of the written text
    const auto control = [&text](std::size_t at) {
        const auto c = static_cast<unsigned char>(text[at]);
        return c < 0x20 && c != '\t' && c != '\n';
    };
    // U+FFFE and U+FFFF are EF BF BE and EF BF BF.
    const auto nonCharacter = [&text](std::size_t at) {
        return static_cast<unsigned char>(text[at]) == 0xEF && at + 2 < text.size() &&
               static_cast<unsigned char>(text[at + 1]) == 0xBF &&
               (static_cast<unsigned char>(text[at + 2]) & 0xFE) == 0xBE;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Also when the character after the four digits is written as an escape, whose
        // underscore would close this one.
        const bool looksEscaped = c == '_' && i + 6 < text.size() && text[i + 1] == 'x' &&
                                  IsHex(text[i + 2]) && IsHex(text[i + 3]) && IsHex(text[i + 4]) &&
                                  IsHex(text[i + 5]) &&
                                  (text[i + 6] == '_' || control(i + 6) || nonCharacter(i + 6));
        if (control(i)) {
            PutEscape(out, c);
            characters += 7;
        } else if (nonCharacter(i)) {
            PutEscape(out, 0xFFC0u | (static_cast<unsigned char>(text[i + 2]) & 0x3Fu));
            characters += 7;
            i += 2;
        } else if (looksEscaped) {
            PutEscape(out, '_');
            characters += 7;
        } else {
            out += char(c);
            // A lead byte starts a character; one of four bytes is two UTF-16 units.
            if ((c & 0xC0) != 0x80)
                characters += c >= 0xF0 ? 2 : 1;
            continue;
        }
    }
    if (characters > kMostCellCharacters)
        return std::nullopt;
    return out;
}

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
            const lxw_error error = cell.number
                                        ? worksheet_write_number(worksheet, lxw_row_t(at.first),
                                                                 lxw_col_t(at.second), cell.value, nullptr)
                                        : LXW_NO_ERROR;
            if (!cell.number) {
                const std::optional<std::string> text = CellTextOf(cell.text);
                written = written && text &&
                          worksheet_write_string(worksheet, lxw_row_t(at.first), lxw_col_t(at.second),
                                                 text->c_str(), nullptr) == LXW_NO_ERROR;
            }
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

std::optional<std::string> MakeTemporaryXlsx(const std::string& bookName)
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error)
        return std::nullopt;
    std::string path = (folder / (bookName + "-XXXXXX.xlsx")).string();
    const int descriptor = mkstemps(path.data(), 5);
    if (descriptor < 0)
        return std::nullopt;
    close(descriptor);
    return path;
}

} // namespace sheets
