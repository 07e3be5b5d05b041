// The layer file set on disk: exact numbers, the index rebuilt when it cannot be trusted,
// bad tables refused, and changes written when they must be (or the failure reported).
#include "grvocx/tests/test_support.h"

#include "grvocx/drawing_layer.h"
#include "grvocx/layer_file.h"

#include <rapidcheck.h>
#include <shapefil.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <tuple>

namespace grvocx::test
{
namespace
{

namespace fs = std::filesystem;

Record line(const std::string& id, double x1, double y1, double x2, double y2)
{
    Record r;
    r.id = id;
    r.kind = r.descr = kind::Line;
    r.vx1 = x1, r.vy1 = y1, r.vx2 = x2, r.vy2 = y2;
    return r;
}

TEST(grvocxLayerFile, NumbersReadBackExactly)
{
    const double values[] = {0.1,
                             1.0 / 3,
                             -2.5,
                             123456.789012345,
                             1e-300,
                             -1.7976931348623157e308,
                             std::numeric_limits<double>::denorm_min(),
                             0.30000000000000004,
                             -12345.678901234567,
                             42};
    TempDir dir;
    std::vector<Record> records;
    for (double v : values)
        records.push_back(line("1", v, -v, v / 3, v / 7));
    writeLayerFile(dir.base("numbers"), records);
    const auto back = readLayerFile(dir.base("numbers")).records;
    ASSERT_EQ(back.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(values[i]);
        EXPECT_EQ(back[i].vx1, records[i].vx1);
        EXPECT_EQ(back[i].vy1, records[i].vy1);
        EXPECT_EQ(back[i].vx2, records[i].vx2);
        EXPECT_EQ(back[i].vy2, records[i].vy2);
    }
}

TEST(grvocxLayerFile, NumbersIgnoreTheProcessLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "it_IT.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    EXPECT_EQ(formatNumber(1.5), "1.5");
    EXPECT_EQ(parseNumber("1.5"), 1.5);
    EXPECT_FALSE(parseNumber("1,5"));
    std::setlocale(LC_NUMERIC, saved.c_str());
}

class grvocxIndex : public EngineTest
{
  protected:
    void SetUp() override
    {
        openLayer(1, "plan");
        engine.AddLine("B", 0, 0, 1, 1);
        engine.AddLine("A", 1, 1, 2, 2);
        engine.AddLine("B", 2, 2, 3, 3);
        engine.AddText("", 0, 0, "L", 1, 1, 0, "x");
        engine.Flush();
        expected = walk();
        engine.NewDrawing();
    }
    std::vector<std::string> expected;
};

TEST_F(grvocxIndex, RebuiltWhenMissingForeignOrStale)
{
    TempDir other;
    {
        Grvocx e;
        e.SetCurrentLayer(1);
        e.CreateLayerFile(other.base("other"), 50);
        e.AddLine("Z", 5, 5, 6, 6);
    }
    const fs::path ndx = dir.base("plan") + ".ndx";
    const std::string good = readFile(ndx);
    const struct {
        const char* what;
        std::function<void()> damage;
        bool rebuilt;
    } cases[] = {
        {"intact", [] {}, false},
        {"missing", [&] { fs::remove(ndx); }, true},
        {"foreign bytes", [&] { writeFile(ndx, "not an index at all"); }, true},
        {"another layer's index",
         [&] { fs::copy_file(other.base("other") + ".ndx", ndx, fs::copy_options::overwrite_existing); },
         true},
        {"truncated", [&] { writeFile(ndx, good.substr(0, good.size() - 3)); }, true},
        {"entries out of order",
         [&] {
             std::string bad = good;
             std::swap(bad[bad.size() - 4], bad[bad.size() - 8]);
             writeFile(ndx, bad);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(ndx, good);
        c.damage();
        engine.SetCurrentLayer(1);
        engine.BindLayerFile(dir.base("plan"));
        EXPECT_EQ(engine.layer(1)->indexWasRebuilt(), c.rebuilt);
        EXPECT_EQ(walk(), expected);
        EXPECT_EQ(readFile(ndx), good); // written back as it should be
        engine.BindLayerFile("");
    }
}

TEST_F(grvocxIndex, ACopiedTableWithoutIndexOpens)
{
    // copies of a layer carry the .dbf only
    fs::copy_file(dir.base("plan") + ".dbf", dir.base("copy") + ".dbf");
    engine.SetCurrentLayer(1);
    engine.BindLayerFile(dir.base("copy"));
    EXPECT_EQ(walk(), expected);
    EXPECT_TRUE(fs::exists(dir.base("copy") + ".ndx"));
}

TEST(grvocxLayerFile, BadTablesAreRefusedAndTheLayerKeepsItsFile)
{
    TempDir dir;
    writeLayerFile(dir.base("good"), {line("1", 0, 0, 1, 1), line("2", 1, 1, 2, 2)});
    const std::string good = readFile(dir.base("good") + ".dbf");
    // a dBASE table of another program: valid, but not a layer file
    {
        DBFHandle h = DBFCreate((dir.base("foreign") + ".dbf").c_str());
        DBFAddField(h, "NAME", FTString, 10, 0);
        DBFWriteStringAttribute(h, 0, 0, "x");
        DBFClose(h);
    }
    std::string badNumber = good;
    badNumber.replace(badNumber.find("LINE") + 20, 3, "abc");
    std::string badRecordLength = good;
    badRecordLength[10] = static_cast<char>(badRecordLength[10] + 1);
    const struct {
        const char* what;
        std::string bytes; // empty: use the foreign table as it is
    } cases[] = {
        {"one byte", " "},
        {"header only half there", good.substr(0, 20)},
        {"records cut off", good.substr(0, good.size() - 40)},
        {"record length does not match", badRecordLength},
        {"not a number in a number field", badNumber},
        {"text file", "SECTION,DESCR\nE,LINE\n"},
        {"foreign table", ""},
    };
    Grvocx engine;
    engine.SetCurrentLayer(1);
    engine.BindLayerFile(dir.base("good"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string base = dir.base("foreign");
        if (!c.bytes.empty()) {
            base = dir.base("bad");
            writeFile(base + ".dbf", c.bytes);
        }
        try {
            engine.BindLayerFile(base);
            ADD_FAILURE() << "accepted";
        } catch (const GrvocxError& e) {
            EXPECT_NE(std::string(e.what()).find(base), std::string::npos) << e.what();
        }
        EXPECT_EQ(engine.layer(1)->base(), dir.base("good"));
        EXPECT_EQ(engine.layer(1)->size(), 2u);
    }
    EXPECT_THROW(engine.BindLayerFile(dir.base("missing")), GrvocxError);
}

// Several layers bound at once come out as binding them one after another does: the same
// records, names and block definitions. A file that cannot be read stops the binding at its
// place in the list.
TEST(grvocxLayerFile, LayersBoundTogetherMatchLayersBoundOneByOne)
{
    TempDir dir;
    {
        Grvocx maker;
        maker.SetCurrentLayer(20);
        maker.CreateLayerFile(dir.base("blocks"), 50);
        maker.LoadDrawing(blockLibrary());
    }
    std::vector<Record> many;
    for (int i = 0; i < 3000; ++i)
        many.push_back(line(std::to_string(i % 700), i, 0, i, 1));
    writeLayerFile(dir.base("lines"), many);
    writeLayerFile(dir.base("one"), {line("7", 0, 0, 1, 1)});
    writeLayerFile(dir.base("old"), {line("1", 0, 0, 1, 1), line("2", 0, 0, 2, 2)});
    writeFile(dir.base("bad") + ".dbf", "not a table");
    const std::vector<Grvocx::LayerFileBinding> good = {
        {20, dir.base("blocks"), "Blocks"}, {4, dir.base("lines"), "Lines"}, {5, dir.base("one"), "One"}};

    Grvocx oneByOne;
    for (const auto& f : good) {
        oneByOne.SetCurrentLayer(f.layer);
        oneByOne.AttachLayerFile(f.base, f.displayName);
    }
    Grvocx together;
    together.SetCurrentLayer(9);
    together.AttachLayerFiles(good);
    EXPECT_EQ(together.CurrentLayer(), 9);
    for (const auto& f : good) {
        SCOPED_TRACE(f.base);
        ASSERT_TRUE(together.layer(f.layer) && together.layer(f.layer)->bound());
        EXPECT_EQ(together.layer(f.layer)->base(), f.base);
        EXPECT_EQ(together.layer(f.layer)->displayName, f.displayName);
        EXPECT_EQ(together.layer(f.layer)->records(), oneByOne.layer(f.layer)->records());
        EXPECT_EQ(together.layer(f.layer)->recordsOf("E", "7"), oneByOne.layer(f.layer)->recordsOf("E", "7"));
    }
    ASSERT_NE(together.findBlock("TI"), nullptr);
    EXPECT_EQ(together.findBlock("TI")->records, oneByOne.findBlock("TI")->records);

    // The unreadable file at each place: the layers before it bound, it keeps the file it had,
    // the layers after it unbound.
    for (size_t bad = 0; bad < good.size(); ++bad) {
        SCOPED_TRACE(bad);
        std::vector<Grvocx::LayerFileBinding> files = good;
        files[bad].base = dir.base("bad");
        Grvocx engine;
        engine.SetCurrentLayer(files[bad].layer);
        engine.BindLayerFile(dir.base("old"));
        try {
            engine.AttachLayerFiles(files);
            ADD_FAILURE() << "accepted";
        } catch (const GrvocxError& e) {
            EXPECT_NE(std::string(e.what()).find(dir.base("bad")), std::string::npos) << e.what();
        }
        for (size_t i = 0; i < files.size(); ++i) {
            const DrawingLayer* l = engine.layer(files[i].layer);
            ASSERT_NE(l, nullptr);
            if (i < bad)
                EXPECT_EQ(l->base(), files[i].base);
            else if (i == bad)
                EXPECT_EQ(std::make_pair(l->base().string(), l->size()),
                          std::make_pair(dir.base("old"), size_t(2)));
            else
                EXPECT_EQ(std::make_pair(l->bound(), l->size()), std::make_pair(false, size_t(0)));
        }
    }

    // The work given meanwhile runs once, on the calling thread; its failure comes after the
    // files are bound, and a file's failure before it.
    for (const bool badFile : {false, true}) {
        SCOPED_TRACE(badFile);
        std::vector<Grvocx::LayerFileBinding> files = good;
        if (badFile)
            files[1].base = dir.base("bad");
        Grvocx engine;
        std::vector<std::thread::id> ranOn;
        try {
            engine.AttachLayerFiles(files, [&] {
                ranOn.push_back(std::this_thread::get_id());
                throw std::runtime_error("rows not read");
            });
            ADD_FAILURE() << "accepted";
        } catch (const GrvocxError& e) {
            EXPECT_TRUE(badFile) << e.what();
        } catch (const std::runtime_error& e) {
            EXPECT_FALSE(badFile) << e.what();
            for (const auto& f : files)
                EXPECT_TRUE(engine.layer(f.layer)->bound()) << f.base;
        }
        EXPECT_EQ(ranOn, std::vector<std::thread::id>{std::this_thread::get_id()});
    }

    // A list the engine cannot bind changes nothing.
    const std::vector<std::vector<Grvocx::LayerFileBinding>> refused = {
        {{4, dir.base("lines"), "Lines"}, {5, "  ", "Empty"}},
        {{4, dir.base("lines"), "Lines"}, {4, dir.base("one"), "Twice"}},
    };
    for (const auto& files : refused) {
        Grvocx engine;
        EXPECT_THROW(engine.AttachLayerFiles(files), GrvocxError);
        EXPECT_EQ(engine.layer(4), nullptr);
    }
}

// A bound file's block definitions are its live "B" rows, grouped by id, each definition's
// rows in file order whatever lies between them: named and placed by its BLOCK row, else named
// by its id. Deleted rows, and "E" rows under a definition's id, belong to none.
TEST(grvocxLayerFile, BlockDefinitionsAreTheLiveRowsOfSectionB)
{
    const auto row = [](const char* section, const char* id, const char* k, double x, bool deleted = false,
                        const char* block = "") {
        Record r = line(id, x, x + 1, x, 0);
        r.section = section;
        r.kind = r.descr = k;
        r.block = block;
        r.deleted = deleted;
        return r;
    };
    TempDir dir;
    writeLayerFile(dir.base("defs"), {
                                         row("B", "VALVE", kind::Line, 1),
                                         row("E", "VALVE", kind::Line, 100),
                                         row("B", "PIPE", kind::Block, 5, false, "Pipe"),
                                         row("B", "VALVE", kind::Block, 2, false, "Valve"),
                                         row("B", "PIPE", kind::Line, 7, true),
                                         row("B", "GONE", kind::Block, 30, true, "Gone"),
                                         row("B", "PIPE", kind::Line, 8),
                                         row("B", "BARE", kind::Line, 40),
                                         row("B", "VALVE", kind::Line, 9),
                                     });
    Grvocx engine;
    engine.SetCurrentLayer(20);
    engine.BindLayerFile(dir.base("defs"));

    struct Expected {
        const char* name;
        Point base;
        std::vector<double> xs; // of its rows, in order
    };
    const Expected defined[] = {
        {"Valve", {2, 3}, {1, 2, 9}},
        {"Pipe", {5, 6}, {5, 8}},
        {"BARE", {0, 0}, {40}},
    };
    for (const Expected& e : defined) {
        SCOPED_TRACE(e.name);
        const BlockDef* def = engine.findBlock(e.name);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->name, e.name);
        EXPECT_EQ(std::make_pair(def->base.x, def->base.y), std::make_pair(e.base.x, e.base.y));
        std::vector<double> xs;
        for (const Record& r : def->records)
            xs.push_back(r.vx1);
        EXPECT_EQ(xs, e.xs);
    }
    EXPECT_EQ(engine.findBlock("Gone"), nullptr);
    EXPECT_EQ(engine.findBlock("GONE"), nullptr);
}

// A large table is read by several threads, each through its own run of records: the
// records come back in their order, and of several bad records the first is named.
TEST(grvocxLayerFile, ReadInRunsRecordsKeepTheirOrderAndTheFirstBadOneIsNamed)
{
    TempDir dir;
    std::vector<Record> records;
    for (int i = 0; i < 40; ++i)
        records.push_back(line(std::to_string(40 - i), i, i + 0.5, -i, 1.0 / (i + 1)));
    writeLayerFile(dir.base("runs"), records);
    const LayerFileContent back = readLayerFile(dir.base("runs"), 3);
    EXPECT_EQ(back.records, records);
    EXPECT_EQ(back.keyOrder, indexOrder(records));

    // Where record n's VX1 lies in the file.
    const auto& specs = fieldSpecs();
    size_t recordLen = 1, vx1 = 1;
    for (int f = 0; f < kFieldCount; ++f) {
        if (static_cast<Field>(f) == Field::Vx1)
            vx1 = recordLen;
        recordLen += static_cast<size_t>(specs[f].width);
    }
    const size_t headerLen = 32 + 32 * specs.size() + 1;
    const std::string good = readFile(dir.base("runs") + ".dbf");
    const struct {
        std::vector<size_t> bad; // record numbers from 1
        const char* named;
    } cases[] = {{{31}, "record 31 "}, {{13, 31}, "record 13 "}, {{40, 2}, "record 2 "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        std::string bytes = good;
        for (size_t n : c.bad)
            bytes.replace(headerLen + (n - 1) * recordLen + vx1, 3, "abc");
        writeFile(dir.base("bad") + ".dbf", bytes);
        try {
            readLayerFile(dir.base("bad"), 3);
            ADD_FAILURE() << "accepted";
        } catch (const GrvocxError& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
}

// Another program replaces a table by writing a new file and renaming it over the old one. A
// table opened meanwhile is the one version or the other, never records of both: the readers
// of its runs read the file its header came from.
TEST(grvocxLayerFile, ATableReplacedWhileReadComesBackAsOneVersion)
{
    TempDir dir;
    constexpr int kRecords = 64;
    for (const char* version : {"a", "b"}) {
        std::vector<Record> records;
        for (int i = 0; i < kRecords; ++i)
            records.push_back(line(version, i, 0, i, 1));
        writeLayerFile(dir.base(version), records);
    }
    const std::filesystem::path shown = dir.base("shown") + ".dbf", next = dir.base("next") + ".dbf";
    std::filesystem::copy_file(dir.base("a") + ".dbf", shown);
    std::atomic<bool> reading = true;
    std::jthread replacer([&] {
        for (int n = 0; reading; ++n) {
            std::filesystem::create_hard_link(dir.base(n % 2 ? "a" : "b") + ".dbf", next);
            std::filesystem::rename(next, shown);
        }
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    std::string mixed;
    while (mixed.empty() && std::chrono::steady_clock::now() < until) {
        const LayerFileContent read = readLayerFile(dir.base("shown"), 4);
        for (const Record& r : read.records)
            if (r.id != read.records.front().id)
                mixed = read.records.front().id + " and " + r.id;
    }
    reading = false;
    EXPECT_EQ(mixed, "") << "one table read holds records of both versions";
}

// Other writers end a value early with a NUL: what follows it in the field is no part of it.
TEST(grvocxLayerFile, ANulEndsAValue)
{
    TempDir dir;
    const std::vector<Record> records = {line("7", 1.5, 2, 3, 4), line("8", 5, 6, 7, 8)};
    writeLayerFile(dir.base("nul"), records);
    const auto& specs = fieldSpecs();
    std::vector<size_t> at(kFieldCount);
    size_t recordLen = 1;
    for (int f = 0; f < kFieldCount; ++f) {
        at[f] = recordLen;
        recordLen += static_cast<size_t>(specs[f].width);
    }
    const size_t headerLen = 32 + 32 * specs.size() + 1;
    std::string bytes = readFile(dir.base("nul") + ".dbf");
    // Record 1: its VX1 "1.5" followed by a NUL and digits, its TEXT "abc", a NUL, "def".
    const size_t vx1 = headerLen + at[static_cast<int>(Field::Vx1)];
    bytes.replace(vx1, 24,
                  std::string("1.5\0"
                              "99",
                              6) +
                      std::string(18, ' '));
    const size_t text = headerLen + at[static_cast<int>(Field::Text)];
    bytes.replace(text, 7, std::string("abc\0def", 7));
    writeFile(dir.base("nul") + ".dbf", bytes);

    const auto back = readLayerFile(dir.base("nul")).records;
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].vx1, 1.5);
    EXPECT_EQ(back[0].text, "abc");
    EXPECT_EQ(back[1], records[1]);
}

// Texts stand inline up to a length and beyond it elsewhere: on both sides of that length and
// at its field's full width, every text field reads back whole. In memory a text may be longer
// than its field; it stays whole through copies.
TEST(grvocxLayerFile, TextsOfAnyLengthComeBackWhole)
{
    TempDir dir;
    const auto text = [](size_t n) {
        std::string t(n, ' ');
        for (size_t k = 0; k < n; ++k)
            t[k] = static_cast<char>('A' + k % 26);
        return t;
    };
    std::vector<Record> records;
    const auto& specs = fieldSpecs();
    for (int f = 0; f < kFieldCount; ++f) {
        if (specs[f].type != 'C' || static_cast<Field>(f) == Field::Section)
            continue;
        const size_t width = static_cast<size_t>(specs[f].width);
        for (size_t n : {size_t(1), SmallString::kInlineCapacity, SmallString::kInlineCapacity + 1, width}) {
            if (n > width)
                continue;
            Record r = line(std::to_string(records.size()), 1, 2, 3, 4);
            r.setText(static_cast<Field>(f), text(n));
            records.push_back(r);
        }
        Record longer = line("long", 0, 0, 1, 1);
        longer.setText(static_cast<Field>(f), text(width + 300));
        const Record copy = longer;
        EXPECT_EQ(copy.get(static_cast<Field>(f)), text(width + 300)) << specs[f].name;
    }
    writeLayerFile(dir.base("lengths"), records);
    EXPECT_EQ(readLayerFile(dir.base("lengths")).records, records);
}

// The index of a large table is checked by several threads, each through its own slice of
// entries: a fault where two slices meet is found as one inside a slice is.
TEST(grvocxLayerFile, ALargeIndexIsRebuiltWhenAnyEntryIsWrong)
{
    TempDir dir;
    constexpr uint32_t kCount = 72'000; // halves, thirds, quarters, sixths and eighths meet at 36,000
    std::vector<Record> records;
    records.reserve(kCount);
    for (uint32_t i = 0; i < kCount; ++i)
        records.push_back(line(std::to_string((kCount - i) / 3), i, 0, i, 1));
    writeLayerFile(dir.base("large"), records);
    const fs::path ndx = dir.base("large") + ".ndx";
    const std::string good = readFile(ndx);
    const size_t entries = good.size() - 4 * kCount;
    auto entry = [&](uint32_t i) { return entries + 4 * size_t(i); };
    const struct {
        const char* what;
        std::function<void(std::string&)> damage;
        bool rebuilt;
    } cases[] = {
        {"intact", [](std::string&) {}, false},
        {"two entries swapped where slices meet",
         [&](std::string& b) {
             std::swap_ranges(b.begin() + entry(35'999), b.begin() + entry(36'000),
                              b.begin() + entry(36'000));
         },
         true},
        {"an entry twice where slices meet",
         [&](std::string& b) { b.replace(entry(36'000), 4, b.substr(entry(35'999), 4)); }, true},
        {"an entry past the records",
         [&](std::string& b) { b.replace(entry(36'000), 4, "\xff\xff\xff\x7f"); }, true},
        {"the last entry twice",
         [&](std::string& b) { b.replace(entry(kCount - 1), 4, b.substr(entry(kCount - 2), 4)); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        c.damage(bytes);
        writeFile(ndx, bytes);
        const LayerFileContent back = readLayerFile(dir.base("large"));
        EXPECT_EQ(back.indexWasRebuilt, c.rebuilt);
        EXPECT_EQ(back.keyOrder, indexOrder(records));
        EXPECT_EQ(readFile(ndx), good);
    }
}

TEST(grvocxLayerFile, ChangesReachTheFileOnFlushUnbindNewDrawingAndDestruction)
{
    TempDir dir;
    const struct {
        const char* what;
        std::function<void(Grvocx&)> finish;
    } cases[] = {
        {"flush", [](Grvocx& e) { e.Flush(); }},
        {"unbind", [](Grvocx& e) { e.BindLayerFile(""); }},
        {"new drawing", [](Grvocx& e) { e.NewDrawing(); }},
        {"another file bound",
         [&](Grvocx& e) {
             e.CreateLayerFile(dir.base("spare"), 50);
             e.BindLayerFile(dir.base("spare"));
         }},
        {"destruction", [](Grvocx&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            Grvocx e;
            e.SetCurrentLayer(3);
            e.CreateLayerFile(dir.base("l"), 50);
            e.AddLine("", 0.1, 0.2, 0.3, 0.4);
            EXPECT_TRUE(readLayerFile(dir.base("l")).records.empty()); // not yet
            c.finish(e);
            if (std::string(c.what) != "destruction")
                EXPECT_EQ(readLayerFile(dir.base("l")).records.size(), 1u);
        }
        const auto records = readLayerFile(dir.base("l")).records;
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].vy2, 0.4);
    }
}

TEST(grvocxLayerFile, AFailedWriteIsReportedNotLost)
{
    TempDir dir;
    fs::create_directories(dir.path() / "gone");
    struct Log : GrvocxObserver {
        std::string failure;
        void writeFailed(const std::string& m) override { failure = m; }
    } log;
    {
        Grvocx e;
        e.addObserver(&log);
        e.SetCurrentLayer(1);
        e.CreateLayerFile((dir.path() / "gone" / "l").string(), 50);
        fs::remove_all(dir.path() / "gone");
        e.AddLine("", 0, 0, 1, 1);
        EXPECT_THROW(e.Flush(), GrvocxError);
        EXPECT_THROW(e.NewDrawing(), GrvocxError);
        e.SeekEntity("E1"); // nothing was thrown away
        EXPECT_TRUE(e.Found());
        EXPECT_THROW(e.BindLayerFile(""), GrvocxError);
        EXPECT_TRUE(e.layer(1)->bound());
    }
    EXPECT_NE(log.failure.find("not saved"), std::string::npos);
}

// A layer let go without writing: its file stays as it was, whether it can still be written or
// not, nothing of it stays bound or drawn, and the layer current before stays current.
TEST(grvocxLayerFile, ALayerReleasedIsNeitherWrittenNorKeptBound)
{
    TempDir dir;
    const struct {
        const char* what;
        bool folderGone;
    } cases[] = {
        {"its file writable", false},
        {"its folder gone", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = dir.path() / "work";
        fs::create_directories(folder);
        const std::string base = (folder / "l").string();
        struct Seen : GrvocxObserver {
            std::vector<int> layers;
            void recordsChanged(int layer) override { layers.push_back(layer); }
        } seen;
        Grvocx e;
        e.SetCurrentLayer(70);
        e.CreateLayerFile(base, 50);
        e.AddLine("", 0, 0, 1, 1);
        e.SetCurrentLayer(6);
        if (c.folderGone)
            fs::remove_all(folder);
        e.addObserver(&seen);
        EXPECT_NO_THROW(e.ReleaseLayer(70));
        EXPECT_NO_THROW(e.ReleaseLayer(71)) << "a layer never made";
        EXPECT_FALSE(e.layer(70)->bound());
        EXPECT_EQ(e.layer(70)->size(), 0u);
        EXPECT_EQ(e.CurrentLayer(), 6);
        EXPECT_EQ(seen.layers, std::vector<int>{70}) << "the view is told the layer's drawing went";
        EXPECT_NO_THROW(e.NewDrawing()) << "nothing of the layer is pending";
        if (c.folderGone)
            EXPECT_FALSE(fs::exists(folder)) << "the released layer's file was made again";
        else
            EXPECT_TRUE(readLayerFile(base).records.empty()) << "the released layer was written";
        fs::remove_all(folder);
    }
}

TEST(grvocxLayerFile, PendingDeletesSurviveAFlush)
{
    TempDir dir;
    {
        Grvocx e;
        e.SetCurrentLayer(1);
        e.CreateLayerFile(dir.base("l"), 50);
        e.AddLine("A", 0, 0, 1, 1);
        e.AddLine("B", 0, 0, 1, 1);
        e.DeleteEntity("E", "A");
    }
    Grvocx e;
    e.SetCurrentLayer(1);
    e.BindLayerFile(dir.base("l"));
    e.SeekEntity("EA");
    EXPECT_FALSE(e.Found());
    EXPECT_EQ(e.layer(1)->size(), 2u);
    e.CommitDeletes();
    EXPECT_EQ(e.layer(1)->size(), 1u);
}

// A layer's changes since its table was read or written, written into the table in place,
// give the table the layer's rows (dropped ones marked deleted), however the rows were added,
// changed, marked and dropped, and the read that follows their key order, whatever index the
// edit left beside the table; made a second time (a write cut short and made again) the same
// table; and an edit is refused by a table that holds other records. Once the rows are
// renumbered, there is no edit: the table is written whole.
TEST(grvocxLayerFile, AnEditInPlaceGivesTheTableTheLayersRows)
{
    TempDir dir;
    int run = 0;
    const bool ok = rc::check("edit in place", [&] {
        const fs::path base = dir.path() / ("l" + std::to_string(++run));
        DrawingLayer layer(1);
        layer.createFile(base);
        const int first = *rc::gen::inRange(0, 30);
        for (int k = 0; k < first; ++k)
            layer.append(line(std::to_string(k), k, 0, k + 1, 1));
        layer.flush();
        enum Step { Add, Move, Mark, Commit, Drop };
        const auto steps = *rc::gen::container<std::vector<std::pair<int, int>>>(
            rc::gen::pair(rc::gen::inRange(0, 5), rc::gen::inRange(0, 1000)));
        int next = first;
        for (const auto& [step, at] : steps) {
            const size_t rows = layer.rows().size();
            switch (step) {
            case Add:
                layer.append(line(std::to_string(next++), at, 2, at + 1, 3));
                break;
            case Move:
                if (rows && !layer.rows()[size_t(at) % rows].deleted)
                    layer.setField(size_t(at) % rows, Field::Vx1, std::to_string(at));
                break;
            case Mark:
                if (rows)
                    layer.markDeleted(size_t(at) % rows);
                break;
            case Commit:
                layer.commitDeletes();
                break;
            case Drop:
                if (rows)
                    layer.removeRecords({size_t(at) % rows});
                break;
            }
        }
        const std::optional<TableEdit> edit = layer.editSinceWritten();
        RC_CLASSIFY(!edit, "renumbered");
        if (!edit)
            return;
        RC_ASSERT(edit->recordsBefore == uint32_t(first));
        for (int time = 0; time < 2; ++time) {
            editLayerFile(base, *edit);
            const LayerFileContent read = readLayerFile(base);
            RC_ASSERT(read.records == layer.rows());
            RC_ASSERT(read.keyOrder == indexOrder(read.records));
        }
        // A table of other records is not the one the edit was made for.
        if (!edit->records.empty()) {
            writeLayerFile(base, {line("other", 0, 0, 1, 1), line("other", 0, 0, 1, 1), line("x", 0, 0, 1, 1),
                                  line("y", 0, 0, 1, 1), line("z", 0, 0, 1, 1)});
            if (first != 5 && layer.rows().size() != 5)
                RC_ASSERT_THROWS_AS(editLayerFile(base, *edit), GrvocxError);
        }
    });
    EXPECT_TRUE(ok);
}

} // namespace
} // namespace grvocx::test

namespace grvocx::test
{
namespace
{

// The index is rewritten when, and only when, the keys in record order changed: a save that
// only changes values leaves the index file as it is.
TEST(grvocxIndexFile, RewrittenOnlyWhenTheKeysChange)
{
    TempDir dir;
    const std::string base = dir.base("keys");
    const std::vector<Record> first = {line("1", 0, 0, 1, 1), line("2", 1, 1, 2, 2), line("3", 2, 2, 3, 3)};
    auto indexFile = [&] {
        struct stat s {
        };
        EXPECT_EQ(::stat((base + ".ndx").c_str(), &s), 0);
        return s.st_ino;
    };
    const struct {
        const char* what;
        std::function<void(std::vector<Record>&)> change;
        bool rewritten;
    } cases[] = {
        {"a value",
         [](auto& r) {
             r[1].vx1 = 42;
             r[2].text = "moved";
         },
         false},
        {"a record marked deleted", [](auto& r) { r[0].deleted = true; }, false},
        {"an id", [](auto& r) { r[1].id = "9"; }, true},
        {"a section", [](auto& r) { r[2].section = "P"; }, true},
        {"two records swapped", [](auto& r) { std::swap(r[0], r[2]); }, true},
        {"a record added", [](auto& r) { r.push_back(line("4", 0, 0, 0, 0)); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeLayerFile(base, first);
        const auto before = indexFile();
        std::vector<Record> records = first;
        c.change(records);
        writeLayerFile(base, records);
        EXPECT_EQ(indexFile() != before, c.rewritten);
        // whatever happened, the files read back as written and the index is current
        const LayerFileContent back = readLayerFile(base);
        EXPECT_EQ(back.records, records);
        EXPECT_FALSE(back.indexWasRebuilt);
        fs::remove(base + ".ndx");
    }
}

} // namespace
} // namespace grvocx::test

namespace grvocx::test
{
namespace
{

// The index order is section, then id (byte by byte, a prefix first), then record number,
// whether the keys fit the packed sort or not (an id longer than the file's field).
TEST(grvocxIndexFile, OrderIsSectionIdThenRecordNumber)
{
    std::vector<Record> records;
    for (const char* id : {"10", "1", "2", "B", "b", "\xC3\xA9", "1", "", "10a", "9", "A\x01"}) {
        for (const char* section : {"E", "P", "B"}) {
            Record r;
            r.section = section;
            r.id = id;
            records.push_back(r);
        }
    }
    for (bool withLongId : {false, true}) {
        SCOPED_TRACE(withLongId ? "with a long id" : "short ids");
        if (withLongId) {
            records[4].id = std::string(40, 'z');
            records[5].section = "EX";
        }
        std::vector<uint32_t> expected(records.size());
        std::iota(expected.begin(), expected.end(), 0u);
        std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
            return std::tie(records[a].section, records[a].id) < std::tie(records[b].section, records[b].id);
        });
        EXPECT_EQ(indexOrder(records), expected);
    }
}

} // namespace
} // namespace grvocx::test
