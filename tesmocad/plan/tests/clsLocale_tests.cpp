/*
 * Tests clsLocale: its starting values, the check that refuses an edge lying back along the last
 * one, saveLocale inserting a row in Locali and then updating it, drawing a room from scripted
 * input points (closing, area, colour, refused edges, Escape, Ortho) and taking over an existing
 * polygon. The drawing tests queue points and a cancel on `input` before disegnoLocale runs, and
 * read the result from the room, the Locali table, the drawn layers and the message boxes.
 */
#include "records_fixture.h"

#include "plan/clsLocale.h"

namespace
{
// The prompts expected verbatim for a zero-length edge and for an edge over an existing one.
const QString kSameEnds = "Gli estremi della linea coincidono. Controllare il valore dello SNAP";
const QString kOverlap = "La linea si sovrappone ad una già esistente. Controllare il valore dello SNAP";
} // namespace

// Binds the room to the recording CAD and database with project P1 and layer L1; codLocale and
// Descrizione start as a copy of IDGrafico.
class RoomTest : public RecordsTest
{
  protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        room.CAD = &cad;
        room.dbProgetti = db.get();
        room.codProgetto = "P1";
        room.codLayer = "L1";
        room.codLocale = room.IDGrafico;
        room.Descrizione = room.IDGrafico;
    }
    // Counts every row of Locali by walking the recordset to EOF.
    int rows() const
    {
        auto rs = db->OpenRecordset("SELECT ID FROM Locali");
        int n = 0;
        for (; !rs->EOF_(); rs->MoveNext())
            ++n;
        return n;
    }
    std::unique_ptr<dao::Recordset> row(int id) const
    {
        return db->OpenRecordset("SELECT * FROM Locali WHERE ID = ?", {id});
    }
    std::vector<QString> shown() const
    {
        std::vector<QString> out;
        for (const auto& m : boxes.Shown())
            out.push_back(m.prompt);
        return out;
    }
    clsLocale room;
};

TEST(RoomRecord, StartsWithoutARow)
{
    clsLocale r;
    EXPECT_EQ(r.Name, "Locale");
    EXPECT_EQ(r.IDLocale, 0);
    EXPECT_EQ(r.codLocale, "-");
    EXPECT_FLOAT_EQ(r.AltezzaMedia, 2.7f);
    EXPECT_TRUE(r.Vertici.empty());
}

TEST(RoomRecord, TellsOverlappingEdgesFromContinuingOnes)
{
    clsLocale r;
    // The last edge drawn runs from (0, 0) to (1, 0).
    r.Vertici = {{0, 0}, {1, 0}};
    const struct {
        clsPoint p1, p2;
        bool overlap;
    } cases[] = {
        {{1, 0}, {0.5, 0}, true},  // back along the last edge
        {{1, 0}, {2, 0}, false},   // continues it
        {{1, 0}, {1, 1}, false},   // turns
        {{-1, 0}, {-3, 0}, false}, // same line, apart
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.overlapsDrawnEdge(c.p1, c.p2), c.overlap) << c.p2.X << "," << c.p2.Y;
    // A vertical edge and a diagonal of slope -1 through the same value are not one line.
    r.Vertici = {{1, 0}, {1, 1}};
    EXPECT_FALSE(r.overlapsDrawnEdge({1, 1}, {0, 2}));
    // Going back down the vertical edge from (1, 1) to (1, 0.5) does overlap it.
    EXPECT_TRUE(r.overlapsDrawnEdge({1, 1}, {1, 0.5}));
}

TEST_F(RoomTest, SavingAddsOneRowAndThenEditsIt)
{
    room.IDGrafico = "77";
    // Empty code and description are filled from IDGrafico "77" when the room is saved.
    room.codLocale = "";
    room.Descrizione = "";
    room.PfRichiesta = 1.5f;
    room.UREstate = 50;
    room.sup = 12;
    room.saveLocale();
    ASSERT_GT(room.IDLocale, 0);
    EXPECT_EQ(room.codLocale, "77");
    EXPECT_EQ(room.Descrizione, "77");
    auto rs = row(room.IDLocale);
    EXPECT_EQ(rs->Value("IDComponente").toString(), "77");
    EXPECT_EQ(rs->Value("codProgetto").toString(), "P1");
    EXPECT_EQ(rs->Value("codLayer").toString(), "L1");
    EXPECT_FLOAT_EQ(rs->Value("Pf").toFloat(), 1.5f);
    EXPECT_EQ(rs->Value("UR").toInt(), 50);
    EXPECT_FLOAT_EQ(rs->Value("sup").toFloat(), 12);
    // The height stored is the default 2.7.
    EXPECT_FLOAT_EQ(rs->Value("Altezza").toFloat(), 2.7f);

    const int id = room.IDLocale;
    room.Descrizione = "Office";
    room.saveLocale();
    // A second save keeps the id and updates the same row instead of adding one.
    EXPECT_EQ(room.IDLocale, id);
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(row(id)->Value("Descrizione").toString(), "Office");
}

TEST_F(RoomTest, DrawingARoomClosesMeasuresAndStoresIt)
{
    // Two points and a cancel from the start (0.1, -0.1) close the triangle (0, 0), (4, 0), (4,
    // 3): area 4 * 3 / 2 = 6 and four vertices, the first repeated at the end.
    input.point(4, 0);
    input.point(4, 3);
    input.cancel();
    double x = 0.1, y = -0.1;
    room.disegnoLocale(x, y);
    ASSERT_FALSE(room.IDGrafico.isEmpty());
    EXPECT_FLOAT_EQ(room.sup, 6);
    ASSERT_GT(room.IDLocale, 0);
    EXPECT_FLOAT_EQ(row(room.IDLocale)->Value("sup").toFloat(), 6);
    EXPECT_EQ(row(room.IDLocale)->Value("IDComponente").toString(), room.IDGrafico);
    EXPECT_EQ(records(5, "POLYGON").size(), 1u);
    // The room's polygon is drawn on layer 5 in colour 31.
    EXPECT_EQ(engine.layer(5)->entityColors.at(room.IDGrafico.toStdString()), 31);
    EXPECT_EQ(room.Vertici.size(), 4u);
    EXPECT_TRUE(shown().empty());

    // The room is the entity at a point inside it.
    double ix = 3, iy = 1, ox = -3, oy = 1;
    // (3, 1) lies inside the triangle, since its top at x = 3 is at y = 2.25; (-3, 1) lies
    // outside.
    EXPECT_TRUE(room.isInternalPoint(ix, iy));
    EXPECT_FALSE(room.isInternalPoint(ox, oy));
}

TEST_F(RoomTest, RefusedEdgesAreExplainedAndAShortDrawingStoresNothing)
{
    input.point(0.2, 0.2); // snapped back onto the first point
    input.point(1, 0);
    input.point(0.5, 0); // back along the first edge
    input.cancel();
    double x = 0, y = 0;
    room.disegnoLocale(x, y);
    // Each refused edge shows its prompt and beeps once, in the order drawn.
    EXPECT_EQ(shown(), (std::vector<QString>{kSameEnds, kOverlap}));
    EXPECT_EQ(beeps.Count(), 2);
    // With only one accepted edge, nothing is drawn as a room and no row is stored.
    EXPECT_TRUE(room.IDGrafico.isEmpty());
    EXPECT_EQ(room.IDLocale, 0);
    EXPECT_EQ(rows(), 0);
}

TEST_F(RoomTest, EscapeAtTheFirstPointLeavesNoRoom)
{
    input.cancel();
    double x = 0, y = 0;
    room.disegnoLocale(x, y);
    // Cancelling at once leaves no id, no row and nothing on layer 5.
    EXPECT_TRUE(room.IDGrafico.isEmpty());
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(records(5).empty());
}

TEST_F(RoomTest, OrthoStraightensEachEdge)
{
    cad.Ortho = true;
    input.point(3, 2); // horizontal: (3, 0)
    input.point(5, 4); // from (3, 0) by (2, 4): vertical to (3, 4)
    input.cancel();
    double x = 0, y = 0;
    room.disegnoLocale(x, y);
    ASSERT_EQ(room.Vertici.size(), 4u);
    EXPECT_EQ(std::pair(room.Vertici[1].X, room.Vertici[1].Y), std::pair(3.0, 0.0));
    EXPECT_EQ(std::pair(room.Vertici[2].X, room.Vertici[2].Y), std::pair(3.0, 4.0));
    // The straightened triangle (0, 0), (3, 0), (3, 4) has area 3 * 4 / 2 = 6.
    EXPECT_FLOAT_EQ(room.sup, 6);
}

TEST_F(RoomTest, TakingOverADivisionPieceStoresItsArea)
{
    // A 2 by 5 polygon is built on layer 5 from four lines sharing one id.
    engine.SetCurrentLayer(5);
    engine.AddLine("", 0, 0, 2, 0);
    std::string id = engine.GetEntityId();
    engine.AddLine(id, 2, 0, 2, 5);
    engine.AddLine(id, 2, 5, 0, 5);
    engine.AddLine(id, 0, 5, 0, 0);
    engine.ClosePolygon(id);
    // Taking the polygon over gives the room its id, its area 2 * 5 = 10 and one stored row.
    room.addLocale(QString::fromStdString(id));
    EXPECT_EQ(room.IDGrafico.toStdString(), id);
    EXPECT_FLOAT_EQ(room.sup, 10);
    EXPECT_EQ(rows(), 1);

    clsLocale none;
    none.CAD = &cad;
    none.dbProgetti = db.get();
    // An id with no entity leaves IDGrafico empty and adds no row.
    none.addLocale("nope");
    EXPECT_TRUE(none.IDGrafico.isEmpty());
    EXPECT_EQ(rows(), 1);
}
