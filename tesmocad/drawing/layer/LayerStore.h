// Removal of a layer's or a project's stored data: the rows of every table that carries the
// codes, and the drawing file set of a layer. The row deletions run inside the caller's
// transaction; codes travel as bound parameters only.
#pragma once

#include <QString>
#include <QStringList>

namespace dao
{
class Database;
}
namespace grvocx
{
class Grvocx;
}

namespace LayerStore
{

// Deletes the layer whose Layers row has the id `idLayer`: its row, and the rows of
// (codProgetto, codLayer) in every other layer table. When another Layers row carries the same
// codes (left by an older version), the rows of the other tables may be its own: only the
// chosen Layers row goes.
void deleteLayerRows(dao::Database& db, const QString& codProgetto, const QString& codLayer, int idLayer);
// The number of Layers rows of (codProgetto, codLayer), those the program cannot read included.
int layerRowCount(dao::Database& db, const QString& codProgetto, const QString& codLayer);
// Deletes every row of the project: its layers' rows in every layer table, and its Progetti row.
void deleteProjectRows(dao::Database& db, const QString& codProgetto);
// The Layers IDs of the project's layers, which name their drawing file sets.
QList<int> projectLayerIds(dao::Database& db, const QString& codProgetto);

// Deletes every file of the drawing file set named by `base` (folder and "L" + seven-digit
// id): each suffix with ".dbf" and ".ndx", names compared without letter case. A file the
// engine still has bound is released first, so that the engine does not write it again later.
// Returns the files that exist but could not be deleted.
QStringList deleteFileSet(const QString& base, grvocx::Grvocx* engine);

} // namespace LayerStore
