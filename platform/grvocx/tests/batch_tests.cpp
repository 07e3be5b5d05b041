// Entities gathered in a batch and added at once must leave a layer exactly as the single calls
// leave it: the same records under the same ids, the same next id, extents, picks, cursor and
// file, whatever ids the entities were given and whatever the layer held before.
#include "grvocx/tests/test_support.h"

#include <cmath>
#include <functional>
#include <tuple>
#include <type_traits>
#include <variant>

namespace grvocx::test
{
namespace
{

struct Line {
    std::string id;
    double x1, y1, x2, y2;
};
struct Text {
    std::string id;
    double x, y;
    std::string text;
};
struct Block {
    std::string id;
    std::string name;
    double x, y, scale, angle;
    std::string dip; // written into the block's first attribute after the insert; "" leaves it
};
using Entity = std::variant<Line, Text, Block>;

// The entities through the single calls of the engine, as the program made them one entity at
// a time (the DIP text through the cursor, as the wiring diagram wrote it), or through a batch.
template <class Target> void addTo(Target& target, Grvocx& e, const std::vector<Entity>& entities)
{
    for (const Entity& entity : entities) {
        if (const auto* l = std::get_if<Line>(&entity)) {
            target.AddLine(l->id, l->x1, l->y1, l->x2, l->y2);
        } else if (const auto* t = std::get_if<Text>(&entity)) {
            target.AddText(t->id, t->x, t->y, "L", 0.15, 0.8, 0, t->text);
        } else if (const auto& b = std::get<Block>(entity); b.dip.empty()) {
            target.InsertBlock(b.id, b.name, b.x, b.y, b.scale, b.scale, b.angle, "");
        } else if constexpr (std::is_same_v<Target, RecordBatch>) {
            const size_t n = target.InsertBlock(b.id, b.name, b.x, b.y, b.scale, b.scale, b.angle, "");
            target.entity(n)[1].set(Field::Text, b.dip);
        } else {
            e.InsertBlock(b.id, b.name, b.x, b.y, b.scale, b.scale, b.angle, "");
            e.SeekEntity("E" + e.GetEntityId());
            e.NextRecord(1);
            e.SetField("TEXT", b.dip);
        }
    }
}

void addOneByOne(Grvocx& e, const std::vector<Entity>& entities)
{
    addTo(e, e, entities);
}

void addAsBatch(Grvocx& e, const std::vector<Entity>& entities)
{
    RecordBatch batch(e);
    addTo(batch, e, entities);
    e.AddRecords(std::move(batch));
    EXPECT_EQ(batch.records(), 0u) << "the batch is handed over";
}

// A unit with its DIP switches and an accessory under its id, as the wiring diagram draws it.
std::vector<Entity> units(int count, double x0)
{
    std::vector<Entity> out;
    for (int k = 0; k < count; ++k) {
        const double x = x0 + 2.5 * k;
        out.push_back(Block{"", "TI", x, 0, 1, 0, "10" + std::to_string(1000 + k % 9000)});
        out.push_back(Block{"U" + std::to_string(k), "SchedaValvole", x, 0, 1, 0, ""});
        out.push_back(Line{"", x - 0.1, -0.3, x - 0.1, -1});
        out.push_back(Text{"", x + 0.3, -0.9, "ID: " + std::to_string(k)});
    }
    return out;
}

class grvocxBatch : public ::testing::Test
{
  protected:
    void SetUp() override { reset(); }
    // The blocks layer of each engine holds the block library and a few entities, the last
    // under id "12": the numbering must go on after it.
    void reset()
    {
        for (Grvocx* e : {&single, &batched}) {
            const std::string base = dir.base(e == &single ? "single" : "batched");
            e->SetCurrentLayer(kLayer);
            e->CreateLayerFile(base, 50);
            e->LoadDrawing(blockLibrary());
            e->AttachLayerFile(base, "Blocks");
            e->InsertBlock("", "TI", -5, 3, 1, 1, 0, "");
            e->AddLine("N1", -5, 3, -5, 9);
            e->AddText("12", -4, 4, "L", 0.5, 1, 0, "old");
        }
    }

    // Every field of every row of the layer, in row order.
    static std::vector<std::string> table(const Grvocx& e)
    {
        std::vector<std::string> out;
        for (const Record& r : e.layer(kLayer)->records()) {
            std::string row = r.deleted ? "*" : "";
            for (int f = 0; f < kFieldCount; ++f)
                row += r.get(static_cast<Field>(f)) + "|";
            out.push_back(row);
        }
        return out;
    }

    // What a pick finds at each point of a lattice over the drawing.
    static std::vector<std::string> picks(Grvocx& e)
    {
        const Box all = e.DrawingExtents();
        std::vector<std::string> out;
        for (int i = 0; i <= 30; ++i)
            for (int j = 0; j <= 12; ++j) {
                double x = all.minX + (all.maxX - all.minX) * i / 30,
                       y = all.minY + (all.maxY - all.minY) * j / 12;
                e.PickEntity(x, y);
                out.push_back(e.Found() ? e.GetEntityId() + " " + e.GetField("KIND") : "-");
            }
        return out;
    }

    static constexpr int kLayer = 20;
    TempDir dir; // first: the engines write their files on destruction
    Grvocx single;
    Grvocx batched;
};

TEST_F(grvocxBatch, ABatchLeavesTheLayerAsTheSingleCallsDo)
{
    const struct {
        const char* what;
        std::vector<Entity> entities;
    } cases[] = {
        {"numbered entities of every kind",
         {Line{"", 0, 0, 4, 0}, Text{"", 1, 1, "Project: P1"}, Block{"", "TI", 0, 0, 1, 0, "010110"},
          Block{"", "PC", 2.6, -0.2, 0.6, 30, ""}}},
        {"given ids move the numbering on, blanks are trimmed, accessories share their unit's id",
         {Line{"", 0, 0, 1, 1}, Line{" 40 ", 1, 1, 2, 2}, Block{"", "TI", 3, 0, 1, 0, "111111"},
          Block{"41", "Interfaccia", 3, 0, 1, 0, ""}, Block{"41", "SchedaValvole", 3, 0, 1, 0, ""},
          Text{"T", 5, 5, "label"}, Text{"", 6, 6, "next"}}},
        {"a number given twice and one below the numbering",
         {Line{"7", 0, 0, 1, 0}, Line{"7", 1, 0, 1, 1}, Line{"", 2, 0, 3, 0}, Line{"99", 3, 0, 4, 0},
          Line{"", 4, 0, 5, 0}}},
        {"a diagram larger than the edits the indexes follow one by one", units(1500, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        // The pick indexes exist already: they must follow the batch.
        ASSERT_EQ(picks(single), picks(batched));
        struct Count : GrvocxObserver {
            int changes = 0;
            void recordsChanged(int) override { ++changes; }
        } told;
        batched.addObserver(&told);

        addOneByOne(single, c.entities);
        addAsBatch(batched, c.entities);

        batched.removeObserver(&told);
        EXPECT_EQ(told.changes, 1);
        EXPECT_EQ(table(batched), table(single));
        EXPECT_EQ(batched.LastRecordNumber(), single.LastRecordNumber());
        // The one-by-one path's last cursor move was the DIP text's: both stand on the last
        // entity's first record once the last entity is sought again.
        single.GoToRecord(single.LastRecordNumber());
        EXPECT_EQ(batched.GetEntityId(), single.GetEntityId());
        const Box a = batched.DrawingExtents(), b = single.DrawingExtents();
        EXPECT_EQ(std::tie(a.minX, a.minY, a.maxX, a.maxY), std::tie(b.minX, b.minY, b.maxX, b.maxY));
        EXPECT_EQ(picks(batched), picks(single));
        for (Grvocx* e : {&single, &batched})
            e->AddLine("", 0, 0, 1, 1);
        EXPECT_EQ(batched.GetEntityId(), single.GetEntityId()) << "the next id";
        single.Flush();
        batched.Flush();
        EXPECT_EQ(readFile(dir.base("batched") + ".dbf"), readFile(dir.base("single") + ".dbf"));
    }
}

TEST_F(grvocxBatch, AFailingCallLeavesTheBatchAndAFailingAddTheLayer)
{
    RecordBatch batch(batched);
    batch.AddLine("", 0, 0, 1, 1);
    batch.InsertBlock("", "TI", 0, 0, 1, 1, 0, "");
    const struct {
        const char* what;
        std::function<void(RecordBatch&)> call;
    } cases[] = {
        {"unknown block", [](RecordBatch& b) { b.InsertBlock("", "NoSuchBlock", 0, 0, 1, 1, 0, ""); }},
        {"id too long", [](RecordBatch& b) { b.AddLine(std::string(21, '9'), 0, 0, 1, 1); }},
        {"infinite coordinate", [](RecordBatch& b) { b.AddLine("", 0, 0, 1e308 * 10, 1); }},
        {"not a number angle", [](RecordBatch& b) { b.InsertBlock("", "TI", 0, 0, 1, 1, std::nan(""), ""); }},
        {"not a number scale", [](RecordBatch& b) { b.InsertBlock("", "TI", 0, 0, std::nan(""), 1, 0, ""); }},
        {"text too long", [](RecordBatch& b) { b.AddText("", 0, 0, "L", 1, 1, 0, std::string(121, 'x')); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(c.call(batch), GrvocxError);
        EXPECT_EQ(batch.entities(), 2u);
        EXPECT_EQ(batch.records(), 3u);
        ASSERT_EQ(batch.entity(1).size(), 2u) << "the INSERT and its DIP attribute";
        EXPECT_EQ(batch.entity(1)[0].kind, kind::Insert);
    }

    const auto before = table(batched);
    batched.SetCurrentLayer(99); // no file
    EXPECT_THROW(batched.AddRecords(std::move(batch)), GrvocxError);
    EXPECT_EQ(batch.records(), 3u) << "a refused batch is kept";
    batched.SetCurrentLayer(kLayer);
    EXPECT_EQ(table(batched), before);
    batched.AddRecords(std::move(batch));
    EXPECT_EQ(table(batched).size(), before.size() + 3);
}

} // namespace
} // namespace grvocx::test
