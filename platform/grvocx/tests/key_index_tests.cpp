// The key index of a drawing layer against a plain model of its rows, through random edits:
// rows added, given another section or id, marked, committed, removed and packed, and the
// layer written and read again (the index then comes from the file).
#include "grvocx/tests/test_support.h"

#include <map>
#include <optional>
#include <random>

namespace grvocx::test
{
namespace
{

// What the layer's rows are expected to be: every row kept, its key, whether it is marked
// deleted, whether it was dropped (it then belongs to no key until the table is packed).
struct ModelRow {
    std::string section, id;
    bool deleted = false, dropped = false;
};

using ModelKeys = std::map<std::pair<std::string, std::string>, std::vector<size_t>>;

ModelKeys modelKeys(const std::vector<ModelRow>& rows)
{
    ModelKeys keys;
    for (size_t n = 0; n < rows.size(); ++n)
        if (!rows[n].dropped)
            keys[{rows[n].section, rows[n].id}].push_back(n);
    return keys;
}

void packModel(std::vector<ModelRow>& rows)
{
    std::erase_if(rows, [](const ModelRow& r) { return r.dropped; });
}

Record modelRecord(const std::string& section, const std::string& id, bool deleted)
{
    Record r;
    r.section = section;
    r.id = id;
    r.kind = kind::Line;
    r.descr = "LINE";
    r.deleted = deleted;
    return r;
}

// Every lookup the layer answers through its key index, against the model.
void expectSameKeys(const DrawingLayer& layer, const std::vector<ModelRow>& model, const std::string& where)
{
    SCOPED_TRACE(where);
    ASSERT_EQ(layer.rows().size(), model.size());
    const ModelKeys keys = modelKeys(model);
    for (const auto& [key, rows] : keys) {
        const auto got = layer.keyRows(key.first, key.second);
        ASSERT_EQ(std::vector<size_t>(got.begin(), got.end()), rows) << key.first << "/" << key.second;
        std::vector<size_t> live;
        for (size_t n : rows)
            if (!model[n].deleted)
                live.push_back(n);
        ASSERT_EQ(layer.recordsOf(key.first, key.second), live) << key.first << "/" << key.second;
    }
    for (const char* section : {"B", "E", "P"}) {
        ASSERT_TRUE(layer.keyRows(section, "absent").empty());
        ASSERT_TRUE(layer.keyRows(section, "").empty());
        std::vector<std::pair<std::string, std::vector<size_t>>> walked, expected;
        layer.forEachId(section, [&](std::string_view id, auto rows) {
            walked.emplace_back(id, std::vector<size_t>(rows.begin(), rows.end()));
        });
        bool held = false;
        for (const auto& [key, rows] : keys)
            if (key.first == section) {
                expected.emplace_back(key.second, rows);
                for (size_t n : rows)
                    held = held || !model[n].deleted;
            }
        ASSERT_EQ(walked, expected) << section;
        ASSERT_EQ(layer.holdsSection(section), held) << section;
    }
}

// The cursor from a section on: every live row from there in key order, across sections.
void expectSameWalk(DrawingLayer& layer, const std::vector<ModelRow>& model, const std::string& section)
{
    std::vector<size_t> expected;
    for (const auto& [key, rows] : modelKeys(model))
        if (key.first >= section)
            for (size_t n : rows)
                if (!model[n].deleted)
                    expected.push_back(n);
    if (!expected.empty() && model[expected.front()].section != section)
        expected.clear(); // a section with no live row holds no cursor
    std::vector<size_t> walked;
    layer.seek(section);
    for (; !layer.atEnd() && walked.size() <= model.size(); layer.next())
        walked.push_back(*layer.cursor());
    ASSERT_EQ(walked, expected) << "walk from " << section;
    ASSERT_EQ(layer.seek(section), !expected.empty());
}

struct Session {
    unsigned seed;
    int steps;
    int ids;        // ids drawn from this many: few make long keys, many make many keys
    int checkEvery; // steps between full comparisons
    bool packs;     // whether the table is packed and read again (the overlay then empties)
};

void drive(const Session& run, const std::filesystem::path& base)
{
    std::mt19937 random(run.seed);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    const std::vector<std::string> sections = {"B", "E", "P"};
    auto anyId = [&] { return std::to_string(pick(static_cast<size_t>(run.ids))); };

    DrawingLayer layer(1);
    layer.createFile(base);
    std::vector<ModelRow> model;
    auto liveRow = [&]() -> std::optional<size_t> {
        for (int tries = 0; tries < 8 && !model.empty(); ++tries)
            if (const size_t n = pick(model.size()); !model[n].dropped)
                return n;
        return std::nullopt;
    };
    enum Step { Append, SetSection, SetId, MarkRow, MarkKey, Commit, Remove, Pack, Reread, Steps };
    for (int step = 0; step < run.steps; ++step) {
        const auto what = static_cast<Step>(pick(Steps) % Steps);
        // Appends are most of an editing session; they also keep the layer growing.
        if (what == Append || model.size() < 4 || (!run.packs && (what == Pack || what == Reread))) {
            const bool deleted = pick(10) == 0;
            ModelRow r{sections[pick(3)], anyId(), deleted};
            layer.append(modelRecord(r.section, r.id, deleted));
            model.push_back(r);
        } else if (what == SetSection || what == SetId) {
            if (auto n = liveRow()) {
                const std::string value = what == SetSection ? sections[pick(3)] : anyId();
                layer.setField(*n, what == SetSection ? Field::Section : Field::Id, value);
                (what == SetSection ? model[*n].section : model[*n].id) = value;
            }
        } else if (what == MarkRow) {
            if (auto n = liveRow()) {
                layer.markDeleted(*n);
                model[*n].deleted = true;
            }
        } else if (what == MarkKey) {
            const std::string section = sections[pick(3)], id = anyId();
            size_t marked = 0;
            for (auto& r : model)
                if (!r.dropped && !r.deleted && r.section == section && r.id == id) {
                    r.deleted = true;
                    ++marked;
                }
            ASSERT_EQ(layer.markDeleted(section, id), marked);
        } else if (what == Commit) {
            layer.commitDeletes();
            for (auto& r : model)
                r.dropped = r.dropped || r.deleted;
        } else if (what == Remove) {
            std::vector<size_t> rows;
            for (size_t k = pick(4); k > 0; --k)
                if (!model.empty())
                    rows.push_back(pick(model.size()));
            layer.removeRecords(rows);
            for (size_t n : rows)
                model[n].deleted = model[n].dropped = true;
        } else if (what == Pack) {
            layer.pack();
            packModel(model);
        } else {
            layer.flush(); // packs, then writes the table and its index
            packModel(model);
            layer.bind(base);
        }
        // Dropped rows outweighing the live ones are packed away at once.
        if ((what == Commit || what == Remove) && layer.rows().size() != model.size())
            packModel(model);
        if (step % run.checkEvery == 0 || step + 1 == run.steps) {
            const std::string where = "seed " + std::to_string(run.seed) + " step " + std::to_string(step);
            expectSameKeys(layer, model, where);
            for (const auto& section : sections)
                expectSameWalk(layer, model, section);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

TEST(grvocxKeyIndex, FollowsEveryEditAsAPlainMapWould)
{
    const Session runs[] = {
        {1, 600, 6, 1, true},    // few keys with many rows each
        {2, 600, 40, 1, true},   // many keys of a row or two
        {3, 1500, 200, 5, true}, // a longer session, read again now and then
        // More keys touched than the flat index lets pile up beside it before it is made again.
        {4, 30000, 1000000, 3000, false},
    };
    TempDir dir;
    for (const Session& run : runs) {
        drive(run, dir.path() / ("layer" + std::to_string(run.seed)));
        if (HasFatalFailure())
            return;
    }
}

} // namespace
} // namespace grvocx::test
