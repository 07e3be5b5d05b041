// Deleting a layer or a project: every row carrying the codes, every file of the drawing file
// set, nothing of the neighbours; files that cannot go are named to the user.
#include "layer_fixture.h"

#include <QFile>

namespace
{

const char* const kLayerTables[] = {"RetiCB", "RetiTL", "UInterne", "UEsterne", "Locali",
                                    "Pipe",   "Climb",  "Giunti",   "Layers"};

} // namespace

class LayerDeleteTest : public LayerTest
{
  protected:
    // One row in every layer table for the layer, and the whole drawing file set on disk.
    clsLayer& fullLayer(const QString& code)
    {
        clsLayer& layer = openNewLayer(code);
        for (const char* table : kLayerTables)
            if (QLatin1String(table) != QLatin1String("Layers"))
                db().Execute(
                    QStringLiteral("INSERT INTO %1 (codProgetto, codLayer) VALUES (?, ?)").arg(table),
                    {layer.codProgetto, layer.NomeLayer});
        for (const char* suffix : clsGRAVIK::fileSuffixes())
            for (const char* ext : {".dbf", ".ndx"}) {
                QFile file(sheetBase(layer) + suffix + ext);
                if (!file.exists()) {
                    file.open(QIODevice::WriteOnly);
                    file.write("x");
                }
            }
        return layer;
    }
};

TEST_F(LayerDeleteTest, ALayerLeavesNoRowAndNoFileAndTouchesNoNeighbour)
{
    clsLayer& other = fullLayer("B");
    const QStringList otherFiles = drawingFiles(other);
    clsLayer& doomed = fullLayer("A");
    ASSERT_EQ(drawingFiles(doomed).size(), 22);
    const QString doomedFile = doomed.NomeFileLayer();
    // The same layer code in another project.
    db().Execute("INSERT INTO UInterne (codProgetto, codLayer) VALUES ('P2', 'A')");

    ASSERT_TRUE(edificio->delLayer());
    EXPECT_EQ(edificio->nLayer, 1);
    EXPECT_EQ(edificio->curLayer, nullptr);
    EXPECT_EQ(edificio->getNomeLayer(1), "B");
    for (const char* table : kLayerTables) {
        EXPECT_EQ(rows(table, "P1", "A"), 0) << table;
        EXPECT_EQ(rows(table, "P1", "B"), 1) << table;
    }
    EXPECT_EQ(rows("UInterne", "P2", "A"), 1);
    EXPECT_TRUE(QDir(folder->Path() + "Progetti").entryList({doomedFile + "*"}).isEmpty());
    EXPECT_EQ(drawingFiles(other), otherFiles);
    EXPECT_TRUE(messages.Shown().empty());

    // A new layer never takes the deleted layer's id, so no stale file can attach to it.
    ASSERT_TRUE(edificio->addLayer("C"));
    ASSERT_TRUE(edificio->saveLayer());
    EXPECT_NE(edificio->curLayer->NomeFileLayer(), doomedFile);
}

TEST_F(LayerDeleteTest, AFileThatCannotBeDeletedIsNamedAndTheRestGo)
{
    clsLayer& layer = fullLayer("A");
    const QString blocked = sheetBase(layer) + "_base.dbf";
    QFile::remove(blocked);
    ASSERT_TRUE(QDir().mkdir(blocked)); // a folder of that name cannot be removed as a file

    ASSERT_TRUE(edificio->delLayer());
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_TRUE(messages.Shown()[0].prompt.contains(QDir::toNativeSeparators(blocked)));
    EXPECT_EQ(QDir(folder->Path() + "Progetti").entryList({"L*_*"}, QDir::Files), QStringList());
    EXPECT_EQ(rows("Layers", "P1", "A"), 0);
}

TEST_F(LayerDeleteTest, ARowDeleteThatFailsDeletesNothing)
{
    clsLayer& layer = fullLayer("A");
    const QStringList files = drawingFiles(layer);
    db().Execute("CREATE TRIGGER refuse BEFORE DELETE ON Giunti BEGIN SELECT RAISE(ABORT, 'locked'); END");

    EXPECT_FALSE(edificio->delLayer());
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].prompt, traduzioni->GetMessage("Avv09") + "\n\nA");
    EXPECT_EQ(edificio->nLayer, 1);
    for (const char* table : kLayerTables)
        EXPECT_EQ(rows(table, "P1", "A"), 1) << table;
    EXPECT_EQ(drawingFiles(layer), files);
}

TEST_F(LayerDeleteTest, AProjectLeavesNoRowAndNoFileOfAnyOfItsLayers)
{
    fullLayer("A");
    fullLayer("B");
    const QString project = "P1";
    db().Execute("INSERT INTO Progetti (codProgetto) VALUES (?)", {project});
    db().Execute("INSERT INTO Progetti (codProgetto) VALUES ('P2')");
    db().Execute("INSERT INTO Layers (codProgetto, codLayer) VALUES ('P2', 'A')");
    // A layer of the project the building does not hold.
    db().Execute("INSERT INTO Layers (codProgetto, codLayer) VALUES (?, 'Z')", {project});

    ASSERT_TRUE(edificio->delProject());
    EXPECT_EQ(edificio->nLayer, 0);
    for (const char* table : kLayerTables)
        EXPECT_EQ(db().OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE codProgetto = 'P1'").arg(table))
                      ->RecordCount(),
                  0)
            << table;
    EXPECT_EQ(db().OpenRecordset("SELECT * FROM Progetti")->RecordCount(), 1);
    EXPECT_EQ(rows("Layers", "P2", "A"), 1);
    EXPECT_EQ(QDir(folder->Path() + "Progetti").entryList({"L*_*"}, QDir::Files), QStringList());
}
