// A small banded report engine: the definition of a report.
//
// A report is a page set-up, a database of tables (each a query on a database file, with
// connection properties that a host may repoint before the report runs), and sections of
// objects laid out in millimetres:
//
//   page header     top of every page (logo, title)
//   report header   once, before the details (project block)
//   detail header   before the first detail row and again on every page the rows continue on
//   detail          once per row of the detail table
//   report footer   once, after the details (totals); a subreport object here flows below it
//   page footer     bottom of every page ("page n / m")
//
// Texts that depend on the data are formulas evaluated against a Context when the report
// is laid out (or, for page numbers, when a page is painted).
#pragma once

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace report
{

class DataSet;
class Report;

// The connection properties of a table, items looked up by name. The engine reads
// "Database Name" (the database file) and "Database Password".
class ConnectionProperties
{
  public:
    static inline const QString DatabaseName = QStringLiteral("Database Name");
    static inline const QString DatabasePassword = QStringLiteral("Database Password");

    QString Item(const QString& name) const;
    void SetItem(const QString& name, const QString& value);
    bool Has(const QString& name) const { return items_.count(name) > 0; }

  private:
    std::map<QString, QString> items_;
};

// One table of a report: a SELECT whose ? placeholders bind the report parameters named in
// `parameters`, in order. Values never become part of the SQL text.
class DatabaseTable
{
  public:
    DatabaseTable(QString name, QString query, QStringList parameters = {});

    const QString& Name() const { return name_; }
    const QString& Query() const { return query_; }
    const QStringList& Parameters() const { return parameters_; }
    ConnectionProperties& TableConnectionProperties() { return connection_; }
    const ConnectionProperties& TableConnectionProperties() const { return connection_; }

  private:
    QString name_;
    QString query_;
    QStringList parameters_;
    ConnectionProperties connection_;
};

class ReportDatabase
{
  public:
    // Adds a table reading `databaseName`; returns it for further settings.
    DatabaseTable& AddTable(const QString& name, const QString& query, const QString& databaseName,
                            const QStringList& parameters = {});
    std::vector<DatabaseTable>& DatabaseTables() { return tables_; }
    const std::vector<DatabaseTable>& DatabaseTables() const { return tables_; }

  private:
    std::vector<DatabaseTable> tables_;
};

// What a formula sees: the report, its data, the current detail row and, while a page is
// painted, the page number and count.
struct Context {
    const Report& report;
    const DataSet& data;
    int row = -1; // index of the current row of the detail table; -1 outside the details
    int page = 0; // 1-based, 0 while laying out
    int pageCount = 0;

    // A column of the current detail row; a null QVariant outside the details.
    QVariant Field(const QString& column) const;
    QVariant Parameter(const QString& name) const;
};

using Formula = std::function<QString(const Context&)>;

// Numbered as the report runtime numbers its object kinds; 5 is a subreport.
enum class ObjectKind { Text = 1, Field = 2, Picture = 3, Line = 4, Subreport = 5, Box = 6 };

struct TextStyle {
    double points = 9;
    bool bold = false;
    bool italic = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor colour = Qt::black;
};

struct ReportObject {
    ObjectKind Kind = ObjectKind::Text;
    QRectF box;    // millimetres within the section
    QString text;  // Text
    Formula value; // Field
    TextStyle style;
    QImage picture;                   // Picture: drawn into the box, keeping its proportions
    QColor fill;                      // Box: filled rectangle (invalid: none)
    double lineWidth = 0.2;           // Line (from the box's top-left to its bottom-right), Box border
    std::shared_ptr<Report> embedded; // Subreport
};

enum class SectionKind { PageHeader, ReportHeader, DetailHeader, Detail, ReportFooter, PageFooter };

struct Section {
    SectionKind kind = SectionKind::Detail;
    double height = 6; // millimetres
    std::vector<ReportObject> objects;
    // Detail only: the fill of every other row, for reading long lists (invalid: none).
    QColor alternateFill;
};

class Report
{
  public:
    QString Title;
    QPageSize PageSize{QPageSize::A4};
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    QMarginsF MarginsMm{15, 12, 15, 12};
    // The table whose rows repeat the detail section; empty: no details.
    QString DetailTable;

    ReportDatabase& GetReportDatabase() { return database_; }
    const ReportDatabase& GetReportDatabase() const { return database_; }
    std::vector<Section>& ReportSections() { return sections_; }
    const std::vector<Section>& ReportSections() const { return sections_; }
    // Adds a section; returns it for its objects.
    Section& AddSection(SectionKind kind, double heightMm);
    const Section* FindSection(SectionKind kind) const;

    // The report a subreport object holds; a std::invalid_argument for any other object.
    static Report& OpenEmbeddedReport(const ReportObject& object);

    // Values the host passes (the project, the layer, ...), bound to the tables' queries.
    void SetParameter(const QString& name, const QVariant& value) { parameters_[name] = value; }
    QVariant Parameter(const QString& name) const;

    // Page size in millimetres, turned by the orientation.
    QSizeF PageSizeMm() const;

  private:
    ReportDatabase database_;
    std::vector<Section> sections_;
    std::map<QString, QVariant> parameters_;
};

} // namespace report
