// The grid control (and its grid window) against a client that answers every event it
// raises, and every call of its value model, with whatever a client may do: the control's
// own commands, formatting cells, dropping or replacing the model, hiding the control,
// ending its window, letting it go, running the event loop or showing a box while the user's
// input arrives (a button let go, keys typed), sending keys and mouse input, taking a picture
// of the grid or of its form. Once a round is over and the button is up, no drag or mouse
// grab is left.
// Whatever a command was doing when it called out, it goes on over what the client left or
// stops; under the address sanitizer any touch of what went ends the test. The client's
// choices come from a seeded generator, so every run makes the same ones; a watchdog counts
// the events of each round and fails one that does not settle.
#include "client_loop.h"
#include "hosted_grid_fixture.h"

#include "scripted_value_model.h"

#include "uilib/gdi/device.h"
#include "uilib/testing/loop_watch.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <array>
#include <functional>
#include <random>

namespace
{
using namespace gridtest;

constexpr LONG kAllOfThem = 2147483647;
// More events than any command of a round raises when it settles.
constexpr int kWatchdogEvents = 20000;

class ClientFuzz : public HostedGrid
{
  public:
    void SetUp() override
    {
        HostedGrid::SetUp();
        sink.Unadvise(); // the log is not read here
        for (ScriptedValueModel* m : {&model, &other})
            m->answer = [this](LONG row, LONG col, VARIANT* value) {
                NoteInsidePaint();
                Answer(row, col, *value);
                return S_OK;
            };
        client.OnAny([this](DISPID id, DISPPARAMS& params) {
            NoteInsidePaint();
            if (++events_ > kWatchdogEvents) {
                budget_ = 0;
                return S_OK;
            }
            if (id == EVENTID_QG_REQUESTDEFERREDVALUE)
                Answer(com::EventArgument(params, 0).intVal, com::EventArgument(params, 1).intVal,
                       *com::EventArgument(params, 2).pvarVal);
            else
                MaybeAct();
            return S_OK;
        });
        Configure();
    }
    void TearDown() override
    {
        client.Unadvise();
        if (control)
            control->put_GridValueModel(nullptr);
        HostedGrid::TearDown();
    }

    // A hosted control, active and shown, as each round starts from.
    void Renew()
    {
        if (control && host && Impl().InPlaceActive() && host->ControlWindow()->isVisible())
            return;
        if (!host) { // the host destroyed its window in the last round
            host = std::make_unique<uilib::ControlHost>();
            host->resize(400, 300);
            host->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        }
        client.Unadvise();
        if (control)
            control->put_GridValueModel(nullptr);
        control.Release();
        host->ReleaseControl();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CComPtr<IUnknown> made;
        ASSERT_EQ(CreateQuarzelGridControl(nullptr, IUnknown::iid, made.out()), S_OK);
        ASSERT_EQ(host->AttachControl(made), S_OK);
        control = host->Control<IQuarzelGridControl>();
        ASSERT_TRUE(control);
        Configure();
    }
    void Configure()
    {
        ASSERT_EQ(control->put_CustomDrawEnable(VARIANT_TRUE), S_OK);
        ASSERT_EQ(control->put_CellNotifyEnable(VARIANT_TRUE), S_OK);
        ASSERT_EQ(control->put_WindowsEventMask(qgwem_MouseEvents | qgwem_KeyEvents), S_OK);
        ASSERT_EQ(control->put_SelectMode(qgsm_MultiCell), S_OK);
        ASSERT_EQ(control->put_FocusMode(qgfm_SingleClick), S_OK);
        ASSERT_EQ(control->GetCellFormat(1, 1, Bool(true), &format), S_OK);
        ASSERT_EQ(client.Advise(control), S_OK);
    }

    // A call out made while Qt paints the grid, on screen or into a picture, or any other
    // window: a client destroying its window there would free the paint under way.
    void NoteInsidePaint()
    {
        const QWidgetList windows = QApplication::allWidgets();
        if (std::any_of(windows.begin(), windows.end(),
                        [](const QWidget* w) { return w->testAttribute(Qt::WA_WState_InPaintEvent); }))
            ++insidePaint_;
    }
    void Answer(LONG row, LONG col, VARIANT& value)
    {
        if (Pick(3) != 0) {
            value.vt = VT_I4;
            value.lVal = row * 100 + col;
        }
        MaybeAct();
    }
    // One action in three calls out; actions call out too, up to a depth.
    void MaybeAct()
    {
        // The grid called inside one of its call outs, however its code reached the client.
        uilib::testing::CheckClientCalled();
        if (depth_ >= 2 || budget_ <= 0 || Pick(3) != 0)
            return;
        ++depth_;
        --budget_;
        Act();
        --depth_;
    }
    void Act()
    {
        if (!control)
            return;
        switch (Pick(16)) {
        case 14:
            clientloop::ShowBox([this] { UserInput(); });
            break;
        case 15:
            clientloop::RunEventLoop([this] { UserInput(); });
            break;
        case 0:
        case 1:
        case 2:
            Command();
            break;
        case 3: { // formatting the cells it answers, or any
            const LONG row = Pick(30), col = Pick(6);
            control->SetCellBlockFormat(row, col, 1 + Pick(3), 1 + Pick(2), format);
            break;
        }
        case 4:
            control->put_GridValueModel(Pick(3) == 0 ? nullptr : Pick(2) ? &model : &other);
            break;
        case 5:
            QApplication::processEvents();
            break;
        case 6:
            SendKey();
            break;
        case 7:
            SendMouse();
            break;
        case 8:
            if (QWidget* window = host ? host->ControlWindow() : nullptr)
                window->setVisible(Pick(2) == 0);
            break;
        case 9:
            if (Pick(3) == 0) {
                CComPtr<IOleInPlaceObject> inPlace;
                if (SUCCEEDED(control->QueryInterface(IOleInPlaceObject::iid,
                                                      reinterpret_cast<void**>(inPlace.out()))))
                    inPlace->InPlaceDeactivate();
            }
            break;
        case 10:
            if (Pick(4) == 0) { // the host lets the control go
                client.Unadvise();
                control.Release();
                host->ReleaseControl();
            }
            break;
        case 11: // the host destroys its whole window, the control's top-level
            client.Unadvise();
            sink.Unadvise();
            control.Release();
            host.reset();
            break;
        case 12:
            TakePicture();
            break;
        default:
            control->Invalidate(QGInvalidateAction(Pick(3)));
            break;
        }
    }
    void Command()
    {
        const VARIANT missing{};
        switch (Pick(12)) {
        case 0:
            control->ResizeGrid(Pick(40), Pick(7), Pick(2), Pick(2), VARIANT_TRUE,
                                QGResizeSideEffect(Pick(5)));
            break;
        case 1:
            control->DeleteRows(Pick(30), Pick(30));
            break;
        case 2:
            control->InsertRows(Pick(30), Pick(4), CComVariant(bool(Pick(2))));
            break;
        case 3:
            control->DeleteCols(Pick(6), Pick(3));
            break;
        case 4:
            control->SetCellValue(Pick(30), Pick(6), CComVariant(L"a longer text than the cell"));
            break;
        case 5:
            control->SetSelectedEx(Pick(30), Pick(6), Pick(5), Pick(3));
            break;
        case 6:
            control->SetFocusedCell(Pick(30), Pick(6));
            break;
        case 7:
            control->SetScrolledRows(Pick(30));
            break;
        case 8:
            control->RecalcHeights(0, kAllOfThem, missing);
            break;
        case 9:
            control->RecalcWidths(0, kAllOfThem, missing, missing);
            break;
        case 10:
            control->put_GridWindowFlags(Pick(2) ? 0 : 0x7f);
            break;
        default:
            control->EnsureVisibility(Pick(30), Pick(6));
            break;
        }
    }
    // A picture of the grid window or of the host's, or the control drawn onto an image.
    void TakePicture()
    {
        switch (Pick(4)) {
        case 0:
            if (grid_)
                (void)grid_->grab();
            break;
        case 1:
            if (host)
                (void)host->grab();
            break;
        case 2:
            if (host) {
                QImage image(host->size(), QImage::Format_ARGB32_Premultiplied);
                host->render(&image);
            }
            break;
        default: {
            CComPtr<IViewObject> view;
            if (FAILED(control->QueryInterface(IViewObject::iid, reinterpret_cast<void**>(view.out()))))
                break;
            QImage image(300, 200, QImage::Format_RGB32);
            QPainter painter(&image);
            const HDC dc = uilib::CreatePainterDC(painter);
            const RECTL bounds{0, 0, image.width(), image.height()};
            view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, 0, dc, &bounds, nullptr, nullptr, 0);
            uilib::DeleteDC(dc);
            break;
        }
        }
    }
    void SendKey()
    {
        static const Qt::Key keys[] = {Qt::Key_Down,   Qt::Key_Up,       Qt::Key_End,   Qt::Key_Home,
                                       Qt::Key_Escape, Qt::Key_PageDown, Qt::Key_Right, Qt::Key_Tab};
        if (grid_)
            QTest::keyClick(grid_.data(), keys[Pick(int(std::size(keys)))],
                            Pick(2) ? Qt::ControlModifier : Qt::NoModifier);
    }
    // What the user does while the client's box or event loop runs: lets the button go,
    // moves the mouse, or types a key, through the window system.
    void UserInput()
    {
        if (!grid_)
            return;
        const QPoint at(Pick(std::max(1, grid_->width())), Pick(std::max(1, grid_->height())));
        switch (Pick(3)) {
        case 0:
            clientloop::Release(*grid_, at);
            break;
        case 1:
            clientloop::Move(*grid_, at);
            break;
        default:
            clientloop::Type(
                std::array{Qt::Key_Down, Qt::Key_End, Qt::Key_Escape, Qt::Key_Return}[size_t(Pick(4))],
                Pick(2) ? Qt::ControlModifier : Qt::NoModifier);
            break;
        }
    }
    void SendMouse()
    {
        if (!grid_)
            return;
        const QPoint at(Pick(std::max(1, grid_->width())), Pick(std::max(1, grid_->height()) + 40));
        switch (Pick(3)) {
        case 0:
            QTest::mousePress(grid_.data(), Qt::LeftButton, {}, at);
            break;
        case 1:
            QTest::mouseMove(grid_.data(), at);
            break;
        default:
            QTest::mouseRelease(grid_.data(), Qt::LeftButton, {}, at);
            break;
        }
    }
    LONG Pick(int n) { return LONG(std::uniform_int_distribution<int>(0, n - 1)(random_)); }

    // A deferred grid again on a live control, the client's choices seeded.
    void Round(unsigned seed)
    {
        depth_ = 0;
        budget_ = 0;
        Renew();
        ASSERT_TRUE(control);
        control->put_GridValueModel(nullptr);
        ASSERT_EQ(control->ResizeGrid(60, 6, 1, 1, VARIANT_TRUE, qgse_SetAllDeferred), S_OK);
        grid_ = &Window();
        Paint();
        random_.seed(seed);
        events_ = 0;
        insidePaint_ = 0;
        budget_ = 30;
    }
    // The round settled, and what the grid says of itself agrees with its cells. The user lets
    // the button go: nothing goes on dragging or holds the mouse.
    void Check(const char* command, unsigned seed)
    {
        budget_ = 0;
        if (grid_ && (QGuiApplication::mouseButtons() & Qt::LeftButton))
            clientloop::Release(*grid_, QPoint(1, 1));
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (control && grid_ && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
            clientloop::Move(*grid_, QPoint(grid_->width() / 2, grid_->height() / 2));
            EXPECT_EQ(Window().Dragger(), nullptr)
                << command << " seed " << seed << ": a drag with no button";
            EXPECT_FALSE(Window().HasCapture())
                << command << " seed " << seed << ": the mouse held with no button";
        }
        EXPECT_LE(events_, kWatchdogEvents) << command << " seed " << seed << ": the events did not settle";
        EXPECT_EQ(insidePaint_, 0) << command << " seed " << seed << ": calls out inside Qt's paint";
        if (!control)
            return;
        LONG rows = -1, cols = -1;
        ASSERT_EQ(control->get_Rows(&rows), S_OK);
        ASSERT_EQ(control->get_Cols(&cols), S_OK);
        EXPECT_EQ(rows, Impl().Grid().RowCount()) << command << " seed " << seed;
        EXPECT_EQ(cols, Impl().Grid().ColCount()) << command << " seed " << seed;
    }

    ScriptedValueModel model, other;
    CComPtr<IFormatDesc> format;
    com::EventSink client{DIID__QuarzelGridEvents};
    // The grid window of the round's control, while it is there.
    QPointer<QWidget> grid_;

  private:
    std::mt19937 random_;
    int depth_ = 0;
    int budget_ = 0;
    int events_ = 0;
    int insidePaint_ = 0;
};

TEST_F(ClientFuzz, EveryCommandHoldsWhateverTheClientDoesInItsCallsOut)
{
    const VARIANT missing{};
    const auto live = [this] { return bool(control); };
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"a paint",
         [&] {
             if (grid_)
                 grid_->repaint();
         }},
        {"a drag across cells and past the bottom",
         [&] {
             if (!grid_)
                 return;
             const QPoint from(grid_->width() / 3, grid_->height() / 3);
             QTest::mousePress(grid_.data(), Qt::LeftButton, {}, from);
             for (int step = 1; step <= 4 && grid_; ++step)
                 QTest::mouseMove(grid_.data(), from + QPoint(step * 20, step * grid_->height() / 4));
             if (live())
                 Window().OnTimer(gridengine::kAutoScrollTimer);
             if (grid_)
                 QTest::mouseRelease(grid_.data(), Qt::LeftButton, {}, from + QPoint(80, grid_->height()));
         }},
        {"keys",
         [&] {
             for (int i = 0; i < 4; ++i)
                 SendKey();
         }},
        {"RecalcHeights and RecalcWidths",
         [&] {
             if (live())
                 control->RecalcHeights(0, kAllOfThem, CComVariant(true));
             if (live())
                 control->RecalcWidths(0, kAllOfThem, missing, missing);
         }},
        {"the value model's answers",
         [&] {
             if (live())
                 control->put_GridValueModel(&model);
             if (grid_)
                 grid_->repaint();
         }},
        {"pictures",
         [&] {
             for (int i = 0; i < 4; ++i)
                 if (live())
                     TakePicture();
         }},
        {"SetSelectedEx and SetFocusedCell",
         [&] {
             if (live())
                 control->SetSelectedEx(2, 1, 40, 4);
             if (live())
                 control->SetFocusedCell(50, 3);
         }},
    };
    for (const auto& [name, run] : commands)
        for (unsigned seed = 1; seed <= 10; ++seed) {
            Round(seed);
            run();
            Check(name, seed);
        }
}

} // namespace
