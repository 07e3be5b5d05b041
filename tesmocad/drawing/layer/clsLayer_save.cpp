// Saving a layer: its unit and network rows are rewritten from the slots, inside one
// transaction, so that a failure part way leaves the rows of the last good save.
#include "drawing/layer/clsLayer.h"

#include "dao/dao.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/layer/LayerColumns.h"
#include "grvocx/grvocx.h"
#include "plan/clsIndoorUnit.h"
#include "plan/clsReti.h"

namespace
{

void deleteLayerRows(dao::Database& db, const QString& table, const QString& codProgetto,
                     const QString& codLayer)
{
    db.Execute(QStringLiteral("DELETE FROM %1 WHERE codProgetto = ? AND codLayer = ?").arg(table),
               {codProgetto, codLayer});
}

// Rows go in as INSERT statements of a few rows each, in slot order: far fewer statements to
// prepare than one per row, and the autonumbers still grow in slot order.
constexpr int kRowsPerStatement = 25;

template <class Item, class Slots>
void writeRows(dao::Database& db, const QString& table, const QString& codProgetto, const QString& codLayer,
               const Slots& items, std::span<const LayerColumn<Item>> columns)
{
    deleteLayerRows(db, table, codProgetto, codLayer);
    QStringList names{QStringLiteral("codProgetto"), QStringLiteral("codLayer")};
    for (const auto& column : columns)
        names << QLatin1String(column.name);
    const QString head =
        QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, names.join(QStringLiteral(", ")));
    const QString tuple = QLatin1Char('(') +
                          QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                          QLatin1Char(')');

    QVariantList values;
    int pending = 0;
    auto flush = [&] {
        if (pending == 0)
            return;
        db.Execute(head + QStringList(pending, tuple).join(QLatin1Char(',')), values);
        values.clear();
        pending = 0;
    };
    for (const auto& item : items) {
        values << codProgetto << codLayer;
        appendValues(values, columns, *item);
        if (++pending == kRowsPerStatement)
            flush();
    }
    flush();
}

} // namespace

void clsLayer::saveLayer()
{
    if (!caricato_)
        throw dao::Error(
            QStringLiteral("The layer %1 was not read completely from the database; it is not saved, "
                           "so that its stored rows stay as they are")
                .arg(NomeLayer));
    dao::Transaction transaction(*db_);
    saveUI();
    saveRetiCB();
    saveRetiTL();
    transaction.Commit();
}

void clsLayer::writeUnits(const QString& table, bool outdoor)
{
    dao::Transaction transaction(*db_);
    if (outdoor)
        writeRows(*db_, table, codProgetto, NomeLayer, vUE_, outdoorUnitColumns());
    else
        writeRows(*db_, table, codProgetto, NomeLayer, vUI_, unitColumns());
    transaction.Commit();
}

void clsLayer::writeNetworks(const QString& table, const NetworkSlots& networks)
{
    dao::Transaction transaction(*db_);
    writeRows(*db_, table, codProgetto, NomeLayer, networks, networkColumns());
    transaction.Commit();
}

void clsLayer::saveUI()
{
    writeUnits(QStringLiteral("UInterne"), false);
}

void clsLayer::saveRetiCB()
{
    writeNetworks(QStringLiteral("RetiCB"), vRetiCB_);
}

void clsLayer::saveRetiTL()
{
    writeNetworks(QStringLiteral("RetiTL"), vRetiTL_);
}

void clsLayer::saveUE()
{
    writeUnits(QStringLiteral("UEsterne"), true);
}

QString clsLayer::getLinkedLayer(const QString& linkedLayer, const QString& linkedClimb)
{
    auto rs = db_->OpenRecordset(
        QStringLiteral("SELECT codLayer FROM Climb WHERE linkedLayer = ? AND linkedClimb = ? ORDER BY ID"),
        {linkedLayer, linkedClimb});
    if (rs->EOF_())
        return QString();
    const QVariant value = rs->Value(0);
    return value.isNull() ? QString() : value.toString();
}

void clsLayer::visualizzaClimb(const QString& id)
{
    if (!CAD || !CAD->schema)
        return;
    CAD->schema->SetCurrentLayer(clsGRAVIK::oLayerBlocchi);
    CAD->schema->ColorEntity(id.toStdString(), clsGRAVIK::oColSelected);
}
