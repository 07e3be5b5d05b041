// A client takes a picture of the grid: its form grabbed, the grid window grabbed, its form
// rendered into an image, or the control drawn through IViewObject onto a context over an
// image or over a window of the client's in that window's paint. Inside PaintingNotify,
// DrawCell or RequestDeferredValue it deletes its form, lets the control go or runs the
// event loop. No call out is made inside a paint, so nothing the client does there frees
// a paint under way; a drawing outside any paint asks its deferred values first and draws
// only onto a target still there. Under the address sanitizer any touch of what went ends
// the test.
#include "hosted_grid_fixture.h"

#include "uilib/gdi/device.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

namespace
{
using namespace gridtest;

// Draws the control through IViewObject onto a context over `painter`.
HRESULT DrawControl(IUnknown* control, QPainter& painter, const QSize& size)
{
    CComPtr<IViewObject> view;
    if (FAILED(control->QueryInterface(IViewObject::iid, reinterpret_cast<void**>(view.out()))))
        return E_NOINTERFACE;
    const HDC dc = uilib::CreatePainterDC(painter);
    const RECTL bounds{0, 0, size.width(), size.height()};
    const HRESULT hr =
        view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, 0, dc, &bounds, nullptr, nullptr, 0);
    uilib::DeleteDC(dc);
    return hr;
}

// A window of the client's that draws the control in its own paint.
class DrawingWindow : public QWidget
{
  public:
    CComPtr<IUnknown> control;

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (control)
            DrawControl(control, painter, size());
    }
};

class PictureInEvent : public HostedGrid
{
  public:
    void SetUp() override
    {
        HostedGrid::SetUp();
        sink.Unadvise();
        control.Release();
        Renew();
    }
    void TearDown() override
    {
        client.Unadvise();
        drawing.reset();
        HostedGrid::TearDown();
    }

    // A hosted control, shown with its deferred cells answered and a cell drawn by the client.
    void Renew()
    {
        if (control && host && Impl().InPlaceActive()) {
            ASSERT_EQ(control->ResizeGrid(30, 6, 1, 1, VARIANT_TRUE, qgse_SetAllDeferred), S_OK);
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
            return;
        }
        client.Unadvise();
        control.Release();
        if (host)
            host->ReleaseControl();
        else {
            host = std::make_unique<uilib::ControlHost>();
            host->resize(400, 300);
            host->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CComPtr<IUnknown> made;
        ASSERT_EQ(CreateQuarzelGridControl(nullptr, IUnknown::iid, made.out()), S_OK);
        ASSERT_EQ(host->AttachControl(made), S_OK);
        control = host->Control<IQuarzelGridControl>();
        ASSERT_TRUE(control);
        ASSERT_EQ(control->put_CustomDrawEnable(VARIANT_TRUE), S_OK);
        ASSERT_EQ(control->ResizeGrid(30, 6, 1, 1, VARIANT_TRUE, qgse_SetAllDeferred), S_OK);
        client.On(EVENTID_QG_PAINTING_NOTIFY,
                  [this](DISPPARAMS&) { return Heard(EVENTID_QG_PAINTING_NOTIFY); });
        client.On(EVENTID_QG_DRAWCELL, [this](DISPPARAMS& p) {
            if (com::EventArgument(p, 0).intVal == 2 && com::EventArgument(p, 1).intVal == 3) {
                const auto dc = HDC(com::EventArgument(p, 2).intVal);
                const uilib::RECT r{com::EventArgument(p, 3).intVal, com::EventArgument(p, 4).intVal,
                                    com::EventArgument(p, 5).intVal, com::EventArgument(p, 6).intVal};
                const uilib::HBRUSH red = uilib::CreateSolidBrush(uilib::RGB(255, 0, 0));
                uilib::FillRect(dc, &r, red);
                uilib::DeleteObject(red);
                *com::EventArgument(p, 8).pboolVal = VARIANT_TRUE;
            }
            return Heard(EVENTID_QG_DRAWCELL);
        });
        client.On(EVENTID_QG_REQUESTDEFERREDVALUE, [this](DISPPARAMS& p) {
            VARIANT& value = *com::EventArgument(p, 2).pvarVal;
            value.vt = VT_I4;
            value.lVal = com::EventArgument(p, 0).intVal * 100 + com::EventArgument(p, 1).intVal;
            return Heard(EVENTID_QG_REQUESTDEFERREDVALUE);
        });
        ASSERT_EQ(client.Advise(control), S_OK);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    HRESULT Heard(DISPID event)
    {
        if (inPaint_)
            for (QWidget* w : QApplication::allWidgets())
                if (w->testAttribute(Qt::WA_WState_InPaintEvent)) {
                    ++insidePaint_;
                    break;
                }
        if (armed_ == event) {
            armed_ = 0;
            action_();
        }
        return S_OK;
    }

    void Arm(DISPID event, std::function<void()> action)
    {
        armed_ = event;
        action_ = std::move(action);
    }

    // The host lets the control go.
    void ReleaseControl()
    {
        client.Unadvise();
        control.Release();
        if (drawing)
            drawing->control.Release();
        if (host)
            host->ReleaseControl();
    }

    com::EventSink client{DIID__QuarzelGridEvents};
    std::unique_ptr<DrawingWindow> drawing;
    bool inPaint_ = false;
    int insidePaint_ = 0;

  private:
    DISPID armed_ = 0;
    std::function<void()> action_;
};

struct Picture {
    const char* what;
    std::function<void(PictureInEvent&)> take;
    // Made ready before the client's answer is armed.
    std::function<void(PictureInEvent&)> prepare = [](PictureInEvent&) {};
};
const Picture kPictures[] = {
    {"the form grabbed", [](PictureInEvent& t) { (void)t.host->grab(); }},
    {"the grid window grabbed", [](PictureInEvent& t) { (void)t.Window().grab(); }},
    {"the form rendered into an image",
     [](PictureInEvent& t) {
         QImage image(t.host->size(), QImage::Format_ARGB32_Premultiplied);
         t.host->render(&image);
     }},
    {"drawn onto a context over an image",
     [](PictureInEvent& t) {
         QImage image(t.Window().size(), QImage::Format_RGB32);
         QPainter painter(&image);
         DrawControl(CComPtr<IUnknown>(t.control.get()), painter, image.size());
     }},
    {"drawn onto a context over a window in its paint",
     [](PictureInEvent& t) {
         if (t.drawing)
             t.drawing->repaint();
     },
     [](PictureInEvent& t) {
         t.drawing = std::make_unique<DrawingWindow>();
         t.drawing->control = t.control.get();
         t.drawing->resize(300, 200);
         t.drawing->show();
         ASSERT_TRUE(QTest::qWaitForWindowExposed(t.drawing.get()));
     }},
};

struct Answer {
    const char* what;
    std::function<void(PictureInEvent&)> act;
};
const Answer kAnswers[] = {
    {"deletes its form",
     [](PictureInEvent& t) {
         t.ReleaseControl();
         t.host.reset();
         t.drawing.reset();
     }},
    {"lets the control go", [](PictureInEvent& t) { t.ReleaseControl(); }},
    {"runs the event loop", [](PictureInEvent&) { QApplication::processEvents(); }},
};

TEST_F(PictureInEvent, NoPictureCallsOutInsideAPaintAndWhatTheClientDoesFreesNothing)
{
    const DISPID events[] = {EVENTID_QG_PAINTING_NOTIFY, EVENTID_QG_DRAWCELL,
                             EVENTID_QG_REQUESTDEFERREDVALUE};
    for (const Picture& picture : kPictures)
        for (const Answer& answer : kAnswers)
            for (const DISPID event : events) {
                SCOPED_TRACE(std::string(picture.what) + ", the client " + answer.what + " in event " +
                             std::to_string(event));
                Renew();
                ASSERT_TRUE(control);
                picture.prepare(*this);
                // Deferred again, and drawn again: a picture has something to ask.
                ASSERT_EQ(control->Invalidate(qgia_SetDeferred), S_OK);
                Arm(event, [this, &answer] { answer.act(*this); });
                insidePaint_ = 0;
                inPaint_ = true;
                picture.take(*this);
                inPaint_ = false;
                EXPECT_EQ(insidePaint_, 0) << "calls out inside a paint";
                Arm(0, {});
                drawing.reset();
                QApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
}

// A drawing outside any paint asks the deferred values it shows first, so it shows what the
// screen shows once painted: the answers, and the owner's drawing the screen holds. A client
// that deletes the context inside an answer gets a failure and nothing drawn on it.
TEST_F(PictureInEvent, ADrawingAsksItsValuesFirstAndShowsWhatTheScreenShows)
{
    ASSERT_EQ(control->Invalidate(qgia_SetDeferred), S_OK);
    const QSize size = Window().size();
    QImage drawn(size, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        QPainter painter(&drawn);
        ASSERT_EQ(DrawControl(CComPtr<IUnknown>(control.get()), painter, size), S_OK);
    }
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    const QImage shown = Window().grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Cells clear of the scroll bars, which are windows of their own.
    for (const auto& [row, col] : {std::pair{3, 2}, std::pair{2, 1}, std::pair{9, 0}}) {
        const uilib::RECT r = Impl().Grid().GetCellRect(row, col, false, 0, 0);
        const QRect cell =
            QRect(r.left, r.top, r.right - r.left, r.bottom - r.top).translated(Window().ClientOrigin());
        EXPECT_EQ(drawn.copy(cell), shown.copy(cell)) << row << "," << col;
    }
    EXPECT_EQ(drawn.pixelColor(W(CellCentre(2, 3))), QColor(255, 0, 0));

    ASSERT_EQ(control->Invalidate(qgia_SetDeferred), S_OK);
    QImage target(size, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    CComPtr<IViewObject> view;
    ASSERT_EQ(control->QueryInterface(IViewObject::iid, reinterpret_cast<void**>(view.out())), S_OK);
    const HDC dc = uilib::CreatePainterDC(painter);
    Arm(EVENTID_QG_REQUESTDEFERREDVALUE, [dc] { uilib::DeleteDC(dc); });
    const RECTL bounds{0, 0, size.width(), size.height()};
    EXPECT_TRUE(
        FAILED(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, 0, dc, &bounds, nullptr, nullptr, 0)));
    painter.end();
    EXPECT_EQ(target.pixelColor(W(CellCentre(2, 3))), QColor(Qt::white)) << "nothing drawn";
}

// Printed without a window (laid out for a page of another resolution), the grid asks the
// deferred values of the cells that page shows, and the page shows them.
TEST_F(PictureInEvent, APrintedDrawingShowsTheDeferredValuesOfItsPage)
{
    CComPtr<IOleInPlaceObject> inPlace;
    ASSERT_EQ(control->QueryInterface(IOleInPlaceObject::iid, reinterpret_cast<void**>(inPlace.out())), S_OK);
    ASSERT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    ASSERT_EQ(control->Invalidate(qgia_SetDeferred), S_OK);
    QTemporaryDir folder;
    const QString path = folder.filePath("grid.pdf");
    {
        QPdfWriter pdf(path);
        QPainter painter(&pdf);
        ASSERT_EQ(DrawControl(CComPtr<IUnknown>(control.get()), painter, QSize(6000, 4000)), S_OK);
    }
    QProcess text;
    text.start("pdftotext", {path, "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QByteArray printed = text.readAllStandardOutput();
    for (const char* answer : {"302", "1504"})
        EXPECT_TRUE(printed.contains(answer)) << answer << " in " << printed.toStdString();
}

} // namespace
