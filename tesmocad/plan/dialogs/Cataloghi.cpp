/*
 * Reads three catalogues, read-only, from Access databases under the application folder. Each one
 * runs a single SELECT ordered by ID and collects the rows into a vector or list. Text columns are
 * read through clsUtilities::getField and numeric ones through single. Each recordset is closed
 * after its loop.
 */
#include "plan/dialogs/Cataloghi.h"

#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "core/clsUtilities.h"
#include "dao/dao.h"

namespace
{

// Gives a column's value as a float, for the Single fields of the catalogue structs.
float single(const dao::Recordset& rs, const QString& field)
{
    return rs.Value(field).toFloat(); // Null reads as 0
}

} // namespace

std::vector<ModelloFanCoil> leggiModelliFanCoil(const QString& applicationFolder)
{
    // No connect string here, unlike the password-protected terminal catalogue.
    auto db = dao::OpenDatabase(AppPath(applicationFolder, QStringLiteral("\\Archivi\\FCM.mdb")), {},
                                dao::Access::ReadOnly);
    auto rs =
        db->OpenRecordset(QStringLiteral("SELECT FCM, TipFC, PfDef, PsDef, PtDef FROM FCM ORDER BY ID"));
    const clsUtilities utilities;
    std::vector<ModelloFanCoil> models;
    for (; !rs->EOF_(); rs->MoveNext())
        models.push_back({utilities.getField(*rs, QStringLiteral("FCM")),
                          utilities.getField(*rs, QStringLiteral("TipFC")),
                          single(*rs, QStringLiteral("PfDef")), single(*rs, QStringLiteral("PsDef")),
                          single(*rs, QStringLiteral("PtDef"))});
    rs->Close();
    return models;
}

QStringList leggiTipiSuperMaster(const QString& applicationFolder)
{
    // The terminal catalogue shares the project database's password (a setting).
    auto db = dao::OpenDatabase(AppPath(applicationFolder, QStringLiteral("Archivi\\Terminali.mdb")),
                                ";pwd=" + AppSettings::ProjectsPassword(), dao::Access::ReadOnly);
    // Ordering by ID fixes each type's position in the list. That position is the SuperMaster
    // value a unit stores, so the rows must come back in the same order every time.
    auto rs = db->OpenRecordset(QStringLiteral("SELECT Descrizione FROM SuperMaster ORDER BY ID"));
    const clsUtilities utilities;
    QStringList types;
    for (; !rs->EOF_(); rs->MoveNext())
        types << utilities.getField(*rs, QStringLiteral("Descrizione"));
    rs->Close();
    return types;
}

std::vector<VoceSuperMaster> leggiVociSuperMaster(const QString& applicationFolder, const QString& tipo)
{
    auto db = dao::OpenDatabase(AppPath(applicationFolder, QStringLiteral("\\Archivi\\SuperMaster.mdb")), {},
                                dao::Access::ReadOnly);
    // The type name is the bound parameter. A name with no rows gives an empty vector.
    auto rs = db->OpenRecordset(
        QStringLiteral("SELECT Cod, c1, c2, c3, c4, Prezzo FROM Catalogo WHERE Tipo = ? ORDER BY ID"),
        {tipo});
    const clsUtilities utilities;
    // Reads a text column through getField by its Latin-1 name, which keeps the push_back below
    // short.
    auto text = [&](const char* field) { return utilities.getField(*rs, QString::fromLatin1(field)); };
    std::vector<VoceSuperMaster> entries;
    for (; !rs->EOF_(); rs->MoveNext())
        entries.push_back({text("Cod"), text("c1"), text("c2"), text("c3"), text("c4"),
                           single(*rs, QStringLiteral("Prezzo"))});
    rs->Close();
    return entries;
}
