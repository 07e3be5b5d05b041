// The value-grid control against a client that, inside its events and inside the source's
// reads, does whatever a client may do: the control's commands, dropping or replacing the
// source, hiding the control, ending its window, letting it go, running the event loop,
// sending keys and mouse input. The command under way goes on over what the client left or
// stops; under the address sanitizer any touch of what went ends the test.
#include "hosted_value_grid.h"

#include <QPointer>

#include <array>
#include <functional>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

namespace valuegridtest
{
namespace
{

class ClientActions : public HostedValueGrid
{
  protected:
    void TearDown() override
    {
        client_.Unadvise();
        source_.duringRead = nullptr;
        if (control_)
            control_->put_ValueGrid(nullptr);
        HostedValueGrid::TearDown();
    }
    // The host ends the control's window, or lets the control go.
    void EndWindow()
    {
        CComPtr<IOleInPlaceObject> inPlace;
        if (control_ && SUCCEEDED(control_->QueryInterface(IOleInPlaceObject::iid,
                                                           reinterpret_cast<void**>(inPlace.out()))))
            inPlace->InPlaceDeactivate();
    }
    void LetGo()
    {
        client_.Unadvise();
        events_.Unadvise();
        grid_.Release();
        control_.Release();
        host_.ReleaseControl();
    }
    void Key(int qtKey, Qt::KeyboardModifiers modifiers)
    {
        if (!window_)
            return;
        QKeyEvent press(QEvent::KeyPress, qtKey, modifiers);
        QApplication::sendEvent(window_, &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers);
        QApplication::sendEvent(window_, &release);
        QApplication::processEvents();
    }

    // A double click in the middle of a cell of the grid, found through the grid's hit tests.
    void DoubleClick(LONG row, LONG col)
    {
        auto* gridHost =
            host_.ControlWindow()
                ? host_.ControlWindow()->findChild<uilib::ControlHost*>(QStringLiteral("gridHost"))
                : nullptr;
        const CComPtr<IQuarzelGridControl> grid =
            gridHost ? gridHost->Control<IQuarzelGridControl>() : CComPtr<IQuarzelGridControl>();
        if (!grid || !window_)
            return;
        QPoint at(-1, -1);
        for (int y = 0; y < window_->height() && at.y() < 0; ++y)
            if (LONG found = -1; SUCCEEDED(grid->FindRow(y, &found)) && found == row)
                at.setY(y + 4);
        for (int x = 0; x < window_->width() && at.x() < 0; ++x)
            if (LONG found = -1; SUCCEEDED(grid->FindCol(x, &found)) && found == col)
                at.setX(x + 4);
        if (at.x() < 0 || at.y() < 0)
            return;
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            if (!window_)
                return;
            QMouseEvent event(type, QPointF(at), QPointF(window_->mapToGlobal(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(window_, &event);
        }
    }

    void Click(QPoint at)
    {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            if (!window_)
                return;
            QMouseEvent event(type, QPointF(at), QPointF(window_->mapToGlobal(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(window_, &event);
        }
    }

    // The grid's own window, where the user's keys and clicks go (not one of its scroll bars,
    // which take Ctrl+End and Ctrl+Home themselves).
    void FindGridWindow()
    {
        auto* gridHost = host_.ControlWindow()->findChild<uilib::ControlHost*>(QStringLiteral("gridHost"));
        QWidget* grid = gridHost ? gridHost->ControlWindow() : nullptr;
        window_ = grid && grid->focusProxy() ? grid->focusProxy() : grid;
    }

    com::EventSink client_{DIID__ISAValueGridControlEvents};
    QPointer<QWidget> window_;
};

// A host that ends the control's window, or lets the control go, inside the
// OnSelectionChanged of each command that raises it: the command finishes over what the host
// left and the windows end once back in the event loop.
TEST_F(ClientActions, AHostEndingTheControlInsideOnSelectionChangedEndsItAfterTheCommand)
{
    // Each command starts from record 0 selected, or from the record given.
    const struct {
        const char* name;
        std::function<void()> run;
        LONG from = 0;
    } commands[] = {
        {"put_ValueGrid", [this] { control_->put_ValueGrid(&source_); }},
        {"SelectAll", [this] { control_->SelectAll(); }},
        {"Ctrl+A", [this] { Key(Qt::Key_A, Qt::ControlModifier); }},
        {"Ctrl+End", [this] { Key(Qt::Key_End, Qt::ControlModifier); }},
        {"Ctrl+Home", [this] { Key(Qt::Key_Home, Qt::ControlModifier); }, 7},
    };
    const std::pair<const char*, std::function<void()>> ends[] = {
        {"its window ended", [this] { EndWindow(); }},
        {"let go", [this] { LetGo(); }},
    };
    for (const auto& [command, run, from] : commands)
        for (const auto& [end, act] : ends) {
            SCOPED_TRACE(std::string(command) + ", " + end);
            if (!control_ || !host_.ControlWindow()) {
                LetGo();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                CComPtr<IUnknown> made;
                ASSERT_EQ(CreateValueGridControl(nullptr, IUnknown::iid, made.out()), S_OK);
                ASSERT_EQ(host_.AttachControl(made), S_OK);
                control_ = host_.Control<ISAValueGridControl>();
                ASSERT_TRUE(control_);
            }
            if (std::string_view(command) != "put_ValueGrid")
                ASSERT_EQ(control_->put_ValueGrid(&source_), S_OK);
            else
                ASSERT_EQ(control_->put_ValueGrid(nullptr), S_OK);
            if (from > 0)
                ASSERT_EQ(control_->PutCurrentSelection(from, 0, 1, 1), S_OK);
            FindGridWindow();
            ASSERT_TRUE(window_);
            paint();
            window_->setFocus();
            bool ended = false;
            client_.Unadvise();
            client_.On(DISPID_ISAValueGridControlEvents_OnSelectionChanged, [&, act = act](DISPPARAMS&) {
                if (!std::exchange(ended, true))
                    act();
                return S_OK;
            });
            ASSERT_EQ(client_.Advise(control_), S_OK);
            run();
            client_.Unadvise();
            EXPECT_TRUE(ended);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
}

// A host that destroys itself (the container the control sits in, its top-level window)
// inside OnSelectionChanged, or inside the source's read of a cell an on-screen repaint of
// the grid asks for: the command finishes without touching the windows Qt deleted with the
// container, and the paint that was under way is not done on them.
TEST_F(ClientActions, AHostDestroyedInsideACallOutLeavesNothingRunningOnIt)
{
    const auto gridWindowOf = [](QWidget* host) -> QWidget* {
        auto* gridHost = host->findChild<uilib::ControlHost*>(QStringLiteral("gridHost"));
        return gridHost ? gridHost->ControlWindow() : nullptr;
    };
    const struct {
        const char* what;
        bool inRead; // else in OnSelectionChanged
        std::function<void(ISAValueGridControl*, QWidget* grid)> command;
    } cases[] = {
        {"SelectAll, in OnSelectionChanged", false, [](ISAValueGridControl* c, QWidget*) { c->SelectAll(); }},
        {"an on-screen repaint of a grid reloaded, in the read of a cell", true,
         [this](ISAValueGridControl* c, QWidget* grid) {
             c->put_ValueGrid(nullptr);
             c->put_ValueGrid(&source_);
             if (grid)
                 grid->repaint();
         }},
    };
    const auto fixtureCell = source_.cell;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto own = std::make_unique<uilib::ControlHost>();
        own->resize(900, 500);
        own->show();
        CComPtr<IUnknown> made;
        ASSERT_EQ(CreateValueGridControl(nullptr, IUnknown::iid, made.out()), S_OK);
        ASSERT_EQ(own->AttachControl(made), S_OK);
        made.Release();
        CComPtr<ISAValueGridControl> control = own->Control<ISAValueGridControl>();
        ASSERT_TRUE(control);
        source_.Reset(100);
        ASSERT_EQ(control->put_ValueGrid(&source_), S_OK);
        if (c.inRead)
            QApplication::processEvents(); // shown on screen
        else
            own->repaint();
        QPointer<QWidget> grid = gridWindowOf(own.get());
        ASSERT_TRUE(grid);
        com::EventSink client{DIID__ISAValueGridControlEvents};
        bool ended = false;
        const auto destroyHost = [&] {
            if (std::exchange(ended, true))
                return;
            client.Unadvise();
            control.Release();
            own.reset();
        };
        if (c.inRead)
            source_.cell = [&](LONG row, LONG column) {
                destroyHost();
                return fixtureCell(row, column);
            };
        client.On(DISPID_ISAValueGridControlEvents_OnSelectionChanged, [&](DISPPARAMS&) {
            if (!c.inRead)
                destroyHost();
            return S_OK;
        });
        ASSERT_EQ(client.Advise(control), S_OK);
        ISAValueGridControl* running = control.get();
        c.command(running, grid);
        EXPECT_TRUE(ended);
        source_.cell = fixtureCell;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_FALSE(own);
        EXPECT_TRUE(grid.isNull()) << "the grid's window ended with its control";
    }
}

// Seeded rounds: the client answers every event, every read of the source and every call of
// its visible columns and of the source's fields with random actions of the whole set. A
// watchdog counts the calls out of a round.
TEST_F(ClientActions, EveryCommandHoldsWhateverTheClientDoesInItsCallsOut)
{
    constexpr int kWatchdog = 20000;
    std::mt19937 random;
    const auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    // The client's visible columns: the source's own, reordered, one left out.
    const CComPtr<IQZXFields> fixtureFields = source_.fields;
    std::vector<CComPtr<IQZXField>> chosen;
    for (LONG column : {2, 0, 1, 4}) {
        CComPtr<IQZXField> field;
        fixtureFields->get_Item(column, &field);
        chosen.push_back(field);
    }
    const CComPtr<HookedFields> visible(new HookedFields(MakeFields(chosen)));
    const CComPtr<HookedFields> sourceFields(new HookedFields(fixtureFields));
    int budget = 0, depth = 0, calls = 0;
    std::function<void()> maybeAct = [&] {
        if (++calls > kWatchdog)
            budget = 0;
        if (depth >= 2 || budget <= 0 || pick(3) != 0 || !control_)
            return;
        ++depth;
        --budget;
        switch (pick(12)) {
        case 0:
            control_->SelectAll();
            break;
        case 1:
            control_->put_ValueGrid(pick(2) ? &source_ : nullptr);
            break;
        case 2:
            control_->PutCurrentSelection(pick(300), pick(5), pick(4), pick(3));
            break;
        case 3:
            QApplication::processEvents();
            break;
        case 4:
            Key(std::array{Qt::Key_End, Qt::Key_Home, Qt::Key_Down, Qt::Key_A,
                           Qt::Key_PageDown}[size_t(pick(5))],
                pick(2) ? Qt::ControlModifier : Qt::NoModifier);
            break;
        case 5:
            Click(QPoint(pick(std::max(1, window_ ? window_->width() : 1)),
                         pick(std::max(1, window_ ? window_->height() : 1))));
            break;
        case 6:
            if (QWidget* window = host_.ControlWindow())
                window->setVisible(pick(2) == 0);
            break;
        case 7:
            if (pick(3) == 0)
                EndWindow();
            break;
        case 8:
            if (pick(4) == 0)
                LetGo();
            break;
        case 9:
            control_->put_ShowToolbar(pick(2) ? VARIANT_TRUE : VARIANT_FALSE);
            break;
        case 10:
            control_->put_VisibleColumns(pick(2) ? visible.get() : nullptr);
            break;
        default:
            paint();
            break;
        }
        --depth;
    };
    // A round that starts acting at the double click's own event, so that its actions fall
    // where the control finds the clicked field and its value.
    bool actFromDoubleClick = false;
    client_.OnAny([&](DISPID id, DISPPARAMS&) {
        if (id == DISPID_ISAValueGridControlEvents_OnDoubleClicked &&
            std::exchange(actFromDoubleClick, false))
            budget = 25;
        return maybeAct(), S_OK;
    });
    source_.cell = [&](LONG row, LONG column) {
        maybeAct();
        return FixtureCell(row, column);
    };
    source_.duringRead = [&] { maybeAct(); };
    // The client's visible columns and the source's fields answer with random actions too.
    visible->onCall = sourceFields->onCall = [&](std::string_view) { maybeAct(); };
    source_.fields = static_cast<IQZXFields*>(sourceFields.get());
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"a paint", [&] { paint(); }},
        {"an on-screen repaint",
         [&] {
             if (window_)
                 window_->repaint();
         }},
        {"SelectAll", [&] { control_ ? void(control_->SelectAll()) : void(); }},
        {"Ctrl+End, Ctrl+Home",
         [&] {
             Key(Qt::Key_End, Qt::ControlModifier);
             Key(Qt::Key_Home, Qt::ControlModifier);
         }},
        {"put_ValueGrid", [&] { control_ ? void(control_->put_ValueGrid(&source_)) : void(); }},
        {"put_VisibleColumns",
         [&] {
             if (control_)
                 control_->put_VisibleColumns(nullptr);
             if (control_)
                 control_->put_VisibleColumns(visible);
         }},
        // The second column's text (the client's columns' or the source's own) in a window of its own.
        {"a double click",
         [&] {
             budget = 0;
             actFromDoubleClick = true;
             DoubleClick(2, 1);
             actFromDoubleClick = false;
         }},
    };
    for (const auto& [name, run] : commands)
        for (unsigned seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(std::string(name) + " seed " + std::to_string(seed));
            budget = 0;
            client_.Unadvise();
            if (!control_ || !host_.ControlWindow() || !host_.ControlWindow()->isVisible()) {
                LetGo();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                CComPtr<IUnknown> made;
                ASSERT_EQ(CreateValueGridControl(nullptr, IUnknown::iid, made.out()), S_OK);
                ASSERT_EQ(host_.AttachControl(made), S_OK);
                control_ = host_.Control<ISAValueGridControl>();
                ASSERT_TRUE(control_);
            }
            source_.Reset(100);
            ASSERT_EQ(control_->put_ValueGrid(&source_), S_OK);
            ASSERT_EQ(control_->put_VisibleColumns(visible), S_OK);
            FindGridWindow();
            ASSERT_EQ(client_.Advise(control_), S_OK);
            random.seed(seed);
            calls = 0;
            budget = 25;
            run();
            budget = 0;
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_LE(calls, kWatchdog) << "the calls out did not settle";
        }
    visible->onCall = sourceFields->onCall = nullptr;
    source_.fields = fixtureFields;
    EXPECT_GT(user_.shown, 0) << "no double click reached the memo's window";
}

} // namespace
} // namespace valuegridtest
