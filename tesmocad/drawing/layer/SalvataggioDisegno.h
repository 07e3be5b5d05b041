// A layer's rows and its plan sheet's drawing files saved as one: both or neither, whatever
// ends the program meanwhile.
//
// The database commit is the one point where a save happens. Before it, every drawing layer of
// the sheet with changes is written beside its file ("<file>-salva"), and a note ("<sheet
// base>.salva", written whole or not at all) names those files and the fingerprint of the rows
// the save commits. After the commit the written files replace the sheet's and the note goes.
// A drawing layer whose rows keep the places they have in its table is written as an edit of the
// table in place instead (the records changed and added, grvocx::editLayerFile): the file
// written beside holds those records, the note their numbers, and after the commit they are
// written into the table. A save of rooms alone fingerprints the rooms' rows it wrote or
// deleted (by their keys), not the whole layer: a room drawn costs what the room costs.
// A program ended in between leaves the note: the next opening of the layer (riprendi) finds
// the fingerprint of the rows the database holds equal to the note's when the commit was made,
// and puts the written files in place; otherwise the commit was not made, and the written
// files go. Either way the sheet then holds the drawing of the rows the database holds.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace dao
{
class Database;
}
namespace grvocx
{
class Grvocx;
}

namespace SalvataggioDisegno
{

// The fingerprint of the layer's saved rows (indoor units, C-Bus and t-LAN networks, rooms) as the
// connection sees them: inside an open transaction, the rows it is about to commit.
QByteArray impronta(dao::Database& db, const QString& codProgetto, const QString& codLayer);
// The fingerprint of the rooms' rows of these keys (Locali.ID), as the connection sees them; a
// key without a row counts as such.
QByteArray improntaLocali(dao::Database& db, QList<int> ids);

// What a save's fingerprint covers: every row of the layer, or the rooms' rows of these keys.
struct Ambito {
    QString codProgetto, codLayer;
    std::optional<QList<int>> locali;
};

// The files of a save in progress: every drawing layer of the engine bound to a file of the
// sheet `base` that has changes, written whole or as an edit of its table; the fingerprint of
// the rows `ambito` names, taken on `db`, goes in the note, asked only when there is a file.
// Throws (grvocx::GrvocxError, std::runtime_error) when a file or the note cannot be written;
// what was written is removed again then.
class InAttesa
{
  public:
    // `soli`, when not empty, names the only drawing layers written (a save of the rooms alone).
    InAttesa(grvocx::Grvocx& engine, const QString& base, dao::Database& db, const Ambito& ambito,
             const QList<int>& soli = {});
    // Not made effective: the written files and the note go (the rows were not committed).
    ~InAttesa();
    InAttesa(const InAttesa&) = delete;
    InAttesa& operator=(const InAttesa&) = delete;

    // After the commit: the written files replace the sheet's, the engine has nothing of them
    // pending, the note goes. Throws std::runtime_error when a file cannot be put in place:
    // the note stays, and the next opening finishes the work.
    void rendiEffettivo();

  private:
    grvocx::Grvocx& engine_;
    QString base_;
    QStringList suffissi_; // of the layers written
    QStringList righe_;    // the note's line of each: the suffix, and for an edit its numbers
    QList<int> layers_;
    bool fatto_ = false;
};

enum class Ripresa {
    Nessuna,    // no save was left half done
    Completata, // its rows were committed: its drawing is in place now
    Annullata,  // its rows were not committed: its drawing is gone
};

// Finishes or undoes a save of the sheet `base` that the program could not finish, by the
// rows the database holds. Call it before the sheet's files are read.
Ripresa riprendi(dao::Database& db, const QString& codProgetto, const QString& codLayer, const QString& base);

// Every file a save may leave beside the sheet `base`: the note and the written files.
QStringList fileDiLavoro(const QString& base);

// The named steps of a save, in order, for a test that ends the program at one of them:
// "scritti" (the drawing files written beside the sheet, no note yet), "nota" (the note
// written, the rows not committed), "commesso" (the rows committed, no file in place),
// "spostato" (after each file put in place), "fatto" (every file in place, the note gone).
// Null (the default) observes nothing.
using OsservatorePassi = void (*)(const char* passo);
void osservaPassi(OsservatorePassi osservatore);

} // namespace SalvataggioDisegno
