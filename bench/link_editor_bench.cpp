// Link editor timings, offscreen, on a schema of 200 tables of 20 fields: with 400 links
// (foreign keys), a repaint of the surface with every table and link, the hit test of a
// click, automatic layout; on 200 tables without links, smart linking by field names.
#include "link_editor.h"
#include "qt_bench_main.h"
#include "schema_model.h"

#include "com/module.h"
#include "com/runtime.h"
#include "uilib/control/control_host.h"

#include <QApplication>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <string>

com::ModuleBase& com::ThisModule()
{
    static com::ModuleBase module;
    return module;
}

namespace {

constexpr int kTables = 200;
constexpr int kFields = 20;

// Table i has an id, keys to tables i - 1 and i - 2 where they exist (397 links in all) and plain columns up to 20 fields. `chained` instead gives table i the
// column "k<i>" that table i + 1 has too, and no keys.
std::string Schema(bool chained)
{
    std::string sql;
    for (int t = 0; t < kTables; ++t) {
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
                sql += ", p" + std::to_string(back) + "_id INTEGER REFERENCES T" + std::to_string(t - back) + "(id)";
        }
        for (int c = fields; c < kFields; ++c)
            sql += ", t" + std::to_string(t) + "_c" + std::to_string(c) + " TEXT";
        sql += ");\n";
    }
    return sql;
}

class Bench
{
public:
    explicit Bench(bool chained)
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        path_ = folder_.filePath("bench.db");
        sqlite3* db = nullptr;
        sqlite3_open(path_.toUtf8().constData(), &db);
        sqlite3_exec(db, Schema(chained).c_str(), nullptr, nullptr, nullptr);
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

void BM_Repaint(benchmark::State& state)
{
    Bench bench(false);
    QWidget* surface = bench.self_->Surface();
    for (auto _ : state)
        surface->repaint();
    state.counters["tables"] = double(bench.self_->TableWindows().size());
    state.counters["links"] = double(bench.self_->LinkRecords().size());
}

// A click on empty surface tests every link before it finds none.
void BM_ClickHitTest(benchmark::State& state)
{
    Bench bench(false);
    const QPoint empty(bench.self_->Scroll().Extent().x + 50, 5);
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.self_->HitTest(empty));
}

// A click on the last link's middle: every link before it is tested first.
void BM_ClickOnLastLink(benchmark::State& state)
{
    Bench bench(false);
    linkdiagram::LinkPath path;
    bench.self_->RecordPath(*bench.self_->LinkRecords().back(), path);
    const auto points = path.Points();
    const QPoint middle((points[1].x + points[2].x) / 2, (points[1].y + points[2].y) / 2);
    const linkeditor::LinkRecord* last = bench.self_->LinkRecords().back().get();
    for (auto _ : state)
        if (bench.self_->HitTest(middle) != last)
            state.SkipWithError("the click missed the link");
}

void BM_AutoArrange(benchmark::State& state)
{
    Bench bench(false);
    PaintCounter counter;
    bench.self_->Surface()->installEventFilter(&counter);
    int runs = 0;
    for (auto _ : state) {
        bench.editor_->AutoArrange();
        QApplication::processEvents();
        ++runs;
    }
    state.counters["paints_per_arrange"] = double(counter.paints) / std::max(runs, 1);
}

void BM_SmartLinking(benchmark::State& state)
{
    Bench bench(true);
    VARIANT no;
    no.vt = VT_BOOL;
    no.boolVal = VARIANT_FALSE;
    for (auto _ : state) {
        state.PauseTiming();
        bench.Reload();
        state.ResumeTiming();
        bench.editor_->SmartLinking(no);
    }
    state.counters["links"] = double(bench.self_->LinkRecords().size());
}

} // namespace

BENCHMARK(BM_Repaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickHitTest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClickOnLastLink)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AutoArrange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmartLinking)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) { return bench::runWithQt<QApplication>(argc, argv); }
