// Saving and loading a layer: every stored member comes back in its slot, layers and projects
// stay apart, a failed save or load changes no stored row.
#include "layer_compare.h"
#include "layer_fixture.h"

#include "dao/dao.h"
#include "forms/dialogs.h"

#include "plan/clsIndoorUnit.h"
#include "plan/clsLocale.h"
#include "plan/clsReti.h"
#include <QFile>
#include <QFileInfo>

class LayerStorageTest : public LayerTest
{
  protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        // A sheet is opened under Progetti/Lscratch before each test, so the tests that start from
        // addLayer have an open sheet to draw into.
        cad().ApriFoglioSchema(folder->Path() + "Progetti/Lscratch", 255, 255, 255);
    }
    // Layer "A" with three units, two C-Bus and one t-LAN network, saved.
    clsLayer& savedLayer()
    {
        // addLayer makes "A" the building's current layer, and the reference returned is to that
        // layer.
        EXPECT_TRUE(edificio->addLayer("A"));
        clsLayer& layer = *edificio->curLayer;
        // Each unit and each network is filled from a different number, so a member that comes
        // back in another's slot fails the comparisons.
        for (int n = 0; n < 3; ++n)
            fillUnit(placeUnit(layer, 10.0 * n, 0), n);
        EXPECT_TRUE(layer.addReteC_Bus("N1", "C-Bus"));
        EXPECT_TRUE(layer.addReteC_Bus("N2", "RS485"));
        EXPECT_TRUE(layer.addReteT_Lan("N3"));
        fillNetwork(layer.reteCB(1), 1);
        fillNetwork(layer.reteCB(2), 2);
        fillNetwork(layer.reteTL(1), 3);
        EXPECT_TRUE(edificio->saveLayer());
        return layer;
    }
};

TEST_F(LayerStorageTest, EverySavedMemberComesBackInItsSlot)
{
    const clsLayer& saved = savedLayer();
    // A layer built apart from the building, given only the project and layer codes, reads the
    // same rows.
    clsLayer fresh;
    fresh.codProgetto = "P1";
    fresh.NomeLayer = "A";
    fresh.loadLayer();

    ASSERT_EQ(fresh.nUI(), 3);
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        expectSameUnit(fresh.ui(k), saved.ui(k));
    }
    ASSERT_EQ(fresh.nRetiCB(), 2);
    ASSERT_EQ(fresh.nRetiTL(), 1);
    expectSameNetwork(fresh.reteCB(1), saved.reteCB(1));
    expectSameNetwork(fresh.reteCB(2), saved.reteCB(2));
    expectSameNetwork(fresh.reteTL(1), saved.reteTL(1));
    // A loaded network takes the path of the project database it was read from.
    EXPECT_TRUE(fresh.reteCB(1).DBPath.endsWith("Progetti/Progetti.mdb"));
}

TEST_F(LayerStorageTest, SlotOrderSurvivesSavingTwiceAfterADelete)
{
    clsLayer& layer = savedLayer();
    const QString first = layer.ui(1).IDGrafico;
    const QString third = layer.ui(3).IDGrafico;
    cad().IDSelected = layer.ui(2).IDGrafico;
    cad().layerSelected = clsGRAVIK::oLayerBlocchi;
    layer.eliminaEntity();
    ASSERT_TRUE(edificio->saveLayer());
    // The second save, with nothing changed in between, must neither duplicate nor reorder the
    // rows, as the count and order below check.
    ASSERT_TRUE(edificio->saveLayer());

    layer.loadLayer();
    ASSERT_EQ(layer.nUI(), 2);
    EXPECT_EQ(layer.ui(1).IDGrafico, first);
    EXPECT_EQ(layer.ui(2).IDGrafico, third);
    EXPECT_EQ(rows("UInterne", "P1", "A"), 2);
}

// A save of a layer that did not change since it was read or saved (closing it) writes no row:
// what another connection committed meanwhile stays. A change of units writes the layer's unit
// rows again, and the layer's own row only in the columns that changed.
TEST_F(LayerStorageTest, ASaveWithNothingChangedWritesNoRow)
{
    clsLayer& layer = savedLayer();
    // A second connection to the same database file commits changes behind the layer's back.
    const auto other = dao::OpenDatabase(folder->Path() + "Progetti/Progetti.mdb");
    other->Execute("INSERT INTO UInterne (codProgetto, codLayer, IDComponente) VALUES ('P1', 'A', 'X')");
    other->Execute("UPDATE Layers SET Descrizione = 'elsewhere' WHERE codProgetto = 'P1' AND codLayer = 'A'");
    const auto description = [&] {
        auto rs =
            db().OpenRecordset("SELECT Descrizione FROM Layers WHERE codProgetto = 'P1' AND codLayer = 'A'");
        return rs->Value(0).toString();
    };
    // Nothing has changed since savedLayer saved, so both the extra row and the new description
    // survive: 3 units plus X make 4.
    ASSERT_TRUE(edificio->saveLayer());
    EXPECT_EQ(rows("UInterne", "P1", "A"), 4);
    EXPECT_EQ(description(), QStringLiteral("elsewhere"));

    // Moving unit 1 marks the units as changed. The save rewrites the layer's unit rows as a set,
    // so X's row goes and 3 are left, while the description keeps the other connection's value.
    layer.ui(1).X += 1;
    ASSERT_TRUE(edificio->saveLayer());
    EXPECT_EQ(rows("UInterne", "P1", "A"), 3);
    EXPECT_EQ(description(), QStringLiteral("elsewhere")) << "a column this program did not change";
}

// Rooms drawn and deleted one after the other, each saved as it is made: the rooms table holds
// what the layer holds, and does not keep growing with every room that came and went.
TEST_F(LayerStorageTest, RoomsDrawnAndDeletedInARowDoNotGrowTheRoomsTable)
{
    clsLayer& layer = openNewLayer(QStringLiteral("A"));
    ASSERT_TRUE(edificio->saveLayer());
    const QString table = sheetBase(layer) + QLatin1String(clsGRAVIK::kSuffixLoc) + QStringLiteral(".dbf");
    const auto drawAndDelete = [&] {
        // The queued points, with the start at (0, 0), give the corners of an 8 by 10 outline.
        for (auto [px, py] : {std::pair{8.0, 0.0}, {8.0, 10.0}, {0.0, 10.0}})
            points.point(px, py);
        double x = 0, y = 0;
        layer.DrawLocale(x, y);
        ASSERT_EQ(layer.nLocali(), 1);
        cad().IDSelected = layer.locale(1).IDGrafico;
        cad().layerSelected = clsGRAVIK::oLayerLoc;
        layer.eliminaEntity();
        ASSERT_EQ(layer.nLocali(), 0);
    };
    drawAndDelete();
    // The table's size after one round is the bound; the test fails if deleted rooms go on taking
    // space in the .dbf file over twenty more rounds.
    const qint64 once = QFileInfo(table).size();
    for (int again = 0; again < 20; ++again)
        drawAndDelete();
    EXPECT_LE(QFileInfo(table).size(), once) << "the table keeps every room drawn and deleted";
}

TEST_F(LayerStorageTest, LayerRowKeepsItsIdAndFields)
{
    ASSERT_TRUE(edificio->addLayer("A"));
    clsLayer& layer = *edificio->curLayer;
    // -1 marks a layer that has no row yet.
    EXPECT_EQ(layer.IDLayer, -1);
    layer.Altezza = 3.25f;
    layer.UMSelected = 1;
    layer.StatoProgetto = 4;
    layer.BackGround = "fondo.dxf";
    layer.TipoImpianto = 2;
    layer.NumeroTubiImpianto = 4;
    ASSERT_TRUE(edificio->saveLayer());
    const int32_t id = layer.IDLayer;
    // The first save inserts the layer row and stores the new row's positive id on the layer.
    EXPECT_GT(id, 0);
    EXPECT_EQ(layer.Descrizione, "A"); // an empty description takes the code
    ASSERT_TRUE(edificio->saveLayer());
    EXPECT_EQ(layer.IDLayer, id); // the same row is edited
    EXPECT_EQ(db().OpenRecordset("SELECT * FROM Layers")->RecordCount(), 1);

    // Reloading the list leaves no layer current until one is chosen with setLayerIdx.
    edificio->loadLayers();
    ASSERT_EQ(edificio->nLayer, 1);
    EXPECT_EQ(edificio->curLayer, nullptr);
    const clsLayer& read = *edificio->layer(1);
    EXPECT_EQ(read.IDLayer, id);
    EXPECT_EQ(read.Descrizione, "A");
    // 3.25 is exact in binary, so the float comparison can be exact.
    EXPECT_EQ(read.Altezza, 3.25f);
    EXPECT_EQ(read.UMSelected, 1);
    EXPECT_EQ(read.StatoProgetto, 4);
    EXPECT_EQ(read.BackGround, "fondo.dxf");
    EXPECT_EQ(read.TipoImpianto, 2);
    EXPECT_EQ(read.NumeroTubiImpianto, 4);
}

TEST_F(LayerStorageTest, LayersAndProjectsNeverTouchEachOthersRows)
{
    // Codes with quote marks and SQL in them are codes like any other.
    const QString hostile = "X') OR ('1'='1";
    struct Case {
        QString project, layer;
    };
    // Each pair shares one code with another pair, and the hostile code holds a quote mark. Each
    // layer's rows are found only by both of its codes together.
    const Case cases[] = {{"P1", "A"}, {"P1", hostile}, {"P2", "A"}, {hostile, "A"}};
    for (const Case& c : cases) {
        clsLayer layer;
        layer.codProgetto = c.project;
        layer.NomeLayer = c.layer;
        layer.setCAD(&cad());
        // No rows exist yet for these codes, so the layer starts empty and ends with one unit and
        // one network.
        layer.loadLayer();
        double x = 1, y = 1;
        ASSERT_TRUE(layer.addUI(x, y, *buffer, "add", 1));
        ASSERT_TRUE(layer.addReteT_Lan("T"));
        layer.saveLayer();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE((c.project + "/" + c.layer).toStdString());
        clsLayer layer;
        layer.codProgetto = c.project;
        layer.NomeLayer = c.layer;
        layer.loadLayer();
        EXPECT_EQ(layer.nUI(), 1);
        EXPECT_EQ(layer.nRetiTL(), 1);
        // Layers are deleted in turn, and each later pair still reads one unit, so no earlier
        // eliminaLayer took rows of theirs.
        layer.eliminaLayer();
        EXPECT_EQ(rows("UInterne", c.project, c.layer), 0);
    }
}

TEST_F(LayerStorageTest, ASaveThatFailsHalfWayLeavesThePreviousRows)
{
    clsLayer& layer = savedLayer();
    const int32_t id = layer.IDLayer;
    fillUnit(layer.ui(1), 40);
    layer.Descrizione.clear();
    // The database refuses the t-LAN rows, the last table the save writes.
    db().Execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON RetiTL BEGIN SELECT RAISE(ABORT, 'disk is full'); END");

    // The save is undone as a whole: rows written before the refused t-LAN insert are not kept
    // either, as the reload below checks.
    EXPECT_FALSE(edificio->saveLayer());
    ASSERT_EQ(messages.Shown().size(), 1u);
    // The user's words and the layer; the database's own words go to the log only.
    EXPECT_EQ(messages.Shown()[0].prompt, traduzioni->GetMessage("Avv07") + "\n\nA");
    // The prompt holds the Avv07 text and the layer code; the trigger's "disk is full" stays out
    // of it.
    EXPECT_FALSE(messages.Shown()[0].prompt.contains("disk is full"));
    EXPECT_EQ(layer.IDLayer, id);
    EXPECT_EQ(layer.ui(1).Modello, "M40"); // the edit is still in memory

    clsLayer stored;
    stored.codProgetto = "P1";
    stored.NomeLayer = "A";
    stored.loadLayer();
    ASSERT_EQ(stored.nUI(), 3);
    // The first save stored "M0" for unit 1 from fillUnit(…, 0); the "M40" edit never reached the
    // table.
    EXPECT_EQ(stored.ui(1).Modello, "M0");
    EXPECT_EQ(stored.nRetiTL(), 1);
    EXPECT_EQ(db().OpenRecordset("SELECT Descrizione FROM Layers")->Value(0).toString(), "A");

    db().Execute("DROP TRIGGER refuse");
    // With the trigger dropped, the same in-memory layer saves, so a failed save leaves it able to
    // save again.
    EXPECT_TRUE(edificio->saveLayer());
    stored.loadLayer();
    EXPECT_EQ(stored.ui(1).Modello, "M40");
}

TEST_F(LayerStorageTest, ANewLayerNeverAdoptsFilesThatCarryItsId)
{
    clsLayer& first = openNewLayer(QStringLiteral("L1"));
    engine->SetCurrentLayer(clsGRAVIK::oLayerLoc);
    engine->AddLine("", 0, 0, 10, 0);
    const QString firstBase = sheetBase(first);
    ASSERT_TRUE(cad().ChiudiFoglioSchema(firstBase));
    // L1's drawing copied by hand under the name the next new layer gets.
    const int32_t next = first.IDLayer + 1;
    const QString nextName = clsLayer::nomeFileLayer(next);
    QStringList copied;
    for (const QString& name : drawingFiles(first)) {
        // Replaces L1's file stem with the next one in each name; for example, if L1 had id 1,
        // "L0000001" becomes "L0000002".
        const QString to = QString(name).replace(first.NomeFileLayer(), nextName);
        ASSERT_TRUE(QFile::copy(folder->File("Progetti/" + name), folder->File("Progetti/" + to)));
        copied << to;
    }
    ASSERT_FALSE(copied.isEmpty());

    clsLayer& second = openNewLayer(QStringLiteral("L2"));
    ASSERT_EQ(second.IDLayer, next);
    ASSERT_TRUE(cad().ChiudiFoglioSchema(sheetBase(second)));
    // The rooms drawing, where L1's line is: L2's own, without it.
    const QString rooms =
        QStringLiteral("Progetti/") + QLatin1String(clsGRAVIK::kSuffixLoc) + QStringLiteral(".dbf");
    QFile mine(folder->File(QString(rooms).replace("Progetti/", "Progetti/" + nextName)));
    QFile theirs(folder->File(QString(rooms).replace("Progetti/", "Progetti/" + first.NomeFileLayer())));
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly) && theirs.open(QIODevice::ReadOnly));
    // Identical bytes would mean L2 had opened the copied files holding L1's line.
    EXPECT_NE(mine.readAll(), theirs.readAll()) << "L2 shows L1's drawing";
}

TEST_F(LayerStorageTest, ANewLayerWhoseFirstSaveFailsStaysUnsaved)
{
    ASSERT_TRUE(edificio->addLayer("A"));
    db().Execute("CREATE TRIGGER refuse BEFORE INSERT ON UInterne BEGIN SELECT RAISE(ABORT, 'no room'); END");
    placeUnit(*edificio->curLayer, 0, 0);
    EXPECT_FALSE(edificio->saveLayer());
    // The whole first save is undone, the layer's own row included, so the layer keeps -1 and
    // Layers stays empty.
    EXPECT_EQ(edificio->curLayer->IDLayer, -1);
    EXPECT_EQ(db().OpenRecordset("SELECT * FROM Layers")->RecordCount(), 0);
}

TEST_F(LayerStorageTest, ALayerThatFailedToLoadKeepsItsModelAndIsNeverSavedOverItsRows)
{
    clsLayer& layer = savedLayer();
    // Text that cannot be read as a number in the Ordine column makes the next load throw.
    db().Execute("UPDATE UInterne SET Ordine = 'not a number' WHERE IDComponente = ?",
                 {layer.ui(3).IDGrafico});

    EXPECT_THROW(layer.loadLayer(), dao::Error);
    EXPECT_EQ(layer.nUI(), 3); // what it held stays
    // caricato false marks a layer whose load failed. saveLayer refuses such a layer, so the model
    // left in memory never overwrites its three stored rows.
    EXPECT_FALSE(layer.caricato());
    EXPECT_FALSE(edificio->saveLayer());
    EXPECT_EQ(rows("UInterne", "P1", "A"), 3);

    messages.Clear();
    edificio->loadLayers(); // the layer stays listed, the user is told
    ASSERT_EQ(edificio->nLayer, 1);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].prompt, traduzioni->GetMessage("Avv11") + "\n\nA");
    edificio->setLayerIdx(1);
    // Even when the layer is chosen after the list reload, the save is still refused and the rows
    // stay three.
    EXPECT_FALSE(edificio->saveLayer());
    EXPECT_EQ(rows("UInterne", "P1", "A"), 3);
}

TEST_F(LayerStorageTest, RoomsLoadWithEveryColumnTheRoomWrote)
{
    ASSERT_TRUE(edificio->addLayer("A"));
    clsLocale room;
    room.dbProgetti = &db();
    room.codProgetto = "P1";
    room.codLayer = "A";
    room.IDGrafico = "77";
    room.codLocale = "SALA";
    room.Descrizione = "Sala riunioni";
    room.PfRichiesta = 1.5f;
    room.PsRichiesta = 2.5f;
    room.PtRichiesta = 3.5f;
    room.hMaxEstate = 15;
    room.meseMaxEstate = 7;
    room.hMaxInverno = 8;
    room.meseMaxInverno = 1;
    room.TaEstate = 26.5f;
    room.TaInverno = 20.25f;
    room.sup = 42.125f;
    room.AltezzaMedia = 3.1f;
    room.UREstate = 55;
    // saveLocale writes the room's row and gives the room its IDLocale, which the load must read
    // back.
    room.saveLocale();

    clsLayer& layer = *edificio->curLayer;
    layer.loadLayer();
    ASSERT_EQ(layer.nLocali(), 1);
    // localeByKey looks a room up by its graphic id.
    const clsLocale* read = layer.localeByKey("77");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->IDLocale, room.IDLocale);
    EXPECT_EQ(read->codLocale, "SALA");
    EXPECT_EQ(read->Descrizione, "Sala riunioni");
    EXPECT_EQ(read->PfRichiesta, 1.5f);
    EXPECT_EQ(read->PsRichiesta, 2.5f);
    EXPECT_EQ(read->PtRichiesta, 3.5f);
    EXPECT_EQ(read->hMaxEstate, 15);
    EXPECT_EQ(read->meseMaxEstate, 7);
    EXPECT_EQ(read->hMaxInverno, 8);
    EXPECT_EQ(read->meseMaxInverno, 1);
    EXPECT_EQ(read->TaEstate, 26.5f);
    EXPECT_EQ(read->TaInverno, 20.25f);
    EXPECT_EQ(read->sup, 42.125f);
    EXPECT_EQ(read->AltezzaMedia, 3.1f);
    EXPECT_EQ(read->UREstate, 55);
    EXPECT_EQ(read->codProgetto, "P1");
    EXPECT_EQ(read->codLayer, "A");
    // Loaded rooms point at the layer's own database connection.
    EXPECT_EQ(read->dbProgetti, &layer.db());
}
