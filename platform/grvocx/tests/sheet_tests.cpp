// A plan sheet built the way the program builds it, then read back from disk after every
// index file was deleted.
#include "grvocx/tests/test_support.h"

#include <cmath>

namespace grvocx::test
{
namespace
{

// Layer numbers passed to SetCurrentLayer for blocks, rooms and C-Bus; snapshot compares exactly
// these three layers.
constexpr int kBlocks = 20, kRooms = 5, kCBus = 18;

// Tests of a plan sheet whose three layers are each bound to their own L1-prefixed file set in the
// test's temporary folder.
class grvocxSheet : public EngineTest
{
  protected:
    // Can be called again on the same folder: a second call finds each .dbf and only attaches, so
    // records already written are kept and the block library is not loaded twice.
    void openSheet()
    {
        // As the plan adapter opens a sheet: the blocks file gets the library only when new.
        engine.SetSheetStyle(6);
        engine.SetSheetFlag(1);
        engine.SetBackgroundColor(0, 0, 0);
        engine.SetCurrentLayer(kBlocks);
        if (!std::filesystem::exists(dir.base("L1_Blocchi") + ".dbf")) {
            engine.CreateLayerFile(dir.base("L1_Blocchi"), 50);
            engine.LoadDrawing(blockLibrary());
        }
        engine.AttachLayerFile(dir.base("L1_Blocchi"), "Blocks");
        engine.SetLayerPen("0", 3, 1);
        engine.SetLayerFlags(3);
        // The C-Bus and rooms layers get the same create-if-missing then attach steps, but no
        // library; each file name is "L1" plus the suffix, e.g. L1_CBas.
        for (auto [layer, suffix, name] :
             {std::tuple{kCBus, "_CBas", "Can-Bas"}, {kRooms, "_Loc", "Rooms"}}) {
            engine.SetCurrentLayer(layer);
            if (!std::filesystem::exists(dir.base(std::string("L1") + suffix) + ".dbf"))
                engine.CreateLayerFile(dir.base(std::string("L1") + suffix), 50);
            engine.AttachLayerFile(dir.base(std::string("L1") + suffix), name);
        }
    }

    // Places a unit as two inserts sharing one id, TI then Interfaccia, writes dip into the unit's
    // DIP field if it still reads 000000, and returns the shared id.
    std::string placeUnit(double x, double y, const std::string& dip)
    {
        engine.SetCurrentLayer(kBlocks);
        engine.InsertBlock("", "TI", x, y, 1, 1, 0, "");
        const std::string id = engine.GetEntityId();
        // Passing the TI's id groups the accessory with the unit, so the test later finds TI, its
        // DIP text and Interfaccia in that order under one id.
        engine.InsertBlock(id, "Interfaccia", x, y, 1, 1, 0, "");
        // the DIP switches sit in the record right after the unit's INSERT
        engine.SeekEntity("E" + id);
        if (engine.Found()) {
            engine.SetDisplayMode(0);
            engine.NextRecord(1);
            // Only a DIP field still at its 000000 default is overwritten; a record with any other
            // DESCR is left alone.
            if (upper(trim(engine.GetField("DESCR"))) == "000000")
                engine.SetField("TEXT", dip);
        }
        engine.RedrawLayer();
        return id;
    }

    // A room drawn point by point as the room dialog does; returns its id.
    std::string drawRoom(const std::vector<Point>& corners)
    {
        engine.SetCurrentLayer(kRooms);
        // corners must not be empty. The first corner is where the rubber band starts, so only the
        // later corners are scripted: for the 12 by 10 rectangle that is three points, followed by
        // a cancel.
        for (size_t i = 1; i < corners.size(); ++i)
            user.point(corners[i].x, corners[i].y);
        user.cancel();
        std::string id;
        Point prev = corners.front();
        for (;;) {
            double x = 0, y = 0;
            engine.GetPointRubberBand("A:", x, y, prev.x, prev.y, 1);
            // The loop stops at input code 27, after the last scripted corner, so each earlier
            // point becomes one line.
            if (engine.LastInputCode() == 27)
                break;
            // The first line goes in with an empty id, and each later line is chained to the id
            // the previous line got.
            engine.AddLine(id, prev.x, prev.y, x, y);
            id = engine.GetEntityId();
            engine.ColorEntity(id, 256);
            prev = {x, y};
        }
        // A zero-length line at the first corner, after which ClosePolygon makes the chained lines
        // one polygon.
        engine.AddLine(id, corners.front().x, corners.front().y, corners.front().x, corners.front().y);
        engine.ClosePolygon(id);
        engine.SetField("DESCR", "POLYGON   7");
        // The id is read again after closing; roomArea looks this id up under "P".
        id = engine.GetEntityId();
        engine.AddPolygonVertex(trim(id), 2, corners.front().x, corners.front().y);
        engine.RedrawLayer();
        return id;
    }

    // Returns -1 when the room's polygon record is missing. Otherwise it returns the VY2 value
    // left by an AddPolygonVertex call made past the polygon's last record, e.g. 120 for the 12 by
    // 10 room.
    double roomArea(const std::string& id)
    {
        engine.SetCurrentLayer(kRooms);
        engine.SeekEntity("P" + id);
        if (!engine.Found())
            return -1;
        // Moves the cursor to the first record after the room's own run of records.
        while (!engine.EndOfRecords() && engine.GetField("ID") == id)
            engine.NextRecord(1);
        engine.AddPolygonVertex(id, 2, 0, 0);
        return *parseNumber(engine.GetField("VY2"));
    }

    // For each layer, the rows walked from section "B", or from "E" when "B" gives none; used to
    // compare the sheet before and after its indexes are rebuilt.
    std::map<int, std::vector<std::string>> snapshot()
    {
        std::map<int, std::vector<std::string>> out;
        for (int layer : {kBlocks, kCBus, kRooms}) {
            engine.SetCurrentLayer(layer);
            out[layer] = walk("B");
            auto e = walk("E");
            if (out[layer].empty())
                out[layer] = e;
        }
        return out;
    }
};

TEST_F(grvocxSheet, PlanSheetReadsBackAfterEveryIndexIsDeleted)
{
    openSheet();
    const std::string unit = placeUnit(5, 5, "010110");
    const std::string other = placeUnit(7.5, 5, "110000");

    // a C-Bus network of three lines from the first unit, points given by the user
    engine.SetCurrentLayer(kCBus);
    // The loop below consumes these points in order from the first unit at (5,5), giving lines
    // (5,5)-(7.5,5), (7.5,5)-(7.5,7.5) and (7.5,7.5)-(10,7.5).
    user.point(7.5, 5);
    user.point(7.5, 7.5);
    user.point(10, 7.5);
    double x = 5, y = 5;
    for (int i = 0; i < 3; ++i) {
        double px = 0, py = 0;
        engine.GetPointRubberBand("To:", px, py, x, y, 1);
        ASSERT_EQ(engine.LastInputCode(), 13);
        // All three lines go under the id N1, and each one starts where the previous one ended.
        engine.AddLine("N1", x, y, px, py);
        x = px, y = py;
    }
    const std::string room = drawRoom({{0, 0}, {12, 0}, {12, 10}, {0, 10}});
    EXPECT_DOUBLE_EQ(roomArea(room), 120.0);

    // the unit's group: its INSERT, its DIP text, the accessory, under one id
    engine.SetCurrentLayer(kBlocks);
    engine.SeekEntity("E" + unit);
    ASSERT_TRUE(engine.Found());
    EXPECT_EQ(engine.GetField("BLOCK"), "TI");
    engine.NextRecord(1);
    EXPECT_EQ(engine.GetField("TEXT"), "010110");
    engine.NextRecord(1);
    EXPECT_EQ(engine.GetField("BLOCK"), "Interfaccia");
    EXPECT_EQ(engine.GetEntityId(), unit);
    EXPECT_NE(unit, other);

    const auto before = snapshot();
    ASSERT_EQ(before.at(kCBus).size(), 3u);
    engine.NewDrawing(); // writes everything

    int removed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().extension() == ".ndx")
            removed += std::filesystem::remove(entry.path());
    // One .ndx file is expected for each of the three attached file sets.
    EXPECT_EQ(removed, 3);

    // Reopening now takes the attach-only path: every .dbf exists, so nothing is created and the
    // library is not loaded again.
    openSheet();
    EXPECT_EQ(snapshot(), before);
    EXPECT_DOUBLE_EQ(roomArea(room), 120.0);
    // The blocks layer's index had to be rebuilt from its records, and the next line checks that
    // the rooms index was written back to disk.
    EXPECT_EQ(engine.layer(kBlocks)->indexWasRebuilt(), true);
    EXPECT_TRUE(std::filesystem::exists(dir.base("L1_Loc") + ".ndx"));

    // blocks come from the blocks file now: inserting works without reloading the library
    engine.SetCurrentLayer(kBlocks);
    EXPECT_NO_THROW(engine.InsertBlock("", "TE", 20, 20, 1, 1, 0, ""));
}

TEST_F(grvocxSheet, EveryLibraryBlockInsertsAndUnitBlocksCarryTheDipAttribute)
{
    openSheet();
    engine.SetCurrentLayer(kBlocks);
    const struct {
        const char* block;
        bool dip;
    } cases[] = {{"TI", true},
                 {"TE", true},
                 {"PC", true},
                 {"Interfaccia", false},
                 {"InterfacciaT", false},
                 {"InterfacciaM", false},
                 {"SchedaValvole", false},
                 {"SchedaSerialeCB", false},
                 {"SchedaSerialeRS485", false}};
    // Each case inserts at the origin on the blocks layer; SCOPED_TRACE names the block in any
    // failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        engine.InsertBlock("", c.block, 0, 0, 1, 1, 0, "");
        const std::string id = engine.GetEntityId();
        const BlockDef* def = engine.findBlock(c.block);
        ASSERT_NE(def, nullptr);
        const Box box = engine.blockBox(*def);
        // a symbol fits the 2.5-unit spacing of the wiring layout
        EXPECT_LE(box.maxX - box.minX, 2.5);
        EXPECT_LE(box.maxY - box.minY, 2.5);
        engine.NextRecord(1);
        // A block carries the DIP attribute only when the next record exists, belongs to the same
        // id and reads 000000; in every other case the test expects false.
        const bool hasDip = !engine.EndOfRecords() && engine.GetEntityId() == id &&
                            upper(trim(engine.GetField("DESCR"))) == "000000";
        EXPECT_EQ(hasDip, c.dip);
    }
}

} // namespace
} // namespace grvocx::test
