// What a copy of a layer or of a whole project is made of: rows copied inside one table under
// a new code, and the drawing file sets of the copied layers copied under their new ids.
//
// A copy is all or nothing. The caller opens one transaction around every row copy; the file
// copier remembers each file it made and removes them again unless the copy is confirmed, so
// a failure midway leaves neither rows nor files behind. Codes reach SQL only as bound
// parameters; table and column names come from the lists below and from the database itself.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <span>

namespace dao
{
class Database;
}

namespace CopiaArchivio
{

// The tables whose rows belong to a layer, Layers first (its new IDs name the copied files).
// Every one of them carries codProgetto and a layer-code column (Pipe spells it CodLayer).
std::span<const char* const> tabelleLayer();

// Copies the rows of `tabella` that `filtro` (a WHERE clause with ? placeholders, bound to
// `parametri`) selects, in the order they were written, with the column `colonna` set to
// `valore`. The autonumber key gets new values; every other column is copied as it is.
// Returns (old ID, new ID) for each copied row when the table has an autonumber ID, else
// nothing. A failure is a dao::Error; the caller's transaction undoes what was written.
QList<QPair<int, int>> copiaRighe(dao::Database& db, const QString& tabella, const QString& filtro,
                                  const QVariantList& parametri, const QString& colonna,
                                  const QVariant& valore);

// Copies drawing file sets in the project folder, and takes them away again when the copy is
// not confirmed (destruction without conferma()).
class CopiaFile
{
  public:
    // `cartella`: the folder of the layer files ("Progetti" below the application folder).
    explicit CopiaFile(QString cartella);
    ~CopiaFile();
    CopiaFile(const CopiaFile&) = delete;
    CopiaFile& operator=(const CopiaFile&) = delete;

    // Copies every file of the set of layer `daId` (each suffix, ".dbf" and its ".ndx") that
    // exists onto the set of layer `aId`. Files of `aId` left over from earlier are removed
    // first, so the copy holds what the source holds and nothing else. A file that cannot be
    // read, written or removed is a std::runtime_error naming it.
    void copiaInsieme(int daId, int aId);
    // The copy went through (its rows are committed): the files, copied under temporary
    // names, get their layer names. A file that cannot be renamed is a std::runtime_error
    // naming it.
    void conferma();

  private:
    QString cartella_;
    QStringList fatti_;
};

} // namespace CopiaArchivio
