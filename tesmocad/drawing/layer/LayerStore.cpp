#include "drawing/layer/LayerStore.h"

#include "dao/dao.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/layer/SalvataggioDisegno.h"
#include "grvocx/grvocx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace
{

// Every table whose rows belong to one layer, with its layer column. Layers goes last.
struct LayerTable {
    const char* table;
    const char* layerColumn;
};
constexpr LayerTable kLayerTables[] = {
    {"RetiCB", "codLayer"},   {"RetiTL", "codLayer"}, {"UInterne", "codLayer"},
    {"UEsterne", "codLayer"}, {"Locali", "codLayer"}, {"Pipe", "CodLayer"},
    {"Climb", "codLayer"},    {"Giunti", "codLayer"}, {"Layers", "codLayer"},
};

// Lets the engine go of the files of the set before they are deleted, without writing what it
// held (it goes with the files): a file the engine kept bound would be written back by its next
// flush.
void releaseFromEngine(grvocx::Grvocx& engine, const QSet<QString>& baseNames)
{
    for (int number : engine.layerNumbers()) {
        const grvocx::DrawingLayer* layer = engine.layer(number);
        if (!layer || !layer->bound())
            continue;
        const QString name = QString::fromStdString(layer->base().filename().string()).toLower();
        if (baseNames.contains(name))
            engine.ReleaseLayer(number);
    }
}

} // namespace

namespace LayerStore
{

void deleteLayerRows(dao::Database& db, const QString& codProgetto, const QString& codLayer, int idLayer)
{
    auto others = db.OpenRecordset(
        QStringLiteral("SELECT COUNT(*) FROM Layers WHERE codProgetto = ? AND codLayer = ? AND ID <> ?"),
        {codProgetto, codLayer, idLayer});
    if (others->Value(0).toLongLong() > 0) {
        db.Execute(QStringLiteral("DELETE FROM Layers WHERE ID = ?"), {idLayer});
        return;
    }
    for (const LayerTable& t : kLayerTables)
        db.Execute(QStringLiteral("DELETE FROM %1 WHERE codProgetto = ? AND %2 = ?")
                       .arg(QLatin1String(t.table), QLatin1String(t.layerColumn)),
                   {codProgetto, codLayer});
}

int layerRowCount(dao::Database& db, const QString& codProgetto, const QString& codLayer)
{
    auto rs =
        db.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Layers WHERE codProgetto = ? AND codLayer = ?"),
                         {codProgetto, codLayer});
    return rs->Value(0).toInt();
}

void deleteProjectRows(dao::Database& db, const QString& codProgetto)
{
    for (const LayerTable& t : kLayerTables)
        db.Execute(QStringLiteral("DELETE FROM %1 WHERE codProgetto = ?").arg(QLatin1String(t.table)),
                   {codProgetto});
    db.Execute(QStringLiteral("DELETE FROM Progetti WHERE codProgetto = ?"), {codProgetto});
}

QList<int> projectLayerIds(dao::Database& db, const QString& codProgetto)
{
    QList<int> ids;
    auto rs = db.OpenRecordset(QStringLiteral("SELECT ID FROM Layers WHERE codProgetto = ? ORDER BY ID"),
                               {codProgetto});
    for (; !rs->EOF_(); rs->MoveNext())
        ids.append(rs->Value(0).toInt());
    return ids;
}

QStringList deleteFileSet(const QString& base, grvocx::Grvocx* engine)
{
    const QFileInfo baseInfo(QString(base).replace(QLatin1Char('\\'), QLatin1Char('/')));
    const QString baseName = baseInfo.fileName();
    QSet<QString> wantedBases;
    QSet<QString> wantedFiles;
    for (const char* suffix : clsGRAVIK::fileSuffixes()) {
        const QString name = (baseName + QLatin1String(suffix)).toLower();
        wantedBases.insert(name);
        wantedFiles.insert(name + QStringLiteral(".dbf"));
        wantedFiles.insert(name + QStringLiteral(".ndx"));
    }
    // What a save cut short may have left beside the set goes with it.
    for (const QString& work : SalvataggioDisegno::fileDiLavoro(baseName))
        wantedFiles.insert(work.toLower());
    if (engine)
        releaseFromEngine(*engine, wantedBases);

    QStringList notDeleted;
    const QDir folder = baseInfo.dir();
    for (const QString& entry : folder.entryList(
             {baseName + QLatin1Char('*')}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (!wantedFiles.contains(entry.toLower()))
            continue;
        // Anything of the set's name that cannot be removed (a folder among them) is named.
        const QString path = folder.filePath(entry);
        if (!QFile::remove(path))
            notDeleted.append(QDir::toNativeSeparators(path));
    }
    return notDeleted;
}

} // namespace LayerStore
