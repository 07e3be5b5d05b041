/*
 * Copies single rows between recordsets and merges one database's schema into another. Every row
 * copy walks the source fields, skips ID and any name the target lacks exactly, and sends each
 * value through copiaValore, which refuses text longer than its column. appendUnit inserts a block
 * in the drawing first and stores its entity id in the new row, so each unit row points at its
 * block. UPGRADE opens both databases and, in one transaction, creates missing tables or adds
 * missing fields, matching names against the target without regard to letter case; dbTo_ stays
 * open afterwards, which TabExist relies on.
 */
#include "core/import/clsAggiornamentoDatabase.h"

#include "core/import/CampiRecordset.h"
#include "core/import/MotivoImport.h"
#include "dao/dao.h"
#include "drawing/clsGRAVIK.h"
#include "grvocx/grvocx.h"

#include <QSet>

using import_campi::impostaCampo;
using import_campi::numero;
using import_campi::valoreCampo;

namespace
{

// The autonumber column: no row copy writes it, so the target numbers the new row itself.
const QString kID = QStringLiteral("ID");

// The store's own tables: never part of a schema merge.
bool tabellaDiSistema(const QString& name)
{
    // The name is upper-cased before matching, so "MSysObjects" and "sqlite_sequence" both count,
    // and so does any name merely containing MSYS.
    const QString upper = name.toUpper();
    return upper.contains(QLatin1String("MSYS")) || upper.startsWith(QLatin1String("SQLITE_"));
}

// A stored query: the database layer opens a view only as a dynaset, never as a table.
bool eVista(dao::Database& db, const QString& name)
{
    // Opening as a table is the probe: any dao::Error counts as a view; exceptions of other types
    // propagate.
    try {
        // Closed at once: only whether it opens matters.
        db.OpenTable(name)->Close();
        return false;
    } catch (const dao::Error&) {
        return true;
    }
}

// The name of the table as the database writes it, found in any letter case; empty for none.
QString nomeTabellaSalvato(const dao::Database& db, const QString& table)
{
    // The first name equal apart from letter case wins, and the target's own spelling is returned
    // for later calls.
    for (const QString& name : db.TableNames())
        if (name.compare(table, Qt::CaseInsensitive) == 0)
            return name;
    return {};
}

// The case-insensitive counterpart of FieldExist, over a field list already fetched.
bool haCampoInQualsiasiMaiuscola(const std::vector<dao::FieldInfo>& fields, const QString& name)
{
    for (const auto& f : fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Copies one value into the row being written. A text longer than the target column holds is
// refused, naming the column: cut short, a key such as the project code would make another row.
void copiaValore(dao::Recordset& tbTo, const QString& name, const QVariant& value)
{
    // Callers pass only names that FieldExistRecordset found in tbTo.
    const int index = tbTo.FieldIndex(name);
    const dao::FieldInfo& field = tbTo.Field(index);
    const bool text = field.type == dao::DataType::Text || field.type == dao::DataType::Memo;
    // Only sized Text and Memo columns are checked; size 0, Null and non-text values pass.
    // Example: a 60-character value into a Text column of size 50 throws with the name, 60, 50 and
    // the value's first 40 characters.
    if (text && field.size > 0 && !value.isNull() && value.toString().size() > field.size)
        throw ErroreImport(codici_import::testoTroppoLungo,
                           {name, QString::number(value.toString().size()), QString::number(field.size),
                            value.toString().left(40)});
    tbTo.SetValue(name, value);
}

} // namespace

clsAggiornamentoDatabase::clsAggiornamentoDatabase() = default;
clsAggiornamentoDatabase::~clsAggiornamentoDatabase() = default;

// Exact, case-sensitive match, unlike haCampoInQualsiasiMaiuscola.
bool clsAggiornamentoDatabase::FieldExistRecordset(const dao::Recordset& recordset, const QString& name) const
{
    for (int i = 0; i < recordset.FieldCount(); ++i)
        if (recordset.Field(i).name == name)
            return true;
    return false;
}

bool clsAggiornamentoDatabase::FieldExist(const dao::Database& db, const QString& table,
                                          const QString& name) const
{
    for (const auto& f : db.Fields(table))
        if (f.name == name)
            return true;
    return false;
}

bool clsAggiornamentoDatabase::TabExist(const QString& name) const
{
    // A null dbTo_ (UPGRADE not yet run) gives false rather than a dereference.
    return dbTo_ && dbTo_->TableNames().contains(name, Qt::CaseSensitive);
}

qint64 clsAggiornamentoDatabase::copyTable(const dao::Recordset& tbFrom, dao::Recordset& tbTo) const
{
    // Values are set on the pending row; nothing is saved until Update, so a throw from
    // copiaValore leaves no row.
    tbTo.AddNew();
    for (int i = 0; i < tbFrom.FieldCount(); ++i) {
        const QString& name = tbFrom.Field(i).name;
        if (name != kID && FieldExistRecordset(tbTo, name))
            copiaValore(tbTo, name, tbFrom.Value(i));
    }
    tbTo.Update(); // the new row becomes the current one
    // The ID is read after Update, from the row the target just numbered: after an existing 40000
    // it gives 40001.
    if (!FieldExistRecordset(tbTo, kID))
        return -1;
    return tbTo.Value(kID).toLongLong();
}

QString clsAggiornamentoDatabase::appendUnit(const dao::Recordset& tbFrom, dao::Recordset& tbTo,
                                             clsGRAVIK& GRV, const char* block, int superMaster) const
{
    // The same doubles place the block and are written back to the row below, so row and block
    // agree.
    const double x = numero(valoreCampo(tbFrom, QStringLiteral("X")));
    const double y = numero(valoreCampo(tbFrom, QStringLiteral("Y")));

    grvocx::Grvocx& engine = *GRV.schema;
    // The layer is set before InsertBlock so that the block lands on the blocks layer.
    engine.SetCurrentLayer(clsGRAVIK::oLayerBlocchi);
    engine.InsertBlock("", block, x, y, GRV.ScX, GRV.ScY, 0, "");
    // Read right after InsertBlock, so it is the id of the block just inserted.
    const QString id = QString::fromStdString(engine.GetEntityId());

    const QString noNetwork = QStringLiteral("-");
    // The generic copy runs first, so the fixed unit values set after it override whatever the
    // source held in those columns.
    tbTo.AddNew();
    for (int i = 0; i < tbFrom.FieldCount(); ++i) {
        const QString& name = tbFrom.Field(i).name;
        if (name != kID && FieldExistRecordset(tbTo, name))
            copiaValore(tbTo, name, tbFrom.Value(i));
    }
    impostaCampo(tbTo, QStringLiteral("IDComponente"), id);
    // -1 from copyTableTi, 1 from copyTableTe.
    impostaCampo(tbTo, QStringLiteral("SuperMaster"), superMaster);
    impostaCampo(tbTo, QStringLiteral("Bit"), QStringLiteral("000000"));
    impostaCampo(tbTo, QStringLiteral("X"), x);
    impostaCampo(tbTo, QStringLiteral("Y"), y);
    impostaCampo(tbTo, QStringLiteral("IDCanBus"), noNetwork);
    impostaCampo(tbTo, QStringLiteral("IDT_Lan"), noNetwork);
    for (const char* field : {"Interface", "MyFatherAddress", "MyAddress"})
        impostaCampo(tbTo, QString::fromLatin1(field), -1);
    impostaCampo(tbTo, QStringLiteral("Tipologia"), 1);
    for (const char* field : {"SV", "RE", "CTB", "SerialCard"})
        impostaCampo(tbTo, QString::fromLatin1(field), 0);
    tbTo.Update();
    return id;
}

QString clsAggiornamentoDatabase::copyTableTi(const dao::Recordset& tbFrom, dao::Recordset& tbTo,
                                              clsGRAVIK& GRV) const
{
    return appendUnit(tbFrom, tbTo, GRV, "TI", -1);
}

void clsAggiornamentoDatabase::copyTableTe(const dao::Recordset& tbFrom, dao::Recordset& tbTo,
                                           clsGRAVIK& GRV) const
{
    // The new block's id is dropped here.
    appendUnit(tbFrom, tbTo, GRV, "TE", 1);
}

void clsAggiornamentoDatabase::CopiaDatiFanCoil(const dao::Recordset& tbFrom, dao::Recordset& tbTo) const
{
    // Built once. Besides ID, these three keep the unit's existing position and its link to its
    // block.
    static const QSet<QString> kept{kID, QStringLiteral("X"), QStringLiteral("Y"),
                                    QStringLiteral("IDComponente")};
    // Edit, not AddNew: the current target row is overwritten in place.
    tbTo.Edit();
    for (int i = 0; i < tbFrom.FieldCount(); ++i) {
        const QString& name = tbFrom.Field(i).name;
        if (!kept.contains(name) && FieldExistRecordset(tbTo, name))
            copiaValore(tbTo, name, tbFrom.Value(i));
    }
    tbTo.Update();
}

std::shared_ptr<dao::Database> clsAggiornamentoDatabase::OpenDb(const QString& path, const QString& PWD) const
{
    // The password travels in the connect string after ";pwd=".
    return dao::OpenDatabase(path, QStringLiteral(";pwd=") + PWD);
}

void clsAggiornamentoDatabase::CreaCampo(const dao::FieldInfo& field, dao::Database& db,
                                         const QString& table) const
{
    // A fresh FieldInfo takes only name, type and size, so autoIncrement and any other attributes
    // of the source are not carried.
    dao::FieldInfo created;
    created.name = field.name;
    created.type = field.type;
    created.size = field.size;
    db.CreateField(table, created);
}

void clsAggiornamentoDatabase::UPGRADE()
{
    // Both handles stay in the members after UPGRADE returns.
    dbFrom_ = OpenDb(PathDbFrom, PwdFrom);
    dbTo_ = OpenDb(PathDbTo, PwdTo);
    // Commit is reached only when every table has gone through; an exception from any step skips
    // it.
    dao::Transaction transaction(*dbTo_);
    for (const QString& table : dbFrom_->TableNames())
        if (!tabellaDiSistema(table) && !eVista(*dbFrom_, table))
            aggiornaTabella(table);
    transaction.Commit();
}

void clsAggiornamentoDatabase::aggiornaTabella(const QString& table)
{
    // With an exact match, the missing fields are added to the table of the same name.
    if (TabExist(table)) {
        aggiungiCampiMancanti(table, table);
        return;
    }
    // The store treats table names of another letter case as the same table.
    const QString existing = nomeTabellaSalvato(*dbTo_, table);
    // Example: source "Clienti", target "CLIENTI": the fields go into "CLIENTI" and no second
    // table is created.
    if (!existing.isEmpty())
        aggiungiCampiMancanti(table, existing);
    else
        creaTabella(table);
}

void clsAggiornamentoDatabase::creaTabella(const QString& table)
{
    std::vector<dao::FieldInfo> fields;
    // The same reduced copy as CreaCampo (name, type and size), in the source's field order.
    for (const auto& f : dbFrom_->Fields(table)) {
        dao::FieldInfo created;
        created.name = f.name;
        created.type = f.type;
        created.size = f.size;
        fields.push_back(created);
    }
    dbTo_->CreateTable(table, fields);
}

void clsAggiornamentoDatabase::aggiungiCampiMancanti(const QString& table, const QString& targetTable)
{
    // Source fields in source order; each new one is appended after the target's existing columns.
    for (const auto& f : dbFrom_->Fields(table)) {
        if (FieldExist(*dbTo_, targetTable, f.name))
            continue;
        // A field of another letter case is the same column to the store; adding it would fail.
        if (haCampoInQualsiasiMaiuscola(dbTo_->Fields(targetTable), f.name))
            continue;
        CreaCampo(f, *dbTo_, targetTable);
    }
}
