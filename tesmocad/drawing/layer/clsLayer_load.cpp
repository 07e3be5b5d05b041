// Loading a layer from the project database. Every reader fills fresh objects first and takes
// them over only when all its rows were read, so a failure never leaves a half-read layer.
#include "drawing/layer/clsLayer.h"

#include "dao/dao.h"
#include "dao/query.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/layer/LayerColumns.h"
#include "plan/clsIndoorUnit.h"
#include "plan/clsLocale.h"
#include "plan/clsReti.h"

namespace
{

// The layer's rows of a table in the order they were written (the autonumber grows with
// every row added), so that each object returns to the slot it was saved from.
// One statement per table, kept prepared by the database.
dao::Query openLayerRows(dao::Database& db, const QString& table, const QString& codProgetto,
                         const QString& codLayer)
{
    dao::Query query = db.Prepare(
        QStringLiteral("SELECT * FROM %1 WHERE codProgetto = ? AND codLayer = ? ORDER BY ID").arg(table));
    query.bind(1, codProgetto);
    query.bind(2, codLayer);
    return query;
}

[[noreturn]] void tooManyRows(const QString& table, int capacity)
{
    throw dao::Error(
        QStringLiteral("Table %1 holds more than %2 rows for this layer").arg(table).arg(capacity));
}

} // namespace

void clsLayer::readUnits(UnitSlots& into) const
{
    dao::Query rows = openLayerRows(*db_, QStringLiteral("UInterne"), codProgetto, NomeLayer);
    const ColumnReader<clsIndoorUnit> reader(rows, unitColumns());
    while (rows.next()) {
        auto unit = newUnit();
        reader.read(*unit);
        if (!into.add(std::move(unit)))
            tooManyRows(QStringLiteral("UInterne"), kMaxUI);
    }
}

void clsLayer::readOutdoorUnits(OutdoorSlots& into) const
{
    dao::Query rows = openLayerRows(*db_, QStringLiteral("UEsterne"), codProgetto, NomeLayer);
    const ColumnReader<clsIndoorUnit> reader(rows, outdoorUnitColumns());
    while (rows.next()) {
        auto unit = newUnit();
        reader.read(*unit);
        if (!into.add(std::move(unit)))
            tooManyRows(QStringLiteral("UEsterne"), kMaxUE);
    }
}

void clsLayer::readNetworks(const QString& table, NetworkSlots& into) const
{
    dao::Query rows = openLayerRows(*db_, table, codProgetto, NomeLayer);
    const ColumnReader<clsReti> reader(rows, networkColumns());
    while (rows.next()) {
        auto network = newNetwork(QString(), QString());
        reader.read(*network);
        if (!into.add(std::move(network)))
            tooManyRows(table, kMaxReti);
    }
}

void clsLayer::readRooms(Rooms& into, size_t expected) const
{
    dao::Query rows = openLayerRows(*db_, QStringLiteral("Locali"), codProgetto, NomeLayer);
    const ColumnReader<clsLocale> reader(rows, roomColumns());
    into.reserve(expected);
    // Rooms are keyed by their polygon's id: a second row with the same id is the same room
    // written twice, and the first row (the older one) stands.
    while (rows.next()) {
        auto room = newRoom();
        reader.read(*room);
        into.addFirst(std::move(room));
    }
}

void clsLayer::loadLayer()
{
    caricato_ = false;
    UnitSlots units;
    Rooms rooms;
    NetworkSlots cBus;
    NetworkSlots tLan;
    readUnits(units);
    readRooms(rooms, vLocali_.size());
    readNetworks(QStringLiteral("RetiCB"), cBus);
    readNetworks(QStringLiteral("RetiTL"), tLan);

    clearCurrentItems();
    vUI_.swap(units);
    vLocali_.swap(rooms);
    vRetiCB_.swap(cBus);
    vRetiTL_.swap(tLan);
    caricato_ = true;
    righeScritte();
}

void clsLayer::loadUI()
{
    UnitSlots units;
    readUnits(units);
    curui = nullptr;
    curMaster = nullptr;
    vUI_.swap(units);
}

void clsLayer::loadLocali()
{
    Rooms rooms;
    readRooms(rooms, vLocali_.size());
    curLocale = nullptr;
    vLocali_.swap(rooms);
}

void clsLayer::LoadRetiCB()
{
    NetworkSlots networks;
    readNetworks(QStringLiteral("RetiCB"), networks);
    curReteCB = nullptr;
    vRetiCB_.swap(networks);
}

void clsLayer::loadRetiTL()
{
    NetworkSlots networks;
    readNetworks(QStringLiteral("RetiTL"), networks);
    curReteTL = nullptr;
    vRetiTL_.swap(networks);
}

void clsLayer::LoadUE()
{
    OutdoorSlots units;
    readOutdoorUnits(units);
    curUE = nullptr;
    vUE_.swap(units);
}

void clsLayer::LoadBackGround()
{
    if (!BackGround.isEmpty() && CAD)
        CAD->setBackGround(BackGround);
}

void clsLayer::GetTempLenght()
{
    dao::Transaction transaction(*db_);
    db_->Execute(QStringLiteral("DELETE FROM TempLenght"));
    db_->Execute(
        QStringLiteral("INSERT INTO TempLenght (X1, X2, Y1, Y2, Metri) "
                       "SELECT X1, X2, Y1, Y2, LEff FROM Pipe WHERE codProgetto = ? AND CodLayer = ? "
                       "ORDER BY ID"),
        {codProgetto, NomeLayer});
    transaction.Commit();
}
