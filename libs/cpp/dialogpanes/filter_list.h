// The filter text of a file dialog: description and pattern pieces, each followed by a
// separator (a line feed for the open-report dialog, "|" for others), ended by an empty piece
// or the end of the text.
#pragma once

#include <QString>
#include <QStringList>

namespace openreport
{

struct Filter {
    QString description;
    QString pattern; // patterns separated by ';'
};

// A last piece that no line feed follows is not taken, nor a description without pattern.
std::vector<Filter> ParseFilters(const QString& text, QChar separator = u'\n');

// The filters as the file dialog's name filters ("Reports (*.rpt *.rpx)").
QStringList NameFilters(const std::vector<Filter>& filters);

} // namespace openreport
