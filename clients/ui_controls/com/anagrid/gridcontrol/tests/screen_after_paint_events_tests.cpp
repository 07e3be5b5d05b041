// What a client does inside the events of a paint (DrawCell, RequestDeferredValue,
// PaintingNotify) reaches the screen: once the events have run, the screen shows the grid as
// a full repaint of what it holds shows it. The client's actions are generated from a fixed
// seed: reshaping the grid, inserting and deleting rows, setting another cell, colouring the
// cell it answers, its row or the cell above, a bigger font with the heights fitted again,
// scrolling, running the event loop, widening a column. Its drawing and its answers depend only on the cell, so a
// full repaint draws what a settled screen should show.
#include "hosted_grid_fixture.h"

#include "uilib/gdi/device.h"

#include <QImage>
#include <QScreen>

#include <functional>
#include <random>
#include <string>

namespace gridtest
{
namespace
{

constexpr LONG kAllOfThem = 2147483647;

// The window's pixels as the screen shows them.
QImage ScreenOf(QWidget& window)
{
    QWidget* top = window.window();
    const QPoint at = window.mapTo(top, QPoint(0, 0));
    return top->screen()
        ->grabWindow(top->winId(), at.x(), at.y(), window.width(), window.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

void Settle()
{
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

// The pixels that differ and where they lie.
struct Difference {
    int pixels = 0;
    QRect where;
};
Difference Differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return {a.width() * a.height(), a.rect()};
    Difference difference;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++difference.pixels;
                difference.where |= QRect(x, y, 1, 1);
            }
    return difference;
}

class ScreenAfterPaintEvents : public HostedGrid
{
  public:
    void SetUp() override
    {
        HostedGrid::SetUp();
        sink.Unadvise();
        client.OnAny([this](DISPID id, DISPPARAMS& params) {
            const auto number = [&](UINT i) { return com::EventArgument(params, i).intVal; };
            if (id == EVENTID_QG_REQUESTDEFERREDVALUE) {
                VARIANT& value = *com::EventArgument(params, 2).pvarVal;
                value.vt = VT_I4;
                value.lVal = number(0) * 100 + number(1);
                MaybeAct("RequestDeferredValue", number(0), number(1));
            } else if (id == EVENTID_QG_DRAWCELL) {
                const LONG row = number(0), col = number(1);
                if ((row * 7 + col) % 5 == 0) {
                    const auto dc = HDC(number(2));
                    const uilib::RECT r{number(3), number(4), number(5), number(6)};
                    const uilib::HBRUSH brush =
                        uilib::CreateSolidBrush(uilib::RGB((row * 37) % 256, (col * 53) % 256, 128));
                    uilib::FillRect(dc, &r, brush);
                    uilib::DeleteObject(brush);
                    *com::EventArgument(params, 8).pboolVal = VARIANT_TRUE;
                }
                MaybeAct("DrawCell", row, col);
            } else if (id == EVENTID_QG_PAINTING_NOTIFY) {
                MaybeAct("PaintingNotify", 1, 1);
            }
            return S_OK;
        });
    }
    void TearDown() override
    {
        client.Unadvise();
        HostedGrid::TearDown();
    }

    // A fresh grid of deferred cells, custom drawn or not, settled on the screen. Without
    // custom drawing the window asks its values before Qt's paint and paints in Qt's one pass.
    void Fresh(bool customDrawn = true)
    {
        client.Unadvise();
        ASSERT_EQ(control->ResizeGrid(0, 0, 0, 0, VARIANT_FALSE, qgse_SetNone), S_OK);
        ASSERT_EQ(control->ResizeGrid(40, 6, 1, 1, VARIANT_TRUE, qgse_SetAllDeferred), S_OK);
        ASSERT_EQ(control->put_CustomDrawEnable(customDrawn ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
        ASSERT_EQ(control->SetScrolledRows(0), S_OK);
        CComPtr<IFormatDesc> plain;
        ASSERT_EQ(control->GetCellFormat(1, 1, Bool(true), &plain), S_OK);
        plain->put_BackgroundColor(0xFFFFFF);
        CComPtr<IFontDesc> font;
        plain->GetFont(Bool(true), &font);
        font->put_Size(9);
        plain->SetFont(font);
        control->SetCellBlockFormat(1, 1, kAllOfThem, kAllOfThem, plain);
        control->RecalcHeights(0, kAllOfThem, Missing());
        ASSERT_EQ(client.Advise(control), S_OK);
        Paint();
        Settle();
    }

    void MaybeAct(const char* event, LONG row, LONG col)
    {
        if (budget_ <= 0 || Pick(4) != 0)
            return;
        --budget_;
        const int action = Pick(10);
        log_ += std::string(" [") + event + " " + std::to_string(row) + "," + std::to_string(col) + ": ";
        switch (action) {
        case 0: {
            const LONG rows = 10 + Pick(50), cols = 3 + Pick(6);
            log_ += "ResizeGrid " + std::to_string(rows) + "x" + std::to_string(cols);
            control->ResizeGrid(rows, cols, 1, 1, VARIANT_TRUE, Pick(2) ? qgse_SetAllDeferred : qgse_SetNone);
            break;
        }
        case 1: {
            const LONG at = 1 + Pick(20), n = 1 + Pick(4);
            log_ += "InsertRows " + std::to_string(at) + "+" + std::to_string(n);
            control->InsertRows(at, n, Bool(Pick(2) == 0));
            break;
        }
        case 2: {
            const LONG at = 1 + Pick(20), n = 1 + Pick(4);
            log_ += "DeleteRows " + std::to_string(at) + "+" + std::to_string(n);
            control->DeleteRows(at, n);
            break;
        }
        case 3: {
            const LONG r = 1 + Pick(12), c = 1 + Pick(5);
            log_ += "SetCellValue " + std::to_string(r) + "," + std::to_string(c);
            control->SetCellValue(r, c, CComVariant(u"set in a paint"));
            break;
        }
        case 4:
        case 5: {
            CComPtr<IFormatDesc> format;
            if (FAILED(control->GetCellFormat(1, 1, Bool(true), &format)))
                break;
            format->put_BackgroundColor(OLE_COLOR(0x00FF00 + Pick(200)));
            const int which = Pick(3);
            log_ += which == 0   ? "colours its cell"
                    : which == 1 ? "colours its row"
                                 : "colours the cell above";
            if (which == 0)
                control->SetCellBlockFormat(row, col, 1, 1, format);
            else if (which == 1)
                control->SetCellBlockFormat(row, 0, 1, kAllOfThem, format);
            else if (row > 1)
                control->SetCellBlockFormat(row - 1, col, 1, 1, format);
            break;
        }
        case 6: {
            log_ += "bigger font, heights fitted";
            CComPtr<IFormatDesc> format;
            CComPtr<IFontDesc> font;
            if (FAILED(control->GetCellFormat(1, 1, Bool(true), &format)) ||
                FAILED(format->GetFont(Bool(true), &font)))
                break;
            font->put_Size(14 + Pick(10));
            format->SetFont(font);
            control->SetCellBlockFormat(1, 1, kAllOfThem, kAllOfThem, format);
            control->RecalcHeights(0, kAllOfThem, Missing());
            break;
        }
        case 7:
            log_ += "scrolled";
            control->SetScrolledRows(Pick(10));
            break;
        case 8:
            log_ += "runs the event loop";
            QApplication::processEvents();
            break;
        default:
            log_ += "column widened";
            control->put_ColWidth(1 + Pick(4), 1500 + Pick(1500));
            break;
        }
        log_ += "]";
    }
    LONG Pick(int n) { return LONG(std::uniform_int_distribution<int>(0, n - 1)(random_)); }

    com::EventSink client{DIID__QuarzelGridEvents};
    std::mt19937 random_;
    int budget_ = 0;
    std::string log_;
};

TEST_F(ScreenAfterPaintEvents, TheScreenShowsAFullRepaintOfWhatTheGridHolds)
{
    const struct {
        const char* what;
        std::function<void(ScreenAfterPaintEvents&)> paint;
    } paints[] = {
        {"a repaint the event loop delivers", [](ScreenAfterPaintEvents& t) { t.Window().update(); }},
        {"a repaint at once", [](ScreenAfterPaintEvents& t) { t.Window().repaint(); }},
        {"every cell deferred again",
         [](ScreenAfterPaintEvents& t) { t.control->Invalidate(qgia_SetDeferred); }},
    };
    int failures = 0;
    for (const bool customDrawn : {true, false})
        for (const auto& paint : paints)
            for (unsigned seed = 1; seed <= 40 && failures < 8; ++seed) {
                Fresh(customDrawn);
                random_.seed(seed);
                log_.clear();
                budget_ = 1 + Pick(3);
                paint.paint(*this);
                Settle();
                budget_ = 0;
                const QImage shown = ScreenOf(Window());
                Window().update();
                Settle();
                const QImage repainted = ScreenOf(Window());
                const Difference differing = Differing(shown, repainted);
                if (differing.pixels != 0)
                    ++failures;
                const QRect& where = differing.where;
                EXPECT_EQ(differing.pixels, 0)
                    << paint.what << (customDrawn ? ", custom drawn" : ", plain") << ", seed " << seed << ":"
                    << log_ << ": pixels differ from a full repaint within (" << where.x() << "," << where.y()
                    << " " << where.width() << "x" << where.height() << ")";
            }
}

// A format put on a block repaints everything its cells draw: a framed cell's frame reaches a
// pixel below it, into the line under the fixed rows.
TEST_F(ScreenAfterPaintEvents, ABlockRepaintCoversWhatItsCellsDraw)
{
    const struct {
        const char* what;
        LONG row, col, rows, cols;
    } blocks[] = {
        {"the fixed row", 0, 0, 1, kAllOfThem},
        {"a fixed cell", 0, 2, 1, 1},
        {"the fixed column's cell", 4, 0, 1, 1},
        {"a body row", 5, 1, 1, kAllOfThem},
        {"a body cell", 7, 3, 1, 1},
    };
    for (const auto& block : blocks) {
        SCOPED_TRACE(block.what);
        Fresh();
        CComPtr<IFormatDesc> format;
        ASSERT_EQ(control->GetCellFormat(1, 1, Bool(true), &format), S_OK);
        format->put_BackgroundColor(OLE_COLOR(0x00FF7D));
        ASSERT_EQ(control->SetCellBlockFormat(block.row, block.col, block.rows, block.cols, format), S_OK);
        Settle();
        const QImage shown = ScreenOf(Window());
        Window().update();
        Settle();
        const Difference differing = Differing(shown, ScreenOf(Window()));
        const QRect& where = differing.where;
        EXPECT_EQ(differing.pixels, 0) << "within (" << where.x() << "," << where.y() << " " << where.width()
                                       << "x" << where.height() << ")";
    }
}

// A picture of the grid taken right after rows are inserted or deleted (before the screen is
// painted again) shows no cell with the owner's drawing of another row: the drawings the grid
// held of the rows that moved are not shown for the rows now there.
TEST_F(ScreenAfterPaintEvents, APictureAfterRowsMovedShowsNoDrawingOfAnotherRow)
{
    // The owner draws each body cell in a colour of the row it holds (its number in column 1).
    const auto colour = [](LONG identity) {
        return QColor((identity * 37) % 256, (identity * 91) % 256, 128);
    };
    const struct {
        const char* what;
        std::function<void(IQuarzelGridControl&)> change;
    } changes[] = {
        {"rows deleted", [](IQuarzelGridControl& c) { c.DeleteRows(3, 2); }},
        {"rows inserted", [](IQuarzelGridControl& c) { c.InsertRows(2, 3, Bool(false)); }},
        {"the grid reshaped",
         [](IQuarzelGridControl& c) { c.ResizeGrid(25, 6, 3, 1, VARIANT_TRUE, qgse_SetNone); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        Fresh();
        client.Unadvise();
        for (LONG row = 1; row < 40; ++row)
            ASSERT_EQ(control->SetCellValue(row, 1, CComVariant(row)), S_OK);
        com::EventSink painter{DIID__QuarzelGridEvents};
        painter.On(EVENTID_QG_DRAWCELL, [&](DISPPARAMS& p) {
            const auto number = [&](UINT i) { return com::EventArgument(p, i).intVal; };
            CComVariant identity;
            if (number(0) < 1 || FAILED(control->GetCellValue(number(0), 1, &identity)) ||
                identity.vt != VT_I4)
                return S_OK;
            const QColor c = colour(identity.lVal);
            const uilib::RECT r{number(3), number(4), number(5), number(6)};
            const uilib::HBRUSH brush = uilib::CreateSolidBrush(uilib::RGB(c.red(), c.green(), c.blue()));
            uilib::FillRect(HDC(number(2)), &r, brush);
            uilib::DeleteObject(brush);
            *com::EventArgument(p, 8).pboolVal = VARIANT_TRUE;
            return S_OK;
        });
        ASSERT_EQ(painter.Advise(control), S_OK);
        Window().update();
        Settle();
        change.change(*control);
        const QImage picture = Window().grab().toImage();
        int checked = 0;
        for (LONG row = Impl().Grid().FixedRows(); row < 12 && row < Impl().Grid().RowCount(); ++row) {
            CComVariant identity;
            control->GetCellValue(row, 1, &identity);
            for (LONG col = 1; col < 4; ++col, ++checked) {
                const QColor shown = picture.pixelColor(W(CellCentre(row, col)));
                for (LONG other = 1; other < 40; ++other)
                    if (identity.vt != VT_I4 || other != identity.lVal)
                        EXPECT_NE(shown, colour(other))
                            << "cell " << row << "," << col << " shows the drawing of the row of " << other;
            }
        }
        EXPECT_GT(checked, 20);
        painter.Unadvise();
        Settle();
    }
}

} // namespace
} // namespace gridtest
