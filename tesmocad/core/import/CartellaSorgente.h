// The project folder of the other design program, as the import reads it: its project
// database "Progetti.mdb" and the drawing files of its layers. The folder often comes from a
// Windows disk, so its file names are matched without regard to letter case.
#pragma once

#include <QString>

#include <vector>

namespace import_sorgente
{

struct ProgettoSorgente {
    QString codice;
    QString denominazione;
};

// The path of the file of that name in the folder, in whatever letter case it is written
// there; empty when the folder has none.
QString trovaFile(const QString& folder, const QString& name);

// The path of the folder's project database; empty when it has none.
QString databaseProgetti(const QString& folder);

// Whether the file begins as a Jet or ACE database ("Standard Jet DB", "Standard ACE DB"),
// which the database layer cannot read.
bool eDatabaseJet(const QString& path);

// The projects of the database, ordered by the field `ordine` (checked against the table's own
// fields and quoted). A database error is a dao::Error.
std::vector<ProgettoSorgente> leggiProgetti(const QString& databasePath, const QString& password,
                                            const QString& ordine);

// A row of the window's project list: the code, four blanks and the name.
QString rigaElenco(const ProgettoSorgente& progetto);

} // namespace import_sorgente
