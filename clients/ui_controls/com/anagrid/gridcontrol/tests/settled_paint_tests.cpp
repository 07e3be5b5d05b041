// A client that, inside DrawCell, puts back into the cell being drawn what it already holds
// (its value, its format) or asks for what is already so: nothing changed, so the paint that
// follows settles instead of drawing the grid over and over.
#include "hosted_grid_fixture.h"
#include "testmain/watchdog.h"

#include <QImage>
#include <QScreen>

#include <functional>
#include <utility>

namespace
{
using namespace gridtest;

struct Client {
    const char* what;
    std::function<void(IQuarzelGridControl&, LONG row, LONG col, IFormatDesc* format)> act;
};

class SettledPaint : public HostedGrid, public ::testing::WithParamInterface<Client>
{
};

TEST_P(SettledPaint, ThePaintSettles)
{
    const testmain::Watchdog watchdog("the paint");

    // The text set here is the one the "the same value" client writes back, so its write changes
    // nothing.
    ASSERT_EQ(control->SetCellValue(2, 3, CComVariant(u"a text")), S_OK);
    // The client "the same selection" repeats exactly this block, four rows and columns from 1, 2
    // sized 2 by 2; any other block would be a real change.
    ASSERT_EQ(control->SetSelectedEx(4, 1, 2, 2), S_OK);
    ASSERT_EQ(control->put_CustomDrawEnable(VARIANT_TRUE), S_OK);
    CComPtr<IFormatDesc> format;
    // Fetched once, before the sink is advised, so "the same format" puts back the format cell 2,3
    // already holds.
    ASSERT_EQ(control->GetCellFormat(2, 3, Bool(true), &format), S_OK);
    int draws = 0;
    com::EventSink client(DIID__QuarzelGridEvents);
    client.On(EVENTID_QG_DRAWCELL, [&](DISPPARAMS& p) {
        ++draws;
        const LONG row = com::EventArgument(p, 0).intVal, col = com::EventArgument(p, 1).intVal;
        // Past 100000 draws the client stops acting, so a grid that keeps redrawing still lets the
        // test reach its expectation instead of looping on.
        if (row == 2 && col == 3 && draws < 100000)
            GetParam().act(*control, row, col, format);
        return S_OK;
    });
    ASSERT_EQ(client.Advise(control), S_OK);
    Paint();
    // Five rounds let the first paint and any repaint it asks for run; the count taken then is the
    // settled one, and twenty more rounds must add no draw at all.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const int settled = draws;
    ASSERT_GT(settled, 0) << "no cell drawn";
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    // Unadvised before the expectation so a failing run does not keep acting during teardown.
    client.Unadvise();
    EXPECT_EQ(draws, settled) << GetParam().what << ": the grid goes on drawing (" << draws - settled
                              << " cells drawn in 20 rounds of the event loop after it settled)";
}

// Each client puts back what the test set up before the paint: the same text, the same format, the
// same selection, or custom drawing that is already on.
const Client kClients[] = {
    {"the same value", [](IQuarzelGridControl& c, LONG row, LONG col,
                          IFormatDesc*) { c.SetCellValue(row, col, CComVariant(u"a text")); }},
    {"the same format", [](IQuarzelGridControl& c, LONG row, LONG col,
                           IFormatDesc* format) { c.SetCellBlockFormat(row, col, 1, 1, format); }},
    {"the same selection",
     [](IQuarzelGridControl& c, LONG, LONG, IFormatDesc*) { c.SetSelectedEx(4, 1, 2, 2); }},
    {"custom drawing on again",
     [](IQuarzelGridControl& c, LONG, LONG, IFormatDesc*) { c.put_CustomDrawEnable(VARIANT_TRUE); }},
};

// The descriptions hold spaces, which test names may not, so instances are named by index.
INSTANTIATE_TEST_SUITE_P(Clients, SettledPaint, ::testing::ValuesIn(kClients),
                         [](const auto& info) { return "client" + std::to_string(info.index); });

// The window's pixels as the screen shows them, once the repaints asked are delivered.
QImage OnScreen(QWidget& window)
{
    // Three rounds so repaints already asked for reach the screen before it is read.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    QWidget* top = window.window();
    const QPoint at = window.mapTo(top, QPoint(0, 0));
    // Reads the pixels the screen holds, unlike a widget grab, which paints the grid anew.
    return top->screen()
        ->grabWindow(top->winId(), at.x(), at.y(), window.width(), window.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Once inside DrawCell the client changes the window the paint is for (hides and shows its
// host, resizes it, scrolls the grid, changes a cell in view); afterwards the screen shows
// what the grid paints directly.
struct Change {
    const char* what;
    std::function<void(HostedGrid&)> act;
};

class ChangedInDraw : public HostedGrid, public ::testing::WithParamInterface<Change>
{
};

TEST_P(ChangedInDraw, TheScreenShowsTheGridAsItPaints)
{
    ASSERT_EQ(control->SetCellValue(2, 3, CComVariant(u"a text")), S_OK);
    ASSERT_EQ(control->put_CustomDrawEnable(VARIANT_TRUE), S_OK);
    bool acted = false;
    com::EventSink client(DIID__QuarzelGridEvents);
    client.On(EVENTID_QG_DRAWCELL, [&](DISPPARAMS&) {
        // The exchange lets only the first DrawCell act; the draws that its change causes do not
        // act again.
        if (!std::exchange(acted, true))
            GetParam().act(*this);
        return S_OK;
    });
    ASSERT_EQ(client.Advise(control), S_OK);
    // An immediate repaint, so DrawCell and the client's change run inside this call.
    Window().repaint();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // From here no client draws, so the screen and the fresh grab are both the grid's own
    // painting.
    client.Unadvise();
    ASSERT_TRUE(acted);
    // The "host hidden, shown by the test" change leaves the host hidden; this shows it again.
    host->show();
    // Time enough for every repaint the change asked for.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    const QImage shown = OnScreen(Window());
    ASSERT_FALSE(shown.isNull());
    const QImage painted = Window().grab().toImage().convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    QRect where;
    // When the sizes differ no pixel is counted, and the image comparison below fails and reports
    // both sizes.
    if (shown.size() == painted.size())
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != painted.pixel(x, y)) {
                    ++differing;
                    where |= QRect(x, y, 1, 1);
                }
    EXPECT_TRUE(shown == painted) << GetParam().what << ": the screen " << shown.width() << "x"
                                  << shown.height() << ", the grid's paint " << painted.width() << "x"
                                  << painted.height() << ", " << differing << " pixels differ, within ("
                                  << where.x() << "," << where.y() << " " << where.width() << "x"
                                  << where.height() << ")";
}

const Change kChanges[] = {
    {"host hidden and shown",
     [](HostedGrid& t) {
         t.host->hide();
         t.host->show();
     }},
    {"host hidden, shown by the test", [](HostedGrid& t) { t.host->hide(); }},
    {"host resized", [](HostedGrid& t) { t.host->resize(t.host->width() + 60, t.host->height() - 40); }},
    {"host resized, event loop run",
     [](HostedGrid& t) {
         t.host->resize(t.host->width() - 50, t.host->height() + 20);
         // The event loop runs inside DrawCell, so queued resize and paint events are handled
         // while the paint is under way.
         QApplication::processEvents();
     }},
    {"scrolled", [](HostedGrid& t) { t.control->SetScrolledRows(3); }},
    {"scrolled, event loop run",
     [](HostedGrid& t) {
         t.control->SetScrolledRows(2);
         QApplication::processEvents();
     }},
    {"a cell in view changed", [](HostedGrid& t) { t.control->SetCellValue(3, 2, CComVariant(u"changed")); }},
    {"grid grabbed", [](HostedGrid& t) { (void)t.Window().grab(); }},
};

// Named by index for the same reason as the clients above.
INSTANTIATE_TEST_SUITE_P(Clients, ChangedInDraw, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return "change" + std::to_string(info.index); });

} // namespace
