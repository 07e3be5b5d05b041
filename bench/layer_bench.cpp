// The rows of a layer of 2,000 indoor units, 300 networks and 500 rooms (see
// layer_bench_fixture.h): saving and loading them beside the same rows through the SQLite C
// API with prepared statements (the floor, layer_rows_floor.h), in the same run; and deleting
// a whole layer beside its rows deleted the same way and its files unlinked. Each prints
// median_ms, floor_ms and ratio. A save is the user's Save: the layer's own row with its view
// window, then its unit and network rows, in one transaction.
#include "layer_bench_fixture.h"
#include "layer_rows_floor.h"
#include "paired_timing.h"

#include "drawing/layer/LayerColumns.h"
#include "plan/clsLocale.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

namespace
{

using bench::BenchFolder;
using bench::folder;

constexpr int kIterations = 30;

clsLayer& benchLayer()
{
    folder();
    edificio->setLayerIdx(1);
    return *edificio->curLayer;
}

QString databasePath(const BenchFolder& f)
{
    return f.dir.path() + QStringLiteral("/Progetti/Progetti.mdb");
}

template <class Item>
std::vector<Item*> itemsOf(int count, Item& (clsLayer::*at)(int) const, const clsLayer& l)
{
    std::vector<Item*> items;
    for (int k = 1; k <= count; ++k)
        items.push_back(&(l.*at)(k));
    return items;
}

void SaveLayerRows(benchmark::State& state)
{
    BenchFolder& f = folder();
    clsLayer& layer = benchLayer();
    bench::RawRows raw(databasePath(f));
    const auto units = itemsOf(layer.nUI(), &clsLayer::ui, layer);
    const auto cBus = itemsOf(layer.nRetiCB(), &clsLayer::reteCB, layer);
    const auto tLan = itemsOf(layer.nRetiTL(), &clsLayer::reteTL, layer);
    bool saved = edificio->saveLayer(); // the row of the layer and its view window stored once
    const double view[4] = {layer.ViewXMin, layer.ViewYMin, layer.ViewXMax, layer.ViewYMax};
    bench::Paired paired;
    for (auto _ : state) {
        paired.run(
            state,
            [&] {
                // A unit moved: a save of a layer that did not change writes nothing.
                layer.ui(1).X += 1;
                saved = edificio->saveLayer() && saved;
            },
            [&] {
                raw.exec("BEGIN IMMEDIATE");
                raw.writeLayerRow(layer, view);
                raw.write("UInterne", layer.codProgetto, layer.NomeLayer, units, unitColumns());
                raw.write("RetiCB", layer.codProgetto, layer.NomeLayer, cBus, networkColumns());
                raw.write("RetiTL", layer.codProgetto, layer.NomeLayer, tLan, networkColumns());
                raw.exec("COMMIT");
            });
    }
    if (!saved)
        state.SkipWithError("the layer was not saved");
    paired.report(state);
    state.counters["rows"] = double(1 + units.size() + cBus.size() + tLan.size());
}
BENCHMARK(SaveLayerRows)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kIterations);

void LoadLayerRows(benchmark::State& state)
{
    BenchFolder& f = folder();
    clsLayer& layer = benchLayer();
    bench::RawRows raw(databasePath(f));
    size_t rows = 0;
    bench::Paired paired;
    for (auto _ : state) {
        paired.run(
            state, [&] { layer.loadLayer(); }, [&] { rows = bench::readLayerRows(raw, layer); });
    }
    paired.report(state);
    state.counters["rows"] = double(rows);
}
BENCHMARK(LoadLayerRows)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kIterations);

// Every table holding rows of a layer, with its layer column, as a delete empties them.
constexpr std::pair<const char*, const char*> kLayerTables[] = {
    {"RetiCB", "codLayer"},   {"RetiTL", "codLayer"}, {"UInterne", "codLayer"},
    {"UEsterne", "codLayer"}, {"Locali", "codLayer"}, {"Pipe", "CodLayer"},
    {"Climb", "codLayer"},    {"Giunti", "codLayer"}, {"Layers", "codLayer"},
};

// The layer's rows in every table and its drawing files, as the browser deletes a layer;
// beside the floor: the same rows deleted through the SQLite C API in one transaction and the
// same files unlinked. Each deletes a copy of the template layer of its own, made untimed.
void DeleteLayer(benchmark::State& state)
{
    BenchFolder& f = folder();
    bench::RawRows raw(databasePath(f));
    int n = 0;
    bool deleted = true;
    bench::Paired paired;
    for (auto _ : state) {
        const QString programCode = QStringLiteral("D%1").arg(++n);
        const QString floorCode = QStringLiteral("D%1").arg(++n);
        f.copyTemplate(programCode);
        f.copyTemplate(floorCode);
        edificio->setLayer(floorCode);
        clsLayer& floorLayer = *edificio->curLayer;
        const QString floorBase = f.base(floorLayer);
        edificio->setLayer(programCode);
        paired.run(
            state, [&] { deleted = edificio->delLayer() && deleted; },
            [&] {
                raw.deleteLayerRows(floorLayer, kLayerTables);
                for (const char* suffix : clsGRAVIK::fileSuffixes())
                    for (const char* ext : {".dbf", ".ndx"})
                        if (::unlink(QFile::encodeName(floorBase + suffix + ext).constData()) != 0 &&
                            errno != ENOENT)
                            deleted = false;
            });
        // The floor's layer leaves the building's list too (nothing of it is left to delete).
        edificio->setLayer(floorCode);
        edificio->delLayer();
    }
    if (!deleted)
        state.SkipWithError("a layer was not deleted whole");
    paired.report(state);
}
BENCHMARK(DeleteLayer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15)->Repetitions(3);

// The rooms table's bytes as the floor writes them: its header's record count and record length,
// read from the file.
struct RoomsTable {
    int fd = -1;
    uint32_t records = 0;
    uint16_t headerLength = 0, recordLength = 0;

    explicit RoomsTable(const QString& path)
    {
        fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        unsigned char u[12];
        if (fd < 0 || ::pread(fd, u, sizeof u, 0) != ssize_t(sizeof u))
            throw std::runtime_error("the floor's rooms table cannot be read");
        records = u[4] | u[5] << 8 | u[6] << 16 | uint32_t(u[7]) << 24;
        headerLength = uint16_t(u[8] | u[9] << 8);
        recordLength = uint16_t(u[10] | u[11] << 8);
    }
    ~RoomsTable() { ::close(fd); }
    RoomsTable(const RoomsTable&) = delete;
    RoomsTable& operator=(const RoomsTable&) = delete;
    off_t at(uint32_t record) const { return off_t(headerLength) + off_t(record) * recordLength; }
};

// The next room drawn as the user draws it (three more corners clicked, closed, measured, its
// row and outline saved together) and deleted again as the user deletes it (picked, then its
// row and outline removed together), on a layer of drawn rooms holding state.range(0) of them:
// 9 (the tenth room of an empty layer), 1,000, 10,000 and 100,000. Beside it the floor: the
// same room row inserted and deleted through the SQLite C API in a transaction each, and the
// same number of records appended to a copy of the rooms table (its count updated) and marked
// deleted, in place. Prints median_ms, floor_ms and ratio of the pair, draw_ms and delete_ms of
// the program apart, and what the layer holds: rooms (rows) and records (of its rooms table).
void NextRoomDrawnAndDeleted(benchmark::State& state)
{
    BenchFolder& f = folder();
    const int rooms = int(state.range(0));
    clsLayer& layer = f.drawnRoomsLayer(rooms);
    edificio->setLayer(layer.NomeLayer);
    clsGRAVIK& cad = *edificio->CAD;
    cad.schema = &f.engine;
    const QString base = f.base(layer);
    cad.ApriFoglioSchema(base, 255, 255, 255);
    grvocx::ScriptedPointInput points;
    f.engine.setPointInput(&points);

    // The floor's table: a copy of the rooms table, and the records one room adds.
    const QString floorTable = f.dir.path() + QStringLiteral("/Progetti/floor_rooms.dbf");
    QFile::remove(floorTable);
    QFile::copy(base + clsGRAVIK::kSuffixLoc + QStringLiteral(".dbf"), floorTable);
    RoomsTable table(floorTable);
    const uint32_t held = table.records;
    const uint32_t perRoom = held / uint32_t(std::max(rooms, 1));
    std::vector<char> room(size_t(perRoom) * table.recordLength);
    if (perRoom == 0 || ::pread(table.fd, room.data(), room.size(), table.at(0)) != ssize_t(room.size())) {
        state.SkipWithError("the rooms table holds no room");
        return;
    }
    bench::RawRows raw(databasePath(f));
    const QByteArray project = layer.codProgetto.toUtf8(), code = layer.NomeLayer.toUtf8();

    const double x = -10, y = -10; // left of the rooms there
    std::vector<double> draws, deletes;
    bool drawn = true;
    bench::Paired paired;
    for (auto _ : state) {
        paired.run(
            state,
            [&] {
                const int before = layer.nLocali();
                draws.push_back(bench::seconds([&] {
                    points.point(x + 4, y);
                    points.point(x + 4, y + 4);
                    points.point(x, y + 4);
                    double px = x, py = y;
                    layer.DrawLocale(px, py);
                }));
                drawn = drawn && layer.nLocali() == before + 1 && layer.curLocale;
                if (!layer.curLocale)
                    return;
                const QString id = layer.curLocale->IDGrafico;
                deletes.push_back(bench::seconds([&] {
                    cad.IDSelected = id;
                    cad.layerSelected = clsGRAVIK::oLayerLoc;
                    layer.eliminaEntity();
                }));
                drawn = drawn && layer.nLocali() == before;
            },
            [&] {
                raw.exec("BEGIN IMMEDIATE");
                raw.insertRoom(project, code);
                raw.exec("COMMIT");
                const uint32_t first = table.records;
                [[maybe_unused]] ssize_t w = ::pwrite(table.fd, room.data(), room.size(), table.at(first));
                table.records += perRoom;
                unsigned char count[4];
                for (int i = 0; i < 4; ++i)
                    count[i] = static_cast<unsigned char>(table.records >> (8 * i));
                w = ::pwrite(table.fd, count, 4, 4);
                raw.exec("BEGIN IMMEDIATE");
                raw.deleteLastRoom();
                raw.exec("COMMIT");
                for (uint32_t r = first; r < first + perRoom; ++r)
                    w = ::pwrite(table.fd, "*", 1, table.at(r));
            });
    }
    f.engine.setPointInput(nullptr);
    cad.ChiudiFoglioSchema(base);
    if (!drawn)
        state.SkipWithError("a room was not drawn and deleted");
    paired.report(state);
    state.counters["draw_ms"] = bench::median(draws) * 1e3;
    state.counters["delete_ms"] = bench::median(deletes) * 1e3;
    state.counters["rooms"] = rooms;
    state.counters["records"] = held;
}
BENCHMARK(NextRoomDrawnAndDeleted)
    ->ArgName("rooms")
    ->Arg(9)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunOnFolder(argc, argv);
}
