/*
 * Implements the report definition's lookups: connection items and parameters by exact name, and
 * sections by kind. A missing one gives an empty QString, a null QVariant or nullptr. Context
 * gives formulas the current detail row.
 */
#include "report/report.h"

#include "report/data.h"

#include <stdexcept>

namespace report
{

QString ConnectionProperties::Item(const QString& name) const
{
    auto it = items_.find(name);
    return it == items_.end() ? QString() : it->second;
}

void ConnectionProperties::SetItem(const QString& name, const QString& value)
{
    items_[name] = value;
}

DatabaseTable::DatabaseTable(QString name, QString query, QStringList parameters)
    : name_(std::move(name)), query_(std::move(query)), parameters_(std::move(parameters))
{
}

DatabaseTable& ReportDatabase::AddTable(const QString& name, const QString& query,
                                        const QString& databaseName, const QStringList& parameters)
{
    // The returned reference can be invalidated by a later AddTable, since the vector may
    // reallocate.
    DatabaseTable& table = tables_.emplace_back(name, query, parameters);
    // Only the database name is set; a password is left for the host to add.
    table.TableConnectionProperties().SetItem(ConnectionProperties::DatabaseName, databaseName);
    return table;
}

QVariant Context::Field(const QString& column) const
{
    if (row < 0)
        return {};
    // Reads the report's DetailTable from the DataSet this context carries.
    return data.Table(report.DetailTable).Value(row, column);
}

QVariant Context::Parameter(const QString& name) const
{
    return report.Parameter(name);
}

Section& Report::AddSection(SectionKind kind, double heightMm)
{
    // As with tables, a later AddSection can invalidate the returned reference.
    Section& section = sections_.emplace_back();
    section.kind = kind;
    section.height = heightMm;
    return section;
}

const Section* Report::FindSection(SectionKind kind) const
{
    // The first section of a kind wins; later ones of the same kind are never found.
    for (const Section& section : sections_)
        if (section.kind == kind)
            return &section;
    return nullptr;
}

Report& Report::OpenEmbeddedReport(const ReportObject& object)
{
    if (object.Kind != ObjectKind::Subreport || !object.embedded)
        throw std::invalid_argument("the object is not a subreport");
    return *object.embedded;
}

QVariant Report::Parameter(const QString& name) const
{
    // Parameter names must match exactly, with case, unlike table names.
    auto it = parameters_.find(name);
    return it == parameters_.end() ? QVariant() : it->second;
}

QSizeF Report::PageSizeMm() const
{
    const QSizeF size = PageSize.size(QPageSize::Millimeter);
    // Landscape swaps the sides; e.g. A4 210x297 becomes 297x210.
    return Orientation == QPageLayout::Landscape ? size.transposed() : size;
}

} // namespace report
