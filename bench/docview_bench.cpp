// Panning on a full-HD zoom view, offscreen: one timer tick with the cursor far from the
// origin (every tick scrolls by a long line) and the mark window repainted over its
// snapshot, beside the application's drawing that such a scroll costs anyway: the view
// scrolled by the same distance through its scroll bars and repainted (back to where the tick
// started, after it).
#include "cs/docview/cs_scroll_view.h"
#include "cs/docview/panning_mark_window.h"
#include "cs/docview/tests/checkerboard.h"
#include "paired_timing.h"
#include "qt_bench_main.h"

#include <QApplication>
#include <QScrollBar>

namespace
{
// A document ten screens wide and tall of squares; its snapshot is made once.
class BenchView : public CSScrollView
{
  public:
    BenchView()
    {
        setFrameShape(QFrame::NoFrame);
        resize(1920, 1080);
        SetDocumentSize({1920 * 15 * 10, 1080 * 15 * 10}, {1440, 1440}, {240, 240});
        show();
        QApplication::processEvents();
        snapshot_ = QImage(DocumentDeviceSize(), QImage::Format_RGB32);
        snapshot_.fill(Qt::white);
    }
    QPoint mouse;

  protected:
    void OnDraw(HDC dc, CSPort& port) override
    {
        docview_test::DrawCheckerboard(dc, port, horizontalScrollBar()->value() / 96,
                                       verticalScrollBar()->value() / 96, 22, 13);
    }
    std::optional<QImage> PanningSnapshot() override { return snapshot_; }
    QPoint PanningCursor() const override { return mouse; }

  private:
    QImage snapshot_;
};

void BM_PanningTick(benchmark::State& state)
{
    BenchView view;
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum() / 2);
    view.StartPanning({960, 540});
    view.mouse = {960 + 700, 540 + 400};
    QScrollBar* across = view.horizontalScrollBar();
    QScrollBar* down = view.verticalScrollBar();
    bench::Paired paired;
    const auto tick = [&] {
        view.PanningTick();
        view.viewport()->repaint();
        view.MarkWindow()->repaint();
    };
    for (auto _ : state) {
        const int x = across->value();
        const int y = down->value();
        // The floor scrolls back by the distance the tick went: every tick starts from the
        // same place.
        paired.run(state, tick, [&] {
            across->setValue(x);
            down->setValue(y);
            view.viewport()->repaint();
        });
    }
    paired.reportPairRatios(state);
    state.counters["scrolled_px"] = double(down->singleStep());
    view.StopPanning();
}
BENCHMARK(BM_PanningTick)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return bench::runWithQt<QApplication>(argc, argv);
}
