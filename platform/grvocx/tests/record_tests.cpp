// Record members on the current layer: seek, walk, fields, delete and commit, pick, and the
// errors a caller must be able to show.
#include "grvocx/tests/test_support.h"

#include <cmath>
#include <fstream>
#include <functional>

namespace grvocx::test
{
namespace
{

// Layer 1 holds: unit "1" (INSERT TI + DIP attribute + INSERT Interfaccia), lines "N1" x2,
// a text "T1", and room "R1" (a 10 x 10 square around the unit with a hole at its corner).
class grvocxRecords : public EngineTest
{
  protected:
    void SetUp() override
    {
        openBlocksLayer(1);
        engine.InsertBlock("", "TI", 0, 0, 1, 1, 0, "");
        unit = engine.GetEntityId();
        engine.InsertBlock(unit, "Interfaccia", 0, 0, 1, 1, 0, "");
        engine.AddLine("N1", 10, 0, 20, 0);
        engine.AddLine("N1", 20, 0, 20, 10);
        engine.AddText("T1", 30, 30, "LU", 0.5, 1, 0, "label");
        Polygon room;
        room.contours.push_back({{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}, ContourKind::Outer});
        room.contours.push_back({{{3, 3}, {4, 3}, {4, 4}, {3, 4}}, ContourKind::Hole});
        engine.WriteEntity("R1", EntityGeometry::fromPolygon(room));
    }
    std::string unit;
};

TEST_F(grvocxRecords, SeekFindsTheFirstRecordOfAKey)
{
    const struct {
        const char* key;
        bool found;
        const char* id;
        const char* descr;
    } cases[] = {
        {"E1", true, "1", "INSERT"},    {"EN1", true, "N1", "LINE"},   {"ET1", true, "T1", "TEXT"},
        {"ER1", true, "R1", "POLYGON"}, {"PR1", true, "R1", "VERTEX"}, {" E1 ", true, "1", "INSERT"},
        {"e1", true, "1", "INSERT"},    {"E", true, "1", "INSERT"},    {"P", true, "R1", "VERTEX"},
        {"E99", false, "", ""},         {"PN1", false, "", ""},        {"", false, "", ""},
        {"X1", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        engine.SeekEntity(c.key);
        EXPECT_EQ(engine.Found(), c.found);
        EXPECT_EQ(engine.GetEntityId(), c.id);
        EXPECT_EQ(engine.EndOfRecords(), !c.found);
        if (c.found)
            EXPECT_EQ(engine.GetField("DESCR"), c.descr);
    }

    // Whether a section is held at all (a blocks file without definitions gets the library).
    const DrawingLayer& layer = *engine.layer(1);
    for (const char* section : {"B", "E", "P"})
        EXPECT_TRUE(layer.holdsSection(section)) << section;
    for (const char* section : {"A", "C", "X", ""})
        EXPECT_FALSE(layer.holdsSection(section)) << section;
    engine.DeleteEntity("E", "R1"); // its vertices with it
    EXPECT_FALSE(layer.holdsSection("P")) << "marked for deletion";
    engine.CommitDeletes();
    EXPECT_FALSE(layer.holdsSection("P")) << "deleted";
}

TEST_F(grvocxRecords, OneCursorForTheEngine)
{
    openLayer(2, "other");
    engine.SetCurrentLayer(1);
    engine.SeekEntity("EN1");
    engine.SetCurrentLayer(1); // the same layer again: the cursor stays
    EXPECT_EQ(engine.GetEntityId(), "N1");
    engine.SetCurrentLayer(2);
    engine.SetCurrentLayer(1); // it went elsewhere and does not wait here
    EXPECT_TRUE(engine.EndOfRecords());
    EXPECT_EQ(engine.GetEntityId(), "");
}

TEST_F(grvocxRecords, WalkGoesByKeyAndKeepsAnEntitysRecordsTogether)
{
    engine.AddLine("N1", 20, 10, 30, 10); // added last, walks with its network
    std::vector<std::string> seen;
    for (engine.SeekEntity("E"); !engine.EndOfRecords(); engine.NextRecord(1))
        seen.push_back(engine.GetEntityId() + ":" + engine.GetField("KIND"));
    const std::vector<std::string> expected = {"1:INSERT",  "1:ATTRIB",  "1:INSERT",   "N1:LINE",
                                               "N1:LINE",   "N1:LINE",   "R1:POLYGON", "T1:TEXT",
                                               "R1:VERTEX", "R1:VERTEX", "R1:VERTEX",  "R1:VERTEX",
                                               "R1:VERTEX", "R1:VERTEX", "R1:VERTEX",  "R1:VERTEX"};
    EXPECT_EQ(seen, expected);
    engine.NextRecord(1); // past the end stays at the end
    EXPECT_TRUE(engine.EndOfRecords());
    EXPECT_EQ(engine.GetEntityId(), "");
}

TEST_F(grvocxRecords, FieldsReadAndWriteAsText)
{
    engine.SeekEntity("EN1");
    const struct {
        const char* field;
        const char* value;
        const char* readBack;
    } cases[] = {
        {"VX1", "1.5", "1.5"},      {"vy1", " -2.25 ", "-2.25"},
        {"VX2", "1e-7", "1e-07"},   {"RAD", "+90", "90"},
        {"TEXT", "12.34", "12.34"}, {"DESCR", "LINE  ", "LINE  "},
        {"COLOR", "3", "3"},        {"VY2", "", "0"},
        {"TEXT", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.value);
        engine.SetField(c.field, c.value);
        EXPECT_EQ(engine.GetField(c.field), c.readBack);
    }
    // a changed ID moves the record to its new key
    engine.SetField("ID", "N2");
    engine.SeekEntity("EN2");
    EXPECT_TRUE(engine.Found());
    engine.SeekEntity("EN1");
    EXPECT_TRUE(engine.Found());
    engine.NextRecord(1);
    EXPECT_NE(engine.GetEntityId(), "N1");
}

// Keys and names are kept without the blanks around them: a value padded past its field, as a
// wider column of another table gives it, is taken when what is kept fits, as an id given to
// AddLine is.
TEST_F(grvocxRecords, APaddedKeyIsTakenWhenWhatIsKeptFitsItsField)
{
    const std::string id20(20, '7');
    const struct {
        const char* field;
        std::string value;
        std::string kept;
    } cases[] = {
        {"ID", "  " + id20 + "  ", id20},
        {"BLOCK", "TI" + std::string(40, ' '), "TI"},
        {"LAYER", std::string(3, ' ') + std::string(32, 'L'), std::string(32, 'L')},
        {"KIND", "LINE" + std::string(10, ' '), "LINE"},
        {"JUST", " L   ", "L"},
        {"SECTION", "E ", "E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        engine.SeekEntity("EN1");
        ASSERT_TRUE(engine.Found());
        EXPECT_NO_THROW(engine.SetField(c.field, c.value));
        EXPECT_EQ(engine.GetField(c.field), c.kept);
    }
}

TEST_F(grvocxRecords, BadCallsRaiseErrorsAndChangeNothing)
{
    const struct {
        const char* what;
        std::function<void(Grvocx&)> call;
    } cases[] = {
        {"unknown field", [](Grvocx& e) { e.SeekEntity("E1"), e.GetField("NOPE"); }},
        {"set unknown field", [](Grvocx& e) { e.SeekEntity("E1"), e.SetField("NOPE", "1"); }},
        {"number with a comma", [](Grvocx& e) { e.SeekEntity("E1"), e.SetField("VX1", "1,5"); }},
        {"text too long", [](Grvocx& e) { e.SeekEntity("E1"), e.SetField("TEXT", std::string(121, 'x')); }},
        {"field with no record", [](Grvocx& e) { e.SeekEntity("E99"), e.GetField("TEXT"); }},
        {"set with no record", [](Grvocx& e) { e.SeekEntity("E99"), e.SetField("TEXT", "x"); }},
        {"unknown block", [](Grvocx& e) { e.InsertBlock("", "NoSuchBlock", 0, 0, 1, 1, 0, ""); }},
        {"id too long", [](Grvocx& e) { e.AddLine(std::string(21, '9'), 0, 0, 1, 1); }},
        {"vertex of no polygon", [](Grvocx& e) { e.AddPolygonVertex("N1", 2, 0, 0); }},
        {"unknown vertex mode", [](Grvocx& e) { e.AddPolygonVertex("R1", 7, 0, 0); }},
        {"close without lines",
         [](Grvocx& e) {
             std::string id = "T1";
             e.ClosePolygon(id);
         }},
        {"geometry of no entity", [](Grvocx& e) { e.GetEntityGeometry("E99", 0); }},
        {"unknown geometry handle", [](Grvocx& e) { e.PutEntityGeometry("X", 12345, 0); }},
        {"unknown drawing handle",
         [](Grvocx& e) {
             double x, y;
             e.GetDrawingMaxPoint(99, x, y);
         }},
        {"palette index", [](Grvocx& e) { e.SetPaletteColor(256, 0, 0, 0); }},
        {"delete record with none", [](Grvocx& e) { e.SeekEntity("E99"), e.DeleteRecord(); }},
        {"geometry under a too long id",
         [](Grvocx& e) { e.WriteEntity(std::string(21, 'x'), *e.LoadEntity("R1")); }},
        {"infinite coordinate", [](Grvocx& e) { e.AddLine("", 0, 0, 1e308 * 10, 1); }},
        {"not a number angle", [](Grvocx& e) { e.InsertBlock("", "TI", 0, 0, 1, 1, std::nan(""), ""); }},
        {"layer without file", [](Grvocx& e) { e.SetCurrentLayer(99), e.AddLine("", 0, 0, 1, 1); }},
        {"seek without file", [](Grvocx& e) { e.SetCurrentLayer(99), e.SeekEntity("E1"); }},
        {"load into no file", [](Grvocx& e) { e.SetCurrentLayer(99), e.LoadDrawing(blockLibrary()); }},
        {"load a missing drawing", [](Grvocx& e) { e.LoadDrawing("/nonexistent/plan.dxf"); }},
    };
    const auto before = engine.layer(1)->records();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine.SetCurrentLayer(1);
        try {
            c.call(engine);
            ADD_FAILURE() << "no error";
        } catch (const GrvocxError& e) {
            EXPECT_GT(std::string(e.what()).size(), 10u);
        }
    }
    EXPECT_EQ(engine.layer(1)->records(), before);

    Grvocx fresh; // no layer was ever made current
    EXPECT_THROW(fresh.SeekEntity("E1"), GrvocxError);
    EXPECT_THROW(fresh.AddLine("", 0, 0, 1, 1), GrvocxError);
    EXPECT_THROW(fresh.GetEntityId(), GrvocxError);
}

TEST_F(grvocxRecords, DeleteMarksAndCommitRemoves)
{
    const struct {
        const char* section;
        const char* id;
        std::vector<const char*> gone;  // keys no longer found after commit
        std::vector<const char*> stays; // keys still found
    } cases[] = {
        {"E", "R1", {"ER1", "PR1"}, {"E1", "EN1", "ET1"}},
        {"E", "1", {"E1"}, {"EN1", "ER1", "PR1"}},
        {"P", "R1", {"PR1"}, {"ER1"}},
        {"e", " N1 ", {"EN1"}, {"E1"}},
        {"E", "nothing", {}, {"E1", "EN1", "ET1", "ER1", "PR1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + c.id);
        TearDown();
        engine.NewDrawing();
        SetUp();
        const size_t count = engine.layer(1)->size();
        engine.DeleteEntity(c.section, c.id);
        for (const char* key : c.gone) { // marked records are already invisible
            engine.SeekEntity(key);
            EXPECT_FALSE(engine.Found()) << key;
        }
        EXPECT_EQ(engine.layer(1)->size(), count);
        engine.CommitDeletes();
        for (const char* key : c.gone) {
            engine.SeekEntity(key);
            EXPECT_FALSE(engine.Found()) << key;
        }
        for (const char* key : c.stays) {
            engine.SeekEntity(key);
            EXPECT_TRUE(engine.Found()) << key;
        }
        for (const auto& r : engine.layer(1)->records())
            EXPECT_FALSE(r.deleted);
    }
}

// The extents are kept between calls (fitting the view asks for them again and again); every
// kind of edit must show in the next answer.
TEST_F(grvocxRecords, TheDrawingsExtentsFollowEveryEdit)
{
    const Box before = engine.DrawingExtents();
    auto with = [&](Box extra) {
        extra.merge(before);
        return extra;
    };
    const struct {
        const char* what;
        std::function<void()> edit;
        Box extents;
    } steps[] = {
        {"a line drawn far out", [&] { engine.AddLine("FAR", 100, 100, 120, 90); },
         with({100, 90, 120, 100})},
        {"its end moved further",
         [&] {
             engine.SeekEntity("EFAR");
             engine.SetField("VX2", "150");
         },
         with({100, 90, 150, 100})},
        {"it is marked deleted", [&] { engine.DeleteEntity("E", "FAR"); }, before},
        {"the deletion committed", [&] { engine.CommitDeletes(); }, before},
        {"the table packed", [&] { (void)engine.layer(1)->records(); }, before},
        {"the same id drawn again elsewhere", [&] { engine.AddLine("FAR", -60, 0, -50, 0); },
         with({-60, 0, -50, 0})},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.edit();
        const Box now = engine.DrawingExtents();
        EXPECT_EQ(std::tie(now.minX, now.minY, now.maxX, now.maxY),
                  std::tie(step.extents.minX, step.extents.minY, step.extents.maxX, step.extents.maxY));
    }
}

// A large layer is measured by a few threads, each through its own slice of rows, or by the
// pick index built aside, which meets the same boxes (and is waited for while it measures them):
// either way the far record of every slice shows, an insert through its block's box, a polygon
// through its vertices, and neither attributes nor deleted rows.
TEST(grvocxExtents, ALargeLayerIsMeasuredWhole)
{
    TempDir dir;
    DrawingLayer layer(1);
    layer.createFile(dir.path() / "large");
    auto line = [](double x1, double y1, double x2, double y2) {
        Record r;
        r.kind = kind::Line;
        r.id = "L";
        r.vx1 = x1, r.vy1 = y1, r.vx2 = x2, r.vy2 = y2;
        return r;
    };
    constexpr size_t kRows = 200'000;
    std::vector<Record> rows(kRows, line(0, 0, 1, 1));
    rows[5] = line(-500, 0, 0, 0);
    Record& insert = rows[kRows / 2];
    insert.kind = kind::Insert;
    insert.block = "B1";
    insert.vx1 = 1000, insert.vy1 = 0, insert.vx2 = insert.vy2 = 1;
    rows[kRows / 2 + 1] = line(-9000, -9000, -9000, -9000);
    rows[kRows / 2 + 1].kind = kind::Attrib;
    rows[kRows * 3 / 4] = line(5000, 5000, 6000, 6000);
    rows[kRows * 3 / 4].deleted = true;
    rows[kRows - 2].kind = kind::Polygon;
    rows[kRows - 2].id = "R";
    rows[kRows - 1].section = "P";
    rows[kRows - 1].id = "R";
    rows[kRows - 1].kind = kind::Vertex;
    rows[kRows - 1].vx1 = 0, rows[kRows - 1].vy1 = 700;
    layer.appendAll(std::move(rows));
    BlockDef block{"B1", {0, 0}, {}};
    const DrawingLayer::BlockLookup lookup = [&](std::string_view name) {
        return name == "B1" ? &block : nullptr;
    };
    const DrawingLayer::BlockBox blockBox = [](const BlockDef&) { return Box{0, 0, 2, 3}; };
    const struct {
        const char* way;
        std::function<void()> before;
    } ways[] = {
        {"by the pick index built aside",
         [&] {
             layer.buildPickingAside(lookup, blockBox);
             layer.awaitIndexes();
         }},
        {"by the pick index still being built",
         [&] {
             layer.invalidateIndexes();
             layer.buildPickingAside(lookup, blockBox);
         }},
        {"in slices", [&] { layer.invalidateIndexes(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        way.before();
        const Box box = layer.extents(lookup, blockBox);
        EXPECT_EQ(std::tie(box.minX, box.minY, box.maxX, box.maxY),
                  std::make_tuple(-500.0, 0.0, 1002.0, 700.0));
    }
}

// A large layer's rows are indexed for picking in slices side by side: a polygon whose records
// lie in two slices is one pick item, its first record, as when one thread indexes every row
// (the later record, being the newer among equals, would be picked if it were one of its own).
TEST(grvocxPicking, APolygonSpreadOverSlicesIsPickedByItsFirstRecord)
{
    TempDir dir;
    DrawingLayer layer(1);
    layer.createFile(dir.path() / "large");
    constexpr size_t kRows = 200'000, kFirst = 10, kLater = kRows - 10;
    Record line;
    line.kind = kind::Line;
    line.id = "L";
    line.vx2 = line.vy2 = 1;
    std::vector<Record> rows(kRows, line);
    for (size_t row : {kFirst, kLater}) {
        rows[row].kind = kind::Polygon;
        rows[row].id = "R";
    }
    const double corners[][2] = {{100, 100}, {110, 100}, {110, 110}, {100, 110}};
    for (size_t i = 0; i < 4; ++i) {
        Record& v = rows[kRows - 1 - i];
        v.section = "P";
        v.id = "R";
        v.kind = kind::Vertex;
        v.vx1 = corners[i][0], v.vy1 = corners[i][1], v.vx2 = 1, v.vy2 = 1;
    }
    layer.appendAll(std::move(rows));
    const DrawingLayer::BlockLookup lookup = [](std::string_view) -> const BlockDef* { return nullptr; };
    const DrawingLayer::BlockBox blockBox = [](const BlockDef&) { return Box{}; };
    const struct {
        const char* way;
        std::function<void()> before;
    } ways[] = {
        {"built aside", [&] { layer.buildPickingAside(lookup, blockBox); }},
        {"built by the pick", [&] { layer.invalidateIndexes(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        way.before();
        EXPECT_EQ(layer.pick({105, 105}, 0.1, lookup, blockBox), std::optional<size_t>(kFirst));
        EXPECT_EQ(layer.pick({0.5, 0.5}, 0.1, lookup, blockBox), std::optional<size_t>(kRows - 5))
            << "among equal lines the newest";
    }
}

TEST_F(grvocxRecords, DeleteRecordAndGoToRecordFollowRecordNumbers)
{
    // the cut-line input takes back its last segment this way
    engine.AddLine("TEMP", 0, 0, 1, 1);
    engine.AddLine("TEMP", 1, 1, 2, 0);
    long last = engine.LastRecordNumber();
    engine.GoToRecord(last);
    EXPECT_EQ(engine.GetField("VX1"), "1");
    engine.DeleteRecord();
    engine.CommitDeletes();
    --last;
    engine.GoToRecord(last);
    EXPECT_EQ(engine.GetField("VX2"), "1");
    EXPECT_EQ(engine.LoadEntity("TEMP")->records.size(), 1u);
}

TEST_F(grvocxRecords, PickHitsPolygonsInsideBlocksOnExtentsLinesWithinAperture)
{
    engine.setPickAperture(0.1);
    const struct {
        double x, y;
        const char* id; // "" nothing
    } cases[] = {
        {0.5, 0.2, "1"},                      // in the unit's box, inside the room too: the smaller wins
        {1.0, 0.2, "1"},                      // on the accessory, part of the unit's entity
        {-3, -3, "R1"},                       // room inside
        {3.5, 3.5, ""},                       // in the room's hole
        {15, 0.05, "N1"},                     // near a line
        {20.08, 5, "N1"},                     // near the second line
        {15, 0.5, ""},                        // beyond the aperture
        {30.5, 30.2, "T1"},                   // on the text
        {100, 100, ""},     {-5.05, 0, "R1"}, // on the room's edge, within the aperture
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        double x = c.x, y = c.y;
        engine.PickEntity(x, y, 0);
        EXPECT_EQ(engine.Found(), *c.id != 0);
        EXPECT_EQ(engine.GetEntityId(), c.id);
        EXPECT_EQ(x, c.x); // the point is left as given
    }
    // a moved block is picked where it now is
    engine.SeekEntity("E1");
    engine.SetField("VX1", "50");
    double x = 50.2, y = 0.1;
    engine.PickEntity(x, y, 0);
    EXPECT_EQ(engine.GetEntityId(), "1");
}

TEST_F(grvocxRecords, PointInputAnswersFromTheScript)
{
    user.point(1, 2);
    user.cancel();
    user.point(3, 4);
    double x = -1, y = -1;
    engine.GetPoint("First point", x, y);
    EXPECT_EQ(engine.LastInputCode(), 13);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    engine.GetPointRubberBand("Second point", x, y, 1, 2, 2);
    EXPECT_EQ(engine.LastInputCode(), 27);
    EXPECT_EQ(x, 1); // a cancelled input leaves the point alone
    engine.GetPointRubberBand("To:", x, y, 1, 2, 1);
    EXPECT_EQ(x, 3);
    engine.GetPoint("", x, y); // the script is used up: cancelled
    EXPECT_EQ(engine.LastInputCode(), 27);
    ASSERT_EQ(user.requests().size(), 4u);
    EXPECT_EQ(user.requests()[1].band, RubberBand::Rectangle);
    EXPECT_EQ(user.requests()[2].band, RubberBand::Line);
    EXPECT_EQ(user.requests()[2].base, (Point{1, 2}));
    EXPECT_FALSE(user.requests()[0].base.has_value());

    Grvocx alone; // without an input every request is cancelled
    alone.GetPoint("", x, y);
    EXPECT_EQ(alone.LastInputCode(), 27);
}

TEST_F(grvocxRecords, NamedLayersIgnoreCaseAndObserversHearChanges)
{
    struct Log : GrvocxObserver {
        std::vector<std::string> events;
        void recordsChanged(int l) override { events.push_back("records " + std::to_string(l)); }
        void redrawRequested(int l) override { events.push_back("redraw " + std::to_string(l)); }
        void entityColored(int l, const std::string& id, int c) override
        {
            events.push_back("color " + id + " " + std::to_string(c));
        }
        void displayChanged() override { events.push_back("display"); }
    } log;
    engine.addObserver(&log);
    engine.ShowNamedLayer("BackDwg", 0);
    EXPECT_FALSE(engine.IsNamedLayerVisible("BACKDWG"));
    EXPECT_TRUE(engine.IsNamedLayerVisible("Rooms"));
    engine.ShowNamedLayer("backdwg", 1);
    EXPECT_TRUE(engine.IsNamedLayerVisible("BackDwg"));
    engine.AddLine("", 0, 0, 1, 1);
    engine.ColorEntity("N1", 1);
    engine.ClearNamedLayer("Ut"); // no reference of that name: nothing shown changes
    engine.RedrawLayer();
    engine.Regenerate();
    engine.removeObserver(&log);
    engine.ColorEntity("N1", 256);
    EXPECT_EQ(log.events, (std::vector<std::string>{"display", "display", "records 1", "color N1 1",
                                                    "redraw 1", "redraw -1"}));
    EXPECT_EQ(engine.layer(1)->entityColors.count("N1"), 0u);

    engine.AttachReferenceDrawing("", blockLibrary(), "BackDwg", 10);
    ASSERT_NE(engine.reference("backdwg"), nullptr);
    EXPECT_EQ(engine.reference("BACKDWG")->colorIndex, 10);
    engine.ClearNamedLayer("BACKDWG");
    EXPECT_EQ(engine.reference("BackDwg"), nullptr);
}

// A background: a block whose line reaches 100 units right of its insertion point, inserted
// at (500, 0), and one line; "Zoom all" must take in the whole of the block's line.
std::string backgroundDxf(double lineEnd)
{
    return "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nWIDE\n10\n0\n20\n0\n"
           "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n100\n21\n0\n0\nENDBLK\n0\nENDSEC\n"
           "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nWIDE\n10\n500\n20\n0\n"
           "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n" +
           std::to_string(lineEnd) + "\n21\n50\n0\nENDSEC\n0\nEOF\n";
}

TEST_F(grvocxRecords, ABackgroundIsReadOncePerOpenAndAgainOnlyWhenItsFileChanged)
{
    const std::string path = dir.base("back.dxf");
    std::ofstream(path) << backgroundDxf(10);
    int reads = 0;
    engine.setDrawingReader([&](const std::filesystem::path& p) {
        ++reads;
        return ReferenceDrawing::read(p);
    });
    // As a plan shows its background: the extents first, then the drawing, then a refresh.
    const int handle = engine.OpenDrawingHandle(path);
    engine.AttachReferenceDrawing("", path, "BackDwg", 10);
    engine.UpdateNamedLayer("BackDwg");
    EXPECT_EQ(reads, 1);
    double x = 0, y = 0;
    engine.GetDrawingMaxPoint(handle, x, y);
    EXPECT_EQ(x, 600) << "the block's line placed by its insert";

    engine.setViewport(200, 200);
    engine.ZoomMode(0);
    double x1, y1, x2, y2, w, h;
    engine.GetViewWindow(x1, y1, x2, y2, w, h);
    EXPECT_LE(x1, 0);
    EXPECT_GE(x2, 600) << "Zoom all takes in the background";

    std::ofstream(path) << backgroundDxf(12345);
    engine.UpdateNamedLayer("BackDwg");
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(engine.reference("BackDwg")->drawing->extents().maxX, 12345);
}

TEST(grvocxEngines, InstancesShareNothing)
{
    TempDir dir;
    Grvocx a, b;
    a.SetCurrentLayer(1);
    a.CreateLayerFile(dir.base("a"), 50);
    a.LoadDrawing(blockLibrary());
    b.SetCurrentLayer(1);
    b.CreateLayerFile(dir.base("b"), 50);
    EXPECT_THROW(b.InsertBlock("", "TI", 0, 0, 1, 1, 0, ""), GrvocxError); // b has no blocks
    a.AddLine("", 0, 0, 1, 1);
    b.SeekEntity("E1");
    EXPECT_FALSE(b.Found());
    a.SetPaletteColor(1, 1, 2, 3);
    int r, g, bl;
    b.GetPenColor(1, r, g, bl);
    EXPECT_EQ(r, 255);
    b.SetCurrentLayer(2);
    EXPECT_EQ(a.CurrentLayer(), 1);
}

} // namespace
} // namespace grvocx::test
