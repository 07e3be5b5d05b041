// Panning on a full-HD zoom view, offscreen: one timer tick with the cursor far from the
// origin (every tick scrolls by a long line) and the mark window repainted over its
// snapshot, beside the application's drawing that such a scroll costs anyway: the view
// scrolled back by the same distance through its scroll bars and repainted.
#include "docview/cs_scroll_view.h"
#include "docview/panning_mark_window.h"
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
        const uilib::HBRUSH blue = uilib::CreateSolidBrush(uilib::RGB(90, 120, 200));
        const int first = horizontalScrollBar()->value() / 96;
        const int top = verticalScrollBar()->value() / 96;
        for (int y = top; y < top + 13; ++y)
            for (int x = first; x < first + 22; ++x)
                if ((x + y) % 2 == 0) {
                    const uilib::POINT from = port.ToDevice({x * 1440, y * 1440});
                    const uilib::POINT to = port.ToDevice({(x + 1) * 1440, (y + 1) * 1440});
                    const uilib::RECT box{from.x, from.y, to.x, to.y};
                    uilib::FillRect(dc, &box, blue);
                }
        uilib::DeleteObject(blue);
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
    for (auto _ : state) {
        const int x = across->value();
        const int y = down->value();
        const double tick = bench::seconds([&] {
            view.PanningTick();
            view.viewport()->repaint();
            view.MarkWindow()->repaint();
        });
        const double floor = bench::seconds([&] {
            across->setValue(x);
            down->setValue(y);
            view.viewport()->repaint();
        });
        paired.add(state, tick, floor);
    }
    paired.report(state);
    state.counters["scrolled_px"] = double(down->singleStep());
    view.StopPanning();
}
BENCHMARK(BM_PanningTick)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return bench::runWithQt<QApplication>(argc, argv);
}
