// Saving a layer: its unit and network rows are rewritten from the slots, inside one
// transaction, so that a failure part way leaves the rows of the last good save; the plan
// sheet's drawing files are saved with them (SalvataggioDisegno.h).
#include "drawing/layer/clsLayer.h"

#include "core/AppPaths.h"
#include "dao/dao.h"
#include "dao/query.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/layer/LayerColumns.h"
#include "drawing/layer/SalvataggioDisegno.h"
#include "grvocx/grvocx.h"
#include "plan/clsIndoorUnit.h"
#include "plan/clsLocale.h"
#include "plan/clsReti.h"

namespace
{

// One INSERT of a single row per table, kept prepared by the database and run once per item
// in slot order, so that the autonumbers grow in slot order.
template <class Item, class Slots>
void writeRows(dao::Database& db, const QString& table, const QString& codProgetto, const QString& codLayer,
               const Slots& items, std::span<const LayerColumn<Item>> columns)
{
    {
        // The layer's old rows in this table go first, matched on project and layer code, so that
        // afterwards the table holds one row per item in the slots for this pair and no leftovers
        // from a longer earlier list.
        dao::Query remove =
            db.Prepare(QStringLiteral("DELETE FROM %1 WHERE codProgetto = ? AND codLayer = ?").arg(table));
        remove.bind(1, codProgetto);
        remove.bind(2, codLayer);
        remove.run();
    }
    // The two key columns lead and each layer column follows in its given order; the placeholder
    // list has one "?" per name, so three layer columns give five placeholders, and bindValues
    // starts at position 3.
    QStringList names{QStringLiteral("codProgetto"), QStringLiteral("codLayer")};
    for (const auto& column : columns)
        names << QLatin1String(column.name);
    dao::Query insert =
        db.Prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table, names.join(QStringLiteral(", ")),
                            QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))));
    // The single prepared statement is rebound for every item: positions 1 and 2 always take the
    // keys, and bindValues fills the rest in column order from the item the slot points to.
    for (const auto& item : items) {
        insert.bind(1, codProgetto);
        insert.bind(2, codLayer);
        bindValues(insert, 3, columns, *item);
        insert.run();
    }
}

} // namespace

// Rows are rewritten only when their snapshot differs from the last written one; righeScritte runs
// only after concludi has committed, so a throw before that keeps the old snapshot and the next
// save writes the rows again.
void clsLayer::saveLayer()
{
    Salvataggio salvataggio(*this);
    const bool righe = righeCambiate();
    if (righe)
        scriviRighe();
    salvataggio.concludi();
    if (righe)
        righeScritte();
}

// Every unit's values come first, then, for the C-Bus list and then the t-LAN list, a '\x1d' byte
// followed by that list's networks, so where one list ends and the next begins is part of the
// comparison.
QByteArray clsLayer::statoRighe() const
{
    QByteArray state;
    for (const auto& unit : vUI_)
        appendValues(state, unitColumns(), *unit);
    for (const NetworkSlots* networks : {&vRetiCB_, &vRetiTL_}) {
        state += '\x1d';
        for (const auto& network : *networks)
            appendValues(state, networkColumns(), *network);
    }
    return state;
}

bool clsLayer::righeCambiate() const
{
    return statoRighe() != righeSalvate_;
}

void clsLayer::righeScritte()
{
    righeSalvate_ = statoRighe();
}

// The refusal comes before any DELETE: writing from slots that were only partly loaded would
// replace the stored rows with the partial list. The three tables share one transaction, so a
// failure in any of them leaves all three as they were.
void clsLayer::scriviRighe()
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

QString clsLayer::baseFoglio() const
{
    return AppPath(appFolder_, QStringLiteral("Progetti\\") + NomeFileLayer());
}

// A null result means no drawing files are written; concludi then commits only the rows.
std::unique_ptr<SalvataggioDisegno::InAttesa> clsLayer::preparaDisegno(const QList<int>& soli) const
{
    // Only the layer's own sheet is written: an engine showing another one holds nothing of it.
    if (!CAD || !CAD->schema || IDLayer < 0)
        return nullptr;
    SalvataggioDisegno::Ambito ambito{codProgetto, NomeLayer, std::nullopt};
    // A save of rooms alone that wrote or deleted rooms' rows is told by those rows; one that
    // wrote none by every row of the layer, as a whole save.
    if (soli == QList<int>{clsGRAVIK::oLayerLoc} && !localiToccati_.isEmpty())
        ambito.locali = localiToccati_;
    return std::make_unique<SalvataggioDisegno::InAttesa>(*CAD->schema, baseFoglio(), *db_, ambito, soli);
}

// salvataggiDiStanze_ counts the open saves that include the rooms layer, and an empty soli means
// every layer, rooms included. Only the outermost one, taking the count from 0 to 1, clears
// localiToccati_, so the list gathers the rooms touched anywhere inside it.
clsLayer::Salvataggio::Salvataggio(const clsLayer& layer, QList<int> soli)
    : layer_(layer), soli_(std::move(soli)),
      tieneStanze_(soli_.isEmpty() || soli_.contains(clsGRAVIK::oLayerLoc)),
      transaction_(std::make_unique<dao::Transaction>(*layer.db_))
{
    if (tieneStanze_ && layer_.salvataggiDiStanze_++ == 0)
        layer_.localiToccati_.clear();
}

// concludi clears tieneStanze_ after lowering the count, so the count drops exactly once per save,
// whether it ends through concludi or through an exception.
clsLayer::Salvataggio::~Salvataggio()
{
    if (tieneStanze_)
        --layer_.salvataggiDiStanze_;
}

// The drawing is prepared before the commit, so a failure while preparing it throws with the rows
// still uncommitted; it is made effective only after the commit, so the files follow rows that are
// already stored.
void clsLayer::Salvataggio::concludi()
{
    const auto disegno = layer_.preparaDisegno(soli_);
    transaction_->Commit();
    if (tieneStanze_) {
        --layer_.salvataggiDiStanze_;
        tieneStanze_ = false;
    }
    if (disegno)
        disegno->rendiEffettivo();
}

// Inside an open rooms save the room's row joins that save's transaction; otherwise the room gets
// a rooms-only save of its own, so that its row and the rooms drawing are committed together.
void clsLayer::salvaLocale(clsLocale& room) const
{
    if (salvataggiDiStanze_ > 0) {
        room.saveLocale();
        // The ID is recorded after saveLocale has written the row, and it is the one
        // preparaDisegno later passes on as the scope.
        localiToccati_ << room.IDLocale;
        return;
    }
    Salvataggio salvataggio(*this, {clsGRAVIK::oLayerLoc});
    room.saveLocale();
    localiToccati_ << room.IDLocale;
    salvataggio.concludi();
}

// An ID of zero or less belongs to a room that has no row, such as one whose row a division has
// already removed; it is neither recorded nor deleted.
void clsLayer::eliminaRigaLocale(int32_t id) const
{
    if (id <= 0)
        return;
    localiToccati_ << id;
    db_->Execute(QStringLiteral("DELETE FROM Locali WHERE ID = ?"), {id});
}

// Outdoor units go to their table with their own column set, indoor units with unitColumns; each
// call runs in a transaction of its own.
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

// Among the Climb rows matching both values, the one with the lowest ID gives the layer code; with
// no match, or with a NULL code, the result is an empty string.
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

// The entity is looked up by id on the blocks layer, which stays current afterwards.
void clsLayer::visualizzaClimb(const QString& id)
{
    if (!CAD || !CAD->schema)
        return;
    CAD->schema->SetCurrentLayer(clsGRAVIK::oLayerBlocchi);
    CAD->schema->ColorEntity(id.toStdString(), clsGRAVIK::oColSelected);
}
