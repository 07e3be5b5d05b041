// Creating a centralised plant of 2,000 units (a C-Bus super master and 1,999 fan coils asked one
// by one) in 10 zones on a new layer, network check included, and storing it as the wizard's end
// does: fitted to its extents, the layer saved (its own row, then its units and networks), its
// drawing files written as the sheet closes. Beside its floor in the same run: the rows such a
// plant leaves written through the SQLite C API with prepared statements in one transaction
// (layer_rows_floor.h) and the bytes of its drawing files written by the C library. Placing the
// units and checking the networks is this program's own work with no library under it: the
// ratio shows what it adds to the writing.
#include "core/clsEdificio.h"
#include "core/modPrincipale.h"
#include "core/tests/copy_tree.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/layer/LayerColumns.h"
#include "drawing/layer/PlantRun.h"
#include "drawing/layer/clsLayer.h"
#include "forms/dialogs.h"
#include "forms/testing.h"
#include "grvocx/grvocx.h"
#include "layer_rows_floor.h"
#include "paired_timing.h"
#include "plan/clsBuffer.h"
#include "plan/clsIndoorUnit.h"
#include "plan/clsReti.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <utility>

namespace
{

constexpr int16_t kFanCoils = 1999; // with the super master the layer's 2,000 units
constexpr int16_t kZones = 10;

class ScriptedDialogs : public PlantDialogs
{
  public:
    bool superMaster(clsBuffer& b) override
    {
        b.SuperMaster = 0;
        b.TipoTerminale = 5;
        b.CodComponente = QStringLiteral("SM1");
        return true;
    }
    bool unit(clsBuffer& b) override
    {
        b.SuperMaster = -1;
        b.TipoTerminale = 0;
        b.Modello = QStringLiteral("FC-200");
        b.SV = 1;
        return true;
    }
    void report(const clsLayer&) override {}
};

// What a plant leaves, read back once from a plant made for it: its rows in the database, the
// view window stored in the layer's row, and its drawing files (names and bytes).
struct PlantRows {
    std::vector<std::unique_ptr<clsIndoorUnit>> units;
    std::vector<std::unique_ptr<clsReti>> cBus, tLan;
    double view[4] = {};
    std::vector<std::pair<QString, QByteArray>> files;
    size_t count() const { return 1 + units.size() + cBus.size() + tLan.size(); }
};

class PlantBench
{
  public:
    PlantBench()
    {
        test_support::copyTree(QStringLiteral(TESMOCAD_APP_DIR), dir_.path());
        AvviaServizi(dir_.path());
        edificio->CAD->schema = &engine_;
        edificio->setProgetto(QStringLiteral("P1"));
        raw_ = std::make_unique<bench::RawRows>(dir_.path() + QStringLiteral("/Progetti/Progetti.mdb"));
    }
    ~PlantBench()
    {
        raw_.reset();
        RilasciaGlobali();
    }

    // A new empty layer with its drawing open and the wizard's answers in the buffer.
    clsLayer& newLayer()
    {
        edificio->addLayer(QStringLiteral("W%1").arg(++layers_));
        edificio->saveLayer();
        clsLayer& layer = *edificio->curLayer;
        engine_.NewDrawing();
        edificio->CAD->ApriFoglioSchema(base(layer), 255, 255, 255);
        buffer->resetBuffer();
        buffer->W_NFanCoil = kFanCoils;
        buffer->W_NZone = kZones;
        buffer->W_Interface = 1;
        buffer->W_Centralizzare = true;
        buffer->W_ACC = false;
        return layer;
    }
    // The plant made, then stored as the wizard's end stores it; false when it was not stored.
    // `checked`: whether the network check passed it.
    bool create(clsLayer& layer, bool& checked)
    {
        checked = layer.CreaImpianto(*buffer, dialogs_);
        engine_.ZoomMode(0);
        const bool saved = edificio->saveLayer();
        const bool written = edificio->CAD->ChiudiFoglioSchema(base(layer));
        return saved && written;
    }
    void dropLayer() { edificio->delLayer(); }
    PlantRows readPlant(const clsLayer& layer)
    {
        const QString& p = layer.codProgetto;
        const QString& l = layer.NomeLayer;
        PlantRows rows;
        rows.units = raw_->read("UInterne", p, l, unitColumns());
        rows.cBus = raw_->read("RetiCB", p, l, networkColumns());
        rows.tLan = raw_->read("RetiTL", p, l, networkColumns());
        rows.view[0] = layer.ViewXMin;
        rows.view[1] = layer.ViewYMin;
        rows.view[2] = layer.ViewXMax;
        rows.view[3] = layer.ViewYMax;
        const QFileInfo b(base(layer));
        for (const QFileInfo& file :
             QDir(b.path()).entryInfoList({b.fileName() + QLatin1Char('*')}, QDir::Files)) {
            QFile in(file.filePath());
            in.open(QIODevice::ReadOnly);
            rows.files.emplace_back(dir_.filePath(QStringLiteral("floor-") + file.fileName()), in.readAll());
        }
        return rows;
    }
    // The floor: the layer's row written, its unit and network rows deleted and written again,
    // in one transaction; the drawing files' bytes written to files of their own.
    void writePlant(const clsLayer& layer, const PlantRows& rows)
    {
        raw_->exec("BEGIN IMMEDIATE");
        raw_->writeLayerRow(layer, rows.view);
        raw_->write("UInterne", layer.codProgetto, layer.NomeLayer, rows.units, unitColumns());
        raw_->write("RetiCB", layer.codProgetto, layer.NomeLayer, rows.cBus, networkColumns());
        raw_->write("RetiTL", layer.codProgetto, layer.NomeLayer, rows.tLan, networkColumns());
        raw_->exec("COMMIT");
        for (const auto& [path, bytes] : rows.files) {
            std::FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
            std::fclose(out);
        }
    }

  private:
    QString base(const clsLayer& layer) const
    {
        return dir_.path() + QStringLiteral("/Progetti/") + layer.NomeFileLayer();
    }

    QTemporaryDir dir_;
    forms::testing::ScriptedMessageBoxes boxes_;
    grvocx::Grvocx engine_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<bench::RawRows> raw_;
    int layers_ = 0;
};

void CentralisedPlantOf2000Units(benchmark::State& state)
{
    PlantBench plant;
    PlantRows rows;
    bool created = true, checked = false;
    {
        clsLayer& layer = plant.newLayer();
        created = plant.create(layer, checked);
        rows = plant.readPlant(layer);
        plant.dropLayer();
    }
    int units = 0;
    bench::Paired paired;
    for (auto _ : state) {
        clsLayer& layer = plant.newLayer();
        // Both delete the layer's rows and insert them, whichever runs first.
        paired.run(
            state, [&] { created = plant.create(layer, checked) && created; },
            [&] { plant.writePlant(layer, rows); });
        units = layer.nUI();
        plant.dropLayer();
    }
    if (!created)
        state.SkipWithError("the plant was not created and stored");
    paired.report(state);
    state.counters["units"] = units;
    state.counters["rows"] = double(rows.count());
    state.counters["files"] = double(rows.files.size());
    state.counters["check_passed"] = checked ? 1 : 0;
}
BENCHMARK(CentralisedPlantOf2000Units)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
