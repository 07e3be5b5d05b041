// The whole road of a layer without a window: a new layer's sheet, units placed by clicks,
// networks drawn between them, a save, everything thrown away and read again by a fresh
// building, a unit moved, a unit deleted, and finally the layer deleted.
#include "layer_compare.h"
#include "layer_fixture.h"

#include "grvocx/layer_file.h"
#include "plan/clsIndoorUnit.h"
#include "plan/clsReti.h"

#include <QFileInfo>

namespace
{

std::string field(grvocx::Grvocx& engine, int drawingLayer, const QString& id, const char* name)
{
    engine.SetCurrentLayer(drawingLayer);
    engine.SeekEntity("E" + id.toStdString());
    return engine.Found() ? engine.GetField(name) : std::string("<none>");
}

// The ends of every line of a network on its drawing layer.
std::vector<std::array<double, 4>> lines(grvocx::Grvocx& engine, int drawingLayer, const QString& id)
{
    std::vector<std::array<double, 4>> out;
    for (const grvocx::Record& r : engine.layer(drawingLayer)->records())
        if (!r.deleted && r.kind == grvocx::kind::Line && r.id == id.toStdString())
            out.push_back({r.vx1, r.vy1, r.vx2, r.vy2});
    return out;
}

} // namespace

class LayerRoadTest : public LayerTest
{
  protected:
    // A click of the plan window in the unit-insertion mode.
    bool click(clsLayer& layer, double x, double y) { return layer.addUI(x, y, *buffer, "add", 0); }
};

TEST_F(LayerRoadTest, NewLayerToDeletedLayer)
{
    // A new layer: its sheet creates the drawing files, the blocks file holds the library.
    clsLayer* layer = &openNewLayer("PT");
    const QString base = sheetBase(*layer);
    for (const char* suffix : {"_Blocchi", "_Etichette", "_Ut", "_CBas", "_TLan", "_Loc"})
        EXPECT_TRUE(QFileInfo::exists(base + suffix + ".dbf")) << suffix;
    bool libraryInFile = false;
    for (const grvocx::Record& r : grvocx::readLayerFile((base + "_Blocchi").toStdString()).records)
        libraryInFile |= r.section == "B" && r.id == "TI";
    EXPECT_TRUE(libraryInFile);

    // Units placed by clicks, snapped to the step; a second unit on a taken spot is refused.
    ASSERT_TRUE(click(*layer, 0.1, -0.2));
    ASSERT_TRUE(click(*layer, 10.2, 0.1));
    EXPECT_FALSE(click(*layer, 10.1, -0.1));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].prompt, traduzioni->GetMessage("022"));
    ASSERT_TRUE(click(*layer, 10, 5));
    ASSERT_EQ(layer->nUI(), 3);
    EXPECT_EQ(std::pair(layer->ui(2).X, layer->ui(2).Y), std::pair(10.0f, 0.0f));
    clsIndoorUnit& u1 = layer->ui(1);
    clsIndoorUnit& u2 = layer->ui(2);
    clsIndoorUnit& u3 = layer->ui(3);

    // A C-Bus network from unit 1 to unit 2 and a t-LAN from unit 2 to unit 3.
    ASSERT_TRUE(layer->addReteC_Bus(u1.IDGrafico, "C-Bus"));
    double x1 = u1.X, y1 = u1.Y, x2 = u2.X, y2 = u2.Y;
    layer->curReteCB->drawlineCB(x1, y1, x2, y2, 0);
    layer->curReteCB->addTerminale();
    u1.IDCanBus = u2.IDCanBus = u1.IDGrafico;
    u1.MyAddress = u1.MyFatherAddress = 21;
    u2.MyAddress = 22;
    u2.MyFatherAddress = 21;
    u1.posCB = 1;
    u2.posCB = 2;
    ASSERT_TRUE(layer->addReteT_Lan(u2.IDGrafico));
    double x3 = u3.X, y3 = u3.Y;
    layer->curReteTL->drawlineTL(x2, y2, x3, y3, 0);
    layer->curReteTL->addTerminale();
    u2.IDT_Lan = u3.IDT_Lan = u2.IDGrafico;
    u2.posTL = 1;
    u3.posTL = 2;
    layer->setReteCBID(u1.IDGrafico);
    layer->setReteTLID(u2.IDGrafico);
    EXPECT_EQ(layer->reteCB(1).LungRete, 10.0f);
    EXPECT_EQ(layer->reteTL(1).LungRete, 5.0f);
    ASSERT_TRUE(edificio->saveLayer());

    // Everything thrown away; a fresh building reads the layer again.
    std::vector<clsIndoorUnit> units;
    for (int k = 1; k <= layer->nUI(); ++k)
        units.push_back(layer->ui(k));
    const clsReti cBus = layer->reteCB(1);
    const clsReti tLan = layer->reteTL(1);
    layer = readAgain(*layer);
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->nUI(), 3);
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        expectSameUnit(layer->ui(k), units[size_t(k - 1)]);
        EXPECT_EQ(layer->ui(k).CAD, &cad());
    }
    ASSERT_EQ(layer->nRetiCB(), 1);
    ASSERT_EQ(layer->nRetiTL(), 1);
    expectSameNetwork(layer->reteCB(1), cBus);
    expectSameNetwork(layer->reteTL(1), tLan);

    // Unit 2 is picked and moved by the user: its block and the line ends at it move with it,
    // and both networks are measured again.
    double px = 10, py = 0;
    ASSERT_TRUE(cad().RicercaEntity(px, py, 0, -1));
    layer->setUiGr();
    clsIndoorUnit* moved = layer->curui;
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->IDGrafico, units[1].IDGrafico);
    points.point(10.2, 19.9);
    ASSERT_TRUE(layer->spostaUnita());
    EXPECT_EQ(std::pair(moved->X, moved->Y), std::pair(10.0f, 20.0f));
    EXPECT_EQ(field(*engine, 20, moved->IDGrafico, "VX1"), "10");
    EXPECT_EQ(field(*engine, 20, moved->IDGrafico, "VY1"), "20");
    using Line = std::array<double, 4>;
    EXPECT_EQ(lines(*engine, 18, units[0].IDGrafico), std::vector<Line>({{0, 0, 10, 20}}));
    EXPECT_EQ(lines(*engine, 19, units[1].IDGrafico), std::vector<Line>({{10, 20, 10, 5}}));
    EXPECT_EQ(layer->reteCB(1).LungRete, 30.0f);
    EXPECT_EQ(layer->reteTL(1).LungRete, 15.0f);
    ASSERT_TRUE(edificio->saveLayer());

    // Unit 1 is deleted: its C-Bus network goes with it once saved.
    cad().IDSelected = units[0].IDGrafico;
    cad().layerSelected = clsGRAVIK::oLayerBlocchi;
    layer->eliminaEntity();
    ASSERT_TRUE(edificio->saveLayer());
    EXPECT_EQ(rows("RetiCB", "P1", "PT"), 0);
    EXPECT_EQ(rows("RetiTL", "P1", "PT"), 1);
    EXPECT_EQ(rows("UInterne", "P1", "PT"), 2);
    EXPECT_TRUE(lines(*engine, 18, units[0].IDGrafico).empty());

    // The layer is deleted: no row with its codes, no file of its set.
    const QString fileName = layer->NomeFileLayer();
    ASSERT_TRUE(edificio->delLayer());
    for (const char* table :
         {"RetiCB", "RetiTL", "UInterne", "UEsterne", "Locali", "Pipe", "Climb", "Giunti", "Layers"})
        EXPECT_EQ(rows(table, "P1", "PT"), 0) << table;
    EXPECT_TRUE(QDir(folder->Path() + "Progetti").entryList({fileName + "*"}).isEmpty());
    engine.reset(); // writes nothing back: the engine let go of the deleted files
    EXPECT_TRUE(QDir(folder->Path() + "Progetti").entryList({fileName + "*"}).isEmpty());
}
