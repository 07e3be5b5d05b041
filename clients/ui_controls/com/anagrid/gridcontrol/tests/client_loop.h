// What an ordinary client does inside a call out of a control, and the user's input that
// arrives meanwhile: it runs the event loop (DoEvents) or shows a modal box the user closes
// with Return, while the user lets a mouse button go or types keys. The input goes through
// the window system as the user's own does (to the top-level window under it, blocked while a
// modal box is up), not straight to a widget.
#pragma once

#include "uilib/dragdrop/drag_loop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace clientloop
{

// The top-level window under `widget` and the point there.
inline QWindow* WindowOf(QWidget& widget)
{
    return widget.window()->windowHandle();
}
inline QPoint InWindow(QWidget& widget, QPoint at)
{
    return widget.mapTo(widget.window(), at);
}

// The user presses, moves or lets go of a mouse button over a point of `widget` (nothing
// while its window is not on the screen).
inline void Press(QWidget& widget, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    if (QWindow* window = WindowOf(widget))
        QTest::mousePress(window, button, {}, InWindow(widget, at));
}
inline void Move(QWidget& widget, QPoint at)
{
    if (QWindow* window = WindowOf(widget))
        QTest::mouseMove(window, InWindow(widget, at));
}
inline void Release(QWidget& widget, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    if (QWindow* window = WindowOf(widget))
        QTest::mouseRelease(window, button, {}, InWindow(widget, at));
}
// The user types a key into the window that has the keyboard.
inline void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    if (QWindow* active = QGuiApplication::focusWindow())
        QTest::keyClick(active, key, modifiers);
}

// The client runs the event loop once; `meanwhile` is the user's input that arrives then.
inline void RunEventLoop(const std::function<void()>& meanwhile = {})
{
    if (meanwhile)
        QTimer::singleShot(0, meanwhile);
    QApplication::processEvents();
    QApplication::processEvents();
}

// The client shows a modal box; while it is up `meanwhile` arrives, then the user closes it
// with Return. Its answer (QMessageBox::Ok), or 0 when something deleted it meanwhile.
inline int ShowBox(const std::function<void()>& meanwhile = {})
{
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Information, QStringLiteral("Client"),
                                                QStringLiteral("A box of the client's"), QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    QTimer::singleShot(0, box, [box, meanwhile] {
        if (meanwhile)
            meanwhile();
        if (box && box->windowHandle()) {
            box->activateWindow();
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        }
        if (box && box->isVisible()) // the keyboard went elsewhere: closed as the user would
            box->done(QMessageBox::Ok);
    });
    const int answer = box->exec();
    const int given = box ? answer : 0;
    delete box.data();
    return given;
}

// While it lives, a drag that runs (which, with no button held, nothing but the user's
// Escape would end) is noted and ended with that Escape.
class StrayDragWatch
{
  public:
    StrayDragWatch()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (!uilib::DragRunning())
                return;
            ran_ = true;
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(qApp, &escape);
        });
        timer_.start(100);
    }
    bool Ran() const { return ran_; }

  private:
    QTimer timer_;
    bool ran_ = false;
};

} // namespace clientloop
