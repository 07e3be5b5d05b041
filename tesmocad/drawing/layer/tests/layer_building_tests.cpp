// The building's layer slots: adding, choosing the current layer, deleting from the middle.
#include "layer_fixture.h"

#include "plan/clsIndoorUnit.h"
#include "plan/clsReti.h"

class LayerBuildingTest : public LayerTest
{
};

// Adding, refusing a repeated code, choosing by index and code, saving the view window, deleting
// the current layer and adding by an unknown code, all on one building.
TEST_F(LayerBuildingTest, SlotsStayPackedAndCodesUnique)
{
    // Before any layer there is no current one: empty name and description, id 0.
    EXPECT_EQ(edificio->NomeLayer(), "");
    EXPECT_EQ(edificio->DescrizioneLayer(), "");
    EXPECT_EQ(edificio->IDLayer(), 0);
    for (const char* code : {"A", "B", "C"})
        ASSERT_TRUE(edificio->addLayer(code));
    // A repeated code is refused and the count stays 3; the last added layer is current.
    EXPECT_FALSE(edificio->addLayer("B"));
    EXPECT_EQ(edificio->nLayer, 3);
    EXPECT_EQ(edificio->NomeLayer(), "C");

    // 0, an index past the 3 layers, and one past the layer limit all leave C current.
    for (int16_t outside : {0, 4, 101}) {
        edificio->setLayerIdx(outside);
        EXPECT_EQ(edificio->NomeLayer(), "C") << outside;
    }
    edificio->setLayer("B");
    // Code, colon, then the stored description, which is empty until the layer is saved.
    EXPECT_EQ(edificio->DescrizioneLayer(), "B: ");
    ASSERT_TRUE(edificio->saveLayer()); // no view: the engine's own window is stored
    EXPECT_EQ(edificio->curLayer->ViewXMax, engine->viewWindow().maxX);
    EXPECT_EQ(edificio->DescrizioneLayer(), "B: B");
    // Still no view, but a window chosen on the engine (a zoom): that window is stored.
    engine->ZoomWindow(10, 20, 110, 220);
    const grvocx::Box shown = engine->viewWindow();
    ASSERT_FALSE(shown.empty());
    ASSERT_TRUE(edificio->saveLayer());
    // Reads back from the Layers row what `saveLayer` stored after the zoom.
    auto row = db().OpenRecordset(QStringLiteral("SELECT ViewXMin, ViewYMin, ViewXMax, ViewYMax FROM Layers "
                                                 "WHERE codProgetto = 'P1' AND codLayer = 'B'"));
    EXPECT_DOUBLE_EQ(row->Value(0).toDouble(), shown.minX);
    EXPECT_DOUBLE_EQ(row->Value(1).toDouble(), shown.minY);
    EXPECT_DOUBLE_EQ(row->Value(2).toDouble(), shown.maxX);
    EXPECT_DOUBLE_EQ(row->Value(3).toDouble(), shown.maxY);
    EXPECT_DOUBLE_EQ(edificio->curLayer->ViewXMax, shown.maxX);
    // The recordset is closed before the layer's rows are deleted.
    row.reset();

    // Deleting B packs the slots: C moves to slot 2, slot 3 is empty and nothing is current.
    ASSERT_TRUE(edificio->delLayer());
    EXPECT_EQ(edificio->nLayer, 2);
    EXPECT_EQ(edificio->getNomeLayer(2), "C");
    EXPECT_EQ(edificio->layer(3), nullptr);
    EXPECT_EQ(edificio->curLayer, nullptr);

    edificio->setLayer("D"); // an unknown code adds the layer
    EXPECT_EQ(edificio->nLayer, 3);
    EXPECT_EQ(edificio->NomeLayer(), "D");
}

TEST_F(LayerBuildingTest, AHundredLayersAtMost)
{
    // Exactly `kMaxLayers` adds succeed; the next one is refused and the count stays at the limit.
    for (int i = 1; i <= clsEdificio::kMaxLayers; ++i)
        ASSERT_TRUE(edificio->addLayer(QString::number(i)));
    EXPECT_FALSE(edificio->addLayer("one more"));
    EXPECT_EQ(edificio->nLayer, clsEdificio::kMaxLayers);
}

TEST_F(LayerBuildingTest, LoadingAProjectWithoutLayersLeavesNone)
{
    ASSERT_TRUE(edificio->addLayer("A"));
    // With no project code, `loadLayers` keeps what is held; with a project that has no layer rows
    // it empties the building.
    edificio->codProgetto.clear();
    edificio->loadLayers(); // no project: the layers held stay
    EXPECT_EQ(edificio->nLayer, 1);
    edificio->setProgetto("EMPTY");
    edificio->loadLayers();
    EXPECT_EQ(edificio->nLayer, 0);
    EXPECT_EQ(edificio->curLayer, nullptr);
}

TEST_F(LayerBuildingTest, ColumnNamesNeverComeFromTheCaller)
{
    db().Execute("INSERT INTO Progetti (codProgetto, TeEstiva) VALUES ('P1', 31.5)");
    // The column name matches regardless of case; a name that is no column throws `dao::Error`; a
    // project without a row yields -100.
    EXPECT_EQ(edificio->GetDatoAmbiente("teestiva"), 31.5f);
    EXPECT_THROW(edificio->GetDatoAmbiente("1; DELETE FROM Progetti"), dao::Error);
    edificio->setProgetto("NONE");
    EXPECT_EQ(edificio->GetDatoAmbiente("TeEstiva"), -100);
}

TEST_F(LayerBuildingTest, ANudgedUnitTakesItsLineEndsAndItsNetworkLength)
{
    clsLayer& layer = openNewLayer("A");
    // Two units 10 apart joined by one C-bus line, the network named after unit a and b the
    // current unit.
    clsIndoorUnit& a = placeUnit(layer, 0, 0);
    clsIndoorUnit& b = placeUnit(layer, 10, 0);
    ASSERT_TRUE(layer.addReteC_Bus(a.IDGrafico, "C-Bus"));
    double x1 = 0, y1 = 0, x2 = 10, y2 = 0;
    layer.curReteCB->drawlineCB(x1, y1, x2, y2, 1);
    a.IDCanBus = b.IDCanBus = a.IDGrafico;
    layer.curui = &b;

    // b moves up 2.5; the expected length 12.5 is 10 + 2.5, not the straight distance of about
    // 10.31.
    ASSERT_TRUE(layer.spostaUnitaArrow(0, 2.5));
    EXPECT_EQ(std::pair(b.X, b.Y), std::pair(10.0f, 2.5f));
    EXPECT_EQ(layer.reteCB(1).LungRete, 12.5f);
    EXPECT_EQ(layer.curui, &b);

    // The scripted point input refuses the next point, so `spostaUnita` returns false and b stays
    // where the nudge left it.
    points.cancel(); // a cancelled move changes nothing
    EXPECT_FALSE(layer.spostaUnita());
    EXPECT_EQ(std::pair(b.X, b.Y), std::pair(10.0f, 2.5f));
}
