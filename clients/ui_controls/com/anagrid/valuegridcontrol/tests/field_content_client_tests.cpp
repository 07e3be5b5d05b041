// A client that closes its form, or lets the control go, around the Field Content window a
// double click on a memo cell opens: in the double click's own event, or while the window
// is up (its modal loop runs the client's timers). Under the address sanitizer any touch of
// what went ends the test.
#include "hosted_value_grid.h"
#include "testmain/watchdog.h"

#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <utility>

namespace valuegridtest
{
namespace
{

// What the user opens: the Field Content window (double click on a memo cell) or the
// context menu (on a cell); the client acts in the event that comes first or while it is up.
enum class Opens { fieldContent, contextMenu };
enum class When { inFirstEvent, whileWindowIsUp };
enum class Act { closeForm, releaseControl, dropSource, hideForm };

struct Case {
    const char* name;
    When when;
    Act act;
    Opens opens = Opens::fieldContent;
    // For the menu: the user then picks its first enabled command (else nothing).
    bool pick = false;
};

class FieldContentClient : public HostedValueGrid, public ::testing::WithParamInterface<Case>
{
  protected:
    void TearDown() override
    {
        sink_.Unadvise();
        formControl_.Release();
        delete form_.data();
        QApplication::processEvents();
        HostedValueGrid::TearDown();
    }
    void OpenForm()
    {
        form_ = new uilib::ControlHost;
        form_->resize(700, 400);
        form_->show();
        CComPtr<IUnknown> made;
        ASSERT_EQ(CreateValueGridControl(nullptr, IUnknown::iid, made.out()), S_OK);
        ASSERT_EQ(form_->AttachControl(made), S_OK);
        formControl_ = form_->Control<ISAValueGridControl>();
        ASSERT_TRUE(formControl_);
        ASSERT_EQ(formControl_->put_ValueGrid(&formSource_), S_OK);
        auto* inner = form_->ControlWindow()->findChild<uilib::ControlHost*>(QStringLiteral("gridHost"));
        ASSERT_NE(inner, nullptr);
        formGridControl_ = inner->Control<IQuarzelGridControl>();
        // The grid window: the innermost of the widest windows (the others are its bars).
        for (auto* widget : inner->findChildren<QWidget*>())
            if (!formGrid_ || widget->width() >= formGrid_->width())
                formGrid_ = widget;
        ASSERT_TRUE(formGrid_);
        form_->repaint();
        QApplication::processEvents();
        form_->activateWindow();
        QApplication::setActiveWindow(form_);
        sink_.On(DISPID_ISAValueGridControlEvents_OnDoubleClicked, [this](DISPPARAMS&) {
            ++doubleClicks;
            if (inEvent)
                inEvent();
            return S_OK;
        });
        sink_.On(DISPID_ISAValueGridControlEvents_OnContextMenu, [this](DISPPARAMS&) {
            if (inEvent)
                inEvent();
            return S_OK;
        });
        ASSERT_EQ(sink_.Advise(formControl_), S_OK);
        form_->repaint();
    }
    void Run(Act act)
    {
        if (acted_)
            return;
        acted_ = true;
        switch (act) {
        case Act::closeForm:
            sink_.Unadvise();
            formControl_.Release();
            formGridControl_.Release();
            delete form_.data();
            break;
        case Act::releaseControl:
            sink_.Unadvise();
            formControl_.Release();
            formGridControl_.Release();
            form_->ReleaseControl();
            break;
        case Act::dropSource:
            formControl_->put_ValueGrid(nullptr);
            break;
        case Act::hideForm:
            form_->hide();
            break;
        }
    }
    QPoint FormCell(LONG row, LONG col)
    {
        int y = -1, x = -1;
        for (int at = 0; at < formGrid_->height() && y < 0; ++at) {
            LONG found = -1;
            formGridControl_->FindRow(at, &found);
            if (found == row)
                y = at + 4;
        }
        for (int at = 0; at < formGrid_->width() && x < 0; ++at) {
            LONG found = -1;
            formGridControl_->FindCol(at, &found);
            if (found == col)
                x = at + 4;
        }
        return QPoint(x, y);
    }

    LazySource formSource_{kFixtureFields, 250, 100};
    QPointer<uilib::ControlHost> form_;
    QPointer<QWidget> formGrid_;
    CComPtr<ISAValueGridControl> formControl_;
    CComPtr<IQuarzelGridControl> formGridControl_;
    com::EventSink sink_{DIID__ISAValueGridControlEvents};
    bool acted_ = false;
    int doubleClicks = 0;
    std::function<void()> inEvent;
};

// Plays a user whose client acts while the window is up, then closes it if it still stands.
class ActingUser : public FieldContentRunner
{
  public:
    std::function<void()> act;
    int shown = 0;
    int Run(CShowFieldValueDialog& dialog) override
    {
        ++shown;
        QPointer<CShowFieldValueDialog> alive(&dialog);
        dialog.show();
        if (act)
            act();
        QApplication::processEvents();
        if (!alive)
            return kFieldContentCloseId;
        dialog.CloseButton()->click();
        return dialog.result();
    }
};

// Plays a user of the context menu whose client acts while it is up.
class ActingMenuUser : public uilib::PopupMenuRunner
{
  public:
    std::function<void()> act;
    bool pick = false;
    int opened = 0;
    QAction* Exec(QMenu& menu, const QPoint&) override
    {
        ++opened;
        QPointer<QMenu> alive(&menu);
        if (act)
            act();
        QApplication::processEvents();
        if (!alive || !pick)
            return nullptr;
        for (QAction* action : menu.actions())
            if (action->isEnabled() && !action->isSeparator())
                return action;
        return nullptr;
    }
};

TEST_P(FieldContentClient, TheWindowAndTheCommandEndOverWhatIsLeft)
{
    // Watchdog: a modal loop that never ends fails the test instead of hanging CI.
    const testmain::Watchdog watchdog("the field content command");

    OpenForm();
    const Case c = GetParam();
    // A command picked over what the client left may say why it did nothing: the user reads
    // it and closes the box.
    forms::testing::ScriptedMessageBoxes boxes;
    ActingUser user;
    FieldContentRunner::Set(&user);
    ActingMenuUser menuUser;
    menuUser.pick = c.pick;
    uilib::PopupMenuRunner::Set(&menuUser);
    if (c.when == When::whileWindowIsUp)
        user.act = menuUser.act = [&] { Run(c.act); };
    else
        inEvent = [&] { Run(c.act); };
    const QPoint at = FormCell(c.opens == Opens::fieldContent ? 1 : 2, 1); // a memo cell
    ASSERT_GE(at.x(), 0);
    ASSERT_GE(at.y(), 0);
    QPointer<QWidget> grid(formGrid_);
    const QPointF local(at), global(grid->mapToGlobal(at));
    if (c.opens == Opens::contextMenu) {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, grid->mapToGlobal(at));
        QApplication::sendEvent(grid, &menu);
    } else {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            if (!grid)
                break;
            QMouseEvent event(type, local, global, Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(grid, &event);
        }
    }
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FieldContentRunner::Set(&user_);
    uilib::PopupMenuRunner::Set(&menus_);
    EXPECT_TRUE(acted_) << c.name << ": the client was not reached; double clicks " << doubleClicks;
    if (c.when == When::whileWindowIsUp)
        EXPECT_EQ(c.opens == Opens::fieldContent ? user.shown : menuUser.opened, 1) << c.name;
}

const Case kCases[] = {
    {"closeFormInEvent", When::inFirstEvent, Act::closeForm},
    {"releaseInEvent", When::inFirstEvent, Act::releaseControl},
    {"dropSourceInEvent", When::inFirstEvent, Act::dropSource},
    {"hideFormInEvent", When::inFirstEvent, Act::hideForm},
    {"closeFormWhileUp", When::whileWindowIsUp, Act::closeForm},
    {"releaseWhileUp", When::whileWindowIsUp, Act::releaseControl},
    {"dropSourceWhileUp", When::whileWindowIsUp, Act::dropSource},
    {"hideFormWhileUp", When::whileWindowIsUp, Act::hideForm},
    {"menuCloseFormInEvent", When::inFirstEvent, Act::closeForm, Opens::contextMenu},
    {"menuReleaseInEvent", When::inFirstEvent, Act::releaseControl, Opens::contextMenu},
    {"menuCloseFormWhileUp", When::whileWindowIsUp, Act::closeForm, Opens::contextMenu},
    {"menuCloseFormWhileUpThenPick", When::whileWindowIsUp, Act::closeForm, Opens::contextMenu, true},
    {"menuReleaseWhileUpThenPick", When::whileWindowIsUp, Act::releaseControl, Opens::contextMenu, true},
    {"menuDropSourceWhileUpThenPick", When::whileWindowIsUp, Act::dropSource, Opens::contextMenu, true},
    {"menuHideFormWhileUpThenPick", When::whileWindowIsUp, Act::hideForm, Opens::contextMenu, true},
};

INSTANTIATE_TEST_SUITE_P(Clients, FieldContentClient, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace valuegridtest

namespace valuegridtest
{
namespace
{

// The client acts inside the OnToolbarButtonClicked event of each record-toolbar button that is enabled
// (the workbook's button aside: it opens a program), without overriding the command.
class ToolbarClient : public FieldContentClient
{
};

TEST_P(ToolbarClient, EachButtonsCommandEndsOverWhatIsLeft)
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        ADD_FAILURE() << "watchdog";
        std::abort();
    });
    watchdog.start(30000);
    const Case c = GetParam();
    forms::testing::ScriptedMessageBoxes boxes; // a command over what is left may say why it did nothing
    int tried = 0;
    for (int button = 0;; ++button) {
        delete form_.data();
        sink_.Unadvise();
        formControl_.Release();
        formGridControl_.Release();
        formGrid_ = nullptr;
        acted_ = false;
        OpenForm();
        QList<QToolButton*> buttons;
        for (QToolButton* b : form_->findChildren<QToolButton*>())
            if (b->isVisible() && b->isEnabled() && !b->toolTip().contains(QStringLiteral("Excel")) &&
                b->objectName() != QStringLiteral("qt_toolbar_ext_button"))
                buttons.push_back(b);
        if (button >= buttons.size())
            break;
        sink_.On(DISPID_ISAValueGridControlEvents_OnToolbarButtonClicked, [&](DISPPARAMS&) {
            Run(c.act);
            return S_OK;
        });
        const std::string tip = buttons[button]->toolTip().toStdString();
        buttons[button]->click();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(acted_) << c.name << ": button " << button << " (" << tip << ") raised no event";
        ++tried;
    }
    EXPECT_GE(tried, 4) << "the toolbar's buttons were not found";
}

const Case kToolbarCases[] = {
    {"closeForm", When::inFirstEvent, Act::closeForm},
    {"release", When::inFirstEvent, Act::releaseControl},
    {"dropSource", When::inFirstEvent, Act::dropSource},
};

INSTANTIATE_TEST_SUITE_P(Clients, ToolbarClient, ::testing::ValuesIn(kToolbarCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace valuegridtest

namespace valuegridtest
{
namespace
{

// A command that fails shows why in a box; the client acts while it is up. The Refresh the
// source refuses is asked by F5 typed together with Ctrl+End, or by a click on the toolbar's
// button, whose own mouse event is still running under the box. A command the user asked
// while the box was up waits, and goes on only over a control the client left standing.
class ErrorBoxClient : public FieldContentClient
{
};

TEST_P(ErrorBoxClient, TheCommandsEndOverWhatIsLeft)
{
    const testmain::Watchdog watchdog("the field content command");
    const Case c = GetParam();
    for (const bool byClick : {false, true}) {
        SCOPED_TRACE(byClick ? "toolbar click" : "keys");
        delete form_.data();
        sink_.Unadvise();
        formControl_.Release();
        formGridControl_.Release();
        formGrid_ = nullptr;
        acted_ = false;
        OpenForm();
        forms::testing::ScriptedMessageBoxes boxes;
        // The user clicks Select All while the box is up: that command waits for the failed
        // one and reads the source to its end if it runs. Then the client acts, and the box's
        // loop runs what waits meanwhile.
        boxes.WhileNextShown([&] {
            for (QToolButton* button : form_->findChildren<QToolButton*>())
                if (button->toolTip().contains(QStringLiteral("Select All")))
                    button->click();
            Run(c.act);
            QApplication::processEvents();
        });
        formSource_.refreshResult = E_ACCESSDENIED;
        const int refreshesBefore = formSource_.refreshes;
        if (byClick) {
            QToolButton* refresh = nullptr;
            for (QToolButton* button : form_->findChildren<QToolButton*>())
                if (button->toolTip().contains(QStringLiteral("Refresh")))
                    refresh = button;
            ASSERT_NE(refresh, nullptr) << "the toolbar's Refresh button";
            const QPointF middle(refresh->rect().center()), global(refresh->mapToGlobal(middle));
            QPointer<QToolButton> alive(refresh);
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                if (!alive)
                    break;
                QMouseEvent event(type, middle, global, Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                  Qt::NoModifier);
                QApplication::sendEvent(refresh, &event);
            }
        } else {
            QPointer<QWidget> grid(formGrid_);
            for (const auto& [key, modifiers] :
                 {std::pair{Qt::Key_F5, Qt::KeyboardModifiers()},
                  std::pair{Qt::Key_End, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
                QKeyEvent press(QEvent::KeyPress, key, modifiers);
                QApplication::sendEvent(grid, &press);
                QKeyEvent release(QEvent::KeyRelease, key, modifiers);
                QApplication::sendEvent(grid, &release);
            }
        }
        QApplication::processEvents();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        formSource_.refreshResult = S_OK;
        EXPECT_EQ(formSource_.refreshes, refreshesBefore + 1) << c.name;
        EXPECT_TRUE(acted_) << c.name << ": no box reached the client";
        EXPECT_EQ(boxes.Shown().size(), 1u) << c.name;
        EXPECT_EQ(formSource_.Read() == 250, c.act == Act::hideForm)
            << c.name << ": the waiting command runs only over a control still standing";
    }
}

const Case kErrorBoxCases[] = {
    {"closeForm", When::whileWindowIsUp, Act::closeForm},
    {"release", When::whileWindowIsUp, Act::releaseControl},
    {"dropSource", When::whileWindowIsUp, Act::dropSource},
    {"hideForm", When::whileWindowIsUp, Act::hideForm},
};

INSTANTIATE_TEST_SUITE_P(Clients, ErrorBoxClient, ::testing::ValuesIn(kErrorBoxCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace valuegridtest
