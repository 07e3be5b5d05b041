// The workbook of the spreadsheet server: named sheets of cells filled by pasting the
// clipboard's tab-separated text. When the last object referring to a pasted workbook goes,
// the workbook is written to an .xlsx file and opened on the desktop for the user; that file
// is made in the temporary folder at the first paste, so that a folder it cannot be made in
// refuses the paste while it can still be told.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sheets
{

struct Cell {
    std::string text;    // UTF-8, as pasted
    bool number = false; // a number that `value` holds exactly as the text writes it
    double value = 0;
};

struct Sheet {
    std::string name;
    std::map<std::pair<int, int>, Cell> cells; // (row, column) from 0
    std::pair<int, int> selection{0, 0};       // where the next paste goes
    bool fitColumns = false;
};

class Book
{
  public:
    explicit Book(std::string name);
    ~Book();
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    // Appends a sheet named "Sheet<n>" and makes it active; its index.
    int AddSheet();
    // The sheet of that name (any case), or none.
    std::optional<int> FindSheet(std::string_view name) const;
    // False when the name is empty, longer than 31 characters, holds one of []:*?/\ or is
    // taken by another sheet.
    bool Rename(int sheet, std::string name);
    void Activate(int sheet) { active_ = sheet; }
    int Active() const { return active_; }
    enum class Pasted { cells, nothing, cellTooLong, pastTheEdge, noFile };
    // Pastes the text at the sheet's selection; `nothing` when there is nothing to paste,
    // `cellTooLong` when a cell holds more than a worksheet cell holds (CellTextOf),
    // `pastTheEdge` when the rows or the columns from the selection on reach past the sheet's
    // last (kSheetRows, kSheetColumns), `noFile` when the workbook's file cannot be made in the
    // temporary folder; the sheet is left as it was in each of those. `cellKinds` (clipboard::cellKindsFormat) tells the cells that are
    // texts: they stay text however they look. Kinds of another shape than the text's are
    // not used. Any other cell is a number when it is one that a number cell holds as
    // written (NumberOf).
    Pasted Paste(int sheet, std::string_view text, std::string_view cellKinds = {});

    Sheet& At(int sheet) { return sheets_.at(std::size_t(sheet)); }
    const std::vector<Sheet>& Sheets() const { return sheets_; }
    const std::string& Name() const { return name_; }

  private:
    std::string name_;
    std::vector<Sheet> sheets_;
    int active_ = 0;
    int added_ = 0;
    // The file the workbook is written to, made at the first paste.
    std::string file_;
};

// A worksheet's rows and columns.
inline constexpr long kSheetRows = 1048576;
inline constexpr long kSheetColumns = 16384;

// A decimal number written the neutral way (no blanks, no hex, no inf) that a number cell
// holds as written: a whole number up to 2^53 in size, any other one whose value the
// workbook file's 16 significant digits write with the same digits ("0.1", "12.5", "1e5").
// Nothing for any other text: a whole number beyond 2^53 or a longer fraction would be
// rounded, and is kept as text.
std::optional<double> NumberOf(std::string_view text);
// Rows of cells of a tab-separated text: a cell in double quotes keeps its tabs and line
// breaks ("" stands for one quote); every line ends with a line feed (CR LF is accepted).
std::vector<std::vector<std::string>> ParseTabText(std::string_view text);
// "B3" and "$B$3" give (2, 1); a range "B3:D5" gives its first cell; nothing for anything else.
std::optional<std::pair<int, int>> ParseCellReference(std::string_view reference);

} // namespace sheets
