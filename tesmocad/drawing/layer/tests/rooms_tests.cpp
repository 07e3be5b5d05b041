// Rooms drawn with scripted points, divided with a scripted split control, units assigned to
// the room they stand in, and all of it read back by a fresh building.
#include "drawing/layer/tests/plant_fixture.h"
#include "drawing/layer/tests/scripted_splitter.h"

#include "dao/dao.h"
#include "plan/clsLocale.h"

#include <QFile>
#include <QMap>

namespace
{

class LayerRoomTest : public PlantTest
{
  protected:
    // A 20 x 10 room with its lower left corner at the origin; it is curLocale.
    clsLocale& drawRoom()
    {
        for (auto [px, py] : {std::pair{20.0, 0.0}, {20.0, 10.0}, {0.0, 10.0}})
            points.point(px, py);
        double x = 0, y = 0;
        layer->DrawLocale(x, y);
        EXPECT_NE(layer->curLocale, nullptr);
        return *layer->curLocale;
    }
    // Cuts curLocale at x = 10 with the split control's answer `result`.
    void divide(int32_t result = RoomSplitter::kDone, bool keepParentPiece = true)
    {
        splitter.result = result;
        splitter.cutX = 10;
        splitter.keepParentPiece = keepParentPiece;
        layer->AUX = &splitter;
        const auto pieces = cad().ClearAreaDivisioni(sheetBase(*layer));
        double x = 15, y = 5;
        layer->DividiLocale(x, y);
    }
    int roomRows() const
    {
        return rows(QStringLiteral("Locali"), QStringLiteral("P1"), QStringLiteral("L1"));
    }
    bool hasRow(int32_t id) const
    {
        auto rs = db().OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Locali WHERE ID = ?"), {id});
        return rs->Value(0).toInt() == 1;
    }

    ScriptedSplitter splitter;
};

} // namespace

TEST_F(LayerRoomTest, DrawnRoomIsNamedAfterItsPolygonAndHasItsRow)
{
    clsLocale& room = drawRoom();
    ASSERT_EQ(layer->nLocali(), 1);
    EXPECT_FALSE(room.IDGrafico.isEmpty());
    EXPECT_EQ(room.codLocale, room.IDGrafico);
    EXPECT_EQ(room.Descrizione, room.IDGrafico);
    EXPECT_FLOAT_EQ(room.sup, 200);
    EXPECT_TRUE(hasRow(room.IDLocale));
}

TEST_F(LayerRoomTest, DrawingWithoutPolygonAddsNoRoom)
{
    points.point(20, 0); // one edge, then the input ends
    double x = 0, y = 0;
    layer->DrawLocale(x, y);
    EXPECT_EQ(layer->nLocali(), 0);
    EXPECT_EQ(layer->curLocale, nullptr);
    EXPECT_EQ(roomRows(), 0);
}

TEST_F(LayerRoomTest, DividedRoomIsReplacedByItsPiecesWithTheirRows)
{
    clsLocale& old = drawRoom();
    const QString oldId = old.IDGrafico;
    const int32_t oldRow = old.IDLocale;
    divide();

    ASSERT_EQ(layer->nLocali(), 2);
    EXPECT_EQ(layer->localeByKey(oldId), nullptr);
    clsLocale& left = layer->locale(1);
    clsLocale& right = layer->locale(2);
    EXPECT_NE(left.IDGrafico, oldId);
    EXPECT_NE(right.IDGrafico, oldId);
    EXPECT_EQ(layer->curLocale, &right);
    EXPECT_FLOAT_EQ(left.sup, 100);
    EXPECT_FLOAT_EQ(right.sup, 100);
    // The old room's row went with it; each piece has its own.
    EXPECT_FALSE(hasRow(oldRow));
    EXPECT_TRUE(hasRow(left.IDLocale));
    EXPECT_TRUE(hasRow(right.IDLocale));
    EXPECT_EQ(roomRows(), 2);
    EXPECT_EQ(records(clsGRAVIK::oLayerLoc).size(), 2u);
    EXPECT_EQ(engine->CurrentLayer(), clsGRAVIK::oLayerBase);
    EXPECT_EQ(splitter.parentLayerName, "0");
    EXPECT_EQ(splitter.childLayerName, "0");
    EXPECT_DOUBLE_EQ(splitter.tolerance, 0.001);
}

// Rooms drawn in one save that takes the rooms drawing reach disk with it: rows and outlines
// of all of them when it is concluded, none when it ends without (its rows rolled back, the
// drawing files as they were all along, also while it was under way).
TEST_F(LayerRoomTest, RoomsDrawnInOneSaveReachDiskTogetherOrNotAtAll)
{
    const auto filesNow = [&] {
        QMap<QString, QByteArray> contents;
        for (const QString& name : drawingFiles(*layer)) {
            QFile file(folder->Path() + "Progetti/" + name);
            contents[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
        }
        return contents;
    };
    int drawn = 0;
    for (const bool concluded : {true, false}) {
        SCOPED_TRACE(concluded ? "concluded" : "ended without");
        const auto before = filesNow();
        {
            clsLayer::Salvataggio salvataggio(*layer, {clsGRAVIK::oLayerLoc});
            for (int r = 0; r < 3; ++r) {
                const double left = 30.0 * (drawn + r);
                for (auto [px, py] : {std::pair{left + 20, 0.0}, {left + 20, 10.0}, {left, 10.0}})
                    points.point(px, py);
                double x = left, y = 0;
                layer->DrawLocale(x, y);
            }
            EXPECT_EQ(filesNow(), before);
            if (concluded)
                salvataggio.concludi();
        }
        if (concluded) {
            drawn += 3;
        } else {
            EXPECT_EQ(filesNow(), before);
            cad().scartaModifiche(); // the outlines still shown, closed without a save
        }
        EXPECT_EQ(roomRows(), drawn);
        layer = readAgain(*layer);
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->nLocali(), drawn);
        EXPECT_EQ(records(clsGRAVIK::oLayerLoc).size(), size_t(drawn));
    }
}

// The divided room lives on in its first piece, so that no unit is left in a room that is gone;
// the units standing in the other piece move to it.
TEST_F(LayerRoomTest, DividedRoomKeepsItsCodeAndItsUnitsFindTheirPiece)
{
    clsLocale& room = drawRoom();
    room.codLocale = QStringLiteral("R1");
    room.Descrizione = QStringLiteral("Kitchen");
    room.AltezzaMedia = 3.1f;
    room.saveLocale();
    clsIndoorUnit& inLeft = unit(5, 5, {.room = QStringLiteral("R1")});
    clsIndoorUnit& inRight = unit(15, 5, {.room = QStringLiteral("R1")});
    clsIndoorUnit& elsewhere = unit(40, 40, {.room = QStringLiteral("R9")});
    divide();

    ASSERT_EQ(layer->nLocali(), 2);
    const clsLocale& left = layer->locale(1);
    const clsLocale& right = layer->locale(2);
    EXPECT_EQ(left.codLocale, QStringLiteral("R1"));
    EXPECT_EQ(left.Descrizione, QStringLiteral("Kitchen"));
    EXPECT_FLOAT_EQ(left.AltezzaMedia, 3.1f);
    EXPECT_FLOAT_EQ(left.sup, 100);
    EXPECT_NE(right.codLocale, QStringLiteral("R1"));
    EXPECT_EQ(inLeft.IDLocale, QStringLiteral("R1"));
    EXPECT_EQ(inRight.IDLocale, right.codLocale);
    EXPECT_EQ(elsewhere.IDLocale, QStringLiteral("R9")) << "a unit of another room is left alone";
    auto rs = db().OpenRecordset(
        QStringLiteral("SELECT Descrizione FROM Locali WHERE codLayer = 'L1' AND codLocale = 'R1'"));
    ASSERT_FALSE(rs->EOF_());
    EXPECT_EQ(rs->Value(0).toString(), QStringLiteral("Kitchen"));
}

TEST_F(LayerRoomTest, CutLeavingOnePieceGivesOneRoom)
{
    drawRoom();
    divide(RoomSplitter::kDone, false);
    ASSERT_EQ(layer->nLocali(), 1);
    EXPECT_FLOAT_EQ(layer->locale(1).sup, 100);
    EXPECT_EQ(roomRows(), 1);
}

TEST_F(LayerRoomTest, CutThatDoesNotCompleteChangesNothing)
{
    for (int32_t result :
         {RoomSplitter::kCancelled, RoomSplitter::kInvalidGeometry, RoomSplitter::kNoPiece}) {
        SCOPED_TRACE(result);
        layer->curLocale = nullptr;
        if (layer->nLocali() == 0)
            drawRoom();
        clsLocale& room = layer->locale(1);
        layer->curLocale = &room;
        divide(result);
        EXPECT_EQ(layer->nLocali(), 1);
        EXPECT_EQ(layer->curLocale, &room);
        EXPECT_TRUE(hasRow(room.IDLocale));
        EXPECT_EQ(records(clsGRAVIK::oLayerLoc).size(), 1u);
        EXPECT_EQ(engine->CurrentLayer(), clsGRAVIK::oLayerBase);
    }
}

TEST_F(LayerRoomTest, DividedRoomAndItsUnitsComeBackInAFreshBuilding)
{
    drawRoom();
    clsIndoorUnit& inLeft = unit(5, 5);
    clsIndoorUnit& inRight = unit(15, 5);
    clsIndoorUnit& outside = unit(40, 40);
    clsIndoorUnit& onEdge = unit(20, 5); // on the outline: found through the circle around it
    divide();
    EXPECT_TRUE(layer->assegnaUI_a_Locali_Area());

    const QString left = layer->locale(1).codLocale;
    const QString right = layer->locale(2).codLocale;
    EXPECT_EQ(inLeft.IDLocale, left);
    EXPECT_EQ(inRight.IDLocale, right);
    EXPECT_EQ(outside.IDLocale, QStringLiteral("-"));
    EXPECT_EQ(onEdge.IDLocale, right);
    EXPECT_EQ(layer->contaUILocale(left), 1);
    EXPECT_EQ(layer->getIDGraficoLocale(right), layer->locale(2).IDGrafico);

    ASSERT_TRUE(edificio->saveLayer());
    layer = readAgain(*layer);
    ASSERT_TRUE(layer);

    ASSERT_EQ(layer->nLocali(), 2);
    EXPECT_EQ(layer->locale(1).codLocale, left);
    EXPECT_EQ(layer->locale(2).codLocale, right);
    ASSERT_EQ(layer->nUI(), 4);
    EXPECT_EQ(layer->ui(1).IDLocale, left);
    EXPECT_EQ(layer->ui(2).IDLocale, right);
    EXPECT_EQ(layer->ui(3).IDLocale, QStringLiteral("-"));
    // The pieces' polygons are in the drawing: assigning again gives the same rooms.
    layer->ui(1).IDLocale = QStringLiteral("-");
    layer->assegnaUI_a_Locali_Area();
    EXPECT_EQ(layer->ui(1).IDLocale, left);
    EXPECT_EQ(records(clsGRAVIK::oLayerLoc).size(), 2u);
}

TEST_F(LayerRoomTest, LookupsByPositionAndRowId)
{
    clsLocale& room = drawRoom();
    layer->setLocaleIdx(2);
    EXPECT_EQ(layer->curLocale, nullptr);
    layer->setLocaleIdx(1);
    EXPECT_EQ(layer->curLocale, &room);
    layer->setLocaleIdLocale(room.IDLocale + 100);
    EXPECT_EQ(layer->curLocale, &room);
    layer->curLocale = nullptr;
    layer->setLocaleIdLocale(room.IDLocale);
    EXPECT_EQ(layer->curLocale, &room);
    EXPECT_EQ(layer->getIDGraficoLocale(QStringLiteral("nothing")), QString());
}
