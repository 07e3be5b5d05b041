// A layer file opened is picked on at once, its pick index being built meanwhile: whatever the
// user does first (an edit, another file, new block definitions, closing the drawing), the picks
// that follow find what an engine that drew the same layer itself finds.
#include "grvocx/tests/test_support.h"

#include <functional>
#include <memory>

namespace grvocx::test
{
namespace
{

constexpr int kLayer = 20;

// Rooms in a lattice, a unit in each, and a network line along each row of rooms: enough
// entities that the pick index is still being built when the first call after opening comes.
void drawPlan(Grvocx& e)
{
    RecordBatch batch(e);
    for (int row = 0; row < 12; ++row) {
        for (int col = 0; col < 40; ++col) {
            batch.InsertBlock("U" + std::to_string(row) + "_" + std::to_string(col), "TI", col * 3 + 1,
                              row * 3 + 1, 1, 1, 0, "");
        }
        batch.AddLine("N" + std::to_string(row), 0, row * 3 + 2.5, 120, row * 3 + 2.5);
    }
    e.AddRecords(std::move(batch));
    for (int row = 0; row < 12; ++row)
        for (int col = 0; col < 40; ++col) {
            std::string id = "R" + std::to_string(row) + "_" + std::to_string(col);
            const double x = col * 3, y = row * 3;
            e.AddLine(id, x, y, x + 2.8, y);
            e.AddLine(id, x + 2.8, y, x + 2.8, y + 2.8);
            e.AddLine(id, x + 2.8, y + 2.8, x, y + 2.8);
            e.ClosePolygon(id);
        }
}

// What a pick finds at each point of a lattice finer than the rooms' over the whole plan.
std::vector<std::string> picks(Grvocx& e)
{
    std::vector<std::string> out;
    for (int i = 0; i <= 160; ++i)
        for (int j = 0; j <= 50; ++j) {
            double x = -1 + i * 0.77, y = -1 + j * 0.77;
            e.PickEntity(x, y);
            out.push_back(e.Found() ? e.GetEntityId() + " " + e.GetField("KIND") : "-");
        }
    return out;
}

TEST(grvocxOpening, PicksRightAfterOpeningFindWhatTheDrawingEngineFinds)
{
    TempDir dir;
    const std::string base = dir.base("plan"), other = dir.base("other");
    const struct {
        const char* what;
        std::function<void(Grvocx&)> first; // the first call after the layer was bound
    } cases[] = {
        {"nothing", [](Grvocx&) {}},
        {"a unit moved",
         [](Grvocx& e) {
             e.SeekEntity("EU3_7");
             e.SetField("VX1", "200");
         }},
        {"a room and a line deleted",
         [](Grvocx& e) {
             e.DeleteEntity("E", "R5_5");
             e.DeleteEntity("P", "R5_5");
             e.DeleteEntity("E", "N2");
             e.CommitDeletes();
         }},
        {"a line added across the rooms", [](Grvocx& e) { e.AddLine("X", -1, -1, 121, 37); }},
        {"the blocks defined again", [](Grvocx& e) { e.LoadDrawing(blockLibrary()); }},
        {"another file bound and this one again",
         [&](Grvocx& e) {
             e.BindLayerFile(other);
             e.BindLayerFile(base);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        Grvocx drawn;
        drawn.SetCurrentLayer(kLayer);
        drawn.CreateLayerFile(other, 50);
        drawn.CreateLayerFile(base, 50);
        drawn.LoadDrawing(blockLibrary());
        drawn.AttachLayerFile(base, "Plan");
        drawPlan(drawn);
        drawn.Flush();

        Grvocx opened;
        opened.SetCurrentLayer(kLayer);
        opened.BindLayerFile(base);
        c.first(opened);
        c.first(drawn);
        EXPECT_EQ(picks(opened), picks(drawn));
    }
}

TEST(grvocxOpening, ADrawingClosedRightAfterOpeningWritesItsFilesUnchanged)
{
    TempDir dir;
    const std::string base = dir.base("plan");
    {
        Grvocx drawn;
        drawn.SetCurrentLayer(kLayer);
        drawn.CreateLayerFile(base, 50);
        drawn.LoadDrawing(blockLibrary());
        drawn.AttachLayerFile(base, "Plan");
        drawPlan(drawn);
    }
    const std::string table = readFile(base + ".dbf"), index = readFile(base + ".ndx");
    const struct {
        const char* what;
        std::function<void(Grvocx&)> close;
    } cases[] = {
        {"the engine ended", [](Grvocx&) {}},
        {"a new drawing", [](Grvocx& e) { e.NewDrawing(); }},
        {"the layer unbound", [](Grvocx& e) { e.BindLayerFile(""); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            Grvocx opened;
            opened.SetCurrentLayer(kLayer);
            opened.BindLayerFile(base);
            c.close(opened);
        }
        EXPECT_EQ(readFile(base + ".dbf"), table);
        EXPECT_EQ(readFile(base + ".ndx"), index);
    }
}

} // namespace
} // namespace grvocx::test
