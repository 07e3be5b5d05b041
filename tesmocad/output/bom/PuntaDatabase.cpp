/*
 * Sets the database name and password of each table in a report and in its embedded subreports, so
 * they point at the application's own files. NuovoNomeDatabase maps a stored name to a path: it
 * scans a fixed list for the first file name the stored name contains. puntaTabelle applies this
 * to every table of one report and leaves unmatched tables untouched. PuntaDatabase runs it on the
 * main report with the main list, and on each subreport object with the subreport list.
 */
#include "output/bom/PuntaDatabase.h"

#include "core/AppPaths.h"
#include "report/report.h"

namespace
{

struct Target {
    const char* name; // looked for in the stored database name
    const char* file; // below the application folder
    bool anyCase;     // looked for in the upper-cased name
};

// The main report's order, and the subreports' (the text database before the footer, the
// drawing database in any case).
const Target kMain[] = {
    {"Offerte.mdb", "Archivi\\Offerte.mdb", false},
    {"ReportFooter.mdb", "Archivi\\ReportFooter.mdb", false},
    {"Testi.mdb", "Archivi\\Testi.mdb", false},
    {"Disegni.mdb", "Archivi\\Disegni.mdb", false},
    {"Anagrafe.mdb", "Archivi\\Anagrafe.mdb", false},
    {"Listino.mdb", "Archivi\\Listino.mdb", false},
    {"Progetti.mdb", "Progetti\\Progetti.mdb", false},
};
// Unlike kMain, this list matches the drawing entry in the upper-cased name. A stored
// "x\disegni.mdb" therefore resolves in a subreport but not in a main report.
const Target kSubreport[] = {
    {"Offerte.mdb", "Archivi\\Offerte.mdb", false},           {"Testi.mdb", "Archivi\\Testi.mdb", false},
    {"ReportFooter.mdb", "Archivi\\ReportFooter.mdb", false}, {"DISEGNI.MDB", "Archivi\\Disegni.mdb", true},
    {"Anagrafe.mdb", "Archivi\\Anagrafe.mdb", false},         {"Listino.mdb", "Archivi\\Listino.mdb", false},
    {"Progetti.mdb", "Progetti\\Progetti.mdb", false},
};

void puntaTabelle(report::Report& report, const QString& folder, const QString& password, bool subreport)
{
    using report::ConnectionProperties;
    for (report::DatabaseTable& table : report.GetReportDatabase().DatabaseTables()) {
        ConnectionProperties& connection = table.TableConnectionProperties();
        const QString target =
            NuovoNomeDatabase(connection.Item(ConnectionProperties::DatabaseName), folder, subreport);
        // If no known file name appears in the stored name, the table keeps both its database and
        // its password.
        if (target.isEmpty())
            continue;
        connection.SetItem(ConnectionProperties::DatabaseName, target);
        connection.SetItem(ConnectionProperties::DatabasePassword, password);
    }
}

} // namespace

QString NuovoNomeDatabase(const QString& stored, const QString& applicationFolder, bool subreport)
{
    const QString upper = stored.toUpper();
    for (const Target& t : subreport ? kSubreport : kMain) {
        const QString& where = t.anyCase ? upper : stored;
        // Matching is by substring, so a stored full path such as Old\Testi.mdb gives
        // AppPath(folder, "Archivi\Testi.mdb"). The loop returns at the first hit.
        if (where.contains(QLatin1String(t.name), Qt::CaseSensitive))
            return AppPath(applicationFolder, QLatin1String(t.file));
    }
    return {};
}

void PuntaDatabase(report::Report& report, const QString& applicationFolder, const QString& password)
{
    puntaTabelle(report, applicationFolder, password, false);
    for (const report::Section& section : report.ReportSections())
        for (const report::ReportObject& object : section.objects)
            if (object.Kind == report::ObjectKind::Subreport)
                puntaTabelle(report::Report::OpenEmbeddedReport(object), applicationFolder, password, true);
}
