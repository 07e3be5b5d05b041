// DXF in and out: the entity subset a plan needs, clear refusals, and an export that reads back.
#include "grvocx/tests/test_support.h"
#include "nested_blocks.h"
#include "userfile/tests/user_file_property.h"

#include "grvocx/error.h"
#include "grvocx/file_io.h"
#include "grvocx/layer_file.h"
#include "grvocx/reference_drawing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <thread>

namespace grvocx::test
{
namespace
{

// A small drawing with one of every entity the reader keeps, a block with an attribute and
// two layers.
const char* kSample = R"(999
sample
0
SECTION
2
HEADER
9
$ACADVER
1
AC1009
0
ENDSEC
0
SECTION
2
TABLES
0
TABLE
2
LAYER
0
LAYER
2
Walls
62
5
0
LAYER
2
Doors
62
-3
0
ENDTAB
0
ENDSEC
0
SECTION
2
BLOCKS
0
BLOCK
2
Box
10
1
20
1
0
LINE
8
0
10
0
20
0
11
2
21
0
0
ATTDEF
10
0
20
-1
40
0.2
1
def
2
TAG
70
0
0
ENDBLK
0
ENDSEC
0
SECTION
2
ENTITIES
0
LINE
8
Walls
62
1
10
0
20
0
11
10
21
0
0
ARC
8
Walls
10
5
20
5
40
2
50
0
51
90
0
CIRCLE
10
1
20
1
40
0.5
0
LWPOLYLINE
8
Doors
90
3
70
1
10
0
20
0
10
4
20
0
10
4
20
3
0
POLYLINE
66
1
70
0
0
VERTEX
10
0
20
0
0
VERTEX
10
1
20
1
0
SEQEND
0
TEXT
10
3
20
4
40
0.25
1
Hello
72
1
11
3.5
21
4
0
MTEXT
10
0
20
9
40
0.3
3
first part 
1
second
0
INSERT
2
Box
10
7
20
7
66
1
0
ATTRIB
10
6
20
6
40
0.2
2
TAG
1
value
0
SEQEND
0
POINT
10
2
20
2
0
SOLID
10
0
20
0
11
1
21
0
12
0
22
1
13
1
23
1
0
3DFACE
10
0
20
0
0
ENDSEC
0
EOF
)";

TEST(grvocxDxf, ReadsTheEntitySubsetTablesAndBlocks)
{
    const DxfDrawing d = readDxfText(kSample);
    ASSERT_EQ(d.layers.size(), 2u);
    EXPECT_EQ(d.layers[1].name, "Doors");
    // Group 62 of the Doors layer is -3 in the text, so the expected 3 shows the sign is dropped
    // from the colour kept.
    EXPECT_EQ(d.layers[1].color, 3); // a hidden layer keeps its colour
    ASSERT_EQ(d.blocks.size(), 1u);
    EXPECT_EQ(d.blocks[0].name, "Box");
    // The base comes from groups 10 and 20 of the BLOCK header, (1, 1) in the sample.
    EXPECT_EQ(d.blocks[0].base, (Point{1, 1}));
    // Counts by kind go through a sorted map, so the comparison does not depend on the order the
    // reader hands the records out.
    std::map<std::string, int> kinds;
    for (const auto& r : d.entities)
        ++kinds[r.kind.str()];
    // Five LINE records: the plain wall line, three from the closed three-vertex LWPOLYLINE with
    // its closing side, and one from the two-vertex POLYLINE. The MTEXT is counted as a second
    // TEXT. The ATTDEF stays inside the block, and 3DFACE has no entry at all.
    EXPECT_EQ(kinds, (std::map<std::string, int>{{"ARC", 1},
                                                 {"ATTRIB", 1},
                                                 {"CIRCLE", 1},
                                                 {"INSERT", 1},
                                                 {"LINE", 1 + 3 + 1},
                                                 {"POINT", 1},
                                                 {"SOLID", 1},
                                                 {"TEXT", 2}}));
    // Returns the first record of the given kind in reading order. The checks below rely on the
    // sample holding the wanted kind before any other record of that kind.
    const auto find = [&](const char* k) {
        return *std::find_if(d.entities.begin(), d.entities.end(), [&](auto& r) { return r.kind == k; });
    };
    // The first LINE in reading order is the plain wall line, which precedes the polylines in the
    // file.
    EXPECT_EQ(find("LINE").layer, "Walls");
    // The colour comes from the entity's own group 62, which is 1, not from the Walls layer entry,
    // which carries 5.
    EXPECT_EQ(find("LINE").color, 1);
    // The ARC's end angle, group 51, lands in vy2.
    EXPECT_EQ(find("ARC").vy2, 90);
    EXPECT_EQ(find("TEXT").text, "Hello");
    // The TEXT has group 72 set to 1 and an alignment point (3.5, 4) in groups 11 and 21. The
    // record takes 3.5 rather than the insertion x of 3.
    EXPECT_EQ(find("TEXT").vx1, 3.5); // an aligned text sits on its alignment point
    EXPECT_EQ(find("ATTRIB").descr, "TAG");
    // The attribute carries its INSERT's id, so a seek by that id reaches the insert and then its
    // attribute.
    EXPECT_EQ(find("ATTRIB").id, find("INSERT").id);
    // The expected text matches the SOLID's third and fourth corners, groups 12/22 and 13/23,
    // giving (0, 1) and (1, 1).
    EXPECT_EQ(find("SOLID").text, "0 1 1 1");
    // the closed polyline's three lines share one id
    std::map<std::string, int> lineIds;
    // Only the LWPOLYLINE lies on layer Doors, so grouping its LINE records by id shows how many
    // ids its segments took.
    for (const auto& r : d.entities)
        if (r.kind == "LINE" && r.layer == "Doors")
            ++lineIds[r.id.str()];
    EXPECT_EQ(lineIds.size(), 1u);
    EXPECT_EQ(lineIds.begin()->second, 3);
    // The MTEXT record is told apart from the TEXT by its justification "LU".
    const auto& mtext =
        *std::find_if(d.entities.begin(), d.entities.end(), [](auto& r) { return r.just == "LU"; });
    // The group 3 chunk "first part " comes before group 1 "second". They are joined in that
    // order, and the chunk's trailing space gives the single space between them.
    EXPECT_EQ(mtext.text, "first part second");
}

TEST(grvocxDxf, BadDrawingsAreRefusedClearly)
{
    // The DWG text is built with an explicit length of 15 so its embedded NUL bytes stay in the
    // string.
    const struct {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"DWG", std::string("AC1015\0\0\0binary", 15), "DWG files are not supported"},
        {"binary DXF", "AutoCAD Binary DXF\r\n\x1a", "binary DXF"},
        {"code not a number", "0\nSECTION\nxx\nENTITIES\n", "line 3"},
        {"value missing", "0\nSECTION\n2", "line 3"},
        {"no ENDSEC", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n", "missing ENDSEC"},
        {"number not a number", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nabc\n0\nENDSEC\n0\nEOF\n", "line 7"},
        {"not a section", "0\nLINE\n0\nEOF\n", "SECTION expected"},
        {"insert without a name", "0\nSECTION\n2\nENTITIES\n0\nINSERT\n10\n0\n0\nENDSEC\n0\nEOF\n",
         "without a block name"},
        {"block without a name", "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n0\nENDBLK\n0\nENDSEC\n0\nEOF\n",
         "without a name"},
        {"negative group code", "-5\nx\n", "not a group code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Reaching the ADD_FAILURE means the text was taken as a drawing.
        try {
            readDxfText(c.text, "plan.dxf");
            ADD_FAILURE() << "accepted";
        } catch (const GrvocxError& e) {
            // A substring match lets the message carry the file name and more around the fragment.
            // On a mismatch the whole message is printed.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    TempDir dir;
    // Only a refusal is expected for a file under a .dwg name, even though its content is DXF-like
    // text.
    std::ofstream(dir.base("plan.dwg")) << "0\nEOF\n";
    EXPECT_THROW(readDxfFile(dir.base("plan.dwg")), GrvocxError);
}

TEST(grvocxDxf, AByteOrderMarkIsAcceptedAndErrorsEchoOnlyPrintableText)
{
    const DxfDrawing plain = readDxfText(kSample);
    // The same text behind the three-byte UTF-8 byte order mark must give as many entities and
    // blocks as without it.
    const DxfDrawing marked = readDxfText("\xEF\xBB\xBF" + std::string(kSample));
    EXPECT_EQ(marked.entities.size(), plain.entities.size());
    EXPECT_EQ(marked.blocks.size(), plain.blocks.size());

    // The first input is a value of control, non-ASCII and NUL bytes, built with its length of 8
    // so the NUL stays. The second holds control bytes around the section name. The third is a
    // 5000-character line.
    const std::string hostile[] = {
        std::string("0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n") + std::string("\x01\x1b[2J\xff\xfe\0z", 8) +
            "\n0\nENDSEC\n0\nEOF\n",
        std::string("0\nSECTION\n2\n\x07\x08"
                    "ENTITIES\x7f\n0\nLINE\n"),
        "0\nLINE\n" + std::string(5000, 'x') + "\n",
    };
    for (const std::string& text : hostile) {
        try {
            readDxfText(text, "plan.dxf");
            ADD_FAILURE() << "accepted";
        } catch (const GrvocxError& e) {
            const std::string message = e.what();
            // A message under 200 bytes made only of bytes 0x20 to 0x7E shows the reader neither
            // copies a long line whole nor passes raw control or non-ASCII bytes into its error.
            EXPECT_LT(message.size(), 200u);
            for (unsigned char c : message)
                EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << int(c) << " in " << message;
        }
    }
}

TEST(grvocxDxf, NestedInsertsAreMeasuredAndExportedWithoutWalkingEveryPlacement)
{
    TempDir dir;
    {
        // The inner scope closes the stream, so the text is flushed before LoadDrawing opens the
        // file.
        std::ofstream(dir.base("nested.dxf")) << nestedBlocksDxf(9, 10);
    }
    Grvocx e;
    e.SetCurrentLayer(1);
    e.CreateLayerFile(dir.base("nested"), 250);
    e.LoadDrawing(dir.base("nested.dxf"));
    const Box box = e.DrawingExtents();
    // The assert stops the test before the corners of an empty box are compared.
    ASSERT_FALSE(box.empty());
    EXPECT_NEAR(box.minX, 10, 1e-9);
    EXPECT_NEAR(box.minY, 10, 1e-9);
    e.ExportDxf(dir.base("out.dxf"));
    // Reading the export back checks that the nested definitions were written out.
    EXPECT_EQ(readDxfFile(dir.base("out.dxf")).blocks.size(), 9u);
}

TEST(grvocxDxf, LoadDrawingKeepsDefinitionsAndNumbersEntities)
{
    TempDir dir;
    {
        std::ofstream(dir.base("sample.dxf")) << kSample;
    }
    Grvocx e;
    e.SetCurrentLayer(2);
    e.CreateLayerFile(dir.base("temp"), 250);
    // The layer already holds id 1, so the loaded entities are numbered from 2 on. "E2" is the
    // section letter E followed by that id, and it finds the first entity of the drawing.
    e.AddLine("", 0, 0, 1, 1); // takes id 1; the drawing's entities follow
    e.LoadDrawing(dir.base("sample.dxf"));
    e.SeekEntity("E2");
    EXPECT_TRUE(e.Found());
    // The name BOX finds the definition Box. The insert is placed at (1, 1) with both scales 2 and
    // an angle of 90.
    e.InsertBlock("", "BOX", 1, 1, 2, 2, 90, ""); // names ignore case
    // Stepping one record from the INSERT lands on the attribute made from the block's ATTDEF,
    // whose default value is "def".
    e.NextRecord(1);
    EXPECT_EQ(e.GetField("TEXT"), "def");
    // attribute (0, -1) relative to base (1, 1): (-1, -2) scaled by 2, turned by 90 degrees
    EXPECT_NEAR(*parseNumber(e.GetField("VX1")), 1 + 4, 1e-12);
    // A turn by 90 degrees maps (x, y) to (-y, x). So (-2, -4) becomes (4, -2), which is then
    // added to the insertion point (1, 1).
    EXPECT_NEAR(*parseNumber(e.GetField("VY1")), 1 - 2, 1e-12);
    // VX2 carries the ATTDEF height 0.2 times the scale 2.
    EXPECT_EQ(e.GetField("VX2"), "0.4");

    double x, y;
    // The handle reads the file's own extents, apart from the layer. The wall line from x 0 to x
    // 10 spans the widest x of the sample.
    const int h = e.OpenDrawingHandle(dir.base("sample.dxf"));
    e.GetDrawingMinPoint(h, x, y);
    EXPECT_EQ(x, 0);
    e.GetDrawingMaxPoint(h, x, y);
    EXPECT_EQ(x, 10);
}

// An import takes the reader's table whole when the layer is empty and appends to it
// otherwise: either way the layer ends with its own rows, the drawing's definitions, then its
// entities under new ids, all of them found by key, numbered on from and written out.
TEST(grvocxDxf, AnImportAppendsTheSameRowsWhateverTheLayerHolds)
{
    TempDir dir;
    {
        std::ofstream(dir.base("sample.dxf")) << kSample;
    }
    const DxfDrawing drawing = readDxfText(kSample);
    // Every record of every block definition becomes one row in section "B" of the layer.
    size_t blockRows = 0;
    for (const auto& b : drawing.blocks)
        blockRows += b.records.size();
    struct Case {
        const char* what;
        std::function<void(Grvocx&)> before;
        size_t rowsKept; // rows of the layer the import leaves in front
    };
    const Case cases[] = {
        {"an empty layer", [](Grvocx&) {}, 0},
        {"a layer with a line", [](Grvocx& e) { e.AddLine("", 0, 0, 1, 1); }, 1},
        {"a layer that holds the drawing: its definitions are replaced",
         [&](Grvocx& e) { e.LoadDrawing(dir.base("sample.dxf")); }, drawing.entities.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts a fresh engine on the same file base, so each case begins from what its
        // before step leaves.
        Grvocx e;
        e.SetCurrentLayer(1);
        e.CreateLayerFile(dir.base("imported"), 50);
        c.before(e);
        // The highest numeric id among the section E rows before the import. It is 0 for the empty
        // layer, and every imported id must be above it.
        long highest = 0;
        for (const auto& r : e.layer(1)->records())
            if (r.section == "E")
                highest = std::max(highest, std::stol(r.id.str()));
        e.LoadDrawing(dir.base("sample.dxf"));

        const std::vector<Record>& rows = e.layer(1)->records();
        ASSERT_EQ(rows.size(), c.rowsKept + blockRows + drawing.entities.size());
        // The definition rows follow the kept rows directly, and the entity rows follow them.
        for (size_t i = 0; i < blockRows; ++i)
            EXPECT_EQ(rows[c.rowsKept + i].section, "B");
        std::set<std::string> ids;
        for (size_t i = 0; i < drawing.entities.size(); ++i) {
            const Record& r = rows[c.rowsKept + blockRows + i];
            EXPECT_EQ(r.kind, drawing.entities[i].kind);
            EXPECT_GT(std::stol(r.id.str()), highest);
            ids.insert(r.id.str());
            e.SeekEntity("E" + r.id);
            EXPECT_TRUE(e.Found()) << r.id;
        }
        // Polyline segments and an insert's attribute share one id, so the set counts entities
        // rather than rows. Its highest id equals highest plus that count only when the numbering
        // leaves no gap.
        const long last = highest + static_cast<long>(ids.size());
        EXPECT_EQ(ids.count(std::to_string(last)), 1u) << "the ids follow each other";
        // The next entity after the import takes the id after the last imported one.
        e.AddLine("", 0, 0, 2, 2);
        EXPECT_EQ(e.layer(1)->records().back().id, std::to_string(last + 1));

        e.Flush();
        // After Flush the file read back holds exactly the rows in memory.
        EXPECT_EQ(readLayerFile(dir.base("imported")).records, e.layer(1)->records());
    }
}

TEST(grvocxDxf, ExportReadsBackWithTheSameEntities)
{
    TempDir dir;
    Grvocx e;
    e.SetCurrentLayer(20);
    e.CreateLayerFile(dir.base("blocks"), 50);
    e.LoadDrawing(blockLibrary());
    e.AttachLayerFile(dir.base("blocks"), "Blocks");
    e.InsertBlock("", "TI", 0, 0, 1, 1, 0, "");
    // The new insert's id is taken, and the second insert reuses it so the accessory sits under
    // its unit's id.
    const std::string unit = e.GetEntityId();
    e.InsertBlock(unit, "Interfaccia", 0, 0, 1, 1, 0, "");
    // The cursor is moved to the unit's first record and then one record on, to its attribute,
    // where the DIP text is written.
    e.SeekEntity("E" + unit);
    e.NextRecord(1);
    e.SetField("TEXT", "101010");
    e.SetCurrentLayer(5);
    e.CreateLayerFile(dir.base("rooms"), 50);
    e.AttachLayerFile(dir.base("rooms"), "Rooms");
    Polygon room;
    room.contours.push_back({{{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}, ContourKind::Outer});
    // The square room goes in as a polygon with one outer contour.
    e.WriteEntity("R", EntityGeometry::fromPolygon(room));
    e.AddText("", 0, 3, "LU", 0.15, 0.8, 0, "Room 1");
    e.SetCurrentLayer(18);
    e.CreateLayerFile(dir.base("cbus"), 50);
    // Both lines are given the id "N".
    e.AddLine("N", 0, 0, 5, 0);
    e.AddLine("N", 5, 0, 5, 5);
    e.SetDisplayMode(1);
    e.ExportDxf(dir.base("out.dxf"));

    const DxfDrawing d = readDxfFile(dir.base("out.dxf"));
    std::map<std::string, int> kinds;
    for (const auto& r : d.entities)
        ++kinds[r.kind.str()];
    // the room comes back as a closed polyline: four lines
    EXPECT_EQ(kinds,
              (std::map<std::string, int>{{"ATTRIB", 1}, {"INSERT", 2}, {"LINE", 2 + 4}, {"TEXT", 1}}));
    EXPECT_EQ(d.blocks.size(), 9u);
    const auto attrib =
        std::find_if(d.entities.begin(), d.entities.end(), [](auto& r) { return r.kind == "ATTRIB"; });
    EXPECT_EQ(attrib->text, "101010");
    std::set<std::string> layers;
    for (const auto& r : d.entities)
        layers.insert(r.layer.str());
    // Layers 20 and 5 are exported under the names they were attached with. Layer 18 was given
    // none and comes out as LAYER18.
    EXPECT_EQ(layers, (std::set<std::string>{"Blocks", "Rooms", "LAYER18"}));
}

// A background named by the user may be a pipe or a folder: it is refused at once, never waited
// on, as a drawing file of that name is.
TEST(grvocxDxf, ABackgroundThatIsNoFileIsRefusedAtOnce)
{
    TempDir dir;
    const std::string pipe = dir.base("pipe.dxf"), folder = dir.base("folder.dxf");
    // A named pipe: opening it for reading blocks until some writer opens it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directory(folder);
    for (const std::string& path : {pipe, folder}) {
        SCOPED_TRACE(path);
        // The read runs on another thread, so a hang shows as a timeout rather than stopping the
        // test. The lambda's reference to path stays valid because get() is called within the same
        // pass of the loop.
        auto reading = std::async(std::launch::async, [&] { (void)ReferenceDrawing::read(path); });
        if (reading.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
            ADD_FAILURE() << "still waiting on it";
            // A writer that comes and goes lets the open return.
            ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        }
        // get() rethrows whatever the read threw on its thread.
        EXPECT_THROW(reading.get(), GrvocxError);
    }
}

} // namespace
} // namespace grvocx::test

namespace grvocx::test
{
namespace
{

TEST(grvocxDxf, AnInsertOfAnUnloadedBlockIsStillExported)
{
    TempDir dir;
    // An INSERT record is built by hand and written straight into a layer file, with no definition
    // of Ghost anywhere.
    Record ghost;
    ghost.id = "1";
    ghost.kind = ghost.descr = kind::Insert;
    ghost.block = "Ghost";
    ghost.vx2 = ghost.vy2 = 1;
    writeLayerFile(dir.base("l"), {ghost});
    Grvocx e;
    e.SetCurrentLayer(1);
    // Binding the existing file loads its rows without reading any drawing, so Ghost stays
    // undefined in the engine.
    e.BindLayerFile(dir.base("l"));
    e.ExportDxf(dir.base("out.dxf"));
    const DxfDrawing d = readDxfFile(dir.base("out.dxf"));
    ASSERT_EQ(d.entities.size(), 1u);
    EXPECT_EQ(d.entities[0].block, "Ghost");
    // The export still writes a definition named Ghost, so the reader, which refuses an insert
    // without a block name, can take the file back.
    ASSERT_EQ(d.blocks.size(), 1u);
    EXPECT_EQ(d.blocks[0].name, "Ghost");
}

TEST(grvocxDxf, LongBlockNamesSurviveTheLayerFile)
{
    TempDir dir;
    const std::string name = "Long_Block_Name_Number_1"; // both longer than the ID field
    std::ofstream(dir.base("long.dxf")) << "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\n"
                                        << name
                                        << "\n10\n0\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDBLK\n"
                                           "0\nBLOCK\n2\nLong_Block_Name_Number_1_2\n0\nCIRCLE\n40\n3\n"
                                           "0\nENDBLK\n0\nENDSEC\n0\nEOF\n";
    {
        // The engine writes its layer file when it goes out of scope, and the second engine then
        // binds that file.
        Grvocx e;
        e.SetCurrentLayer(1);
        e.CreateLayerFile(dir.base("l"), 50);
        e.LoadDrawing(dir.base("long.dxf"));
    }
    Grvocx e;
    e.SetCurrentLayer(1);
    e.BindLayerFile(dir.base("l"));
    // Both names share the first 24 characters, so each is found apart only if the whole name was
    // stored.
    ASSERT_NE(e.findBlock(name), nullptr);
    ASSERT_NE(e.findBlock(name + "_2"), nullptr);
    EXPECT_EQ(e.blockBox(*e.findBlock(name)).maxX, 1); // the two definitions stay apart
    EXPECT_EQ(e.blockBox(*e.findBlock(name + "_2")).maxX, 3);
    e.InsertBlock("", name, 0, 0, 1, 1, 0, "");
    // The BLOCK field of the new insert gives back the full name.
    EXPECT_EQ(e.GetField("BLOCK"), name);
}

// Block names ignore case: a drawing loaded over a layer replaces the definition kept under the
// same name written otherwise, and the layer read back gives the definition the engine used.
TEST(grvocxDxf, ADefinitionLoadedAgainUnderAnotherCaseReplacesTheOneKept)
{
    const auto drawing = [](const std::string& name, double reach) {
        // The drawing holds one definition whose line runs from (0, 0) to (reach, 1), so its box's
        // maxX equals reach.
        return "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\n" + name + "\n10\n0\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n" +
               formatNumber(reach) + "\n21\n1\n0\nENDBLK\n0\nENDSEC\n0\nEOF\n";
    };
    const struct {
        const char* kept;
        const char* loaded;
    } cases[] = {
        {"Valve", "VALVE"},
        {"VALVE", "Valve"},
        {"Long_Block_Name_Number_1", "LONG_BLOCK_NAME_NUMBER_1"}, // longer than the ID field
        {"LONG_BLOCK_NAME_NUMBER_1", "Long_Block_Name_Number_1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kept) + " then " + c.loaded);
        // A fresh directory per case keeps each layer file free of the previous case.
        TempDir dir;
        std::ofstream(dir.base("kept.dxf")) << drawing(c.kept, 1);
        std::ofstream(dir.base("loaded.dxf")) << drawing(c.loaded, 5);
        {
            Grvocx e;
            e.SetCurrentLayer(1);
            e.CreateLayerFile(dir.base("l"), 50);
            e.LoadDrawing(dir.base("kept.dxf"));
            // The definition loaded second, with reach 5, must replace the first, with reach 1,
            // rather than sit beside it.
            e.LoadDrawing(dir.base("loaded.dxf"));
            ASSERT_NE(e.findBlock(c.kept), nullptr);
            EXPECT_EQ(e.blockBox(*e.findBlock(c.kept)).maxX, 5);
            size_t definitions = 0;
            for (const Record& r : e.layer(1)->records())
                definitions += !r.deleted && r.section == "B" && r.is(kind::Block);
            EXPECT_EQ(definitions, 1u);
        }
        Grvocx e;
        e.SetCurrentLayer(1);
        // The definition read back from the file is the replacing one, found under the first
        // spelling.
        e.BindLayerFile(dir.base("l"));
        ASSERT_NE(e.findBlock(c.kept), nullptr);
        EXPECT_EQ(e.blockBox(*e.findBlock(c.kept)).maxX, 5);
    }
}

} // namespace
} // namespace grvocx::test

namespace grvocx::test
{
namespace
{

// Vertex count in group 90, closed flag 1 or 0 in group 70, then one 10/20 pair per vertex.
std::string lwpolyline(const std::string& layer, const std::vector<Point>& pts, bool closed)
{
    std::string s = "0\nLWPOLYLINE\n8\n" + layer + "\n90\n" + std::to_string(pts.size()) + "\n70\n" +
                    (closed ? "1" : "0") + "\n";
    for (auto p : pts)
        s += "10\n" + formatNumber(p.x) + "\n20\n" + formatNumber(p.y) + "\n";
    return s;
}

std::string oldPolyline(const std::string& layer, const std::vector<Point>& pts, bool closed)
{
    // Group 66 set to 1 announces the VERTEX entities that follow, each on the same layer, closed
    // by SEQEND.
    std::string s = "0\nPOLYLINE\n8\n" + layer + "\n66\n1\n70\n" + (closed ? "1" : "0") + "\n";
    for (auto p : pts)
        s += "0\nVERTEX\n8\n" + layer + "\n10\n" + formatNumber(p.x) + "\n20\n" + formatNumber(p.y) + "\n";
    return s + "0\nSEQEND\n";
}

// The polylines of a drawing by layer: what a writer made of them, read back.
std::map<std::string, PolylineRun> polylinesByLayer(const std::vector<Record>& records)
{
    std::map<std::string, PolylineRun> found;
    // Where polylineAt gives a run, the walk jumps to its end. Otherwise it moves on one record.
    // Each case has its own layer, so a layer seen twice means a polyline came back split.
    for (size_t i = 0; i < records.size();) {
        if (auto run = polylineAt(records, i)) {
            EXPECT_FALSE(found.contains(records[i].layer.str())) << "one polyline came back in pieces";
            found[records[i].layer.str()] = *run;
            i = run->end;
        } else {
            ++i;
        }
    }
    return found;
}

TEST(grvocxDxf, PolylinesStayPolylinesThroughTheLayerFileAndTheExport)
{
    const struct {
        const char* layer;
        std::vector<Point> points;
        bool closed;
        bool lightweight;
    } cases[] = {
        {"OpenLight", {{0, 0}, {4, 0}, {4, 3}, {7.25, 3}}, false, true},
        {"ClosedLight", {{10, 0}, {14, 0}, {14, 3}}, true, true},
        {"OpenOld", {{20, 0}, {21, 1}, {22, 0}}, false, false},
        {"ClosedOld", {{30, 0}, {34, 0}, {34, 4}, {30, 4}}, true, false},
        {"TwoVertices", {{40, 0}, {41.5, -2}}, false, true},
        {"RepeatedVertex", {{50, 0}, {51, 0}, {51, 0}, {52, 1}}, false, true},
    };
    // The cases' polylines lie between two plain lines on layer Plain. An INSERT of Frame follows,
    // whose definition holds the closed InBlock polyline.
    std::string entities;
    for (const auto& c : cases)
        entities += c.lightweight ? lwpolyline(c.layer, c.points, c.closed)
                                  : oldPolyline(c.layer, c.points, c.closed);
    // One more inside a block, between two plain lines that must stay lines.
    const std::string text = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nFrame\n10\n0\n20\n0\n" +
                             lwpolyline("InBlock", {{0, 0}, {1, 0}, {1, 1}}, true) +
                             "0\nENDBLK\n0\nENDSEC\n" +
                             "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nPlain\n10\n0\n20\n0\n11\n4\n21\n0\n" +
                             entities + "0\nLINE\n8\nPlain\n10\n4\n20\n0\n11\n4\n21\n3\n" +
                             "0\nINSERT\n8\nPlain\n2\nFrame\n10\n5\n20\n5\n0\nENDSEC\n0\nEOF\n";
    TempDir dir;
    std::ofstream(dir.base("in.dxf")) << text;
    {
        // The engine writes the layer file when it leaves the scope, before the file is read back
        // below.
        Grvocx e;
        e.SetCurrentLayer(1);
        e.CreateLayerFile(dir.base("drawing"), 50);
        e.LoadDrawing(dir.base("in.dxf"));
    }
    // Stored: one id per polyline, its segments in order.
    const LayerFileContent stored = readLayerFile(dir.base("drawing"));
    const auto storedRuns = polylinesByLayer(stored.records);
    // A fresh engine exports what the files hold.
    Grvocx e;
    e.SetCurrentLayer(1);
    e.BindLayerFile(dir.base("drawing"));
    e.ExportDxf(dir.base("out.dxf"));
    std::ifstream in(dir.base("out.dxf"));
    // The export is also kept as text so its POLYLINE and LINE entries can be counted directly.
    const std::string exported(std::istreambuf_iterator<char>(in), {});
    const DxfDrawing back = readDxfText(exported);
    const auto exportedRuns = polylinesByLayer(back.entities);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        for (const auto* runs : {&storedRuns, &exportedRuns}) {
            ASSERT_TRUE(runs->contains(c.layer));
            // Both the stored runs and the exported ones must keep every vertex in order, the
            // repeated one too, and the closed flag.
            EXPECT_EQ(runs->at(c.layer).points, c.points);
            EXPECT_EQ(runs->at(c.layer).closed, c.closed);
        }
    }
    size_t polylines = 0, lines = 0;
    // Matching "\nPOLYLINE\n" skips LWPOLYLINE, and "\nLINE\n" skips both polyline kinds. Seven
    // POLYLINEs, six from the cases and one in Frame, mean every polyline is written in the old
    // form. Two LINEs mean only the plain lines are.
    for (size_t at = exported.find("\nPOLYLINE\n"); at != std::string::npos;
         at = exported.find("\nPOLYLINE\n", at + 1))
        ++polylines;
    for (size_t at = exported.find("\nLINE\n"); at != std::string::npos;
         at = exported.find("\nLINE\n", at + 1))
        ++lines;
    EXPECT_EQ(polylines, std::size(cases) + 1);
    EXPECT_EQ(lines, 2u);
    ASSERT_EQ(back.blocks.size(), 1u);
    const auto inBlock = polylinesByLayer(back.blocks[0].records);
    ASSERT_TRUE(inBlock.contains("InBlock"));
    EXPECT_TRUE(inBlock.at("InBlock").closed);
    EXPECT_EQ(inBlock.at("InBlock").points, (std::vector<Point>{{0, 0}, {1, 0}, {1, 1}}));
}

// A file streams through a window of about a megabyte; whatever falls across its edges, the
// records, and the line of an error, are those of the same text read whole.
TEST(grvocxDxf, AFileReadInPiecesGivesWhatItsTextGivesWhole)
{
    std::string many;
    for (int i = 0; i < 20000; ++i)
        many += "0\nLINE\n8\nL" + std::to_string(i % 7) + "\n10\n" + std::to_string(i) + ".125\n20\n" +
                std::to_string(i * 3) + "\n11\n0\n21\n-1.5\n0\nTEXT\n10\n1\n20\n2\n40\n0.5\n1\ntext number " +
                std::to_string(i) + "\n";
    std::vector<Point> huge; // one entity larger than the window
    for (int i = 0; i < 80000; ++i)
        huge.push_back({i * 0.5, (i % 11) * 1.0});
    // The huge polyline follows whole entities: the cut keeps the text up to the start of the
    // first LINE past offset 50000.
    auto drawing = [](const std::string& entities) {
        return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
               entities + "0\nENDSEC\n0\nEOF\n";
    };
    auto crlf = [](std::string s) {
        std::string out;
        for (char c : s)
            out += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return out;
    };
    const struct {
        const char* what;
        std::string text;
        const char* error; // nullptr: the drawing reads
    } cases[] = {
        {"many small entities", drawing(many), nullptr},
        {"one entity larger than the window",
         drawing(many.substr(0, many.find("\n0\nLINE\n", 50000) + 1) + lwpolyline("Big", huge, false)),
         nullptr},
        {"CR LF line ends", crlf(drawing(many)), nullptr},
        {"a bad number far down", drawing(many + "0\nLINE\n10\n1x\n"), "line 440017"},
        {"cut short", drawing(many).substr(0, 1500001), "line "},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Binary mode keeps every byte, the CR LF case included, exactly as in the string read
        // whole.
        std::ofstream(dir.base("big.dxf"), std::ios::binary) << c.text;
        if (c.error) {
            std::string fromText, fromFile;
            try {
                readDxfText(c.text, dir.base("big.dxf"));
            } catch (const GrvocxError& e) {
                fromText = e.what();
            }
            try {
                readDxfFile(dir.base("big.dxf"));
            } catch (const GrvocxError& e) {
                fromFile = e.what();
            }
            EXPECT_NE(fromText.find(c.error), std::string::npos) << fromText;
            // A file read through the window must fail with the same message, line included, as
            // its text read whole.
            EXPECT_EQ(fromFile, fromText);
            continue;
        }
        const DxfDrawing whole = readDxfText(c.text);
        const DxfDrawing pieces = readDxfFile(dir.base("big.dxf"));
        EXPECT_EQ(pieces.entities, whole.entities);
        // At least the 20000 lines and 20000 texts of many come back in each readable case.
        EXPECT_GE(whole.entities.size(), 40000u);
    }
}

// Entities enough for several batches of the reader: polylines whose segments share an id, so
// that a batch cut inside an entity shows, and inserts with their attributes.
std::string manyEntities(int count)
{
    // Index 9 of each ten gives an old polyline, closed when odd. The rest go by i mod 3: a
    // four-vertex LWPOLYLINE on layers P0 to P4, an INSERT with one attribute, or a TEXT. Inserts
    // at multiples of 7 name the undefined block Missing, and only attributes at multiples of 4
    // carry a value.
    std::string s = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nDot\n10\n0\n20\n0\n0\nCIRCLE\n10\n0\n20\n0\n40\n1\n"
                    "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < count; ++i) {
        if (i % 10 == 9)
            s += oldPolyline("Old", {{1.0 * i, 0}, {i + 0.5, 1}, {i + 1.0, 0}}, i % 2);
        else if (i % 3 == 0)
            s += lwpolyline("P" + std::to_string(i % 5),
                            {{1.0 * i, 0}, {i + 0.5, 1}, {i + 1.0, 0}, {i + 2.0, 3}}, i % 2);
        else if (i % 3 == 1)
            s += "0\nINSERT\n8\nI\n66\n1\n2\n" + std::string(i % 7 ? "Dot" : "Missing") + "\n10\n" +
                 std::to_string(i) + "\n20\n5\n0\nATTRIB\n10\n0\n20\n0\n1\n" + std::string(i % 4 ? "" : "v") +
                 "\n2\nTAG" + std::to_string(i % 9) + "\n0\nSEQEND\n";
        else
            s += "0\nTEXT\n8\nT\n10\n" + std::to_string(i) + "\n20\n-2\n40\n0.5\n72\n" +
                 std::to_string(i % 3) + "\n73\n" + std::to_string(i % 4) + "\n1\nlabel " +
                 std::to_string(i) + "\n";
    }
    return s + "0\nENDSEC\n0\nEOF\n";
}

// Counts the reader's batches and keeps their records.
struct BatchLog : DxfEntitySink {
    std::vector<size_t> sizes;
    std::vector<Record> records;
    // Called once per batch. It keeps the batch's size and a copy of its records in arrival order.
    void entities(std::vector<Record>& batch) override
    {
        sizes.push_back(batch.size());
        records.insert(records.end(), batch.begin(), batch.end());
    }
};

// The records handed out in batches are those of the drawing read whole, each batch ends
// with a whole entity, and a batch never grows past its size by more than one entity.
TEST(grvocxDxf, EntitiesStreamInBatchesOfWholeEntities)
{
    const std::string text = manyEntities(6000);
    const DxfDrawing whole = readDxfText(text);
    BatchLog log;
    const DxfDrawing rest = readDxfText(text, "many.dxf", log);
    EXPECT_EQ(log.records, whole.entities);
    // Every entity went to the sink, so the returned drawing keeps only the block definitions and
    // tables.
    EXPECT_TRUE(rest.entities.empty());
    ASSERT_EQ(rest.blocks.size(), 1u);
    EXPECT_EQ(rest.blocks[0].records, whole.blocks[0].records);
    ASSERT_GE(log.sizes.size(), 3u);
    size_t first = 0;
    for (size_t size : log.sizes) {
        // The largest entity here is a closed four-vertex LWPOLYLINE of four records. So a batch
        // may pass its size only by finishing one such entity.
        EXPECT_LE(size, kDxfBatchRecords + 4);
        if (first > 0) {
            // Segments of one polyline, and an insert with its attribute, share an id. Equal ids
            // on both sides of a batch edge would mean an entity was cut.
            EXPECT_NE(log.records[first].id, log.records[first - 1].id)
                << "a batch cut an entity at " << first;
        }
        first += size;
    }

    BatchLog failing;
    try {
        // The final ENDSEC is replaced by a LINE with a bad number, so the error comes after most
        // batches were already given out.
        readDxfText(text.substr(0, text.rfind("0\nENDSEC")) + "0\nLINE\n10\n1x\n", "many.dxf", failing);
        ADD_FAILURE() << "accepted";
    } catch (const GrvocxError& e) {
        EXPECT_NE(std::string(e.what()).find("many.dxf, line "), std::string::npos) << e.what();
    }
    EXPECT_GE(failing.sizes.size(), 3u) << "batches before the error were handed over";
}

// Collects the runs of a reading in parts and what join() is given.
struct RunLog : DxfPartsSink {
    std::vector<Record> records; // joined, ids raised by their offsets
    size_t parts = 0;
    // Each run gets its own BatchLog, which join() below relies on when it casts the parts back.
    std::unique_ptr<DxfEntitySink> part() override { return std::make_unique<BatchLog>(); }
    void join(Parts all) override
    {
        parts = all.size();
        for (auto& [part, idOffset] : all)
            for (Record r : static_cast<BatchLog&>(*part).records) {
                // Each run numbers its entities on its own. Adding the run's offset gives the ids
                // of the same file read in one piece.
                r.id = std::to_string(std::stol(r.id.str()) + idOffset);
                records.push_back(std::move(r));
            }
    }
};

// A file whose ENTITIES section is cut into runs read by several threads gives the records,
// ids and errors of the same file read in one piece, whatever lies where a run is cut.
TEST(grvocxDxf, AnEntitiesSectionReadInRunsGivesWhatItGivesInOnePiece)
{
    const std::string many = manyEntities(1500);
    auto crlf = [](const std::string& text) {
        std::string out;
        for (char c : text)
            out += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return out;
    };
    // Code lines, the even lines counted from 0, shorter than three characters get leading spaces.
    // So "0" becomes two spaces then 0, and "10" becomes a space then 10.
    auto paddedCodes = [](const std::string& text) { // codes right-aligned in three columns
        std::string out;
        size_t line = 0;
        for (size_t at = 0; at < text.size(); ++line) {
            const size_t nl = text.find('\n', at);
            const std::string l = text.substr(at, nl - at);
            out += (line % 2 == 0 && l.size() < 3 ? std::string(3 - l.size(), ' ') : "") + l + "\n";
            at = nl + 1;
        }
        return out;
    };
    const std::string entities = "0\nSECTION\n2\nENTITIES\n";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"every kind of entity", kSample},
        {"many entities, old polylines, inserts with attributes", many},
        {"CR LF line ends", crlf(many)},
        {"codes in three columns", paddedCodes(many)},
        {"comments and empty texts before entities",
         std::string(many).replace(many.find(entities) + entities.size(), 0,
                                   "999\nnote\n0\nTEXT\n10\n0\n20\n0\n1\n\n0\nLINE\n10\n0\n20\n0\n")},
        {"a bad number far down", std::string(many).replace(many.rfind("0\nENDSEC"), 0, "0\nLINE\n10\n1x\n")},
        {"a value 0 where an entity seems to start",
         std::string(many).replace(many.find("0\nTEXT", many.size() / 2), 0, "0\nLINE\n62\n")},
        {"no ENDSEC", many.substr(0, many.rfind("0\nENDSEC"))},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.base("runs.dxf");
        std::ofstream(path, std::ios::binary) << c.text;
        std::string expectedError, error;
        DxfDrawing expected;
        try {
            expected = readDxfFile(path);
        } catch (const GrvocxError& e) {
            expectedError = e.what();
        }
        // Runs of a sixteenth of the text, but never below 64 bytes, so the section is cut into
        // several runs.
        const size_t runBytes = std::max<size_t>(64, c.text.size() / 16);
        RunLog log;
        try {
            const DxfDrawing rest = readDxfFileInParallel(path, log, runBytes);
            EXPECT_TRUE(rest.entities.empty());
            EXPECT_EQ(rest.blocks.size(), expected.blocks.size());
            EXPECT_EQ(rest.layers.size(), expected.layers.size());
        } catch (const GrvocxError& e) {
            error = e.what();
        }
        // The messages must match exactly, and both stay empty when both reads succeed.
        EXPECT_EQ(error, expectedError);
        if (!expectedError.empty())
            continue;
        EXPECT_GT(log.parts, 4u) << "read in runs";
        EXPECT_EQ(log.records, expected.entities);
        // A background read with the same run size must hold the same records in the same order.
        const auto background = ReferenceDrawing::read(path, runBytes);
        ASSERT_EQ(background->size(), expected.entities.size());
        Record r;
        for (size_t n = 0; n < background->size(); ++n) {
            background->record(n, r);
            ASSERT_EQ(r, expected.entities[n]) << "record " << n;
        }
    }
}

// Another program cutting the file short while its runs are read changes nothing of what was
// read (the file as it was when reading began), and the reading ends as any other.
TEST(grvocxDxf, AFileCutShortWhileItsRunsAreReadGivesWhatItHeld)
{
    struct CuttingLog : RunLog {
        std::string path;
        std::unique_ptr<DxfEntitySink> part() override
        {
            // The file is cut to zero length each time a run's sink is asked for, that is while
            // the runs are being read.
            std::filesystem::resize_file(path, 0);
            return RunLog::part();
        }
    };
    TempDir dir;
    const std::string text = manyEntities(6000);
    const std::string path = dir.base("cut.dxf");
    std::ofstream(path, std::ios::binary) << text;
    const DxfDrawing expected = readDxfText(text);
    CuttingLog log;
    log.path = path;
    readDxfFileInParallel(path, log, std::max<size_t>(1 << 16, text.size() / 8));
    // The file really was cut, so the matching records came from what it held before.
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_GT(log.parts, 4u) << "read in runs";
    EXPECT_EQ(log.records, expected.entities);
}

// A background keeps its entities in a compact form; every record it gives back is the one the
// reader made, whether read from a file in batches or given whole, and an INSERT finds its block
// as a lookup by its name does.
TEST(grvocxDxf, ABackgroundGivesBackEveryRecordAsTheReaderMadeIt)
{
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"every kind of entity", kSample},
        {"many batches, missing blocks, empty attributes", manyEntities(6000)},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir.base("back.dxf"), std::ios::binary) << c.text;
        const DxfDrawing expected = readDxfText(c.text);
        const auto fromFile = ReferenceDrawing::read(dir.base("back.dxf"));
        // One background is read from the file and the other built from a drawing already read,
        // and both must agree with the reader.
        const ReferenceDrawing given(readDxfText(c.text));
        for (const ReferenceDrawing* d : {fromFile.get(), &given}) {
            ASSERT_EQ(d->size(), expected.entities.size());
            EXPECT_EQ(d->blocks().size(), expected.blocks.size());
            EXPECT_EQ(d->layers().size(), expected.layers.size());
            Record r, painted;
            for (size_t n = 0; n < d->size(); ++n) {
                d->record(n, r);
                ASSERT_EQ(r, expected.entities[n]) << "record " << n;
                // An INSERT's block must be the one a lookup by its name gives, even where that
                // name is Missing. Any other record has none.
                EXPECT_EQ(d->blockOf(n), r.is(kind::Insert) ? d->findBlock(r.block) : nullptr)
                    << "record " << n;
                // What painting reads, over what the record before left.
                d->recordToPaint(n, painted);
                EXPECT_TRUE(painted.kind == r.kind && painted.vx1 == r.vx1 && painted.vy1 == r.vy1 &&
                            painted.vx2 == r.vx2 && painted.vy2 == r.vy2 && painted.rad == r.rad &&
                            painted.color == r.color && painted.just == r.just && painted.text == r.text &&
                            painted.block == r.block)
                    << "record " << n;
            }
            // Windows over a corner, the middle, a line and nothing: found by a walk over the
            // records while the index is being laid out, then by the index, alike.
            const Box e = d->extents();
            const double w = e.maxX - e.minX, h = e.maxY - e.minY;
            // The windows are the whole extents, the lower-left third, a thin strip from a quarter
            // up to the top, a zero-height line across the middle, and a box beyond the extents.
            const Box windows[] = {e,
                                   {e.minX, e.minY, e.minX + w / 3, e.minY + h / 3},
                                   {e.minX + w / 2, e.minY + h / 4, e.minX + w / 2 + w / 50, e.maxY},
                                   {e.minX, e.minY + h / 2, e.maxX, e.minY + h / 2},
                                   {e.maxX + 1, e.maxY + 1, e.maxX + 2, e.maxY + 2}};
            auto finds = [&] {
                std::vector<std::vector<size_t>> found(std::size(windows));
                for (size_t i = 0; i < std::size(windows); ++i)
                    d->forEachIn(windows[i], [&](size_t n) { found[i].push_back(n); });
                return found;
            };
            // The first queries may run before the index is built. The second run after indexed()
            // turns true, and both must list the same records in the same order.
            const auto early = finds();
            while (!d->indexed())
                std::this_thread::yield();
            const auto late = finds();
            EXPECT_EQ(early, late);
            EXPECT_EQ(late[0].size(), d->size()) << "every record lies within the extents";
        }
    }
}

} // namespace
} // namespace grvocx::test

namespace grvocx::test
{
namespace
{

// The exported drawing replaces a file of the user's whole or not at all, beside nothing of
// the user's, keeping its mode and group.
TEST(grvocxDxf, AnExportReplacesAFileWholeOrNotAtAll)
{
    TempDir dir;
    EXPECT_TRUE(userfile::testing::HoldsWholeOrOld(
        dir.base("property"),
        [](const std::string& content) -> userfile::testing::Prepared {
            // The lambda holds its own copy of content and returns whether the write went through.
            // A GrvocxError turns into false rather than escaping.
            return {[content](const std::filesystem::path& target) {
                        try {
                            ReplacingFileWriter out(target, "DXF file " + target.string());
                            out.write(content);
                            // The commit is given the number of bytes written.
                            out.commit(static_cast<long long>(content.size()));
                            return true;
                        } catch (const GrvocxError&) {
                            return false;
                        }
                    },
                    content};
        },
        8));
}

} // namespace
} // namespace grvocx::test
