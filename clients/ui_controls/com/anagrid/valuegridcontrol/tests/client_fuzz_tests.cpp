// The value-grid control (and the grid control it hosts) against a client that answers every
// event it raises, every read of its source (a value, a batch, a row lent), and every call of
// the fields it hands out, with whatever a client may do: the control's commands and copies,
// another source or none, other visible columns, the toolbar's commands, hiding the control,
// ending its window, letting it go, closing the form, taking a picture, running the event
// loop or showing a box while the user's input arrives (a button let go, a click, keys).
// Under the address sanitizer any touch of what went ends the test; a watchdog counts the
// calls out of each round. Once a round is over: a copy that answered success copied every
// row whole (the source has no empty cell), and with the button up no drag or mouse grab is
// left. The client's choices come from a seeded generator, so every run makes the same ones.
#include "gridcontrol/tests/client_loop.h"
#include "hosted_value_grid.h"
#include "uilib/testing/loop_watch.h"

#include <QContextMenuEvent>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>

namespace valuegridtest
{
namespace
{

constexpr int kWatchdogCalls = 20000;
constexpr UINT kToolbarCommands[] = {32778, 32791, 32780, 250, 251, 252, 254, 32781};

// Every cell holds a text, so that an empty cell in a copy is one the copy lost.
CComVariant FuzzCell(LONG row, LONG column)
{
    return CComVariant(std::u16string_view(u"r" + com::ToUtf16(std::to_string(row)) + u"c" +
                                           com::ToUtf16(std::to_string(column))));
}

class ValueGridFuzz : public HostedValueGrid
{
  protected:
    void SetUp() override
    {
        HostedValueGrid::SetUp();
        if (HasFatalFailure())
            return;
        for (LazySource* source : {&lazy_, &other_}) {
            source->cell = [this](LONG row, LONG column) {
                MaybeAct();
                return FuzzCell(row, column);
            };
            source->duringRead = [this] { MaybeAct(); };
        }
        lending_.duringLend = [this](LONG) { MaybeAct(); };
        std::vector<CComPtr<IQZXField>> chosen;
        for (LONG column : {2, 0, 1, 4}) {
            CComPtr<IQZXField> field;
            lazy_.fields->get_Item(column, &field);
            chosen.push_back(field);
        }
        visible_ = new HookedFields(MakeFields(chosen));
        visible_->onCall = [this](std::string_view) { MaybeAct(); };
        client_.OnAny([this](DISPID, DISPPARAMS&) { return MaybeAct(), S_OK; });
    }
    void TearDown() override
    {
        budget_ = 0;
        CloseForm();
        visible_->onCall = nullptr;
        QApplication::processEvents();
        HostedValueGrid::TearDown();
    }

    // The client's form with its value grid, made anew when the last round closed it.
    void OpenForm()
    {
        client_.Unadvise();
        if (!form_) {
            form_ = new uilib::ControlHost;
            form_->resize(700, 400);
            form_->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.data()));
        }
        // A control whose window the last round ended or hid is let go for a new one.
        if (!control || !form_->ControlWindow() || !form_->ControlWindow()->isVisible()) {
            control.Release();
            form_->ReleaseControl();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            CComPtr<IUnknown> made;
            ASSERT_EQ(CreateValueGridControl(nullptr, IUnknown::iid, made.out()), S_OK);
            ASSERT_EQ(form_->AttachControl(made), S_OK);
            control = form_->Control<ISAValueGridControl>();
            ASSERT_TRUE(control);
        }
        lazy_.Reset(100);
        ASSERT_EQ(control->put_ValueGrid(&lazy_), S_OK);
        ASSERT_EQ(control->put_VisibleColumns(nullptr), S_OK);
        ASSERT_EQ(control->put_EnableMouseEvents(VARIANT_TRUE), S_OK);
        ASSERT_EQ(control->put_EnableKeyEvents(VARIANT_TRUE), S_OK);
        grid = nullptr;
        if (QWidget* window = form_->ControlWindow())
            if (auto* inner = window->findChild<uilib::ControlHost*>(QStringLiteral("gridHost")))
                if (QWidget* gridWindow = inner->ControlWindow())
                    grid = gridWindow->focusProxy() ? gridWindow->focusProxy() : gridWindow;
        ASSERT_TRUE(grid);
        form_->repaint();
        QApplication::processEvents();
        ASSERT_EQ(client_.Advise(control), S_OK);
    }
    void CloseForm()
    {
        client_.Unadvise();
        control.Release();
        delete form_.data();
    }
    void EndWindow()
    {
        CComPtr<IOleInPlaceObject> inPlace;
        if (control && SUCCEEDED(control->QueryInterface(IOleInPlaceObject::iid,
                                                         reinterpret_cast<void**>(inPlace.out()))))
            inPlace->InPlaceDeactivate();
    }
    void LetGo()
    {
        client_.Unadvise();
        control.Release();
        if (form_)
            form_->ReleaseControl();
    }

    LONG Pick(int n) { return LONG(std::uniform_int_distribution<int>(0, n - 1)(random_)); }
    QPoint AnyPoint()
    {
        return grid ? QPoint(Pick(std::max(1, grid->width())), Pick(std::max(1, grid->height()))) : QPoint();
    }

    // One call out in three acts; actions call out too, up to a depth.
    void MaybeAct()
    {
        // The grid called inside one of its call outs, however its code reached the client.
        uilib::testing::CheckClientCalled();
        if (++calls_ > kWatchdogCalls)
            budget_ = 0;
        if (depth_ >= 2 || budget_ <= 0 || Pick(3) != 0 || !control)
            return;
        ++depth_;
        --budget_;
        Act();
        --depth_;
    }
    void Act()
    {
        switch (Pick(18)) {
        case 0:
            control->SelectAll();
            break;
        case 1: {
            ISAValueGrid* const sources[] = {&lazy_, &other_, &lending_, nullptr};
            control->put_ValueGrid(sources[Pick(4)]);
            break;
        }
        case 2:
            control->PutCurrentSelection(Pick(150), Pick(5), 1 + Pick(40), 1 + Pick(4));
            break;
        case 3:
            control->put_VisibleColumns(Pick(2) ? visible_.get() : nullptr);
            break;
        case 4:
            Copied(control->CopyToClipboard(Pick(2) ? VARIANT_TRUE : VARIANT_FALSE));
            break;
        case 5:
            control->Refresh();
            break;
        case 6:
            static_cast<CSAValueGridControl*>(control.get())
                ->RunCommand(kToolbarCommands[size_t(Pick(int(std::size(kToolbarCommands))))]);
            break;
        case 7:
            Keys();
            break;
        case 8:
            if (grid) {
                const QPoint at = AnyPoint();
                clientloop::Press(*grid, at);
                if (grid && Pick(2))
                    clientloop::Release(*grid, at);
            }
            break;
        case 9:
            clientloop::ShowBox([this] { UserInput(); });
            break;
        case 10:
            clientloop::RunEventLoop([this] { UserInput(); });
            break;
        case 11:
            if (QWidget* window = form_ ? form_->ControlWindow() : nullptr)
                window->setVisible(Pick(2) == 0);
            break;
        case 12:
            if (Pick(3) == 0)
                EndWindow();
            break;
        case 13:
            if (Pick(4) == 0)
                LetGo();
            break;
        case 14:
            if (Pick(4) == 0)
                CloseForm();
            break;
        case 15:
            if (form_)
                (void)form_->grab();
            break;
        case 16:
            if (grid) {
                const QPoint at = AnyPoint();
                QContextMenuEvent menu(QContextMenuEvent::Mouse, at, grid->mapToGlobal(at));
                QApplication::sendEvent(grid, &menu);
            }
            break;
        default:
            if (grid)
                grid->repaint();
            break;
        }
    }
    void Keys()
    {
        static constexpr std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
            {Qt::Key_End, Qt::ControlModifier},
            {Qt::Key_Home, Qt::ControlModifier},
            {Qt::Key_Down, {}},
            {Qt::Key_A, Qt::ControlModifier},
            {Qt::Key_C, Qt::ControlModifier},
            {Qt::Key_PageDown, {}},
            {Qt::Key_Escape, {}},
            {Qt::Key_F5, {}}};
        const auto& [key, modifiers] = keys[size_t(Pick(int(std::size(keys))))];
        if (grid && grid->window()->windowHandle())
            QTest::keyClick(grid->window()->windowHandle(), key, modifiers);
    }
    // What the user does while the client's box or event loop runs.
    void UserInput()
    {
        if (!grid)
            return;
        switch (Pick(3)) {
        case 0:
            clientloop::Release(*grid, AnyPoint());
            break;
        case 1:
            clientloop::Move(*grid, AnyPoint());
            break;
        default:
            Keys();
            break;
        }
    }
    // A copy that answered success put every row on the clipboard whole.
    void Copied(HRESULT hr)
    {
        if (hr != S_OK)
            return;
        const QStringList lines =
            QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines)
            if (!line.contains(QLatin1Char('"')))
                ++blankRows_;
    }

    // A round: a fresh form, then the command with the client acting.
    void Round(const char* name, unsigned seed, const std::function<void()>& command)
    {
        SCOPED_TRACE(std::string(name) + " seed " + std::to_string(seed));
        budget_ = 0;
        OpenForm();
        random_.seed(seed);
        calls_ = 0;
        blankRows_ = 0;
        budget_ = 25;
        command();
        budget_ = 0;
        if (grid && (QGuiApplication::mouseButtons() & Qt::LeftButton))
            clientloop::Release(*grid, QPoint(1, 1));
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_LE(calls_, kWatchdogCalls) << "the calls out did not settle";
        EXPECT_EQ(blankRows_, 0) << "a copy that succeeded left rows out";
        if (grid && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
            clientloop::Move(*grid, QPoint(grid->width() / 2, grid->height() / 2));
            EXPECT_EQ(uilib::MessageWidget::CaptureWindow(), nullptr) << "the mouse held with no button";
        }
    }

    CComPtr<ISAValueGridControl> control;
    QPointer<QWidget> grid;
    LazySource lazy_{kFixtureFields, 300, 100};
    LazySource other_{kFixtureFields, 40, 40};
    RowLendingSource lending_{lazy_};
    CComPtr<HookedFields> visible_;
    com::EventSink client_{DIID__ISAValueGridControlEvents};
    QPointer<uilib::ControlHost> form_;
    // The control's own boxes (a command's failure) are answered as the user would.
    forms::testing::ScriptedMessageBoxes boxes_;
    std::mt19937 random_;
    int budget_ = 0;
    int depth_ = 0;
    int calls_ = 0;
    int blankRows_ = 0;
};

TEST_F(ValueGridFuzz, EveryCommandHoldsWhateverTheClientDoesInItsCallsOut)
{
    const auto live = [this] { return bool(control); };
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"a paint",
         [&] {
             if (grid)
                 grid->repaint();
         }},
        {"Ctrl+End, Ctrl+Home",
         [&] {
             Keys();
             Keys();
         }},
        {"a copy of everything", [&] { live() ? Copied(control->CopyToClipboard(VARIANT_FALSE)) : void(); }},
        {"SelectAll and a copy of the selection",
         [&] {
             if (live())
                 control->SelectAll();
             if (live())
                 Copied(control->CopyToClipboard(VARIANT_TRUE));
         }},
        {"the toolbar's commands",
         [&] {
             for (const UINT command : {32791u, 32778u, 254u, 250u})
                 if (live())
                     static_cast<CSAValueGridControl*>(control.get())->RunCommand(command);
         }},
        {"another source and columns",
         [&] {
             if (live())
                 control->put_ValueGrid(&lending_);
             if (live())
                 control->put_VisibleColumns(visible_);
         }},
        {"a drag across cells",
         [&] {
             if (!grid)
                 return;
             clientloop::Press(*grid, QPoint(grid->width() / 3, grid->height() / 3));
             for (int step = 1; step <= 4 && grid; ++step)
                 clientloop::Move(*grid,
                                  QPoint(grid->width() / 3 + 30 * step, grid->height() / 3 + 20 * step));
             if (grid)
                 clientloop::Release(*grid, QPoint(grid->width() / 2, grid->height() / 2));
         }},
        {"Refresh", [&] { live() ? void(control->Refresh()) : void(); }},
    };
    for (const auto& [name, run] : commands)
        for (unsigned seed = 1; seed <= 6; ++seed)
            Round(name, seed, run);
}

} // namespace
} // namespace valuegridtest
