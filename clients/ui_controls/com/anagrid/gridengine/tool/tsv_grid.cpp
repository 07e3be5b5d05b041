/*
 * Turns a tab-separated description into a painted-ready grid. A first pass over the lines
 * collects cell rows and the '#' settings without touching the grid. The grid is then sized to the
 * row count and the longest row, and cells are filled with values guessed from their text. After
 * that come column formats, row heights, column widths, one layout, the optional pane split, a
 * second layout and finally the scroll positions of each pane.
 */
#include "tsv_grid.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace gridengine
{

namespace
{

// The order of the tests decides the type. Integers allow at most nine digits so toInt cannot
// overflow; a ten-digit whole number has no point and so becomes text. A text shaped like a date
// but naming no real day is also kept as text, and only lowercase "true" and "false" are booleans.
void SetCellText(CCellData& cell, const QString& text)
{
    static const QRegularExpression integer("^-?\\d{1,9}$"), real("^-?\\d+\\.\\d+$"),
        date("^\\d{4}-\\d{2}-\\d{2}$");
    if (text == "?") {
        cell.SetDeferred();
    } else if (text.isEmpty()) {
        cell.SetNull();
    } else if (integer.match(text).hasMatch()) {
        cell.SetInt(text.toInt());
    } else if (real.match(text).hasMatch()) {
        cell.SetDouble(text.toDouble());
    } else if (date.match(text).hasMatch() && QDate::fromString(text, Qt::ISODate).isValid()) {
        // A date is stored as a double counting the days from the fixed base day in this line.
        cell.SetDate(kCellDate, double(QDate(1899, 12, 30).daysTo(QDate::fromString(text, Qt::ISODate))));
    } else if (text == "true" || text == "false") {
        cell.SetBool(text == "true");
    } else {
        cell.SetString(reinterpret_cast<const OLECHAR*>(text.utf16()));
    }
}

} // namespace

// On a bad '#' line nothing has yet been done to the grid; errors show the line number counted
// from 1.
bool LoadTsvGrid(const QString& text, CMergableGridManager& grid, TsvPicture& picture, QString& error)
{
    std::vector<QStringList> rows;
    int fixedRows = 1, fixedCols = 1, split = 0;
    std::vector<std::pair<int, int>> scrolls, widths;
    std::vector<std::pair<int, QString>> formats;
    const QStringList lines = text.split('\n');
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        // Removing '\r' lets files with CRLF line ends read the same as LF.
        line.remove('\r');
        if (!line.startsWith('#')) {
            // A text ending in '\n' splits into a last empty element, which is dropped. An empty
            // line elsewhere is a row holding one empty, null cell.
            if (!line.isEmpty() || n + 1 < lines.size())
                rows.push_back(line.split('\t'));
            continue;
        }
        const QStringList parts = line.mid(1).split('\t');
        // A missing field reads as 0 with ok false. Negative numbers are refused.
        const auto number = [&](int i, int& out) {
            bool ok = false;
            out = i < parts.size() ? parts[i].toInt(&ok) : 0;
            return ok && out >= 0;
        };
        int a = 0, b = 0;
        bool ok = true;
        const QString key = parts.value(0);
        // A scroll, width or format line whose fields fail leaves ok false and falls through every
        // branch, so the last branch only catches keys that are not known. A scroll pane must be 0
        // or 1, a format line needs exactly three fields, so its pattern cannot hold a tab, and a
        // size must be 1 to 10000 each way.
        if (key == "size")
            ok = number(1, picture.width) && number(2, picture.height) && picture.width > 0 &&
                 picture.height > 0 && picture.width <= 10000 && picture.height <= 10000;
        else if (key == "fixed")
            ok = number(1, fixedRows) && number(2, fixedCols);
        else if (key == "split")
            ok = number(1, split);
        else if (key == "scroll" && (ok = number(1, a) && number(2, b) && a < 2))
            scrolls.emplace_back(a, b);
        else if (key == "width" && (ok = number(1, a) && number(2, b)))
            widths.emplace_back(a, b);
        else if (key == "format" && (ok = number(1, a) && parts.size() == 3))
            formats.emplace_back(a, parts[2]);
        else if (key != "scroll" && key != "width" && key != "format")
            ok = false;
        if (!ok) {
            error = QString("line %1: cannot read \"%2\"").arg(n + 1).arg(line);
            return false;
        }
    }
    // Rows shorter than the longest leave their last cells unwritten.
    int columns = 0;
    for (const QStringList& row : rows)
        columns = std::max(columns, int(row.size()));
    if (!grid.SetGridSize(int(rows.size()), columns, fixedRows, fixedCols, true)) {
        error = "the grid cannot be made";
        return false;
    }
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(rows[size_t(r)].size()); ++c)
            if (CCellData* cell = grid.GetCellForWrite(r, c, false))
                SetCellText(*cell, rows[size_t(r)][c]);
    // Only the format string field is applied, to the column's rows below the fixed rows. The
    // results of SetFormatString and SetBlockFormat are not checked.
    for (const auto& [column, pattern] : formats) {
        CFormatDescriptor look;
        look.SetFormatString(reinterpret_cast<const OLECHAR*>(pattern.utf16()));
        grid.SetBlockFormat(grid.FixedRows(), column, grid.RowCount(), 1, look, qgfm_FormatString);
    }
    // Heights are recalculated once values and formats are in place. Widths come afterwards, so
    // the widths given in the file are the ones that count.
    grid.RecalcHeights(0, grid.RowCount(), false);
    for (const auto& [column, pixels] : widths)
        grid.SetColWidthPixels(column, pixels, true);
    grid.UpdateLayout(false, picture.width, picture.height, true);
    if (split > 0)
        grid.RowPanes().SplitPane(0, split, true);
    grid.UpdateLayout(false, picture.width, picture.height, true);
    // Scroll positions come last, after the second layout, so a pane made by the split can be
    // scrolled.
    for (const auto& [pane, position] : scrolls)
        grid.SetRowScrollPos(position, pane);
    return true;
}

} // namespace gridengine
