/*
 * Holds a workbook built from pasted tab-separated text and writes it out when the book is
 * destroyed. Paste parses the text with ParseTabText and checks every cell against the file's
 * limits and the sheet's edges. It creates the temporary workbook file on the first accepted
 * paste, then stores the cells. A cell becomes a number through NumberOf unless the clipboard's
 * cell kinds mark it as text. NumberOf accepts text only when the double keeps every written
 * digit; otherwise the cell stays text. The destructor writes the file and opens it on the
 * desktop.
 */
#include "sheet_book.h"

#include "xlsx_file.h"

#include "uilib/clipboard/cell_kinds.h"

#include "uilib/desktop_opener.h"

#include "com/utf.h"

#include <QDebug>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>

namespace sheets
{

namespace
{

// ASCII case is ignored, so "sheet1" and "Sheet1" count as one name for lookups and renames.
bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A decimal number's sign, significant digits and the power of ten of its last digit:
// "-12.50" and "-1.25e1" both give (true, "125", -1). Nothing when the text is no number.
struct Decimal {
    bool negative = false;
    std::string digits;
    long exponent = 0;
    // Defaulted equality compares all three fields; NumberOf uses it to test a round trip.
    bool operator==(const Decimal&) const = default;
};

std::optional<Decimal> DecimalOf(std::string_view text)
{
    Decimal d;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        d.negative = text[i++] == '-';
    bool point = false, anyDigit = false;
    long fractionDigits = 0;
    // The mantissa runs up to the first e or E. A second point, or any character other than a
    // digit, means the text is not a number.
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (point)
                ++fractionDigits;
            if (c != '0' || !d.digits.empty())
                d.digits.push_back(c); // leading zeros count only as places
        } else {
            return std::nullopt;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    long exponent = 0;
    if (i < text.size()) {
        const char* begin = text.data() + i + 1;
        // from_chars reads a minus but not a plus, so a plus is stepped over here.
        if (begin < text.data() + text.size() && *begin == '+')
            ++begin;
        const auto [end, error] = std::from_chars(begin, text.data() + text.size(), exponent);
        // The exponent must run to the end of the text: "1e", "1e+" and "1e5x" all give nothing.
        if (error != std::errc() || end != text.data() + text.size() || begin == end)
            return std::nullopt;
    }
    // Trace of "-12.50": digits "1250" with two fraction digits give exponent -2. The loop below
    // drops the trailing zero, giving "125" and -1.
    d.exponent = exponent - fractionDigits;
    while (!d.digits.empty() && d.digits.back() == '0') {
        d.digits.pop_back();
        ++d.exponent;
    }
    // "0.00" and "-0" both end here with no digits, as the same unsigned zero.
    if (d.digits.empty())
        d = Decimal{}; // zero, of either sign
    return d;
}

} // namespace

std::optional<double> NumberOf(std::string_view text)
{
    // The character filter rejects "inf" and "nan" before from_chars could read them.
    if (text.empty() || text.find_first_not_of("+-.0123456789eE") != std::string_view::npos)
        return std::nullopt;
    // from_chars takes no leading plus, so it is skipped.
    const char* begin = text.data() + (text.front() == '+' ? 1 : 0);
    double value = 0;
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    const std::optional<Decimal> written = DecimalOf(text);
    if (!written)
        return std::nullopt;
    if (text.find_first_of(".eE") == std::string_view::npos) {
        // Compared as digits: the double has already rounded 2^53 + 1 down to 2^53.
        const std::string_view limit = "9007199254740992";
        const std::string& digits = written->digits;
        // places counts the digits with the trailing zeros put back. "1000" is "1" with exponent
        // 3, four places and well within the limit. "9007199254740993" has sixteen places and
        // compares above the limit, so it stays text.
        const std::size_t places = digits.size() + std::size_t(written->exponent);
        const bool within =
            digits.empty() || places < limit.size() ||
            (places == limit.size() && digits + std::string(std::size_t(written->exponent), '0') <= limit);
        return within ? std::optional(value) : std::nullopt;
    }
    // The workbook file writes a number with 16 significant digits.
    char stored[40];
    // Precision 15 in scientific form gives 16 significant digits. "0.1" comes back as
    // 1.000000000000000e-01, the same Decimal as written, while a 17-digit value such as
    // 0.12345678901234567 changes and is refused.
    const auto made = std::to_chars(stored, stored + sizeof stored, value, std::chars_format::scientific, 15);
    if (made.ec != std::errc() ||
        DecimalOf(std::string_view(stored, std::size_t(made.ptr - stored))) != written)
        return std::nullopt;
    return value;
}

Book::Book(std::string name) : name_(std::move(name))
{
    // Every book starts with one sheet, which is also the active one.
    AddSheet();
}

Book::~Book()
{
    // file_ is set only by a Paste that passes all its checks, so a book without one writes
    // nothing.
    if (file_.empty())
        return;
    // The workbook is handed to the user; a failure has no caller left to be told.
    if (!WriteXlsx(*this, file_)) {
        qWarning("The pasted workbook %s could not be written.", file_.c_str());
        std::error_code ignored;
        // The temporary file is removed rather than left behind unwritten.
        std::filesystem::remove(file_, ignored);
        return;
    }
    if (FAILED(uilib::OpenOnDesktop(com::ToUtf16(file_))))
        qWarning("The pasted workbook %s could not be opened on the desktop.", file_.c_str());
}

int Book::AddSheet()
{
    std::string name;
    // A name already taken, in any case, is skipped. With added_ at 1 and a sheet renamed
    // "sheet2", the next sheet added is Sheet3.
    do
        name = "Sheet" + std::to_string(++added_);
    while (FindSheet(name));
    sheets_.push_back({std::move(name), {}, {0, 0}, false});
    // The new sheet becomes the active one.
    active_ = int(sheets_.size()) - 1;
    return active_;
}

std::optional<int> Book::FindSheet(std::string_view name) const
{
    for (std::size_t i = 0; i < sheets_.size(); ++i)
        if (SameName(sheets_[i].name, name))
            return int(i);
    return std::nullopt;
}

bool Book::Rename(int sheet, std::string name)
{
    // A name must be 1 to 31 UTF-16 units long and contain no bracket, colon, asterisk, question
    // mark or slash of either kind. Length is counted after conversion, so 31 non-ASCII characters
    // pass even though their UTF-8 form is longer.
    if (name.empty() || com::ToUtf16(name).size() > 31 || name.find_first_of("[]:*?/\\") != std::string::npos)
        return false;
    const std::optional<int> other = FindSheet(name);
    // Renaming a sheet to its own name in another case is allowed, because the match found is the
    // sheet itself.
    if (other && *other != sheet)
        return false;
    At(sheet).name = std::move(name);
    return true;
}

Book::Pasted Book::Paste(int sheet, std::string_view text, std::string_view cellKinds)
{
    const std::vector<std::vector<std::string>> rows = ParseTabText(text);
    if (rows.empty())
        return Pasted::nothing;
    // A cell the file could not hold would make the whole workbook fail when it is written,
    // after the paste was reported done: the paste is refused now, while it can be told.
    for (const std::vector<std::string>& row : rows)
        for (const std::string& cell : row)
            if (cell.size() * 7 > kMostCellCharacters && !CellTextOf(cell))
                return Pasted::cellTooLong;
    Sheet& target = At(sheet);
    // The paste starts at the sheet's selection, read as its top row and left column.
    const auto [top, left] = target.selection;
    std::size_t columns = 0;
    for (const std::vector<std::string>& row : rows)
        columns = std::max(columns, row.size());
    // Cells past the sheet's last row or column could not be written with the workbook.
    if (long(top) + long(rows.size()) > kSheetRows || long(left) + long(columns) > kSheetColumns)
        return Pasted::pastTheEdge;
    // The temporary file is made only after every check passes, so a refused paste leaves the book
    // with no file to write.
    if (file_.empty()) {
        const std::optional<std::string> file = MakeTemporaryXlsx(name_);
        if (!file)
            return Pasted::noFile;
        file_ = *file;
    }
    // One line of kinds per row, at least one per cell the row kept (empty cells at a
    // line's end are dropped from the row, not from its kinds).
    std::vector<std::string_view> kinds;
    // Only lines ended by a line feed are counted; a last line without one is ignored.
    for (std::size_t start = 0; start < cellKinds.size();) {
        const std::size_t end = cellKinds.find('\n', start);
        if (end == std::string_view::npos)
            break;
        kinds.push_back(cellKinds.substr(start, end - start));
        start = end + 1;
    }
    // If the kinds do not line up with the rows, none of them is used and every cell is tried as a
    // number.
    bool kindsFit = kinds.size() == rows.size();
    for (std::size_t r = 0; kindsFit && r < rows.size(); ++r)
        kindsFit = rows[r].size() <= kinds[r].size();
    const auto isText = [&](std::size_t r, std::size_t c) {
        return kindsFit && kinds[r][c] == clipboard::kTextCell;
    };
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const std::pair<int, int> at{top + int(r), left + int(c)};
            // An empty cell within a row clears the stored cell at its place instead of keeping
            // the old value.
            if (rows[r][c].empty()) {
                target.cells.erase(at);
                continue;
            }
            Cell cell{rows[r][c]};
            // A cell marked as text keeps its text even when it reads as a number; a numeric cell
            // keeps both its text and its value.
            if (const std::optional<double> number = isText(r, c) ? std::nullopt : NumberOf(cell.text)) {
                cell.number = true;
                cell.value = *number;
            }
            target.cells[at] = std::move(cell);
        }
    return Pasted::cells;
}

// Splits the text into rows at line feeds and into cells at tabs, dropping a CR that directly
// precedes a line feed. A cell that starts with a quote runs to the closing quote, may hold tabs
// and line feeds, and writes a quote as two quotes.
std::vector<std::vector<std::string>> ParseTabText(std::string_view text)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string cell;
    std::size_t i = 0;
    bool cellStarted = false;
    auto endCell = [&] {
        row.push_back(std::move(cell));
        cell.clear();
        cellStarted = false;
    };
    auto endRow = [&] {
        // A line with no cells still gives a row, an empty one, so blank lines keep their place.
        if (cellStarted || !row.empty())
            endCell();
        // Every cell is followed by a tab, so a line ends with an empty cell that is no cell.
        while (!row.empty() && row.back().empty())
            row.pop_back();
        rows.push_back(std::move(row));
        row.clear();
    };
    while (i < text.size()) {
        const char c = text[i];
        // Only a quote at the cell's start opens a quoted cell. Text after the closing quote is
        // added unquoted, so "a"b gives ab, and a quote inside x"y is kept as it stands.
        if (c == '"' && !cellStarted) {
            cellStarted = true;
            for (++i; i < text.size(); ++i) {
                if (text[i] != '"') {
                    cell.push_back(text[i]);
                } else if (i + 1 < text.size() && text[i + 1] == '"') {
                    cell.push_back('"');
                    ++i;
                } else {
                    // The closing quote is stepped over. An unclosed quote takes the rest of the
                    // text into the cell.
                    ++i;
                    break;
                }
            }
            continue;
        }
        if (c == '\t') {
            endCell();
        } else if (c == '\n') {
            endRow();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // the line feed ends the row
        } else {
            cell.push_back(c);
            cellStarted = true;
        }
        ++i;
    }
    // A last line without a line feed still becomes a row; text ending in a line feed adds no
    // extra row.
    if (cellStarted || !row.empty())
        endRow();
    return rows;
}

// Trace of "$B$3:C4": the part from the colon on is dropped, B gives column 2 and the row is 3,
// returned zero-based as (2, 1).
std::optional<std::pair<int, int>> ParseCellReference(std::string_view reference)
{
    reference = reference.substr(0, reference.find(':'));
    std::size_t i = 0;
    auto skipDollar = [&] {
        if (i < reference.size() && reference[i] == '$')
            ++i;
    };
    skipDollar();
    int column = 0;
    const std::size_t lettersStart = i;
    // At most three letters are read. A fourth is left for from_chars, which rejects it, so
    // "ABCD1" gives nothing. "AA" gives 1 * 26 + 1 = 27.
    while (i < reference.size() && std::isalpha(static_cast<unsigned char>(reference[i])) &&
           i - lettersStart < 3)
        column = column * 26 + (std::toupper(static_cast<unsigned char>(reference[i++])) - 'A' + 1);
    if (i == lettersStart || column > 16384)
        return std::nullopt;
    skipDollar();
    int row = 0;
    const auto [end, error] = std::from_chars(reference.data() + i, reference.data() + reference.size(), row);
    // The row must be digits running to the end and at least 1, so "A0" and "A1x" give nothing.
    if (error != std::errc() || end != reference.data() + reference.size() || row < 1 || row > 1048576)
        return std::nullopt;
    return std::pair(row - 1, column - 1);
}

} // namespace sheets
