// What the seeded client fuzzers of Anagrid's controls share: the client's seeded choices
// (one action in three calls out, two deep, within a budget, under a watchdog that counts the
// calls), the message box a client shows (a modal window with an event loop of its own,
// closed by the Return the user types into it or by the client), the user's input that
// arrives while such a loop runs (a button released, keys typed, the mouse moved), and the
// check that the screen shows what a window paints once the events have run.
// Each fuzzer names its control's actions; what they are drawn from is the same everywhere.
#pragma once

#include "forms/dialogs.h"
#include "uilib/testing/loop_watch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <random>
#include <utility>

namespace clientfuzz
{

// More calls out than any command of a round makes when it settles.
inline constexpr int kWatchdogCalls = 20000;

class Choices
{
  public:
    int Pick(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random_)); }
    bool OneIn(int n) { return Pick(n) == 0; }

    // A round: the seed, and how many actions the client may take in it.
    void StartRound(unsigned seed, int budget)
    {
        random_.seed(seed);
        calls_ = 0;
        depth_ = 0;
        budget_ = budget;
    }
    // The round's command is over: the client acts no more.
    void EndRound() { budget_ = 0; }
    int Calls() const { return calls_; }
    bool Settled() const { return calls_ <= kWatchdogCalls; }

    // Called from inside every call out: one time in three the client takes one action, up
    // to two actions deep (an action calls out too) and while the round's budget lasts.
    void MaybeAct(const std::function<void()>& act)
    {
        if (Count() && Pick(3) == 0)
            Take(act);
    }
    // Called from inside a call out the client always answers (an event of the control, a
    // box of its own up): it acts, two deep at most and while the budget lasts.
    void Act(const std::function<void()>& act)
    {
        if (Count())
            Take(act);
    }

  private:
    // One call out more; past the watchdog's count the client acts no more. The control must
    // have called inside one of its call outs, however its code reached the client.
    bool Count()
    {
        uilib::testing::CheckClientCalled();
        if (++calls_ > kWatchdogCalls)
            budget_ = 0;
        return budget_ > 0;
    }
    void Take(const std::function<void()>& act)
    {
        if (depth_ >= 2 || budget_ <= 0)
            return;
        ++depth_;
        --budget_;
        act();
        --depth_;
    }

    std::mt19937 random_;
    int calls_ = 0;
    int depth_ = 0;
    int budget_ = 0;
};

// The user's input, posted to `target` so that it arrives in whatever loop runs next. A
// target gone by then takes none: Qt drops what was posted to it.
inline void PostKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (!target)
        return;
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, modifiers));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, modifiers));
}
inline void PostMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    if (!target)
        return;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QCoreApplication::postEvent(
        target, new QMouseEvent(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier));
}
// The left button let go over `target`, which a press or a drag there was waiting for.
inline void PostButtonReleased(QWidget* target, QPoint at)
{
    PostMouse(target, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// A message box the client shows: a modal window with an event loop of its own. `whileUp`
// runs inside that loop once the box is up (the client's code and the user's input that
// reaches the program meanwhile); then the box is closed by the Return the user types into
// it (`byReturn`) or by the client's own call. The box belongs to nobody's window: whatever
// goes meanwhile, it stays until it is closed.
inline void ShowBox(bool byReturn, const std::function<void()>& whileUp)
{
    QDialog box;
    box.setWindowTitle(QStringLiteral("A client's message"));
    auto* ok = new QPushButton(QStringLiteral("OK"), &box);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    QTimer::singleShot(0, &box, [&box, byReturn, whileUp] {
        const QPointer<QDialog> up = &box;
        if (whileUp)
            whileUp();
        if (!up || !up->isVisible())
            return;
        if (byReturn)
            PostKey(up.data(), Qt::Key_Return);
        else
            up->done(QDialog::Accepted);
    });
    box.exec();
}

// The client runs the event loop once, with the user's input posted before it.
inline void RunEventLoop(const std::function<void()>& postInput)
{
    if (postInput)
        postInput();
    QApplication::processEvents();
}

// How the client's code runs an action of its own: inside a box of its own (the user's input
// arriving while it is up), inside an event the event loop it runs delivers, or at once. The
// first two are a client's ordinary ways: what the control put off meanwhile may run there.
inline void ActSomehow(Choices& client, const std::function<void()>& postInput, std::function<void()> act)
{
    switch (client.Pick(3)) {
    case 0:
        ShowBox(client.OneIn(2), [&] {
            if (postInput)
                postInput();
            act();
        });
        break;
    case 1:
        QMetaObject::invokeMethod(qApp, std::move(act), Qt::QueuedConnection);
        RunEventLoop(postInput);
        break;
    default:
        act();
        break;
    }
}

// The control's own message boxes, while alive, shown as a client's box is: a loop of their
// own in which `whileUp` runs (the client acting, the user's input arriving), closed by
// Return or by the client as `byReturn` draws. Every box answers OK.
class BoxesThatRunALoop : public forms::MessageBoxes
{
  public:
    BoxesThatRunALoop(std::function<bool()> byReturn, std::function<void()> whileUp)
        : byReturn_(std::move(byReturn)), whileUp_(std::move(whileUp)),
          previous_(forms::InstalledMessageBoxes())
    {
        forms::SetMessageBoxes(this);
    }
    ~BoxesThatRunALoop() override { forms::SetMessageBoxes(previous_); }
    BoxesThatRunALoop(const BoxesThatRunALoop&) = delete;
    BoxesThatRunALoop& operator=(const BoxesThatRunALoop&) = delete;

    int Show(const QString&, int, const QString&) override
    {
        ++shown_;
        ShowBox(byReturn_(), whileUp_);
        return forms::msg::Ok;
    }
    int Shown() const { return shown_; }

  private:
    std::function<bool()> byReturn_;
    std::function<void()> whileUp_;
    forms::MessageBoxes* previous_;
    int shown_ = 0;
};

// The window's pixels as the screen shows them, once the repaints asked for are delivered.
inline QImage OnScreen(QWidget& window)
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

// Whether the screen shows what the window paints when it is painted whole now: a paint
// held back, lost or made from what the window no longer holds shows as pixels that differ.
inline ::testing::AssertionResult ScreenShowsWhatItPaints(QWidget& window)
{
    const QImage shown = OnScreen(window);
    const QImage painted = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shown == painted)
        return ::testing::AssertionSuccess();
    int differing = 0;
    QRect where;
    if (shown.size() == painted.size())
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != painted.pixel(x, y)) {
                    ++differing;
                    where |= QRect(x, y, 1, 1);
                }
    return ::testing::AssertionFailure()
           << "the screen " << shown.width() << "x" << shown.height() << ", the window's paint "
           << painted.width() << "x" << painted.height() << ", " << differing << " pixels differ within ("
           << where.x() << "," << where.y() << " " << where.width() << "x" << where.height() << ")";
}

} // namespace clientfuzz
