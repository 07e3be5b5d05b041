/*
 * Finds files in the source project folder whatever their letter case and tells Jet or ACE
 * databases apart by their header signature. It also lists the projects of Progetti.mdb, ordered
 * by a caller-chosen field that is first matched against the table's real columns. Each row
 * becomes a ProgettoSorgente, which rigaElenco turns into a line of the window's list.
 */
#include "core/import/CartellaSorgente.h"

#include "core/import/CampiRecordset.h"
#include "dao/dao.h"

#include <QDir>
#include <QFile>

namespace import_sorgente
{

QString trovaFile(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    // The exact name is tried first; only when it misses is the directory listed, hidden files
    // included, and the first case-insensitive match taken.
    if (QFileInfo(dir.filePath(name)).isFile())
        return dir.filePath(name);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

QString databaseProgetti(const QString& folder)
{
    return trovaFile(folder, QStringLiteral("Progetti.mdb"));
}

bool eDatabaseJet(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The signature follows a four-byte page header.
    const QByteArray header = file.read(32);
    // Only a match at offset 4 counts: the signature elsewhere in the first 32 bytes, or a shorter
    // file, gives false.
    return header.indexOf("Standard Jet DB") == 4 || header.indexOf("Standard ACE DB") == 4;
}

std::vector<ProgettoSorgente> leggiProgetti(const QString& databasePath, const QString& password,
                                            const QString& ordine)
{
    auto db = dao::OpenDatabase(databasePath, QStringLiteral(";pwd=") + password, dao::Access::ReadOnly);
    const QString table = QStringLiteral("Progetti");
    // The order field goes into the statement's text: only a field the table really has.
    QString orderField;
    // When several columns match ignoring case, the last one found is used.
    for (const auto& f : db->Fields(table))
        if (f.name.compare(ordine, Qt::CaseInsensitive) == 0)
            orderField = f.name;
    if (orderField.isEmpty())
        throw dao::Error(QStringLiteral("Table %1 has no field %2").arg(table, ordine));
    QString quoted = orderField;
    // Double quotes inside the name are doubled, so the name cannot close the quoted identifier
    // early.
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));

    auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM Progetti ORDER BY \"%1\"").arg(quoted));
    std::vector<ProgettoSorgente> projects;
    // A row without CodProgetto stops the whole listing with an ErroreImport, while a missing
    // Denominazione gives an empty name.
    for (; !rs->EOF_(); rs->MoveNext())
        projects.push_back({import_campi::valoreRichiesto(*rs, QStringLiteral("CodProgetto")).toString(),
                            import_campi::valoreCampo(*rs, QStringLiteral("Denominazione")).toString()});
    rs->Close();
    return projects;
}

QString rigaElenco(const ProgettoSorgente& progetto)
{
    return progetto.codice + QStringLiteral("    ") + progetto.denominazione;
}

} // namespace import_sorgente
