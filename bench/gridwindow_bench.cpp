// Grid window timings on a full-HD window over 1,000,000 rows of 20 columns whose cells are
// given their text when first shown, offscreen: what a mouse move costs (hit tests, the
// cursor), one step of the auto-scroll of a selection drag, one step of a column resize.
// Each beside its floor in the same run: a QTableView of the same size over a model of the
// same rows and columns doing the same step (table_view_floor.h); floor_ms and ratio.
#include "gridwindow/grid_window.h"
#include "paired_timing.h"
#include "qt_bench_main.h"
#include "table_view_floor.h"

#include <QApplication>
#include <QString>

#include <memory>

using namespace gridengine;
using namespace uilib;

namespace
{

constexpr int kRows = 1000000;
constexpr int kColumns = 20;

class BenchWindow : public CGridWindow
{
  public:
    BenchWindow()
    {
        Grid().DefaultCell().SetDeferred();
        Grid().SetGridSize(kRows + 1, kColumns + 1, 1, 1, true);
        for (int c = 0; c <= kColumns; ++c)
            Grid().SetColWidthPixels(c, 100, true);
        SetSelectMode(qgsm_MultiCell);
        SetFocusMode(qgfm_SingleClick);
        resize(1920, 1080);
        show();
        QApplication::processEvents();
    }
    bool ResolveDeferredValue(int row, int column, CCellData& cell) override
    {
        const QString text = QStringLiteral("R%1C%2").arg(row).arg(column);
        return cell.SetString(reinterpret_cast<const OLECHAR*>(text.utf16()));
    }
    void Mouse(UINT message, POINT p, uintptr_t flags = 0)
    {
        if (message == WM_MOUSEMOVE)
            HandleMessage(WM_SETCURSOR, reinterpret_cast<uintptr_t>(this),
                          MAKELPARAM(HTCLIENT, int(WM_MOUSEMOVE)));
        HandleMessage(message, flags, MAKELPARAM(p.x, p.y));
    }
    POINT CellCentre(int row, int column)
    {
        const RECT r = Grid().GetCellRect(row, column, false, 0, 0);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // A table of the same rows, columns and sizes.
    std::unique_ptr<bench::TableViewFloor> Floor()
    {
        return std::make_unique<bench::TableViewFloor>(kRows + 1, kColumns + 1, QSize(1920, 1080),
                                                       Grid().GetRowHeightPixels(1, true), 100);
    }
};

// The mouse over the grid's middle, alternately inside a cell and on a column edge.
void BM_MouseMove(benchmark::State& state)
{
    BenchWindow window;
    window.ScrollRowsTo(kRows / 2, 0, true);
    const POINT inside = window.CellCentre(kRows / 2 + 10, 5);
    const int edge =
        window.Grid().GetCellOrigin(0, 5, false, 0, 0).x + window.Grid().GetColWidthPixels(5, true);
    const POINT onEdge{edge, inside.y};
    const auto floor = window.Floor();
    floor->ScreenFrom(kRows / 2);
    const QPoint floorInside(450, 300), floorEdge(500, 300);
    bench::Paired timing;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        timing.run(
            state,
            [&] {
                window.Mouse(WM_MOUSEMOVE, flip ? inside : onEdge);
                benchmark::DoNotOptimize(window.CursorShape());
            },
            [&] { floor->MouseMove(flip ? floorInside : floorEdge); });
    }
    timing.report(state);
}
BENCHMARK(BM_MouseMove)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The paint events two widgets (and their children) received while a step's posted events
// were handled after both timings: what a side asked to be painted and left posted, which the
// user waits for as much as for the rest of the step.
class PaintsLeft : public QObject
{
  public:
    PaintsLeft(QWidget& program, QWidget& floor) : program_(program), floor_(floor)
    {
        qApp->installEventFilter(this);
    }
    ~PaintsLeft() override { qApp->removeEventFilter(this); }
    // Handles the events left posted; null when neither side's widgets were painted by them,
    // else what says whose were.
    const char* left()
    {
        programPaints_ = floorPaints_ = 0;
        counting_ = true;
        QApplication::processEvents();
        counting_ = false;
        return programPaints_ && floorPaints_ ? "both sides left a painting posted after a step's timing"
               : programPaints_               ? "the grid left a painting posted after its step's timing"
               : floorPaints_                 ? "the table left a painting posted after its step's timing"
                                              : nullptr;
    }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (counting_ && event->type() == QEvent::Paint)
            if (auto* widget = qobject_cast<QWidget*>(object)) {
                programPaints_ += widget == &program_ || program_.isAncestorOf(widget);
                floorPaints_ += widget == &floor_ || floor_.isAncestorOf(widget);
            }
        return false;
    }

  private:
    QWidget& program_;
    QWidget& floor_;
    bool counting_ = false;
    int programPaints_ = 0, floorPaints_ = 0;
};

// A selection dragged below the pane: each timer tick scrolls one row, extends the block and
// repaints, the paintings it posted (the scroll bar's) handled within its timing, as on the
// floor's side; the row stops with an error when a side leaves a painting posted, or when a
// step scrolled other than one row. The ticks are the benchmark's alone: the window's own
// timer, which the drag starts again at each step, is stopped after it, untimed, or a tick of
// its own falling inside a side's event loop would add a step to a timing or leave a painting
// posted after it.
void BM_AutoScrollStep(benchmark::State& state)
{
    BenchWindow window;
    // Made first: a window shown while the drag runs would take the activation and end it.
    const auto floor = window.Floor();
    window.activateWindow();
    const POINT start = window.CellCentre(3, 3);
    window.Mouse(WM_LBUTTONDOWN, start, MK_LBUTTON);
    window.Mouse(WM_MOUSEMOVE, POINT{start.x, window.ClientRect().bottom - 2}, MK_LBUTTON);
    window.KillTimer(kAutoScrollTimer);
    bench::Paired timing;
    PaintsLeft left(window, floor->View());
    for (auto _ : state) {
        const int firstRow = window.Grid().FirstRowOfPane(0);
        timing.run(
            state,
            [&] {
                window.HandleMessage(WM_TIMER, kAutoScrollTimer, 0);
                QApplication::processEvents(); // the scroll bar and what else the step posted
            },
            [&] {
                floor->AutoScrollStep(3, 3);
                QApplication::processEvents();
            });
        window.KillTimer(kAutoScrollTimer);
        if (const char* error = left.left()) {
            state.SkipWithError(error);
            break;
        }
        if (window.Grid().FirstRowOfPane(0) != firstRow + 1) {
            state.SkipWithError("a step of the grid scrolled other than one row");
            break;
        }
    }
    timing.report(state);
    state.counters["first_row"] = window.Grid().FirstRowOfPane(0);
    window.Mouse(WM_LBUTTONUP, start);
}
BENCHMARK(BM_AutoScrollStep)->UseManualTime()->Unit(benchmark::kMillisecond);

// A column edge dragged one pixel at a time: the bar moves and its strips are repainted.
void BM_ColumnResizeStep(benchmark::State& state)
{
    BenchWindow window;
    const int edge =
        window.Grid().GetCellOrigin(0, 4, false, 0, 0).x + window.Grid().GetColWidthPixels(4, true);
    const auto floor = window.Floor();
    window.activateWindow();
    window.Mouse(WM_MOUSEMOVE, POINT{edge, 10});
    window.Mouse(WM_LBUTTONDOWN, POINT{edge, 10}, MK_LBUTTON);
    bench::Paired timing;
    int step = 0;
    for (auto _ : state) {
        const int offset = 1 + (step++ % 40);
        timing.run(
            state,
            [&] {
                window.Mouse(WM_MOUSEMOVE, POINT{edge + offset, 10}, MK_LBUTTON);
                QApplication::processEvents(); // the bar's strips painted
            },
            [&] { floor->ColumnResizeStep(4, 100 + offset); });
    }
    timing.report(state);
    window.Mouse(WM_LBUTTONUP, POINT{edge, 10});
}
BENCHMARK(BM_ColumnResizeStep)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithQt<QApplication>(argc, argv);
}
