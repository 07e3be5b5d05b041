// Damaged files must give an error or a drawing, never a crash: random mutations of real
// layer files and DXF drawings, loaded under the sanitizers.
#include "grvocx/tests/test_support.h"

#include "grvocx/layer_file.h"
#include "grvocx/sample_sheet.h"

#include <fstream>

namespace grvocx::test
{
namespace
{

namespace fs = std::filesystem;

// One random damage: flipped bytes, a cut, a chunk repeated or removed, digits and separators.
std::string mutate(std::string s, std::mt19937& rng)
{
    auto pick = [&](size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    const int rounds = 1 + static_cast<int>(pick(4));
    for (int i = 0; i < rounds && !s.empty(); ++i) {
        switch (pick(6)) {
        case 0:
            s[pick(s.size())] = static_cast<char>(pick(256));
            break;
        case 1:
            s.resize(pick(s.size()));
            break;
        case 2: {
            const size_t at = pick(s.size()), len = pick(std::min<size_t>(64, s.size() - at));
            s.insert(at, s.substr(at, len));
            break;
        }
        case 3: {
            const size_t at = pick(s.size());
            s.erase(at, pick(std::min<size_t>(64, s.size() - at)));
            break;
        }
        case 4:
            s[pick(s.size())] = "0123456789-.eE\n\r 0"[pick(18)];
            break;
        default: // header bytes matter most in a table
            s[pick(std::min<size_t>(s.size(), 64))] = static_cast<char>(pick(256));
        }
    }
    return s;
}

TEST(grvocxFuzz, DamagedLayerFilesNeverCrash)
{
    TempDir dir;
    {
        Grvocx e;
        buildSampleSheet(e, dir.base("S"), blockLibrary(), {6, 5, 2, 3});
    }
    const std::string table = readFile(dir.base("S_Blocchi") + ".dbf");
    const std::string index = readFile(dir.base("S_Blocchi") + ".ndx");
    std::mt19937 rng(20240611);
    int refused = 0, accepted = 0;
    for (int i = 0; i < 600; ++i) {
        const bool damageIndex = i % 3 == 0;
        writeFile(dir.base("F") + ".dbf", damageIndex ? table : mutate(table, rng));
        writeFile(dir.base("F") + ".ndx", damageIndex ? mutate(index, rng) : index);
        Grvocx e;
        e.SetCurrentLayer(1);
        try {
            e.BindLayerFile(dir.base("F"));
            // what was accepted must also work
            for (e.SeekEntity("B"); !e.EndOfRecords(); e.NextRecord(1))
                e.GetField("TEXT");
            double x = 1, y = 1;
            e.PickEntity(x, y, 0);
            e.ExportDxf(dir.base("F.dxf"));
            ++accepted;
        } catch (const GrvocxError&) {
            ++refused;
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(accepted, 200); // every damaged index is still accepted (and rebuilt)
}

TEST(grvocxFuzz, DamagedDrawingsNeverCrash)
{
    TempDir dir;
    {
        Grvocx e;
        buildSampleSheet(e, dir.base("S"), blockLibrary(), {4, 3, 1, 2});
        e.ExportDxf(dir.base("S.dxf"));
    }
    const std::string sources[] = {readFile(dir.base("S.dxf")), readFile(blockLibrary())};
    std::mt19937 rng(7);
    int refused = 0;
    for (int i = 0; i < 800; ++i) {
        const std::string text = mutate(sources[i % 2], rng);
        try {
            const DxfDrawing d = readDxfText(text, "fuzz.dxf");
            // a drawing that was read must also load into a layer and export
            writeFile(dir.base("fuzz.dxf"), text);
            Grvocx e;
            e.SetCurrentLayer(1);
            e.CreateLayerFile(dir.base("L"), 50);
            e.LoadDrawing(dir.base("fuzz.dxf"));
            for (const auto& b : d.blocks)
                if (e.findBlock(b.name))
                    e.InsertBlock("", b.name, 0, 0, 1, 1, 0, "");
            e.ExportDxf(dir.base("out.dxf"));
            e.OpenDrawingHandle(dir.base("fuzz.dxf"));
        } catch (const GrvocxError&) {
            ++refused;
        }
    }
    EXPECT_GT(refused, 0);
}

} // namespace
} // namespace grvocx::test
