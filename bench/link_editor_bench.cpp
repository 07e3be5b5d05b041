// Link editor timings, offscreen, on schemas of 20, 200 and 2,000 tables of 20 fields, each
// beside its floor in the same run:
//  - Open: a schema with its foreign keys (about two links a table) opened again over the same
//    schema shown, as a host reopens it and the user waits for it: the shown tables and links
//    dropped, the model read, the editor's tables and links made and arranged, the events the
//    open left posted (the old windows' deletion) handled, the first repaint; ratio the median
//    of the pairs' ratios with their quartiles (ratio_q1, ratio_q3);
//  - AutoArrange: automatic layout with the repaint it causes;
//  - Repaint: a repaint of the surface with every table and link in view;
// floor: the same picture drawn by a plain loop of QPainter calls (painter_floor.h), for Open
// after the same columns and keys are selected through the SQLite C API.
//  - ClickHitTest, ClickOnLastLink (200 tables): the hit test of a click on empty surface and
//    on the last link; floor: each link's route tested by its bounding box alone, the least a
//    hit test without an index does.
//  - SmartLinking (200 and 2,000 tables without keys): linking by field names, then the
//    layout and the repaint; floor: that picture drawn by QPainter.
#include "linkeditor/editor/link_editor.h"
#include "linkeditor/schemamodel/schema_model.h"
#include "painter_floor.h"
#include "paired_timing.h"
#include "qt_bench_main.h"
#include "self_timed_pairs.h"

#include "com/module.h"
#include "com/runtime.h"
#include "uilib/control/control_host.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

com::ModuleBase& com::ThisModule()
{
    static com::ModuleBase module;
    return module;
}

namespace
{

constexpr int kFields = 20;

// Table i has an id, keys to tables i - 1 and i - 2 where they exist (2n - 3 links in all) and plain columns up to 20 fields. `chained` instead gives table i the
// column "k<i>" that table i + 1 has too, and no keys.
std::string Schema(int tables, bool chained)
{
    std::string sql;
    for (int t = 0; t < tables; ++t) {
        sql += "CREATE TABLE T" + std::to_string(t) + "(id INTEGER PRIMARY KEY";
        int fields = 1;
        if (chained) {
            sql += ", k" + std::to_string(t) + " INTEGER";
            ++fields;
            if (t > 0) {
                sql += ", k" + std::to_string(t - 1) + " INTEGER";
                ++fields;
            }
        } else {
            for (int back = 1; back <= 2 && t - back >= 0; ++back, ++fields)
                sql += ", p" + std::to_string(back) + "_id INTEGER REFERENCES T" + std::to_string(t - back) +
                       "(id)";
        }
        for (int c = fields; c < kFields; ++c)
            sql += ", t" + std::to_string(t) + "_c" + std::to_string(c) + " TEXT";
        sql += ");\n";
    }
    return "BEGIN;\n" + sql + "COMMIT;\n";
}

class Bench
{
  public:
    Bench(int tables, bool chained)
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        path_ = folder_.filePath("bench.db");
        sqlite3* db = nullptr;
        sqlite3_open(path_.toUtf8().constData(), &db);
        sqlite3_exec(db, Schema(tables, chained).c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        com::Create<linkeditor::CLinkEditor>(nullptr, ILinkEditor::iid, editor_.out());
        self_ = static_cast<linkeditor::CLinkEditor*>(editor_.get());
        host_.resize(1920, 1080);
        host_.show();
        host_.AttachControl(editor_.get());
        Reload();
        QApplication::processEvents();
    }
    ~Bench()
    {
        editor_->put_Model(nullptr);
        host_.ReleaseControl();
        editor_.Release();
        model_.Release();
        CoUninitialize();
    }
    // A fresh model over the file: the editor shows its tables and links, arranged.
    void Reload()
    {
        model_ = schemamodel::SchemaModel::Open(path_, {}, nullptr);
        editor_->put_Model(model_.get());
    }
    QWidget* Surface() const { return self_->Surface(); }
    // The surface's picture, tables and links, recorded for the floor.
    std::unique_ptr<bench::PainterFloor> RecordPicture() const
    {
        QWidget* surface = Surface();
        return std::make_unique<bench::PainterFloor>(surface->size(),
                                                     [surface](QPainter& p) { surface->render(&p); });
    }
    QImage Canvas() const { return QImage(Surface()->size(), QImage::Format_ARGB32_Premultiplied); }

    QTemporaryDir folder_;
    QString path_;
    uilib::ControlHost host_;
    CComPtr<ILinkEditorModel> model_;
    CComPtr<ILinkEditor> editor_;
    linkeditor::CLinkEditor* self_ = nullptr;
};

// Counts the paint events of a widget.
class PaintCounter : public QObject
{
  public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

void Report(benchmark::State& state, const bench::Paired& paired, const Bench& bench,
            const bench::PainterFloor* floor)
{
    paired.report(state);
    state.counters["tables"] = double(bench.self_->TableWindows().size());
    state.counters["links"] = double(bench.self_->LinkRecords().size());
    if (floor)
        state.counters["primitives"] = double(floor->primitives());
}

// The floor's read of a schema: every table's columns and every foreign key, selected through
// the SQLite C API on a connection of its own into plain strings; the rows read.
size_t PlainSchemaRead(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        std::abort();
    std::vector<std::vector<std::string>> rows;
    for (const char* sql : {"SELECT m.name, c.name FROM sqlite_master AS m, pragma_table_info(m.name) AS c "
                            "WHERE m.type = 'table' ORDER BY m.rowid, c.cid",
                            "SELECT m.name, k.\"table\", k.\"from\", k.\"to\" FROM sqlite_master AS m, "
                            "pragma_foreign_key_list(m.name) AS k WHERE m.type = 'table' "
                            "ORDER BY m.rowid, k.id, k.seq"}) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            std::abort();
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::string>& row = rows.emplace_back();
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                row.emplace_back(text ? text : "", size_t(sqlite3_column_bytes(statement, c)));
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows.size();
}

// Floor: the schema read the plainest way, then the picture drawn by QPainter.
void BM_Open(benchmark::State& state)
{
    Bench bench(int(state.range(0)), false);
    const auto floor = bench.RecordPicture();
    QImage canvas = bench.Canvas();
    const auto plainOpen = [&] {
        benchmark::DoNotOptimize(PlainSchemaRead(bench.path_));
        floor->replay(canvas);
    };
    bench::SelfTimedPairs paired;
    for (auto _ : state)
        paired.run(
            state,
            [&] {
                return bench::seconds([&] {
                    bench.Reload();
                    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    QApplication::processEvents();
                    bench.Surface()->repaint();
                });
            },
            [&] { return bench::seconds(plainOpen); });
    Report(state, paired.paired(), bench, floor.get());
    paired.paired().reportPairRatios(state);
}

void BM_Repaint(benchmark::State& state)
{
    Bench bench(int(state.range(0)), false);
    QWidget* surface = bench.Surface();
    const auto floor = bench.RecordPicture();
    QImage canvas = bench.Canvas();
    bench::Paired paired;
    for (auto _ : state)
        paired.run(
            state, [&] { surface->repaint(); }, [&] { floor->replay(canvas); });
    Report(state, paired, bench, floor.get());
}

void BM_AutoArrange(benchmark::State& state)
{
    Bench bench(int(state.range(0)), false);
    const auto floor = bench.RecordPicture();
    QImage canvas = bench.Canvas();
    PaintCounter counter;
    bench.Surface()->installEventFilter(&counter);
    bench::Paired paired;
    int runs = 0;
    for (auto _ : state) {
        paired.run(
            state,
            [&] {
                bench.editor_->AutoArrange();
                QApplication::processEvents();
            },
            [&] { floor->replay(canvas); });
        ++runs;
    }
    Report(state, paired, bench, floor.get());
    state.counters["paints_per_arrange"] = double(counter.paints) / std::max(runs, 1);
}

// The floor of a hit test: every drawable link's route tested by its bounding box.
class RouteBoxes
{
  public:
    explicit RouteBoxes(const Bench& bench)
    {
        const int reach = linkdiagram::kLinkLead + linkdiagram::kLinkTolerance;
        for (const auto& record : bench.self_->LinkRecords()) {
            linkdiagram::LinkPath path;
            if (!record->Drawable() || !bench.self_->RecordPath(*record, path))
                continue;
            QPolygon route;
            for (const linkdiagram::Point& point : path.Points())
                route << QPoint(point.x, point.y);
            boxes_.push_back(route.boundingRect().adjusted(-reach, -reach, reach, reach));
        }
    }
    // The last box that holds the point; -1 for none.
    int Hit(QPoint point) const
    {
        int hit = -1;
        for (size_t i = 0; i < boxes_.size(); ++i)
            if (boxes_[i].contains(point))
                hit = int(i);
        return hit;
    }

  private:
    std::vector<QRect> boxes_;
};

// A click on empty surface tests every link before it finds none.
void BM_ClickHitTest(benchmark::State& state)
{
    Bench bench(int(state.range(0)), false);
    const RouteBoxes floor(bench);
    const QPoint empty(bench.self_->Scroll().Extent().x + 50, 5);
    bench::Paired paired;
    for (auto _ : state)
        paired.run(
            state, [&] { benchmark::DoNotOptimize(bench.self_->HitTest(empty)); },
            [&] { benchmark::DoNotOptimize(floor.Hit(empty)); });
    paired.report(state);
}

// A click on the last link's middle: every link before it is tested first.
void BM_ClickOnLastLink(benchmark::State& state)
{
    Bench bench(int(state.range(0)), false);
    const RouteBoxes floor(bench);
    linkdiagram::LinkPath path;
    bench.self_->RecordPath(*bench.self_->LinkRecords().back(), path);
    const auto points = path.Points();
    const QPoint middle((points[1].x + points[2].x) / 2, (points[1].y + points[2].y) / 2);
    const linkeditor::LinkRecord* last = bench.self_->LinkRecords().back().get();
    bench::Paired paired;
    for (auto _ : state)
        paired.run(
            state,
            [&] {
                if (bench.self_->HitTest(middle) != last)
                    state.SkipWithError("the click missed the link");
            },
            [&] { benchmark::DoNotOptimize(floor.Hit(middle)); });
    paired.report(state);
}

void BM_SmartLinking(benchmark::State& state)
{
    Bench bench(int(state.range(0)), true);
    VARIANT no;
    no.vt = VT_BOOL;
    no.boolVal = VARIANT_FALSE;
    bench.editor_->SmartLinking(no);
    const auto floor = bench.RecordPicture();
    QImage canvas = bench.Canvas();
    bench::SelfTimedPairs paired;
    // The surface's windows when each linking starts: the schema's tables, none kept from the
    // schemas shown before it, so that every linking starts from the same surface.
    const auto windows = [&] { return bench.Surface()->findChildren<QWidget*>().size(); };
    qsizetype windowsAtFirst = -1;
    bool sameSurface = true;
    for (auto _ : state)
        paired.run(
            state,
            [&] {
                // The schema shown before goes whole, as in the open: its windows deleted.
                bench.Reload();
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QApplication::processEvents();
                const qsizetype now = windows();
                if (windowsAtFirst < 0)
                    windowsAtFirst = now;
                sameSurface = sameSurface && now == windowsAtFirst;
                return bench::seconds([&] {
                    bench.editor_->SmartLinking(no);
                    bench.Surface()->repaint();
                });
            },
            [&] { return bench::seconds([&] { floor->replay(canvas); }); });
    if (!sameSurface)
        state.SkipWithError("a linking started on a surface that kept windows of the schemas before");
    Report(state, paired.paired(), bench, floor.get());
}

} // namespace

BENCHMARK(BM_Open)->Arg(20)->Arg(200)->Arg(2000)->Iterations(12)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_AutoArrange)->Arg(20)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Repaint)->Arg(20)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickHitTest)->Arg(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClickOnLastLink)->Arg(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmartLinking)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
// Ten times the tables: linking that grows with the tables and fields takes about ten times
// as long, not a hundred.
BENCHMARK(BM_SmartLinking)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    return bench::runWithQt<QApplication>(argc, argv);
}
