// What the screen shows of the grid control after a paint of its window's top-level, which
// the grid paints ahead into a picture of its own and then shows: the pixels of the grid
// painted directly (its grab), a cell a DrawCell sink colours included, whatever asked for
// the paint.
#include "hosted_grid_fixture.h"

#include "uilib/gdi/device.h"

#include <QImage>
#include <QScreen>

#include <functional>

namespace
{
using namespace gridtest;

// The window's pixels as the screen shows them, once the repaints asked are delivered.
QImage OnScreen(QWidget& window)
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    QWidget* top = window.window();
    const QPoint at = window.mapTo(top, QPoint(0, 0));
    return top->screen()
        ->grabWindow(top->winId(), at.x(), at.y(), window.width(), window.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

TEST_F(HostedGrid, TheScreenShowsTheGridAsItPaints)
{
    com::EventSink painter(DIID__QuarzelGridEvents);
    painter.On(EVENTID_QG_DRAWCELL, [](DISPPARAMS& p) {
        if (com::EventArgument(p, 0).intVal != 2 || com::EventArgument(p, 1).intVal != 3)
            return S_OK;
        const auto dc = HDC(com::EventArgument(p, 2).intVal);
        const uilib::RECT r{com::EventArgument(p, 3).intVal, com::EventArgument(p, 4).intVal,
                            com::EventArgument(p, 5).intVal, com::EventArgument(p, 6).intVal};
        const uilib::HBRUSH red = uilib::CreateSolidBrush(uilib::RGB(255, 0, 0));
        uilib::FillRect(dc, &r, red);
        uilib::DeleteObject(red);
        *com::EventArgument(p, 8).pboolVal = VARIANT_TRUE;
        return S_OK;
    });
    ASSERT_EQ(painter.Advise(control), S_OK);
    ASSERT_EQ(control->put_CustomDrawEnable(VARIANT_TRUE), S_OK);
    ASSERT_EQ(control->SetCellValue(1, 1, CComVariant(u"a text")), S_OK);
    ASSERT_EQ(control->SetSelectedEx(4, 1, 2, 2), S_OK);
    const struct {
        const char* what;
        std::function<void(HostedGrid&)> paint;
    } cases[] = {
        {"a repaint at once", [](HostedGrid& t) { t.Window().repaint(); }},
        {"a repaint the event loop delivers", [](HostedGrid& t) { t.Window().update(); }},
        {"a cell changed", [](HostedGrid& t) { t.control->SetCellValue(5, 2, CComVariant(u"changed")); }},
        {"the selection moved", [](HostedGrid& t) { t.control->SetSelectedEx(7, 0, 1, 3); }},
        {"the host resized",
         [](HostedGrid& t) { t.host->resize(t.host->width() + 40, t.host->height() + 30); }},
        {"a column's edge dragged, its bar drawn over the grid",
         [](HostedGrid& t) {
             const uilib::RECT header = t.Impl().Grid().GetCellRect(0, 2, false, 0, 0);
             const QPoint edge = t.W(uilib::POINT{header.right - 1, (header.top + header.bottom) / 2});
             QTest::mouseMove(&t.Window(), edge);
             QTest::mousePress(&t.Window(), Qt::LeftButton, {}, edge);
             for (int x = 3; x <= 30; x += 3)
                 QTest::mouseMove(&t.Window(), edge + QPoint(x, 0));
             ASSERT_FALSE(t.Window().OverlayBars().empty()) << "the drag shows its bar";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.paint(*this);
        const QImage shown = OnScreen(Window());
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown, Window().grab().toImage().convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(shown.pixelColor(W(CellCentre(2, 3))), QColor(255, 0, 0));
    }
    QTest::keyClick(&Window(), Qt::Key_Escape);
    QTest::mouseRelease(&Window(), Qt::LeftButton);
    painter.Unadvise();
}

} // namespace
