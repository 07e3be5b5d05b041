/*
 * Splits a file dialog's filter text into description and pattern pairs, then formats each pair as
 * one of the dialog's name filters.
 */
#include "dialogpanes/filter_list.h"

namespace openreport
{

std::vector<Filter> ParseFilters(const QString& text, QChar separator)
{
    QStringList pieces;
    qsizetype start = 0;
    // With a line feed separator, the text "Reports", "*.rpt", "", "All", "*.*" stops at the empty
    // third piece, so only "Reports" and "*.rpt" are kept.
    for (qsizetype end = text.indexOf(separator); end >= 0; end = text.indexOf(separator, start)) {
        const QString piece = text.mid(start, end - start);
        if (piece.isEmpty())
            break;
        pieces.append(piece);
        start = end + 1;
    }
    std::vector<Filter> filters;
    // Pieces pair up in order, so pieces A, *.a and B give one filter and drop B.
    for (qsizetype i = 0; i + 1 < pieces.size(); i += 2)
        filters.push_back({pieces[i], pieces[i + 1]});
    return filters;
}

QStringList NameFilters(const std::vector<Filter>& filters)
{
    QStringList names;
    for (const Filter& filter : filters) {
        // The pattern "*.rpt; *.rpx;" splits into "*.rpt" and " *.rpx", skipping the empty end;
        // each is trimmed, then they are joined with spaces.
        QStringList patterns = filter.pattern.split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            pattern = pattern.trimmed();
        names.append(QStringLiteral("%1 (%2)").arg(filter.description, patterns.join(u' ')));
    }
    return names;
}

} // namespace openreport
