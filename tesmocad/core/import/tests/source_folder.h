// A project folder of the other design program, made by the test: its "Progetti.mdb" with the
// tables the import reads (Progetti, Layers, Terminali, Uinterne, UEsterne, Locali) and the
// room drawing files of its layers, written through the drawing engine.
#pragma once

#include <QString>
#include <QVariant>

#include <memory>

namespace dao
{
class Database;
}

// The project the tests import: code "VR01", two layers with source IDs 5 ("PT", centimetres)
// and 7 ("P1", metres). PT holds terminals T1 (with fan-coil data) and T2 (without) and outdoor
// unit UE1; P1 holds terminal T3 (with fan-coil data). A fan-coil row "T1" of layer P1 belongs
// to no terminal of PT. One room per layer; the room file of layer 7 is written in lower case.
// Project "AB07" (no layers) sorts before it in the list.
struct SourceLayer {
    qint64 id;
    const char* code;
    int umSelected;
    double viewXMin, viewYMin, viewXMax, viewYMax;
    const char* roomId;
    const char* roomFile; // base name of the room drawing file in the folder
};
inline constexpr SourceLayer kSourceLayers[] = {
    {5, "PT", 1, 0, 0, 2000, 1500, "R-PT", "L0000005_Loc"},
    {7, "P1", 2, -5, -3, 40, 25, "R-P1", "l0000007_loc"},
};

struct SourceTerminal {
    const char* layer;
    const char* id;
    double x, y;
    const char* modello; // fan-coil model; nullptr: no fan-coil row
};
inline constexpr SourceTerminal kSourceTerminals[] = {
    {"PT", "T1", 100, 200, "FC-200"},
    {"PT", "T2", 300, 200, nullptr},
    {"P1", "T3", 10, 5, "FC-400"},
};

class SourceFolder
{
  public:
    // Creates the folder, its database with the tables and the two projects.
    explicit SourceFolder(const QString& path);
    ~SourceFolder();

    const QString& Path() const { return path_; }
    QString DatabasePath() const;
    dao::Database& db() { return *db_; }

    // A whole copy of the database at `path` (the open database keeps recent rows in its
    // journal, so a plain file copy could miss them).
    void CopyDatabaseTo(const QString& path) const;

  private:
    void createTables();
    void addProjects();
    void writeRoomFile(const SourceLayer& layer);

    QString path_;
    std::shared_ptr<dao::Database> db_;
};

// A count of the rows of `table` with codProgetto = code in a database file.
int CountRows(const QString& databasePath, const QString& table, const QString& code);
