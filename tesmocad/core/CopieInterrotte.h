// Drawing files of a layer copy, a project copy or an import that have not taken their layer's
// name yet: "L0000012_Blocchi.dbf.copia", "L0000012~import_Blocchi.dbf". Each of those commits
// its rows first and then gives the files their names, so a program killed in between leaves
// them behind, of rows committed or not. When the program starts, holding the folder's lock (no
// other program can be copying then), they are finished or undone by the rows the database holds.
#pragma once

#include <QString>
#include <QStringList>

namespace dao
{
class Database;
}

// The files of the folder `progetti` (the project folder) left by a copy or an import cut short:
// those of a layer that has its row in `db` (the rows were committed) take their layer's name
// when no file has it; the others are removed. Returns those that could be neither. Files of any
// other name are left alone; so is every file when the database cannot be read.
QStringList RiprendiCopieInterrotte(const QString& progetti, dao::Database& db);

// The step a copy or an import has reached once its rows are committed ("commesso", before its
// files take their names): a test ends the program there.
namespace CopieInterrotte
{
using OsservatorePassi = void (*)(const char* passo);
void osservaPassi(OsservatorePassi osservatore);
void passo(const char* nome);
} // namespace CopieInterrotte
