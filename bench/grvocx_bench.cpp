// The drawing engine's files at 10k, 100k and 1M records: layer-file load and save, DXF read
// and export, each beside the floor of reading or writing the same bytes and beside dxflib
// reading and writing the same drawing. A drawing of another program (dxflib, R2000, with
// blocks, inserts with attributes, lightweight polylines and arcs) of 30 MB, and more on
// request, read by both, and imported as `grvtool import` does beside dxflib reading it and
// keeping its entities. Peak memory (the rise of the peak resident set during the operation)
// is reported with every operation. Then the plan sheet of 10,000 entities as the program
// uses it: bind, flush, export, beside reading or writing the bytes of the same files.
//
//   grvocx_bench [--benchmark_repetitions=3 ...]      sizes from GRVOCX_BENCH_SIZES
//   GRVOCX_BENCH_SIZES=10000,100000 grvocx_bench      (default 10000,100000,1000000)
//   GRVOCX_BENCH_FOREIGN_MB=30,300 grvocx_bench       the drawing of another program (default 30)
//   grvocx_bench --foreign-dxf 30 drawing.dxf         only writes that drawing, for a profiler
//
// Every operation beside a floor runs it in the same iterations, in turns first, and carries
// floor_ms and ratio as counters. After the table it prints the ratios to dxflib (a row of its
// own), from the medians when repetitions are asked for.
#include "grvocx/dxf.h"
#include "grvocx/grvocx.h"
#include "grvocx/layer_file.h"
#include "grvocx/sample_sheet.h"
#include "paired_timing.h"

#include <benchmark/benchmark.h>
#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace grvocx;

namespace
{

// --- the folder of the run --------------------------------------------------------------------

const fs::path& benchDir()
{
    static const struct Dir {
        fs::path path =
            fs::temp_directory_path() / ("grvocx-bench-" + std::to_string(std::random_device{}()));
        Dir() { fs::create_directories(path); }
        ~Dir()
        {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } dir;
    return dir.path;
}

// --- peak memory ------------------------------------------------------------------------------

long statusKb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + key.size());
    return 0;
}

// The rise of the peak resident set over what the process held when it began: the kernel's
// peak is reset first.
class PeakMemory
{
  public:
    PeakMemory()
    {
        std::ofstream("/proc/self/clear_refs") << "5";
        base_ = statusKb("VmRSS");
    }
    double megabytes() const { return std::max(0L, statusKb("VmHWM") - base_) / 1024.0; }

  private:
    long base_ = 0;
};

// Peak memory is measured in a fresh process (this program started again with --peak), so
// that no memory a benchmark before it left in the heap hides what the operation needs.
double peakInFreshProcess(const std::string& operation, const std::string& path)
{
    const std::string command =
        "/proc/" + std::to_string(::getpid()) + "/exe --peak " + operation + " '" + path + "'";
    std::FILE* child = ::popen(command.c_str(), "r");
    double mb = -1;
    if (child) {
        if (std::fscanf(child, "%lf", &mb) != 1)
            mb = -1;
        ::pclose(child);
    }
    return mb;
}

void reportMemory(benchmark::State& state, const std::string& operation, const std::string& path,
                  uintmax_t fileBytes)
{
    const double mb = peakInFreshProcess(operation, path);
    state.counters["peak_MB"] = mb;
    if (fileBytes > 0) {
        state.counters["file_MB"] = fileBytes / 1048576.0;
        state.counters["peak/file"] = mb * 1048576.0 / fileBytes;
    }
}

// --- fixtures ---------------------------------------------------------------------------------

// A background drawing of n records as an imported plan holds it: lines, polylines (segments
// of four), texts, circles and arcs spread over a square, on a handful of layers.
std::vector<Record> drawingRecords(size_t n)
{
    std::vector<Record> records;
    records.reserve(n);
    std::mt19937 rng(static_cast<unsigned>(n));
    const double side = std::sqrt(static_cast<double>(n)) * 4;
    std::uniform_real_distribution<double> at(0, side), step(-3, 3);
    size_t id = 0;
    while (records.size() < n) {
        const int what = static_cast<int>(rng() % 20);
        Record r;
        r.id = std::to_string(++id);
        r.layer = "Layer" + std::to_string(rng() % 6);
        r.vx1 = at(rng), r.vy1 = at(rng);
        if (what < 8) {
            r.kind = r.descr = kind::Line;
            r.vx2 = r.vx1 + step(rng), r.vy2 = r.vy1 + step(rng);
            records.push_back(r);
        } else if (what < 12) {
            r.kind = kind::Line;
            r.descr = kPolylineDescr;
            for (int s = 0; s < 4 && records.size() < n; ++s) {
                r.vx2 = r.vx1 + step(rng), r.vy2 = r.vy1 + step(rng);
                records.push_back(r);
                r.vx1 = r.vx2, r.vy1 = r.vy2;
            }
        } else if (what < 16) {
            r.kind = r.descr = kind::Text;
            r.vx2 = 0.25, r.vy2 = 1, r.just = "L";
            r.text = "Text " + r.id;
            records.push_back(r);
        } else if (what < 19) {
            r.kind = r.descr = kind::Circle;
            r.rad = 0.5 + step(rng) / 10;
            records.push_back(r);
        } else {
            r.kind = r.descr = kind::Arc;
            r.rad = 1.5, r.vx2 = 30, r.vy2 = 210;
            records.push_back(r);
        }
    }
    return records;
}

struct Fixture {
    std::vector<Record> records;
    std::string layerBase; // its layer file set
    fs::path dxf;          // its DXF export
};

const Fixture& fixture(size_t n)
{
    static std::map<size_t, std::unique_ptr<Fixture>> made;
    auto& f = made[n];
    if (!f) {
        f = std::make_unique<Fixture>();
        f->records = drawingRecords(n);
        f->layerBase = (benchDir() / ("layer" + std::to_string(n))).string();
        writeLayerFile(f->layerBase, f->records);
        f->dxf = benchDir() / ("drawing" + std::to_string(n) + ".dxf");
        Grvocx engine;
        engine.SetCurrentLayer(1);
        engine.BindLayerFile(f->layerBase);
        engine.ExportDxf(f->dxf.string());
    }
    return *f;
}

// A DXF as another program writes it: dxflib, R2000, of about `megabytes` MB. Like a real
// plan it has a BLOCKS section of door and window symbols (lines, an arc, a lightweight
// polyline, a text) and entities of every kind an import keeps: lines, lightweight polylines
// (some closed), arcs, circles, texts, and inserts of the symbols with two attributes each.
void writeForeignDxf(const fs::path& p, size_t megabytes)
{
    DL_Dxf dxf;
    std::unique_ptr<DL_WriterA> dw(dxf.out(p.c_str(), DL_Codes::AC1015));
    dxf.writeHeader(*dw);
    dw->sectionEnd();
    dw->sectionTables();
    dxf.writeVPort(*dw);
    dw->tableLinetypes(1);
    dxf.writeLinetype(*dw, DL_LinetypeData("CONTINUOUS", "Continuous", 0, 0, 0.0));
    dw->tableEnd();
    constexpr int kLayers = 6;
    dw->tableLayers(kLayers + 1);
    dxf.writeLayer(*dw, DL_LayerData("0", 0), DL_Attributes("", 7, 0, "CONTINUOUS", 1.0));
    for (int l = 0; l < kLayers; ++l)
        dxf.writeLayer(*dw, DL_LayerData("Layer" + std::to_string(l), 0),
                       DL_Attributes("", l + 1, 0, "CONTINUOUS", 1.0));
    dw->tableEnd();
    dw->sectionEnd();

    constexpr int kSymbols = 12;
    const DL_Attributes inBlock("0", 256, 0, "BYLAYER", 1.0);
    dw->sectionBlocks();
    for (int b = 0; b < kSymbols; ++b) {
        const std::string name = "SYM" + std::to_string(b);
        dxf.writeBlock(*dw, DL_BlockData(name, 0, 0, 0, 0));
        dxf.writeLine(*dw, DL_LineData(0, 0, 0, 0.9, 0, 0), inBlock);
        dxf.writeLine(*dw, DL_LineData(0.9, 0, 0, 0.9, 0.1, 0), inBlock);
        dxf.writeArc(*dw, DL_ArcData(0, 0, 0, 0.9, 0, 90), inBlock);
        dxf.writePolyline(*dw, DL_PolylineData(4, 0, 0, 1), inBlock);
        for (auto [x, y] : {std::pair{0.0, 0.0}, {0.1, 0.0}, {0.1, 0.9}, {0.0, 0.9}})
            dxf.writeVertex(*dw, DL_VertexData(x, y, 0, 0));
        dxf.writePolylineEnd(*dw);
        dxf.writeText(*dw, DL_TextData(0.2, 0.2, 0, 0.2, 0.2, 0, 0.15, 1, 0, 0, 0, name, "STANDARD", 0),
                      inBlock);
        dxf.writeEndBlock(*dw, name);
    }
    dw->sectionEnd();

    dw->sectionEntities();
    std::mt19937 rng(30);
    std::uniform_real_distribution<double> at(0, 2000), step(-3, 3);
    const size_t bytes = megabytes * 1000000;
    for (int i = 0; i % 1000 != 0 || fs::file_size(p) < bytes; ++i) {
        const DL_Attributes attributes("Layer" + std::to_string(i % kLayers), 256, 0, "BYLAYER", 1.0);
        const double x = at(rng), y = at(rng);
        switch (i % 10) {
        case 0:
        case 1:
        case 2:
            dxf.writeLine(*dw, DL_LineData(x, y, 0, x + step(rng), y + step(rng), 0), attributes);
            break;
        case 3:
        case 4:
            dxf.writePolyline(*dw, DL_PolylineData(5, 0, 0, i % 2), attributes);
            for (int v = 0; v < 5; ++v)
                dxf.writeVertex(*dw, DL_VertexData(x + step(rng), y + step(rng), 0, 0));
            dxf.writePolylineEnd(*dw);
            break;
        case 5:
            dxf.writeArc(*dw, DL_ArcData(x, y, 0, 1 + step(rng) / 10, 30, 210), attributes);
            break;
        case 6:
            dxf.writeCircle(*dw, DL_CircleData(x, y, 0, 0.5 + step(rng) / 10), attributes);
            break;
        case 7:
        case 8:
            dxf.writeText(
                *dw,
                DL_TextData(x, y, 0, x, y, 0, 0.25, 1, 0, 0, 0, "Room " + std::to_string(i), "STANDARD", 0),
                attributes);
            break;
        default:
            dxf.writeInsert(*dw,
                            DL_InsertData("SYM" + std::to_string(i % kSymbols), x, y, 0, 1, 1, 1,
                                          (i % 4) * 90.0, 1, 1, 0, 0),
                            attributes);
            dw->dxfInt(66, 1); // attributes follow, up to SEQEND
            for (const char* tag : {"CODE", "WIDTH"})
                dxf.writeAttribute(*dw,
                                   DL_AttributeData(x, y + 0.3, 0, x, y + 0.3, 0, 0.15, 1, 0, 0, 0, tag,
                                                    tag + std::to_string(i), "STANDARD", 0),
                                   attributes);
            dw->entity("SEQEND");
            dw->entityAttributes(attributes);
        }
    }
    dw->sectionEnd();
    dw->dxfEOF();
    dw->close();
}

const fs::path& foreignDxf(size_t megabytes)
{
    static std::map<size_t, fs::path> made;
    auto& path = made[megabytes];
    if (path.empty()) {
        path = benchDir() / ("foreign" + std::to_string(megabytes) + "MB.dxf");
        writeForeignDxf(path, megabytes);
    }
    return path;
}

// --- floors and peers -------------------------------------------------------------------------

std::string fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reading the file's bytes into a buffer made once: no page of it is new to the process.
size_t readBytes(const fs::path& path, char* buffer, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    const size_t n = std::fread(buffer, 1, size, f);
    std::fclose(f);
    return n;
}

// Writing the bytes over a file of the same size, without truncating it first: no block of
// the file is freed and allocated again, as it is for a new file.
void writeBytes(const fs::path& path, const std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), fs::exists(path) ? "r+b" : "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// What a dxflib user gets: every entity handed over once, nothing kept.
class DxflibCounter : public DL_CreationAdapter
{
  public:
    size_t entities = 0;
    void addLine(const DL_LineData&) override { ++entities; }
    void addArc(const DL_ArcData&) override { ++entities; }
    void addCircle(const DL_CircleData&) override { ++entities; }
    void addPolyline(const DL_PolylineData&) override { ++entities; }
    void addVertex(const DL_VertexData&) override { ++entities; }
    void addText(const DL_TextData&) override { ++entities; }
    void addInsert(const DL_InsertData&) override { ++entities; }
    void addPoint(const DL_PointData&) override { ++entities; }
};

size_t readWithDxflib(const fs::path& path)
{
    DxflibCounter counter;
    DL_Dxf dxf;
    dxf.in(path.string(), &counter);
    return counter.entities;
}

// What a dxflib user keeps of a drawing: its layers, its blocks with their entities and its
// entities, each with its layer and colour; polylines with their vertices, inserts followed by
// their attributes.
class DxflibDrawing : public DL_CreationAdapter
{
  public:
    template <class T> struct Kept {
        std::string layer;
        int color;
        T data;
    };
    struct Polyline {
        DL_PolylineData head;
        std::vector<DL_VertexData> vertices;
    };
    struct Entities {
        std::vector<Kept<DL_LineData>> lines;
        std::vector<Kept<DL_ArcData>> arcs;
        std::vector<Kept<DL_CircleData>> circles;
        std::vector<Kept<DL_PointData>> points;
        std::vector<Kept<DL_SolidData>> solids;
        std::vector<Kept<Polyline>> polylines;
        std::vector<Kept<DL_TextData>> texts;
        std::vector<Kept<DL_InsertData>> inserts;
        std::vector<Kept<DL_AttributeData>> attributes;
        size_t size() const
        {
            return lines.size() + arcs.size() + circles.size() + points.size() + solids.size() +
                   polylines.size() + texts.size() + inserts.size() + attributes.size();
        }
    };
    struct Block {
        DL_BlockData head;
        Entities entities;
    };

    std::vector<DL_LayerData> layers;
    std::map<std::string, Block> blocks;
    Entities entities;

    void addLayer(const DL_LayerData& d) override { layers.push_back(d); }
    void addBlock(const DL_BlockData& d) override
    {
        into_ = &blocks.insert_or_assign(d.name, Block{d, {}}).first->second.entities;
    }
    void endBlock() override { into_ = &entities; }
    void addLine(const DL_LineData& d) override { keep(into_->lines, d); }
    void addArc(const DL_ArcData& d) override { keep(into_->arcs, d); }
    void addCircle(const DL_CircleData& d) override { keep(into_->circles, d); }
    void addPoint(const DL_PointData& d) override { keep(into_->points, d); }
    void addSolid(const DL_SolidData& d) override { keep(into_->solids, d); }
    void addPolyline(const DL_PolylineData& d) override { keep(into_->polylines, Polyline{d, {}}); }
    void addVertex(const DL_VertexData& d) override
    {
        if (!into_->polylines.empty())
            into_->polylines.back().data.vertices.push_back(d);
    }
    void addText(const DL_TextData& d) override { keep(into_->texts, d); }
    void addInsert(const DL_InsertData& d) override { keep(into_->inserts, d); }
    void addAttribute(const DL_AttributeData& d) override { keep(into_->attributes, d); }

  private:
    template <class T> void keep(std::vector<Kept<T>>& to, T data)
    {
        const DL_Attributes& a = getAttributes();
        to.push_back({a.getLayer(), a.getColor(), std::move(data)});
    }
    Entities* into_ = &entities;
};

size_t readAndKeepWithDxflib(const fs::path& path)
{
    DxflibDrawing drawing;
    DL_Dxf dxf;
    dxf.in(path.string(), &drawing);
    size_t n = drawing.entities.size();
    for (const auto& [name, block] : drawing.blocks)
        n += block.entities.size();
    return n;
}

// `grvtool import`: the drawing into a new layer file set, written.
void importDrawing(const fs::path& dxf, const std::string& base)
{
    Grvocx engine;
    engine.SetCurrentLayer(1);
    engine.CreateLayerFile(base, 50);
    engine.LoadDrawing(dxf.string());
    engine.Flush();
}

// The same drawing written through dxflib (R12), polylines as POLYLINE and VERTEX.
void writeWithDxflib(const fs::path& path, const std::vector<Record>& records)
{
    DL_Dxf dxf;
    std::unique_ptr<DL_WriterA> dw(dxf.out(path.c_str(), DL_Codes::AC1009));
    dxf.writeHeader(*dw);
    dw->sectionEnd();
    dw->sectionEntities();
    for (size_t i = 0; i < records.size();) {
        const Record& r = records[i];
        const DL_Attributes attributes(r.layer.str(), 256, 0, "BYLAYER", 1.0);
        if (auto run = polylineAt(records, i)) {
            dxf.writePolyline(*dw, DL_PolylineData(static_cast<int>(run->points.size()), 0, 0, run->closed),
                              attributes);
            for (auto p : run->points)
                dxf.writeVertex(*dw, DL_VertexData(p.x, p.y, 0, 0));
            dxf.writePolylineEnd(*dw);
            i = run->end;
            continue;
        }
        if (r.is(kind::Line))
            dxf.writeLine(*dw, DL_LineData(r.vx1, r.vy1, 0, r.vx2, r.vy2, 0), attributes);
        else if (r.is(kind::Circle))
            dxf.writeCircle(*dw, DL_CircleData(r.vx1, r.vy1, 0, r.rad), attributes);
        else if (r.is(kind::Arc))
            dxf.writeArc(*dw, DL_ArcData(r.vx1, r.vy1, 0, r.rad, r.vx2, r.vy2), attributes);
        else if (r.is(kind::Text))
            dxf.writeText(*dw,
                          DL_TextData(r.vx1, r.vy1, 0, r.vx1, r.vy1, 0, r.vx2, r.vy2, 0, 0, 0, r.text.str(),
                                      "STANDARD", 0),
                          attributes);
        ++i;
    }
    dw->sectionEnd();
    dw->dxfEOF();
    dw->close();
}

// --- layer files ------------------------------------------------------------------------------

// The sizes of the files, added.
uintmax_t totalSize(const std::vector<fs::path>& paths)
{
    uintmax_t total = 0;
    for (const fs::path& path : paths)
        total += fs::file_size(path);
    return total;
}

// A read of the files the program reads (programReads) beside reading the bytes of `paths`
// (the floor), both in each iteration. The row stops with an error when the floor read other
// than every byte of the files the program reads.
template <class Read>
void readBesideBytes(benchmark::State& state, const std::vector<fs::path>& programReads,
                     const std::vector<fs::path>& paths, Read&& read)
{
    size_t size = 0;
    for (const fs::path& path : paths)
        size = std::max(size, size_t(fs::file_size(path)));
    const auto buffer = std::make_unique_for_overwrite<char[]>(size);
    for (const fs::path& path : paths)
        readBytes(path, buffer.get(), size); // the buffer's pages are the process's before timing
    size_t floorBytes = 0;
    bench::Paired paired;
    for (auto _ : state)
        paired.run(state, read, [&] {
            floorBytes = 0;
            for (const fs::path& path : paths)
                floorBytes += readBytes(path, buffer.get(), size);
        });
    paired.report(state);
    state.counters["floor_bytes"] = double(floorBytes);
    if (floorBytes != totalSize(programReads))
        state.SkipWithError("the floor read other bytes than the program reads");
}

// The file read whole, table and index, beside reading their bytes.
void LayerFileLoad(benchmark::State& state, size_t n)
{
    const Fixture& f = fixture(n);
    const std::vector<fs::path> files{tablePath(f.layerBase), indexPath(f.layerBase)};
    readBesideBytes(state, files, files, [&] {
        LayerFileContent content = readLayerFile(f.layerBase);
        benchmark::DoNotOptimize(content.records.data());
    });
    reportMemory(state, "layer-load", f.layerBase, fs::file_size(tablePath(f.layerBase)));
}

// A save after the user changed values (the keys stay, the index with them) or added an
// entity (a new key: the index is sorted again and written), beside writing the bytes of the
// files the save writes (the floor: the table, and the index for a new key), both in each
// iteration. The row stops with an error when the floor wrote other bytes than the save.
void LayerFileSave(benchmark::State& state, size_t n, bool newKey)
{
    const Fixture& f = fixture(n);
    const std::string base = (benchDir() / ("save" + std::to_string(n) + (newKey ? "key" : ""))).string();
    std::vector<Record> records = f.records;
    writeLayerFile(base, records);
    std::vector<std::pair<fs::path, std::string>> floorFiles{
        {benchDir() / ("bytes" + std::to_string(n) + ".dbf"), fileBytes(tablePath(base))}};
    if (newKey)
        floorFiles.emplace_back(benchDir() / ("bytes" + std::to_string(n) + ".ndx"),
                                fileBytes(indexPath(base)));
    for (const auto& [floor, bytes] : floorFiles)
        writeBytes(floor, bytes);
    int round = 0;
    // The bytes of the files the program wrote in an iteration, and those the floor wrote.
    const std::vector<fs::path> saved{tablePath(base), indexPath(base)};
    uintmax_t programBytes = 0, floorBytes = 0;
    bench::Paired paired;
    for (auto _ : state) {
        if (newKey)
            records.back().id = "N" + std::to_string(++round);
        else
            records[records.size() / 2].vx1 = ++round;
        std::vector<fs::file_time_type> before;
        for (const fs::path& file : saved)
            before.push_back(fs::last_write_time(file));
        paired.run(
            state, [&] { writeLayerFile(base, records); },
            [&] {
                floorBytes = 0;
                for (const auto& [floor, bytes] : floorFiles) {
                    writeBytes(floor, bytes);
                    floorBytes += bytes.size();
                }
            });
        programBytes = 0;
        for (size_t i = 0; i < saved.size(); ++i)
            if (fs::last_write_time(saved[i]) != before[i])
                programBytes += fs::file_size(saved[i]);
        if (programBytes != floorBytes) {
            state.SkipWithError("the floor wrote other bytes than the program's save");
            break;
        }
    }
    paired.report(state);
    state.counters["bytes_written"] = double(programBytes);
    reportMemory(state, "layer-save", base, fs::file_size(tablePath(base)));
}

// --- DXF --------------------------------------------------------------------------------------

// The DXF read beside reading its bytes (the floor), both in each iteration; dxflib reading
// it is a row of its own (a peer: it keeps nothing).
void DxfRead(benchmark::State& state, const fs::path& path)
{
    readBesideBytes(state, {path}, {path}, [&] {
        DxfDrawing d = readDxfFile(path);
        benchmark::DoNotOptimize(d.entities.data());
    });
    reportMemory(state, "dxf-read", path, fs::file_size(path));
}

void DxfReadDxflib(benchmark::State& state, const fs::path& path)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readWithDxflib(path));
    reportMemory(state, "dxflib-read", path, fs::file_size(path));
}

// The export beside writing its bytes (the floor), both in each iteration.
void DxfExport(benchmark::State& state, size_t n)
{
    const Fixture& f = fixture(n);
    Grvocx engine;
    engine.SetCurrentLayer(1);
    engine.BindLayerFile(f.layerBase);
    const fs::path out = benchDir() / "export.dxf";
    const std::string bytes = fileBytes(f.dxf);
    const fs::path floor = benchDir() / "bytes.dxf";
    writeBytes(floor, bytes);
    bench::Paired paired;
    for (auto _ : state)
        paired.run(
            state, [&] { engine.ExportDxf(out.string()); }, [&] { writeBytes(floor, bytes); });
    paired.report(state);
    reportMemory(state, "dxf-export", f.layerBase, fs::file_size(out));
}

void DxfExportDxflib(benchmark::State& state, size_t n)
{
    const Fixture& f = fixture(n);
    const fs::path out = benchDir() / "dxflib.dxf";
    for (auto _ : state)
        writeWithDxflib(out, f.records);
    state.counters["file_MB"] = fs::file_size(out) / 1048576.0;
}

// `grvtool import` of a drawing of another program beside dxflib reading it and keeping its
// entities, both in each iteration; the peak memory of each in a fresh process.
void DxfImport(benchmark::State& state, const fs::path& path)
{
    const std::string base = (benchDir() / "imported").string();
    bench::Paired paired;
    for (auto _ : state)
        paired.run(
            state, [&] { importDrawing(path, base); },
            [&] { benchmark::DoNotOptimize(readAndKeepWithDxflib(path)); });
    paired.report(state);
    const auto fileBytes = fs::file_size(path);
    reportMemory(state, "import", path.string(), fileBytes);
    const double peer = peakInFreshProcess("dxflib-keep", path.string());
    state.counters["dxflib_peak_MB"] = peer;
}

// --- the plan sheet as the program uses it ----------------------------------------------------

const SampleSize kSheet{2000, 4000, 500, 3500};

const std::string& sheetBase()
{
    static const std::string base = [] {
        const std::string b = (benchDir() / "L0000001").string();
        Grvocx engine;
        buildSampleSheet(engine, b, GRVOCX_BLOCK_LIBRARY, kSheet);
        return b;
    }();
    return base;
}

// The files of the sheet whose name begins with base's.
std::vector<fs::path> sheetFiles(const std::string& base)
{
    const fs::path b(base);
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(b.parent_path()))
        if (e.is_regular_file() && e.path().filename().string().rfind(b.filename().string(), 0) == 0)
            files.push_back(e.path());
    return files;
}

// The sheet bound and loaded beside reading the bytes of all its files (the floor), both in
// each iteration; unbinding is not part of loading.
void SheetBindAndLoad(benchmark::State& state)
{
    const std::vector<fs::path> files = sheetFiles(sheetBase());
    size_t largest = 0;
    for (const fs::path& file : files)
        largest = std::max(largest, size_t(fs::file_size(file)));
    const auto buffer = std::make_unique_for_overwrite<char[]>(largest);
    for (const fs::path& file : files)
        readBytes(file, buffer.get(), largest); // the buffer's pages are the process's
    bench::Paired paired;
    for (auto _ : state) {
        Grvocx engine;
        paired.run(
            state,
            [&] {
                bindSampleSheet(engine, sheetBase());
                benchmark::DoNotOptimize(engine.layer(plan_layer::Blocks)->size());
            },
            [&] {
                for (const fs::path& file : files)
                    benchmark::DoNotOptimize(readBytes(file, buffer.get(), largest));
            });
        engine.NewDrawing();
    }
    paired.report(state);
}

void SheetFlush(benchmark::State& state)
{
    // a copy, so that the writes do not disturb the other benchmarks' files
    const fs::path copy = benchDir() / "flush";
    fs::create_directories(copy);
    sheetBase();
    for (const auto& e : fs::directory_iterator(benchDir()))
        if (e.is_regular_file() && e.path().filename().string().rfind("L0000001", 0) == 0)
            fs::copy_file(e.path(), copy / e.path().filename(), fs::copy_options::overwrite_existing);
    Grvocx engine;
    bindSampleSheet(engine, (copy / "L0000001").string());
    int n = 0;
    const auto change = [&] {
        for (int layer : {plan_layer::Blocks, plan_layer::Labels, plan_layer::Rooms, plan_layer::CBus}) {
            engine.SetCurrentLayer(layer);
            engine.SeekEntity("E");
            engine.SetField("TEXT", std::to_string(++n % 1000)); // every layer has a change
        }
    };
    // One flush, untimed, shows which files a flush writes; the floor writes their bytes.
    std::map<fs::path, fs::file_time_type> before;
    for (const fs::path& file : sheetFiles((copy / "L0000001").string()))
        before[file] = fs::last_write_time(file);
    change();
    engine.Flush();
    std::vector<std::pair<fs::path, std::string>> written;
    for (const fs::path& file : sheetFiles((copy / "L0000001").string()))
        if (before[file] != fs::last_write_time(file))
            written.emplace_back(benchDir() / ("floor-" + file.filename().string()), fileBytes(file));
    for (const auto& [file, bytes] : written)
        writeBytes(file, bytes);
    bench::Paired paired;
    for (auto _ : state) {
        change();
        paired.run(
            state, [&] { engine.Flush(); },
            [&] {
                for (const auto& [file, bytes] : written)
                    writeBytes(file, bytes);
            });
    }
    paired.report(state);
    state.counters["files_written"] = double(written.size());
}

// The export beside writing its bytes (the floor), both in each iteration.
void SheetExportDxf(benchmark::State& state)
{
    Grvocx engine;
    bindSampleSheet(engine, sheetBase());
    const std::string out = (benchDir() / "sheet.dxf").string();
    engine.ExportDxf(out);
    const std::string bytes = fileBytes(out);
    const fs::path floor = benchDir() / "sheet-bytes.dxf";
    writeBytes(floor, bytes);
    bench::Paired paired;
    for (auto _ : state)
        paired.run(
            state, [&] { engine.ExportDxf(out); }, [&] { writeBytes(floor, bytes); });
    paired.report(state);
}

// --- ratios -----------------------------------------------------------------------------------

// Keeps each benchmark's time (the median when there are repetitions) and prints the ratios
// the targets are stated in.
class RatioReporter : public benchmark::ConsoleReporter
{
  public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const std::string name = run.run_name.function_name;
            if (median || (run.run_type == Run::RT_Iteration && !medians_.contains(name))) {
                times_[name] = run.GetAdjustedRealTime() * timeFactor(run.time_unit);
                cpu_[name] = run.GetAdjustedCPUTime() * timeFactor(run.time_unit);
            }
            if (median)
                medians_.insert(name);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto& out = GetOutputStream();
        out << "\nRatios of wall-clock times, same run" << (medians_.empty() ? "" : ", medians")
            << " (CPU-time ratio beside: it tells a busy machine apart):\n";
        auto ratio = [&](const std::string& what, const std::string& a, const std::string& b) {
            if (times_.contains(a) && times_.contains(b) && times_[b] > 0 && cpu_[b] > 0) {
                char line[240];
                std::snprintf(line, sizeof line, "  %-52s %7.2f  (%.1f ms / %.1f ms)  cpu %.2f\n",
                              what.c_str(), times_[a] / times_[b], times_[a], times_[b], cpu_[a] / cpu_[b]);
                out << line;
            }
        };
        for (const auto& size : sizes_) {
            ratio("DXF read " + size + " / dxflib", "Dxf/Read/" + size, "Dxf/ReadDxflib/" + size);
            ratio("DXF export " + size + " / dxflib", "Dxf/Export/" + size, "Dxf/ExportDxflib/" + size);
        }
        for (const auto& size : foreign_)
            ratio("DXF read " + size + " / dxflib", "Dxf/Read/" + size, "Dxf/ReadDxflib/" + size);
        out << "Ratios to the floors (reading or writing the same bytes; for the import, dxflib keeping\n"
               "the entities): the ratio counters, medians of both timed in the same iterations.\n";
    }

    std::vector<std::string> sizes_, foreign_;

  private:
    static double timeFactor(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond:
            return 1e-6;
        case benchmark::kMicrosecond:
            return 1e-3;
        case benchmark::kSecond:
            return 1e3;
        default:
            return 1;
        }
    }
    std::map<std::string, double> times_, cpu_; // milliseconds
    std::set<std::string> medians_;
};

// Sizes from a comma-separated environment variable, or its default.
std::vector<size_t> sizesFrom(const char* variable, const char* fallback)
{
    const char* env = std::getenv(variable);
    std::vector<size_t> sizes;
    std::stringstream in(env && *env ? env : fallback);
    for (std::string item; std::getline(in, item, ',');)
        if (const long n = std::atol(item.c_str()); n > 0)
            sizes.push_back(static_cast<size_t>(n));
    return sizes;
}

std::vector<size_t> benchSizes()
{
    return sizesFrom("GRVOCX_BENCH_SIZES", "10000,100000,1000000");
}

// Sizes of the drawing of another program, in MB.
std::vector<size_t> foreignSizes()
{
    return sizesFrom("GRVOCX_BENCH_FOREIGN_MB", "30");
}

std::string sizeName(size_t n)
{
    return n % 1000000 == 0 ? std::to_string(n / 1000000) + "M"
           : n % 1000 == 0  ? std::to_string(n / 1000) + "k"
                            : std::to_string(n);
}

// One operation, once, in this fresh process: prints the rise of its peak memory in MB.
int measurePeak(const std::string& operation, const std::string& path)
{
    double mb = -1;
    if (operation == "layer-load") {
        const PeakMemory peak;
        LayerFileContent content = readLayerFile(path);
        mb = peak.megabytes();
    } else if (operation == "layer-save") { // into a new file set: the index is sorted too
        LayerFileContent content = readLayerFile(path);
        const std::string copy = path + "_peak";
        const PeakMemory peak;
        writeLayerFile(copy, content.records);
        mb = peak.megabytes();
        fs::remove(tablePath(copy));
        fs::remove(indexPath(copy));
    } else if (operation == "dxf-read") {
        const PeakMemory peak;
        DxfDrawing d = readDxfFile(path);
        mb = peak.megabytes();
    } else if (operation == "dxflib-read") {
        const PeakMemory peak;
        readWithDxflib(path);
        mb = peak.megabytes();
    } else if (operation == "dxflib-keep") {
        const PeakMemory peak;
        readAndKeepWithDxflib(path);
        mb = peak.megabytes();
    } else if (operation == "import") {
        const std::string base = path + "_peak";
        const PeakMemory peak;
        importDrawing(path, base);
        mb = peak.megabytes();
        fs::remove(tablePath(base));
        fs::remove(indexPath(base));
    } else if (operation == "dxf-export") {
        Grvocx engine;
        engine.SetCurrentLayer(1);
        engine.BindLayerFile(path);
        const std::string out = path + "_peak.dxf";
        const PeakMemory peak;
        engine.ExportDxf(out);
        mb = peak.megabytes();
        fs::remove(out);
    }
    std::printf("%.3f\n", mb);
    return mb < 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--peak")
        return measurePeak(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "--foreign-dxf") { // the test drawing, for a profiler
        writeForeignDxf(argv[3], static_cast<size_t>(std::max(1L, std::atol(argv[2]))));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    auto timed = [](const std::string& name, auto fn) {
        benchmark::RegisterBenchmark(name.c_str(), fn)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    auto paired = [](const std::string& name, auto fn) {
        benchmark::RegisterBenchmark(name.c_str(), fn)->Unit(benchmark::kMillisecond)->UseManualTime();
    };
    using State = benchmark::State;
    for (size_t n : benchSizes()) {
        const std::string s = sizeName(n);
        reporter.sizes_.push_back(s);
        paired("LayerFile/Load/" + s, [n](State& st) { LayerFileLoad(st, n); });
        paired("LayerFile/Save/" + s, [n](State& st) { LayerFileSave(st, n, false); });
        paired("LayerFile/SaveNewKey/" + s, [n](State& st) { LayerFileSave(st, n, true); });
        paired("Dxf/Read/" + s, [n](State& st) { DxfRead(st, fixture(n).dxf); });
        timed("Dxf/ReadDxflib/" + s, [n](State& st) { DxfReadDxflib(st, fixture(n).dxf); });
        paired("Dxf/Export/" + s, [n](State& st) { DxfExport(st, n); });
        timed("Dxf/ExportDxflib/" + s, [n](State& st) { DxfExportDxflib(st, n); });
    }
    for (size_t mb : foreignSizes()) {
        const std::string s = std::to_string(mb) + "MB";
        reporter.foreign_.push_back(s);
        paired("Dxf/Read/" + s, [mb](State& st) { DxfRead(st, foreignDxf(mb)); });
        timed("Dxf/ReadDxflib/" + s, [mb](State& st) { DxfReadDxflib(st, foreignDxf(mb)); });
        paired("Dxf/Import/" + s, [mb](State& st) { DxfImport(st, foreignDxf(mb)); });
    }
    paired("Sheet10k/BindAndLoad", SheetBindAndLoad);
    paired("Sheet10k/Flush", SheetFlush);
    paired("Sheet10k/ExportDxf", SheetExportDxf);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
