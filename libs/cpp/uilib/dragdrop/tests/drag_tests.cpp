// Drags inside the process: which window's target takes part, the order of the target's
// calls as the mouse moves, rests and drops, how the source ends a drag, and the real
// input path of the loop.
#include "uilib/dragdrop/drag_loop.h"
#include "uilib/dragdrop/drop_registry.h"

#include "uilib/control/window_handle.h"
#include "uilib/window_messages.h"

#include "com/object.h"
#include "com/tests/opaque_data_object.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using uilib::DragSession;

// What a target or source does when called, by the kind of call ("enter", "feedback"...).
using CallHook = std::function<void(const std::string& call)>;

void RunHook(const CallHook* hook, const std::string& call)
{
    if (hook && *hook)
        (*hook)(call);
}

// Notes every call as "<name> <call>" and answers with the effect it was given.
class RecordingTarget : public com::ObjectRoot, public IDropTarget
{
  public:
    void* FindInterface(REFIID iid) { return com::FindIn<RecordingTarget, IDropTarget>(this, iid); }
    HRESULT DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override
    {
        log->push_back(name + " enter" + (data ? "" : " without data"));
        RunHook(hook, "enter");
        *effect &= accepts;
        return S_OK;
    }
    HRESULT DragOver(DWORD, POINTL point, DWORD* effect) override
    {
        log->push_back(name + " over " + std::to_string(point.x));
        RunHook(hook, "over");
        *effect &= accepts;
        return S_OK;
    }
    HRESULT DragLeave() override
    {
        log->push_back(name + " leave");
        RunHook(hook, "leave");
        return S_OK;
    }
    HRESULT Drop(IDataObject*, DWORD, POINTL point, DWORD* effect) override
    {
        log->push_back(name + " drop " + std::to_string(point.x));
        RunHook(hook, "drop");
        *effect &= accepts;
        return S_OK;
    }

    std::string name;
    std::vector<std::string>* log = nullptr;
    DWORD accepts = DROPEFFECT_COPY;
    const CallHook* hook = nullptr;
};

// Ends the drag as the usual source does: Escape cancels, the left button up drops.
class Source : public com::ObjectRoot, public IDropSource
{
  public:
    void* FindInterface(REFIID iid) { return com::FindIn<Source, IDropSource>(this, iid); }
    HRESULT QueryContinueDrag(BOOL escape, DWORD keyState) override
    {
        RunHook(hook, "continue");
        if (escape)
            return DRAGDROP_S_CANCEL;
        return keyState & uilib::MK_LBUTTON ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT GiveFeedback(DWORD) override
    {
        RunHook(hook, "feedback");
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }

    const CallHook* hook = nullptr;
};

// Any data object will do: the loop only hands it on.
using NoData = OpaqueDataObject;

template <class T> CComPtr<T> Make()
{
    com::Object<T>* made = nullptr;
    com::Object<T>::Make(&made);
    return CComPtr<T>(made);
}

// A window at (100, 100) of 300 x 100 with three children side by side: "a" and "b" accept
// drops, "plain" has no target of its own, so the window's ("frame") takes its drops.
class dragDrop : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        window_ = std::make_unique<QWidget>();
        window_->setGeometry(100, 100, 300, 100);
        for (int i = 0; i < 3; ++i) {
            children_[i] = new QWidget(window_.get());
            children_[i]->setGeometry(i * 100, 0, 100, 100);
        }
        window_->show();
        add("a", children_[0]);
        add("b", children_[1]);
        add("frame", window_.get());
    }
    void TearDown() override { uilib::SetDragScript({}); }

    void add(const char* name, QWidget* widget, DWORD accepts = DROPEFFECT_COPY)
    {
        auto target = Make<RecordingTarget>();
        target->name = name;
        target->log = &log_;
        target->accepts = accepts;
        target->hook = &hook_;
        ASSERT_EQ(uilib::RegisterDragDrop(uilib::HandleOfWindow(widget), target), S_OK);
        targets_.push_back(target);
    }
    // Screen points: the middle of child i, shifted by dx.
    QPoint in(int child, int dx = 0) const { return QPoint(150 + child * 100 + dx, 150); }
    QPoint local(QPoint screen) const { return window_->windowHandle()->mapFromGlobal(screen); }

    // The user's hand, through the window system: it knows which buttons are down.
    void pressAt(QPoint screen)
    {
        QCursor::setPos(screen);
        QTest::mousePress(window_->windowHandle(), Qt::LeftButton, {}, local(screen));
    }
    void moveTo(QPoint screen) { QTest::mouseMove(window_->windowHandle(), local(screen)); }
    void letGo(QPoint screen)
    {
        if (QGuiApplication::mouseButtons() & Qt::LeftButton)
            QTest::mouseRelease(window_->windowHandle(), Qt::LeftButton, {}, local(screen));
    }

    HRESULT drag(uilib::DragScript script, DWORD* effect)
    {
        uilib::SetDragScript(std::move(script));
        const auto data = Make<NoData>();
        const auto source = Make<Source>();
        return uilib::DoDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_MOVE, effect);
    }

    std::unique_ptr<QWidget> window_;
    QWidget* children_[3] = {};
    std::vector<CComPtr<RecordingTarget>> targets_;
    std::vector<std::string> log_;
    CallHook hook_;
};

TEST_F(dragDrop, RegistrationRules)
{
    QWidget other;
    const HWND handle = uilib::HandleOfWindow(&other);
    const auto target = Make<RecordingTarget>();
    EXPECT_EQ(uilib::RegisterDragDrop(0, target), DRAGDROP_E_INVALIDHWND);
    EXPECT_EQ(uilib::RegisterDragDrop(handle, nullptr), E_INVALIDARG);
    EXPECT_EQ(uilib::RevokeDragDrop(handle), DRAGDROP_E_NOTREGISTERED);
    EXPECT_EQ(uilib::RegisterDragDrop(handle, target), S_OK);
    EXPECT_EQ(uilib::RegisterDragDrop(handle, target), DRAGDROP_E_ALREADYREGISTERED);
    EXPECT_EQ(uilib::RevokeDragDrop(handle), S_OK);
    EXPECT_EQ(uilib::RevokeDragDrop(handle), DRAGDROP_E_NOTREGISTERED);

    // A window destroyed without revoking lets its target go.
    auto gone = std::make_unique<QWidget>();
    const HWND goneHandle = uilib::HandleOfWindow(gone.get());
    EXPECT_EQ(uilib::RegisterDragDrop(goneHandle, target), S_OK);
    target->AddRef();
    EXPECT_EQ(target->Release(), 2u) << "the test's reference and the table's";
    gone.reset();
    target->AddRef();
    EXPECT_EQ(target->Release(), 1u);
    EXPECT_EQ(uilib::RevokeDragDrop(goneHandle), DRAGDROP_E_NOTREGISTERED);
}

TEST_F(dragDrop, TargetsFollowTheMouseAndTheSourceEndsTheDrag)
{
    const struct {
        const char* what;
        void (*script)(DragSession&, QPoint a, QPoint b, QPoint plain);
        HRESULT result;
        DWORD effect;
        std::vector<std::string> log;
    } cases[] = {
        {"moved across two targets, rested and dropped",
         [](DragSession& s, QPoint a, QPoint b, QPoint) {
             s.MoveTo(a, uilib::MK_LBUTTON);
             s.MoveTo(a + QPoint(5, 0), uilib::MK_LBUTTON);
             s.MoveTo(b, uilib::MK_LBUTTON);
             s.Rest();
             s.ChangeKeys(0);
         },
         DRAGDROP_S_DROP,
         DROPEFFECT_COPY,
         {"a enter", "a over 155", "a leave", "b enter", "b over 250", "b drop 250"}},
        {"escape cancels",
         [](DragSession& s, QPoint a, QPoint, QPoint) {
             s.MoveTo(a, uilib::MK_LBUTTON);
             s.PressEscape();
             s.ChangeKeys(0);
         },
         DRAGDROP_S_CANCEL,
         DROPEFFECT_NONE,
         {"a enter", "a leave"}},
        {"a child without a target passes to its window",
         [](DragSession& s, QPoint, QPoint, QPoint plain) {
             s.MoveTo(plain, uilib::MK_LBUTTON);
             s.ChangeKeys(0);
         },
         DRAGDROP_S_DROP,
         DROPEFFECT_COPY,
         {"frame enter", "frame drop 350"}},
        {"released outside every window",
         [](DragSession& s, QPoint a, QPoint, QPoint) {
             s.MoveTo(a, uilib::MK_LBUTTON);
             s.MoveTo(QPoint(5, 5), uilib::MK_LBUTTON);
             s.ChangeKeys(0);
         },
         DRAGDROP_S_DROP,
         DROPEFFECT_NONE,
         {"a enter", "a leave"}},
        {"the input after the end reaches nobody",
         [](DragSession& s, QPoint a, QPoint b, QPoint) {
             s.MoveTo(a, uilib::MK_LBUTTON);
             s.ChangeKeys(0);
             s.MoveTo(b, uilib::MK_LBUTTON);
             s.Rest();
         },
         DRAGDROP_S_DROP,
         DROPEFFECT_COPY,
         {"a enter", "a drop 150"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log_.clear();
        DWORD effect = 99;
        const QPoint a = in(0), b = in(1), plain = in(2);
        EXPECT_EQ(drag([&](DragSession& s) { c.script(s, a, b, plain); }, &effect), c.result);
        EXPECT_EQ(effect, c.effect);
        EXPECT_EQ(log_, c.log);
    }
}

TEST_F(dragDrop, ATargetThatRefusesGetsALeaveInsteadOfTheDrop)
{
    uilib::RevokeDragDrop(uilib::HandleOfWindow(children_[1]));
    add("refusing", children_[1], DROPEFFECT_NONE);
    DWORD effect = 99;
    EXPECT_EQ(drag(
                  [&](DragSession& s) {
                      s.MoveTo(in(1), uilib::MK_LBUTTON);
                      s.ChangeKeys(0);
                  },
                  &effect),
              DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(log_, (std::vector<std::string>{"refusing enter", "refusing leave"}));
}

TEST_F(dragDrop, RealInputDrivesTheLoopAndNoSecondDragStartsInsideIt)
{
    pressAt(in(0));
    HRESULT nested = S_OK;
    // Played from inside the loop, as the user's hand would.
    QTimer::singleShot(0, [&] {
        DWORD ignored = 0;
        nested = uilib::DoDragDrop(Make<NoData>(), Make<Source>(), DROPEFFECT_COPY, &ignored);
        moveTo(in(1));
        letGo(in(1));
    });
    DWORD effect = 99;
    const auto data = Make<NoData>();
    const auto source = Make<Source>();
    EXPECT_EQ(uilib::DoDragDrop(data, source, DROPEFFECT_COPY, &effect), DRAGDROP_S_DROP);
    EXPECT_EQ(nested, E_UNEXPECTED);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.back(), "b drop 250");
    EXPECT_FALSE(uilib::DragRunning());
}

TEST_F(dragDrop, ADragAskedForOnceTheButtonIsUpEndsBeforeItStarts)
{
    pressAt(in(0));
    letGo(in(0));
    // Were it to run, only the user's Escape would end it.
    QTimer escape;
    QObject::connect(&escape, &QTimer::timeout,
                     [this] { QTest::keyClick(window_->windowHandle(), Qt::Key_Escape); });
    escape.start(1000);
    DWORD effect = 99;
    EXPECT_EQ(uilib::DoDragDrop(Make<NoData>(), Make<Source>(), DROPEFFECT_COPY, &effect), DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(log_, std::vector<std::string>{}) << "no target took part";
}

// A message box a target or source shows from inside its call (a refused drop telling why):
// the user's click on its button and their keys reach it, not the drag, whichever call
// shows it. To click, the user lets the drag's button go first. The box's answer, or -1
// when the watchdog had to close it.
int AnswerOfABoxShownInside(QEvent::Type input)
{
    QDialog box;
    auto* ok = new QPushButton(QStringLiteral("OK"), &box);
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    QTimer::singleShot(0, &box, [&] {
        QWindow* window = box.windowHandle();
        if (input == QEvent::KeyPress) {
            QTest::keyClick(window, Qt::Key_Escape);
            return;
        }
        const QPoint at = ok->mapTo(&box, ok->rect().center());
        if (QGuiApplication::mouseButtons() & Qt::LeftButton)
            QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
    });
    QTimer::singleShot(3000, &box, [&] { box.done(-1); });
    return box.exec();
}

TEST_F(dragDrop, AMessageBoxShownFromInsideAnyCallOfTheDragGetsTheUsersInput)
{
    // The drag starts over "a"; the user moves onto "b" twice and lets go at b + 5. A key
    // leaves the button held and the drag goes on to its drop; a click let it go, and the
    // drag ends there as cancelled, with the target it was over told so (or nothing more,
    // when the call was that target's leave or the drop itself).
    struct Case {
        const char* call;
        QEvent::Type input;
        int answer;
        HRESULT result;
        DWORD effect;
        const char* lastCall;
    } const cases[] = {
        {"leave", QEvent::MouseButtonPress, QDialog::Accepted, DRAGDROP_S_CANCEL, DROPEFFECT_NONE, "a leave"},
        {"enter", QEvent::MouseButtonPress, QDialog::Accepted, DRAGDROP_S_CANCEL, DROPEFFECT_NONE, "b leave"},
        {"feedback", QEvent::MouseButtonPress, QDialog::Accepted, DRAGDROP_S_CANCEL, DROPEFFECT_NONE,
         "b leave"},
        {"over", QEvent::MouseButtonPress, QDialog::Accepted, DRAGDROP_S_CANCEL, DROPEFFECT_NONE, "b leave"},
        {"continue", QEvent::MouseButtonPress, QDialog::Accepted, DRAGDROP_S_CANCEL, DROPEFFECT_NONE,
         "a leave"},
        {"drop", QEvent::MouseButtonPress, QDialog::Accepted, DRAGDROP_S_DROP, DROPEFFECT_COPY, "b drop 255"},
        {"drop", QEvent::KeyPress, QDialog::Rejected, DRAGDROP_S_DROP, DROPEFFECT_COPY, "b drop 255"},
        {"over", QEvent::KeyPress, QDialog::Rejected, DRAGDROP_S_DROP, DROPEFFECT_COPY, "b drop 255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + (c.input == QEvent::KeyPress ? " with a key" : " with a click"));
        log_.clear();
        std::vector<int> answers;
        bool inLoop = false;
        // Only calls from inside the loop: the first ones come before it takes the input.
        hook_ = [&](const std::string& call) {
            if (inLoop && call == c.call && answers.empty())
                answers.push_back(AnswerOfABoxShownInside(c.input));
        };
        const auto source = Make<Source>();
        source->hook = &hook_;
        pressAt(in(0));
        QTimer::singleShot(0, [&] {
            inLoop = true;
            moveTo(in(1));
            moveTo(in(1, 5));
            letGo(in(1, 5));
        });
        DWORD effect = 99;
        EXPECT_EQ(uilib::DoDragDrop(Make<NoData>(), source, DROPEFFECT_COPY, &effect), c.result);
        hook_ = {};
        EXPECT_EQ(answers, std::vector<int>{c.answer});
        EXPECT_EQ(effect, c.effect);
        ASSERT_FALSE(log_.empty());
        EXPECT_EQ(log_.back(), c.lastCall);
        EXPECT_FALSE(uilib::DragRunning());
    }
}

// The user lets the button go while a target or source runs the event loop or shows a box
// (the release goes to the drag's window, which the box blocks). Without its button the drag
// is over: it ends as cancelled on return from that call, and the moves and the click that
// follow reach no target.
TEST_F(dragDrop, AButtonLetGoWhileACallRunsALoopEndsTheDrag)
{
    enum class Runs { eventLoop, box };
    struct Case {
        const char* call;
        Runs runs;
        std::vector<std::string> log;
    } const cases[] = {
        {"enter", Runs::eventLoop, {"a enter", "a leave", "b enter", "b leave"}},
        {"enter", Runs::box, {"a enter", "a leave", "b enter", "b leave"}},
        {"leave", Runs::eventLoop, {"a enter", "a leave"}},
        {"leave", Runs::box, {"a enter", "a leave"}},
        {"over", Runs::eventLoop, {"a enter", "a leave", "b enter", "b over 255", "b leave"}},
        {"over", Runs::box, {"a enter", "a leave", "b enter", "b over 255", "b leave"}},
        {"feedback", Runs::eventLoop, {"a enter", "a leave", "b enter", "b leave"}},
        {"feedback", Runs::box, {"a enter", "a leave", "b enter", "b leave"}},
        {"continue", Runs::eventLoop, {"a enter", "a leave"}},
        {"continue", Runs::box, {"a enter", "a leave"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + (c.runs == Runs::box ? " shows a box" : " runs the event loop"));
        log_.clear();
        bool inLoop = false, released = false;
        hook_ = [&](const std::string& call) {
            if (!inLoop || call != c.call || released)
                return;
            released = true;
            const auto letGoMeanwhile = [&] { letGo(in(1)); };
            if (c.runs == Runs::eventLoop) {
                QTimer::singleShot(0, letGoMeanwhile);
                QApplication::processEvents();
                return;
            }
            QDialog box;
            QTimer::singleShot(0, &box, [&] {
                letGoMeanwhile();
                box.accept();
            });
            box.exec();
        };
        const auto source = Make<Source>();
        source->hook = &hook_;
        pressAt(in(0));
        QTimer::singleShot(0, [&] {
            inLoop = true;
            moveTo(in(1));
            moveTo(in(1, 5));
            QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, local(in(1, 5)));
            // Were the drag still running, only the user's Escape would end it.
            if (uilib::DragRunning())
                QTest::keyClick(window_->windowHandle(), Qt::Key_Escape);
        });
        DWORD effect = 99;
        EXPECT_EQ(uilib::DoDragDrop(Make<NoData>(), source, DROPEFFECT_COPY, &effect), DRAGDROP_S_CANCEL);
        hook_ = {};
        EXPECT_TRUE(released) << "the call did not come while the button was held";
        EXPECT_EQ(effect, DROPEFFECT_NONE);
        EXPECT_EQ(log_, c.log);
        EXPECT_FALSE(uilib::DragRunning());
    }
}

} // namespace
