/*
 * Exercises the clsGRAVIK adapter against a real grvocx engine on a copied application folder. It
 * covers opening, reopening and closing plan sheets with their six layer files, the block library,
 * the tools' scratch layers, palette, background, pens and visibility, and picking, moving,
 * nudging and rotating units with their attached line ends. It also covers grid, zoom and pipe
 * segments. Most tests open a sheet through the SheetTest fixture and read the engine back through
 * `records` or `engine.layer`. Tests that swap in another engine point `cad.schema` back at the
 * fixture's engine before they end.
 */
#include "sheet_fixture.h"

#include <functional>
#include <optional>
#include <set>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{

// One row of the plan sheet as the adapter must fill it. `entry` is the 1-based index passed to
// cad.sheet, and `layer` is the engine drawing layer bound to it. `suffix` is appended to the
// layer's file base, and `color`/`style` are the pen "0" of that layer after opening.
struct SheetEntry {
    int16_t entry;
    int16_t layer;
    const char* name;
    const char* suffix;
    bool enable;
    int color;
    int style;
};
constexpr SheetEntry kPlanSheet[] = {
    {1, 20, "Blocks", "_Blocchi", true, 3, 1}, {2, 4, "Label", "_Etichette", false, 1, 1},
    {3, 30, "UT", "_Ut", false, 20, 0},        {4, 18, "Can-Bas", "_CBas", true, 30, 1002},
    {5, 19, "T-Lan", "_TLan", true, 6, 1002},  {6, 5, "Rooms", "_Loc", true, 31, 2},
};

// Reads the pen keyed "0" of a drawing layer, the one compared against kPlanSheet's color and
// style.
grvocx::Pen pen(const grvocx::Grvocx& engine, int layer)
{
    return engine.layer(layer)->pens.at("0");
}

} // namespace

// A default-built adapter with no engine bound. Its sheet table has entries 1 to 10, each enabled,
// visible and with value -1; asking for entry 11 throws std::out_of_range.
TEST(GravikAdapter, StartsWithTheDocumentedSettingsAndAnEmptySheetTable)
{
    clsGRAVIK cad;
    EXPECT_FLOAT_EQ(cad.SnapVal, 0.5f);
    EXPECT_FLOAT_EQ(cad.GridVal, 10.0f);
    EXPECT_FLOAT_EQ(cad.oSnapVal, 0.8f);
    EXPECT_EQ(cad.nLayers, 7);
    EXPECT_EQ(cad.ScX, 1.0);
    EXPECT_TRUE(cad.osnapSuLinea);
    EXPECT_EQ(cad.getNomeLayerSelezionato(), "Nothing");
    for (int16_t n = 1; n <= 10; ++n) {
        EXPECT_EQ(cad.oLayerValue(n), -1);
        EXPECT_EQ(cad.oLayerVisible(n), 1);
        EXPECT_TRUE(cad.sheet(n).Enable);
    }
    EXPECT_THROW(cad.sheet(11), std::out_of_range);
    // Closing with no engine bound harms nothing and says nothing was written.
    EXPECT_FALSE(cad.ChiudiFoglioSchema("x"));
}

// Opening id 12 makes the file base end in L0000012, because `base` zero-pads the id to seven
// digits. It creates one .dbf per kPlanSheet suffix and fills table entries 1 to 6, while entry 7
// stays unbound with layer -1. Only layer 20 holds records after opening, because the block
// library, with block TI, is loaded into it.
TEST_F(SheetTest, GravikOpeningANewLayerCreatesItsSixFilesAndFillsTheSheetTable)
{
    openSheet(12);
    for (const auto& e : kPlanSheet) {
        SCOPED_TRACE(e.name);
        const QString file = base(12) + QLatin1String(e.suffix);
        EXPECT_TRUE(file.endsWith(QLatin1String("/Progetti/L0000012") + QLatin1String(e.suffix)));
        EXPECT_TRUE(QFileInfo::exists(file + ".dbf"));
        const clsLayerSheet& s = cad.sheet(e.entry);
        EXPECT_EQ(s.Layer, e.layer);
        EXPECT_EQ(s.Name, e.name);
        EXPECT_EQ(s.SourceFile, file);
        EXPECT_EQ(s.Enable, e.enable);
        EXPECT_EQ(engine.layer(e.layer)->displayName, e.name);
        EXPECT_EQ(pen(engine, e.layer).color, e.color);
        EXPECT_EQ(pen(engine, e.layer).style, e.style);
        // Only the blocks file holds anything: the block library.
        EXPECT_EQ(engine.layer(e.layer)->size() > 0, e.layer == 20);
    }
    EXPECT_NE(engine.findBlock("TI"), nullptr);
    EXPECT_EQ(engine.backgroundColor(), (grvocx::Rgb{255, 255, 255}));
    EXPECT_EQ(engine.CurrentLayer(), 19); // redraw ends on the t-LAN layer
    EXPECT_EQ(cad.sheet(7).Layer, -1);
}

// Checks that the drawing is written to its files when the sheet closes: a line on layer 18 and a
// TI insert on layer 20 reappear in a second engine. Entry 2, hidden before closing, is still
// hidden after reopening.
TEST_F(SheetTest, GravikReopeningASheetKeepsItsDrawingAndTheVisibilityChoices)
{
    openSheet();
    engine.SetCurrentLayer(18);
    engine.AddLine("", 0, 0, 5, 0);
    engine.SetCurrentLayer(20);
    engine.InsertBlock("", "TI", 1, 1, 1, 1, 0, "");
    cad.xLayerVisible(2, 0);
    EXPECT_FALSE(engine.IsNamedLayerVisible("Label"));
    ASSERT_TRUE(cad.ChiudiFoglioSchema(base()));
    // Closing unbinds the sheet's layers from their files, but the adapter's table keeps its rows.
    EXPECT_FALSE(engine.layer(18)->bound());
    EXPECT_EQ(cad.sheet(4).Layer, 18); // the table keeps the last sheet

    grvocx::Grvocx fresh;
    // Binding the adapter to `fresh` proves the reload comes from the files and not from the first
    // engine's memory.
    cad.schema = &fresh;
    openSheet();
    EXPECT_EQ(records(18).size(), 0u); // `records` reads the fixture's engine
    EXPECT_EQ(fresh.layer(18)->size(), 1u);
    EXPECT_EQ(cad.oLayerVisible(2), 0);
    size_t inserts = 0;
    for (const auto& r : fresh.layer(20)->records())
        inserts += r.kind == "INSERT";
    EXPECT_EQ(inserts, 1u); // the library was not loaded a second time over the drawing
    // Closes the sheet on `fresh` before it goes out of scope, then binds the fixture's engine
    // again.
    cad.ChiudiFoglioSchema(base());
    cad.schema = &engine;
}

// Runs twice: once with the library file removed, once with it replaced by a BLOCK section cut
// short. Opening must throw and leave no _Blocchi.dbf. Once the library is back, the same layer
// opens with block-section records. Every suffix's .dbf and .ndx are then removed, so the next
// pass creates layer 3 from nothing again.
TEST_F(SheetTest, GravikALayerMadeWithoutTheBlockLibraryGetsItOnceItIsBack)
{
    const QString library = clsGRAVIK::blockLibraryPath();
    const QString aside = library + QStringLiteral(".aside");
    // True when layer 20 holds any live record in section "B", which the test takes as the library
    // being loaded.
    auto hasLibrary = [this](grvocx::Grvocx& e) {
        for (const auto& r : e.layer(20)->records())
            if (!r.deleted && r.section == "B")
                return true;
        return false;
    };
    for (const char* damage : {"missing", "damaged"}) {
        SCOPED_TRACE(damage);
        // Moves the real library aside. Any damaged file written in its place is removed before
        // renaming back, since QFile::rename does not overwrite an existing file.
        ASSERT_TRUE(QFile::rename(library, aside));
        if (std::string(damage) == "damaged") {
            QFile bad(library);
            ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
            bad.write("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n");
        }
        // A separate engine per attempt, so a failed open leaves nothing bound on the fixture's
        // engine or on the engine that opens the repaired layer.
        grvocx::Grvocx first;
        cad.schema = &first;
        EXPECT_ANY_THROW(openSheet(3));
        // No half-made blocks file is left to be taken for a finished one.
        EXPECT_FALSE(QFileInfo::exists(base(3) + QStringLiteral("_Blocchi.dbf")));
        QFile::remove(library);
        ASSERT_TRUE(QFile::rename(aside, library));

        grvocx::Grvocx repaired;
        cad.schema = &repaired;
        openSheet(3);
        EXPECT_TRUE(hasLibrary(repaired));
        cad.ChiudiFoglioSchema(base(3));
        for (const char* suffix : clsGRAVIK::fileSuffixes()) {
            QFile::remove(base(3) + QLatin1String(suffix) + QStringLiteral(".dbf"));
            QFile::remove(base(3) + QLatin1String(suffix) + QStringLiteral(".ndx"));
        }
    }

    // A blocks file an earlier version left without the library is filled on its next opening,
    // and what was drawn on it stays.
    grvocx::Grvocx old;
    // Builds a layer 4 blocks file directly, with one line and no block records. The adapter
    // reopening it must add the library and keep the line. The fixture's engine never saw that
    // layer, so its `records(20)` is empty.
    old.SetCurrentLayer(20);
    old.CreateLayerFile((base(4) + QStringLiteral("_Blocchi")).toStdString(), 50);
    old.AddLine("", 0, 0, 1, 1);
    old.BindLayerFile("");
    grvocx::Grvocx reopened;
    cad.schema = &reopened;
    openSheet(4);
    EXPECT_TRUE(hasLibrary(reopened));
    EXPECT_EQ(records(20).size(), 0u); // `records` reads the fixture's engine
    size_t lines = 0;
    for (const auto& r : reopened.layer(20)->records())
        lines += !r.deleted && r.section == "E" && r.kind == "LINE";
    EXPECT_EQ(lines, 1u);
    cad.ChiudiFoglioSchema(base(4));
    cad.schema = &engine;
}

// Each case opens another kind of sheet on layer 1's base, then checks that its listed files exist
// and which layer is current. The cases run in order on one engine. The checks after the loop
// therefore read the combined result: the wiring background and layer 10, the temporary layer's
// pen and content, and the division layer's pen.
TEST_F(SheetTest, GravikOtherSheetsCreateTheirFilesWithTheirSuffixes)
{
    struct Case {
        const char* what;
        std::function<void()> open;
        std::vector<std::pair<int, const char*>> files; // drawing layer, suffix
        int currentAfter;
    };
    const QString background = dir.path() + "/Blocchi/Blocchi.dxf";
    // Keeps the ScratchLayer objects returned by the temporary and division tools. While they are
    // held, layers 2, 101 and 102 stay bound; clearing the vector must unbind them.
    std::vector<ScratchLayer> held; // the tools' own layers, kept while they are looked at
    const std::vector<Case> cases = {
        {"wiring", [&] { cad.ApriFoglioWiring(base(), 0, 0, 0); }, {{10, "_Wiring"}}, 10},
        {"temporary", [&] { held.push_back(cad.ApriFoglioTemp(base(), background)); }, {{2, "_Temp"}}, 2},
        {"division",
         [&] {
             auto [first, second] = cad.ClearAreaDivisioni(base());
             held.push_back(std::move(first));
             held.push_back(std::move(second));
         },
         {{101, "_Temp1"}, {102, "_Temp2"}},
         1},
        {"clear",
         [&] { cad.clearDrawing(base()); },
         {{20, "_Blocchi"}, {1, "_base"}, {4, "_Etichette"}, {30, "_Ut"}, {18, "_CBas"}, {19, "_TLan"}},
         19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        for (auto [layer, suffix] : c.files)
            EXPECT_TRUE(QFileInfo::exists(base() + suffix + ".dbf")) << suffix;
        EXPECT_EQ(engine.CurrentLayer(), c.currentAfter);
    }
    // The wiring sheet always gets the light grey background and the block library.
    EXPECT_EQ(engine.backgroundColor(), (grvocx::Rgb{240, 240, 240}));
    EXPECT_GT(engine.layer(10)->size(), 0u);
    EXPECT_EQ(pen(engine, 2).color, 10);
    EXPECT_EQ(pen(engine, 101).color, 31);
    EXPECT_GT(engine.layer(2)->size(), 0u) << "the temporary sheet holds its drawing";
    held.clear();
    for (int scratch : {2, 101, 102})
        EXPECT_FALSE(engine.layer(scratch)->bound()) << scratch << " stays bound after its tool";
    // The rooms file is never cleared.
    EXPECT_FALSE(QFileInfo::exists(base() + "_Loc.dbf"));
    // Only closing the wiring sheet unbinds layer 10.
    cad.ChiudiFoglioWiring(base());
    EXPECT_FALSE(engine.layer(10)->bound());
}

// A tool's own layer ends with the tool however the tool ends: what was drawn there is neither
// bound, nor exported, nor written to its file, and the layer current before is current again.
TEST_F(SheetTest, AToolsOwnLayerIsLetGoHoweverTheToolEnds)
{
    // Each case binds oLayerTemp1 to a file through ScratchLayer and draws a line on it through
    // the callback. The cases end in three ways: scope exit, an exception caught inside, or a move
    // into an optional that outlives the first object. After each, the layer must be unbound and
    // Loc current again. A DXF export must hold no LAYER101 text, and a second engine must find no
    // records in the scratch file.
    openSheet();
    const QString scratch = base() + QLatin1String(clsGRAVIK::kSuffixTemp1);
    const std::string exported = (dir.path() + "/plan.dxf").toStdString();
    struct Case {
        const char* how;
        std::function<void(std::function<void()> drawOnIt)> run;
    };
    const Case cases[] = {
        {"done",
         [&](auto drawOnIt) {
             ScratchLayer bound(engine, clsGRAVIK::oLayerTemp1, scratch);
             drawOnIt();
         }},
        {"failed",
         [&](auto drawOnIt) {
             try {
                 ScratchLayer bound(engine, clsGRAVIK::oLayerTemp1, scratch);
                 drawOnIt();
                 throw grvocx::GrvocxError("the tool failed");
             } catch (const grvocx::GrvocxError&) {
             }
         }},
        {"handed on",
         [&](auto drawOnIt) {
             std::optional<ScratchLayer> keeper;
             {
                 ScratchLayer bound(engine, clsGRAVIK::oLayerTemp1, scratch);
                 // Moving the binding into `keeper` transfers it, so the moved-from object's
                 // destruction at the closing brace must not unbind the layer.
                 keeper.emplace(std::move(bound));
             }
             EXPECT_TRUE(engine.layer(clsGRAVIK::oLayerTemp1)->bound()) << "the keeper still holds it";
             drawOnIt();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Loc is made current before each case, so the restore check compares against a layer
        // other than the scratch one.
        engine.SetCurrentLayer(clsGRAVIK::oLayerLoc);
        c.run([&] {
            engine.SetCurrentLayer(clsGRAVIK::oLayerTemp1);
            engine.AddLine("", 0, 0, 10, 10);
            engine.SetCurrentLayer(clsGRAVIK::oLayerLoc);
        });
        EXPECT_FALSE(engine.layer(clsGRAVIK::oLayerTemp1)->bound());
        EXPECT_EQ(engine.CurrentLayer(), clsGRAVIK::oLayerLoc);
        engine.ExportDxf(exported);
        QFile file(QString::fromStdString(exported));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("LAYER101"));
        grvocx::Grvocx reader;
        // A separate engine reads the scratch file on its own layer 1. Zero records there means
        // the drawn line never reached the file.
        reader.SetCurrentLayer(1);
        reader.BindLayerFile(scratch.toStdString());
        EXPECT_EQ(reader.layer(1)->size(), 0u) << "what the tool drew was written";
    }
    // A layer that cannot be given its file is not bound either.
    EXPECT_THROW(ScratchLayer(engine, clsGRAVIK::oLayerTemp2, dir.path() + "/missing/L_Temp2"),
                 grvocx::GrvocxError);
    EXPECT_FALSE(engine.layer(clsGRAVIK::oLayerTemp2)->bound());
}

// Checks palette entries after opening, index by index. A background drawing adds a BackDwg
// reference with palette index 10. Setting an empty path, or a path to a missing file, afterwards
// removes that reference.
TEST_F(SheetTest, GravikPaletteAndBackground)
{
    openSheet();
    const struct {
        int index, r, g, b;
    } palette[] = {{31, 0, 0, 200},    {6, 255, 0, 0},      {3, 100, 100, 100},  {15, 240, 240, 240},
                   {16, 245, 150, 33}, {20, 220, 220, 220}, {21, 200, 200, 200}, {22, 35, 50, 193},
                   {23, 98, 90, 243},  {30, 0, 150, 0}};
    for (const auto& c : palette)
        EXPECT_EQ(engine.paletteColor(c.index), (grvocx::Rgb{c.r, c.g, c.b})) << c.index;

    const QString drawing = dir.path() + "/Blocchi/Blocchi.dxf";
    cad.setBackGround(drawing);
    ASSERT_NE(engine.reference("BackDwg"), nullptr);
    EXPECT_EQ(engine.reference("BackDwg")->colorIndex, 10);
    EXPECT_EQ(engine.paletteColor(10), (grvocx::Rgb{0, 0, 0}));
    for (const QString& none : {QString(), dir.path() + "/Blocchi/missing.dxf"}) {
        cad.setBackGround(drawing);
        cad.setBackGround(none);
        EXPECT_EQ(engine.reference("BackDwg"), nullptr) << none.toStdString();
    }
}

// Opening a plan over a background and refreshing it read the drawing's file once.
TEST_F(SheetTest, GravikReadsABackgroundOncePerOpen)
{
    openSheet();
    int reads = 0;
    // Wraps ReferenceDrawing::read in a counter. Setting the background and then updating BackDwg
    // must reach the file only once in total.
    engine.setDrawingReader([&](const std::filesystem::path& p) {
        ++reads;
        return grvocx::ReferenceDrawing::read(p);
    });
    cad.setBackGround(dir.path() + "/Blocchi/Blocchi.dxf");
    engine.UpdateNamedLayer("BackDwg");
    EXPECT_EQ(reads, 1);
}

// xColorLayer sets pen color 30 on C-Bas (layer 18) and 21 on every other plan layer, and hides
// the UT entry (3). xReDefLayer restores each pen's color and style but not visibility.
// xLayerVisibleName then shows UT by name, and an unknown name changes nothing.
TEST_F(SheetTest, GravikNetworkViewGreysThePlanAndRestoresItsPens)
{
    openSheet();
    cad.xColorLayer();
    for (const auto& e : kPlanSheet)
        EXPECT_EQ(pen(engine, e.layer).color, e.layer == 18 ? 30 : 21) << e.name;
    EXPECT_EQ(cad.oLayerVisible(3), 0);
    EXPECT_FALSE(engine.IsNamedLayerVisible("UT"));

    cad.xReDefLayer();
    for (const auto& e : kPlanSheet) {
        EXPECT_EQ(pen(engine, e.layer).color, e.color) << e.name;
        EXPECT_EQ(pen(engine, e.layer).style, e.style) << e.name;
    }
    EXPECT_EQ(cad.oLayerVisible(3), 0); // the grid stays hidden

    cad.xLayerVisibleName("UT", 1);
    EXPECT_EQ(cad.oLayerVisible(3), 1);
    cad.xLayerVisibleName("nowhere", 0); // no such entry: nothing happens
}

// Each plan layer number maps to a fixed name. Layer 0, and the temporary layer 2, give "Nothing".
TEST(GravikAdapter, NamesTheSelectedDrawingLayer)
{
    const std::pair<int16_t, const char*> cases[] = {
        {0, "Nothing"},     {1, "layerBase"},     {4, "layerEtichette"}, {5, "layerLoc"}, {18, "LayerC_Bas"},
        {19, "LayerT_Lan"}, {20, "layerBlocchi"}, {30, "LayerUt"},       {2, "Nothing"}};
    clsGRAVIK cad;
    for (auto [layer, name] : cases) {
        cad.layerSelected = layer;
        EXPECT_EQ(cad.getNomeLayerSelezionato(), name) << layer;
    }
}

// Snappa rounds each coordinate to the nearest multiple of SnapVal, and halves go up. With step
// 0.5: 1.24 gives 1, -1.26 gives -1.5, 0.25 gives 0.5 and -1.25 gives -1. With step 2: 2.9 gives 2
// and 3.1 gives 4. A step of 0 or below leaves the point unchanged.
TEST(GravikAdapter, SnapsToTheNearestStep)
{
    const struct {
        float step;
        double x, y, ex, ey;
    } cases[] = {{0.5f, 1.24, -1.26, 1, -1.5}, {0.5f, 0.25, 0.75, 0.5, 1},     {0.5f, -1.25, 0, -1, 0},
                 {2.0f, 2.9, 3.1, 2, 4},       {0.0f, 0.26, 0.74, 0.26, 0.74}, {-1.0f, 3.3, 1.1, 3.3, 1.1}};
    clsGRAVIK cad;
    for (const auto& c : cases) {
        cad.SnapVal = c.step;
        double x = c.x, y = c.y;
        cad.Snappa(x, y);
        EXPECT_DOUBLE_EQ(x, c.ex) << c.step << " " << c.x;
        EXPECT_DOUBLE_EQ(y, c.ey) << c.step << " " << c.y;
    }
}

// Builds a plan with a closed 10 by 10 room on layer 5 around the origin and a TI unit inserted at
// the origin on layer 20. It adds a label at (20,20) on layer 4 and a grid line, id E1, at y = 30
// on layer 30.
class GravikPickTest : public SheetTest
{
  protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        openSheet();
        engine.SetCurrentLayer(5); // a room under the unit
        engine.AddLine("", -5, -5, 5, -5);
        // GetEntityId gives the id of the last added entity. The later room lines reuse it, and
        // ClosePolygon closes that outline, so a point inside picks the room.
        room = engine.GetEntityId();
        engine.AddLine(room, 5, -5, 5, 5);
        engine.AddLine(room, 5, 5, -5, 5);
        engine.AddLine(room, -5, 5, -5, -5);
        engine.ClosePolygon(room);
        engine.SetCurrentLayer(20);
        engine.InsertBlock("", "TI", 0, 0, 1, 1, 0, "");
        unit = engine.GetEntityId();
        engine.SetCurrentLayer(4);
        engine.AddText("", 20, 20, "L", 1, 1, 0, "label");
        engine.SetCurrentLayer(30);
        engine.AddLine("E1", -30, 30, 30, 30);
    }
    std::string room, unit;
};

// Picking at the origin, which is inside the room and on the unit, returns the unit on layer 20,
// because blocks come before rooms in sheet order. The point (3,3) hits only the room. Points on
// the label or the grid line find nothing, and a miss leaves layerSelected 0 and IDSelected empty.
TEST_F(GravikPickTest, PicksInSheetOrderAndNeverLabelsOrGrid)
{
    const struct {
        double x, y;
        bool found;
        int16_t layer;
        bool isUnit;
    } cases[] = {{0, 0, true, 20, true},
                 {3, 3, true, 5, false},
                 {20.2, 20.2, false, 0, false},
                 {0, 30, false, 0, false},
                 {50, 50, false, 0, false}};
    for (const auto& c : cases) {
        double x = c.x, y = c.y;
        EXPECT_EQ(cad.RicercaEntity(x, y, 0, -1), c.found) << c.x << "," << c.y;
        EXPECT_EQ(cad.layerSelected, c.layer);
        if (c.found)
            EXPECT_EQ(cad.IDSelected.toStdString(), c.isUnit ? unit : room);
        else
            EXPECT_TRUE(cad.IDSelected.isEmpty());
    }
}

// A pick with highlight color 1 colors the unit, and the following miss at (40,0) removes that
// color and clears the selection. ColoraOggetto selects and colors the room directly. esisteBlocco
// finds the unit near the origin and nothing at (40,40).
TEST_F(GravikPickTest, HighlightGoesToTheNewSelectionAndComesOffTheOld)
{
    double x = 0, y = 0;
    ASSERT_TRUE(cad.RicercaEntity(x, y, 1, -1));
    EXPECT_EQ(engine.layer(20)->entityColors.at(unit), 1);
    x = 40;
    EXPECT_FALSE(cad.RicercaEntity(x, y, 1, 7));
    EXPECT_EQ(engine.layer(20)->entityColors.count(unit), 0u);
    EXPECT_EQ(cad.layerSelected, 0);

    cad.ColoraOggetto(5, QString::fromStdString(room), 23);
    EXPECT_EQ(cad.layerSelected, 5);
    EXPECT_EQ(engine.layer(5)->entityColors.at(room), 23);

    double bx = 0.1, by = 0.1, ex = 40, ey = 40;
    EXPECT_TRUE(cad.esisteBlocco(bx, by));
    EXPECT_FALSE(cad.esisteBlocco(ex, ey));
}

// Cancella hands back the deleted entity's id and layer through its arguments. Only the unit's
// records go; the room's remain.
TEST_F(GravikPickTest, CancellaDeletesTheSelectedEntity)
{
    double x = 0, y = 0;
    ASSERT_TRUE(cad.RicercaEntity(x, y, 0, -1));
    QString id;
    int16_t layer = -1;
    cad.Cancella(id, layer);
    EXPECT_EQ(id.toStdString(), unit);
    EXPECT_EQ(layer, 20);
    EXPECT_TRUE(records(20).empty());
    EXPECT_EQ(records(5).size(), 1u); // the room stays
}

// Places a TI unit at (2,3) and a t-LAN whose first segment ends exactly at the unit, with a
// second segment starting 0.02 to the side. A C-Bus starts at the unit. Moves must carry only the
// line ends that coincide with the insertion point.
class GravikMoveTest : public SheetTest
{
  protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        openSheet();
        engine.SetCurrentLayer(20);
        engine.InsertBlock("", "TI", 2, 3, 1, 1, 0, "");
        unit = engine.GetEntityId();
        engine.SetCurrentLayer(19); // a t-LAN ending at the unit, a line end 0.02 away
        engine.AddLine("", 10, 3, 2, 3);
        tlan = engine.GetEntityId();
        engine.AddLine(tlan, 2.02, 3, 2.02, 10);
        engine.SetCurrentLayer(18); // a C-Bus starting at the unit
        engine.AddLine("", 2, 3, 2, -10);
        cbus = engine.GetEntityId();
    }

    const grvocx::Record& insertOf() const { return *records(20, "INSERT").at(0); }
    std::vector<const grvocx::Record*> attributes() const { return records(20, "ATTRIB"); }

    std::string unit, tlan, cbus;
};

// The default 0.5 step snaps the scripted point to (7, 9), which is returned in xm, ym. The insert
// and its attribute move there, the attribute keeping its offset, along with the t-LAN end and the
// C-Bus start at (2,3). Free ends and the segment 0.02 away stay. One point request is made, with
// prompt "A:" and the old position as base.
TEST_F(GravikMoveTest, MovingAUnitTakesItsAttributesAndTheAttachedLineEndsAlong)
{
    ASSERT_FALSE(attributes().empty()) << "the unit block carries its DIP-switch text";
    const double attrDx = attributes()[0]->vx1 - 2, attrDy = attributes()[0]->vy1 - 3;
    input.point(7.2, 8.9); // snapped to (7, 9)
    double x1 = 2, y1 = 3, xm = 0, ym = 0;
    cad.spostaOggetto(x1, y1, "20", QString::fromStdString(unit), xm, ym);
    EXPECT_EQ(xm, 7);
    EXPECT_EQ(ym, 9);
    EXPECT_EQ(insertOf().vx1, 7);
    EXPECT_EQ(insertOf().vy1, 9);
    EXPECT_DOUBLE_EQ(attributes()[0]->vx1, 7 + attrDx);
    EXPECT_DOUBLE_EQ(attributes()[0]->vy1, 9 + attrDy);
    const auto tl = records(19), cb = records(18);
    EXPECT_EQ(std::pair(tl[0]->vx2, tl[0]->vy2), std::pair(7.0, 9.0));
    EXPECT_EQ(std::pair(tl[0]->vx1, tl[0]->vy1), std::pair(10.0, 3.0));
    EXPECT_EQ(std::pair(tl[1]->vx1, tl[1]->vy1), std::pair(2.02, 3.0)); // 0.02 away: stays
    EXPECT_EQ(std::pair(cb[0]->vx1, cb[0]->vy1), std::pair(7.0, 9.0));
    ASSERT_EQ(input.requests().size(), 1u);
    EXPECT_EQ(input.requests()[0].prompt, "A:");
    EXPECT_EQ(input.requests()[0].base, (grvocx::Point{2, 3}));
}

// Cancelling the point request, or naming an id no entity has, returns the start point in xm, ym
// and moves neither the unit nor the C-Bus.
TEST_F(GravikMoveTest, ACancelledOrMisdirectedMoveChangesNothing)
{
    const struct {
        const char* what;
        bool cancel;
        std::string id;
    } cases[] = {{"cancelled", true, unit}, {"unknown id", false, "nope"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.cancel)
            input.cancel();
        else
            input.point(7, 9);
        double x1 = 2, y1 = 3, xm = -1, ym = -1;
        cad.spostaOggetto(x1, y1, "20", QString::fromStdString(c.id), xm, ym);
        EXPECT_EQ(std::pair(xm, ym), std::pair(2.0, 3.0));
        EXPECT_EQ(insertOf().vx1, 2);
        EXPECT_EQ(records(18)[0]->vx1, 2);
    }
}

// Nudging by (1,-1) moves the unit from (2,3) to (3,2), together with the C-Bus start and the
// t-LAN end, and draws the unit as an XOR preview twice. Nudging the C-Bus itself moves both its
// ends: (3,2) to (4,1) and (2,-10) to (3,-11). An unknown id returns false.
TEST_F(GravikMoveTest, NudgingMovesAUnitWithItsLineEndsOrALineWithBothEnds)
{
    double dx = 1, dy = -1;
    EXPECT_TRUE(cad.spostaOggettoArrow(dx, dy, "20", QString::fromStdString(unit)));
    EXPECT_EQ(std::pair(insertOf().vx1, insertOf().vy1), std::pair(3.0, 2.0));
    EXPECT_EQ(std::pair(records(18)[0]->vx1, records(18)[0]->vy1), std::pair(3.0, 2.0));
    EXPECT_EQ(std::pair(records(19)[0]->vx2, records(19)[0]->vy2), std::pair(3.0, 2.0));
    EXPECT_EQ(view.xorDrawn, (std::vector<std::string>{unit, unit}));

    EXPECT_TRUE(cad.spostaOggettoArrow(dx, dy, "18", QString::fromStdString(cbus)));
    EXPECT_EQ(std::pair(records(18)[0]->vx1, records(18)[0]->vy1), std::pair(4.0, 1.0));
    EXPECT_EQ(std::pair(records(18)[0]->vx2, records(18)[0]->vy2), std::pair(3.0, -11.0));
    EXPECT_FALSE(cad.spostaOggettoArrow(dx, dy, "20", "nope"));
}

// Rotation adds to the insert's angle: 90 then 15 gives 105. A 90 degree turn moves the
// attribute's offset (ax, ay) from (2,3) to (-ay, ax). An unknown id, or the unit's id given with
// a non-blocks layer, changes nothing. Adding -120 to 105 gives -15, stored as 345 on the insert
// and every attribute.
TEST_F(GravikMoveTest, RotatingAddsTheAngleAndTurnsTheAttributes)
{
    const double ax = attributes().at(0)->vx1 - 2, ay = attributes()[0]->vy1 - 3;
    double rot = 90;
    cad.ruotaOggetto(rot, clsGRAVIK::oLayerBlocchi, QString::fromStdString(unit));
    EXPECT_EQ(insertOf().rad, 90);
    EXPECT_NEAR(attributes()[0]->vx1, 2 - ay, 1e-9);
    EXPECT_NEAR(attributes()[0]->vy1, 3 + ax, 1e-9);
    rot = 15;
    cad.ruotaOggettoArrow(rot, clsGRAVIK::oLayerBlocchi, QString::fromStdString(unit));
    EXPECT_EQ(insertOf().rad, 105);
    cad.ruotaOggetto(rot, clsGRAVIK::oLayerBlocchi, "nope");
    EXPECT_EQ(insertOf().rad, 105);
    // The same id picked on another layer names no block: the unit stays as it is.
    for (int16_t other : {clsGRAVIK::oLayerLoc, clsGRAVIK::oLayerC_Bas, clsGRAVIK::oLayerT_Lan}) {
        cad.ruotaOggetto(rot, other, QString::fromStdString(unit));
        cad.ruotaOggettoArrow(rot, other, QString::fromStdString(unit));
    }
    EXPECT_EQ(insertOf().rad, 105);
    // Turning back past 0 gives the angle within a turn, the block and its texts alike.
    rot = -120;
    cad.ruotaOggetto(rot, clsGRAVIK::oLayerBlocchi, QString::fromStdString(unit));
    EXPECT_EQ(insertOf().rad, 345);
    for (const auto* a : attributes())
        EXPECT_NEAR(a->rad, 345, 1e-9);
}

// Uses the fixture window, x -25..25 and y -5..5, with the default step 10. Vertical lines fall at
// -20, -10, 0, 10 and 20, spanning y -5..5. The only multiple of 10 between -5 and 5 is 0, so
// there is one horizontal line across x -25..25. Every grid line has id E1 on layer 30.
TEST_F(SheetTest, GravikGridCoversTheShownWindowOnTheMultiplesOfTheStep)
{
    openSheet();
    cad.DrawGrid("");
    std::set<double> vertical, horizontal;
    for (const auto* r : records(30, "LINE")) {
        EXPECT_EQ(r->id, "E1");
        if (r->vx1 == r->vx2) {
            vertical.insert(r->vx1);
            EXPECT_EQ(std::pair(r->vy1, r->vy2), std::pair(-5.0, 5.0));
        } else {
            horizontal.insert(r->vy1);
            EXPECT_EQ(std::pair(r->vx1, r->vx2), std::pair(-25.0, 25.0));
        }
    }
    EXPECT_EQ(vertical, (std::set<double>{-20, -10, 0, 10, 20}));
    EXPECT_EQ(horizontal, (std::set<double>{0}));

    // A new window rebuilds the grid; a step of 0.1 or less leaves the last grid alone.
    view.window = {};
    view.window.add({0, 0});
    view.window.add({5, 5});
    // Window (0,0)-(5,5) with step 2 gives verticals at 0, 2 and 4, since 6 lies outside the
    // window.
    cad.GridVal = 2;
    cad.DrawGrid("");
    vertical.clear();
    for (const auto* r : records(30, "LINE"))
        if (r->vx1 == r->vx2)
            vertical.insert(r->vx1);
    EXPECT_EQ(vertical, (std::set<double>{0, 2, 4}));
    const size_t lines = records(30).size();
    cad.GridVal = 0.1f;
    cad.DrawGrid("");
    EXPECT_EQ(records(30).size(), lines);
}

TEST_F(SheetTest, GravikZoomAndPipeSegments)
{
    // Six flags give five recorded view calls, so one flag records nothing. 99 is FixedView's mark
    // for zoomPrevious.
    for (int16_t flag : {0, 1, 2, 3, 4, 5})
        cad.Zoom(flag);
    EXPECT_EQ(view.zooms, (std::vector<int>{2, 0, 1, -1, 99}));

    cad.clearDrawing(base()); // gives layer 1 its file
    engine.SetCurrentLayer(1);
    engine.BindLayerFile((base() + "_base").toStdString());
    engine.AddLine("", 0, 0, 1, 0);
    const QString segment = QString::fromStdString(engine.GetEntityId());
    // The pipe segment is a plain line on layer 1. ColoraPipeLenght colors it by id and returns
    // false for an unknown id; SavePipeLenght stores the length text in its record.
    EXPECT_TRUE(cad.ColoraPipeLenght(segment, 1));
    EXPECT_EQ(engine.layer(1)->entityColors.at(segment.toStdString()), 1);
    EXPECT_FALSE(cad.ColoraPipeLenght("nope", 1));
    EXPECT_TRUE(cad.SavePipeLenght(segment, "1.00"));
    EXPECT_EQ(records(1)[0]->text, "1.00");
}

// Closing a plan's sheet whose changed layer can no longer be written tells it, and closes every
// layer all the same: a layer left bound keeps the engine from starting another drawing while its
// file cannot be written, and once it can, the next start writes its rows over the file long after
// the user was told they were not written.
TEST_F(SheetTest, ASheetWhoseChangedLayerCannotBeWrittenIsToldAndStillClosed)
{
    // Two ways to make the Loc layer's file unwritable after a line was added: the Progetti folder
    // moved away, or _Loc.dbf replaced by a folder. `mend` puts the files back and the drawing is
    // discarded, so the next case opens a clean sheet.
    const struct {
        const char* what;
        std::function<void()> spoil, mend;
    } cases[] = {
        {"folder gone",
         [&] { ASSERT_TRUE(QDir().rename(dir.path() + "/Progetti", dir.path() + "/Progetti.away")); },
         [&] { ASSERT_TRUE(QDir().rename(dir.path() + "/Progetti.away", dir.path() + "/Progetti")); }},
        {"file become a folder",
         [&] {
             ASSERT_TRUE(QFile::rename(base() + "_Loc.dbf", base() + "_Loc.kept"));
             ASSERT_TRUE(QDir().mkdir(base() + "_Loc.dbf"));
         },
         [&] {
             ASSERT_TRUE(QDir().rmdir(base() + "_Loc.dbf"));
             ASSERT_TRUE(QFile::rename(base() + "_Loc.kept", base() + "_Loc.dbf"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openSheet();
        engine.SetCurrentLayer(clsGRAVIK::oLayerLoc);
        engine.AddLine("", 0, 0, 10, 10);
        c.spoil();
        QString causa;
        EXPECT_FALSE(cad.ChiudiFoglioSchema(base(), &causa)) << "the lost change is not told";
        EXPECT_TRUE(causa.contains(QStringLiteral("_Loc"))) << causa.toStdString();
        for (const auto& e : kPlanSheet)
            EXPECT_FALSE(engine.layer(e.layer)->bound()) << e.name << " stays bound";
        EXPECT_NO_THROW(engine.NewDrawing()) << "the next drawing cannot start";
        c.mend();
        engine.DiscardDrawing();
    }
}
