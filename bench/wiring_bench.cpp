// The wiring window on the benchmark layer (2,000 units, 300 networks): loading it, which reads
// the rows and draws the diagram, then showing it until its drawing is painted on screen.
// Beside its floor in the same run: a plain QWidget window of the same size with the same menus
// and a QLabel where the view is, shown; the same four queries read through the SQLite C API on
// a connection opened for them; the first paint's primitives (recorded once from the window's
// renderer) drawn by a plain QPainter loop on a picture of the view's size, put in the label and
// grabbed as the view is.
#include "layer_bench_fixture.h"
#include "painter_floor.h"
#include "paired_timing.h"
#include "self_timed_pairs.h"

#include "grvocx/view/grvocx_view.h"
#include "grvocx/view/renderer.h"
#include "output/wiring/clsWiring.h"
#include "output/wiring/frmWiring.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <optional>
#include <stdexcept>

#include <benchmark/benchmark.h>

namespace
{

using namespace bench;

// The rows the window reads, through the SQLite C API alone: every column of every row of the
// same queries, texts as strings and numbers as numbers.
class RawWiringRows
{
  public:
    explicit RawWiringRows(QString path) : path_(path.toUtf8()) {}

    size_t read(const QString& project, const QString& layer)
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path_.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error("cannot open the floor's connection");
        const QByteArray p = project.toUtf8(), l = layer.toUtf8();
        texts_.clear();
        numbers_.clear();
        for (const char* sql :
             {"SELECT * FROM qrCB WHERE codProgetto = ? AND codLayer = ? ORDER BY posCB, ID",
              "SELECT * FROM qrTL WHERE codProgetto = ? AND codLayer = ? ORDER BY posTL, ID",
              "SELECT IDGrafico, Name, Full_CB, Full_TL, NTerminali, Tipo, LungRete, KindOfCable "
              "FROM RetiCB WHERE codProgetto = ? AND codLayer = ? ORDER BY ID",
              "SELECT IDGrafico, Name, Full_CB, Full_TL, NTerminali, Tipo, LungRete, KindOfCable "
              "FROM RetiTL WHERE codProgetto = ? AND codLayer = ? ORDER BY ID"}) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_bind_text(st, 1, p.constData(), int(p.size()), SQLITE_STATIC);
            sqlite3_bind_text(st, 2, l.constData(), int(l.size()), SQLITE_STATIC);
            const int columns = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int i = 0; i < columns; ++i) {
                    if (sqlite3_column_type(st, i) == SQLITE_TEXT)
                        texts_.push_back(
                            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                              sqlite3_column_bytes(st, i)));
                    else
                        numbers_.push_back(sqlite3_column_double(st, i));
                }
            sqlite3_finalize(st);
        }
        sqlite3_close_v2(db);
        return texts_.size() + numbers_.size();
    }

  private:
    QByteArray path_;
    std::vector<QString> texts_;
    std::vector<double> numbers_;
};

void openWindow(frmWiring& window)
{
    window.Progetto = QStringLiteral("P1");
    window.Layer = kTemplate;
    window.Load();
    window.Show();
}

// The first paint of an opened window's diagram, recorded: its background and every layer.
std::unique_ptr<PainterFloor> recordFirstPaint(frmWiring& window)
{
    const grvocx::Grvocx& engine = window.motore();
    const QSize size = window.vista()->size();
    return std::make_unique<PainterFloor>(size, [&](QPainter& p) {
        grvocx::view::Renderer renderer;
        renderer.paintBackground(p, engine, QRectF(QPointF(0, 0), QSizeF(size)));
        for (int layer : engine.layerNumbers())
            renderer.paintLayer(p, engine, layer, engine.viewTransform(), {});
    });
}

void WiringToFirstPaint(benchmark::State& state)
{
    BenchFolder& f = folder();
    RawWiringRows rows(f.dir.path() + QStringLiteral("/Progetti/Progetti.mdb"));
    std::unique_ptr<PainterFloor> paint;
    QSize windowSize, viewSize;
    {
        frmWiring window;
        openWindow(window);
        paint = recordFirstPaint(window);
        windowSize = window.size();
        viewSize = window.vista()->size();
        window.Unload();
    }
    size_t valuesRead = 0;
    auto floor = [&] {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* menus = new QMenuBar;
        QMenu* files = menus->addMenu(QStringLiteral("Files"));
        files->addAction(QStringLiteral("Export DXF"));
        files->addSeparator();
        files->addAction(QStringLiteral("Clear"));
        files->addAction(QStringLiteral("Redraw"));
        files->addSeparator();
        files->addAction(QStringLiteral("Quit"));
        menus->addAction(QStringLiteral("?"));
        layout->setMenuBar(menus);
        auto* view = new QLabel;
        view->setFixedSize(viewSize);
        layout->addWidget(view);
        window.resize(windowSize);
        window.show();
        valuesRead = rows.read(QStringLiteral("P1"), kTemplate);
        QImage picture(viewSize, QImage::Format_RGB32);
        paint->replay(picture);
        view->setPixmap(QPixmap::fromImage(std::move(picture)));
        const QPixmap painted = view->grab();
        benchmark::DoNotOptimize(painted.cacheKey());
    };
    int networks = 0;
    SelfTimedPairs paired;
    for (auto _ : state) {
        // The program's time is its window made, loaded, painted and, after the untimed
        // Unload, destroyed.
        const auto program = [&] {
            std::optional<frmWiring> window;
            double p = seconds([&] {
                window.emplace();
                openWindow(*window);
                const QPixmap painted = window->vista()->grab();
                benchmark::DoNotOptimize(painted.cacheKey());
            });
            networks = window->wiring()->nr();
            window->Unload();
            return p + seconds([&] { window.reset(); });
        };
        paired.run(state, program, [&] { return seconds(floor); });
    }
    paired.paired().reportPairRatios(state);
    state.counters["networks"] = networks;
    state.counters["floor_values_read"] = double(valuesRead);
    // QPainter calls of the floor's loop: the diagram's lines go in few batches.
    state.counters["painter_calls"] = double(paint->primitives());
}
// Pairs enough for the quartiles of their ratios to mean something.
BENCHMARK(WiringToFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunOnFolder(argc, argv);
}
