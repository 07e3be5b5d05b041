// Copies rows between recordsets of two databases, matching fields by name, and merges the
// schema of one database into another (UPGRADE).
//
// The field rule of every row copy: a field of the source is copied when the target has a
// field of exactly the same name (letter case counts) and the name is not exactly "ID", the
// target's autonumber. Fields are visited in the source's order; values travel unchanged,
// Null included, and are converted to the target field's type (a value the field cannot hold
// is a dao::Error and the row is not saved).
//
// No member catches an error: the caller decides what a failed copy undoes.
#pragma once

#include <QString>

#include <memory>

namespace dao
{
class Database;
class Recordset;
struct FieldInfo;
} // namespace dao
class clsGRAVIK;

class clsAggiornamentoDatabase
{
  public:
    clsAggiornamentoDatabase();
    ~clsAggiornamentoDatabase();
    clsAggiornamentoDatabase(const clsAggiornamentoDatabase&) = delete;
    clsAggiornamentoDatabase& operator=(const clsAggiornamentoDatabase&) = delete;

    // The databases UPGRADE merges: the schema of PathDbFrom goes into PathDbTo.
    QString PathDbFrom;
    QString PathDbTo;
    QString PwdFrom;
    QString PwdTo;

    // Appends the current row of tbFrom to tbTo by the field rule. The new row's ID, or -1 when
    // tbTo has no field "ID".
    qint64 copyTable(const dao::Recordset& tbFrom, dao::Recordset& tbTo) const;

    // Turns the current terminal row of tbFrom (with X and Y) into a new indoor-unit row of tbTo
    // (UInterne): inserts block "TI" at (X, Y) on the blocks layer of GRV's open sheet, at the
    // adapter's scale, then appends the row by the field rule with the indoor-unit values set
    // over it. The id of the new block, which is also the row's IDComponente. The blocks layer
    // stays current and is not repainted: a caller adding many units shows them when it will.
    QString copyTableTi(const dao::Recordset& tbFrom, dao::Recordset& tbTo, clsGRAVIK& GRV) const;
    // The same for an outdoor-unit row, which becomes a super master with block "TE".
    void copyTableTe(const dao::Recordset& tbFrom, dao::Recordset& tbTo, clsGRAVIK& GRV) const;

    // Copies the current row of tbFrom into the current row of tbTo by the field rule, leaving
    // out also X, Y and IDComponente: the unit keeps its place and its block.
    void CopiaDatiFanCoil(const dao::Recordset& tbFrom, dao::Recordset& tbTo) const;

    // Whether the recordset, or the table of the database, has a field of exactly that name.
    bool FieldExistRecordset(const dao::Recordset& recordset, const QString& name) const;
    bool FieldExist(const dao::Database& db, const QString& table, const QString& name) const;
    // Whether the target database of UPGRADE has a table of exactly that name. False while
    // UPGRADE has not opened it.
    bool TabExist(const QString& name) const;

    // Opens the database at path with the connect password.
    std::shared_ptr<dao::Database> OpenDb(const QString& path, const QString& PWD) const;
    // Adds to the table a field with the name, type and size of `field`.
    void CreaCampo(const dao::FieldInfo& field, dao::Database& db, const QString& table) const;

    // Adds to PathDbTo every table and every field of PathDbFrom it lacks, in one transaction
    // (all or nothing). Only names, types and sizes are carried: no index, key or autonumber.
    // The store's own system tables and the stored queries (views) are left out.
    void UPGRADE();

  private:
    void aggiornaTabella(const QString& table);
    void creaTabella(const QString& table);
    void aggiungiCampiMancanti(const QString& table, const QString& targetTable);
    // Inserts `block` at the source row's X, Y on the blocks layer and appends the unit row
    // (see copyTableTi); the new block's id.
    QString appendUnit(const dao::Recordset& tbFrom, dao::Recordset& tbTo, clsGRAVIK& GRV, const char* block,
                       int superMaster) const;

    std::shared_ptr<dao::Database> dbFrom_;
    std::shared_ptr<dao::Database> dbTo_;
};
