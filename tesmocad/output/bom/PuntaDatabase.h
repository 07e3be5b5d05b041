// Points the tables of a report, and of its subreports, at the application's own databases:
// a table whose stored database name holds one of the known file names gets that file below
// the application folder and the database password; any other table keeps its settings.
#pragma once

#include <QString>

namespace report
{
class Report;
}

// The file a stored database name stands for, below `applicationFolder`, or an empty text
// when it names none of them. Names are looked for in a fixed order and the first found
// wins; in a subreport the drawing database is found in any case, all others only as written.
QString NuovoNomeDatabase(const QString& stored, const QString& applicationFolder, bool subreport);

// Repoints the tables of `report` (main report rules) and of every subreport object of its
// sections (subreport rules).
void PuntaDatabase(report::Report& report, const QString& applicationFolder, const QString& password);
