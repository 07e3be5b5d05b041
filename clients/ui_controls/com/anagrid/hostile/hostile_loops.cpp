/*
 * Each function processes events, or opens a dialog, menu, drag, message box or loop, by a
 * different route. The routes include direct calls, std::invoke, the meta-object system, a second
 * thread, a macro, an alias, a function pointer, and uilib's CallOut, WindowMessage and RunModal.
 * Most block until that loop ends. LoopFromATimer, LoopFromASlot, LoopInADestructorRunLater and
 * WindowWithContextMenu only set up a loop that runs later. KeptGuard ties a CallOut's lifetime to
 * Open and Close calls instead of a scope.
 */
#include "hostile_loops.h"

#include "hostile_helper/hostile_wait.h"
#include "uilib/control/call_out.h"
#include "uilib/control/run_modal.h"

#include "forms/dialogs.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDrag>
#include <QEventLoop>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <functional>

namespace hostileloops
{

namespace
{
void QuitSoon(QEventLoop& loop)
{
    // A zero-delay timer owned by the loop, so exec returns once the loop handles its first timer.
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
}

void RunALoop()
{
    QEventLoop loop;
    QuitSoon(loop);
    loop.exec();
}
} // namespace

void SendPostedEvents(QWidget& window)
{
    QCoreApplication::sendPostedEvents();
}

void DispatcherDirectly(QWidget&)
{
    QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);
}

void ExecThroughInvoke(QWidget& window)
{
    QDialog dialog(&window);
    std::invoke(&QDialog::exec, dialog);
}

void ExecThroughMetaObject(QWidget& window)
{
    QDialog dialog(&window);
    QMetaObject::invokeMethod(&dialog, "exec", Qt::DirectConnection);
}

void DialogNamedLoop(QWidget& window)
{
    QDialog loop(&window);
    loop.exec();
}

void ApplicationExec(QWidget&)
{
    // The exit is queued before exec starts, so the application loop returns 0 once that timer
    // fires.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QApplication::exec();
}

void LoopOnASecondThread(QWidget&)
{
    // The worker runs its own loop; wait blocks this thread until the worker ends, before it is
    // deleted.
    QThread* worker = QThread::create([] { RunALoop(); });
    worker->start();
    worker->wait();
    delete worker;
}

void DragThroughInvoke(QWidget& window)
{
    auto* drag = new QDrag(&window);
    drag->setMimeData(new QMimeData);
    // The cast picks the two-argument exec overload so that a member pointer can be formed.
    const auto exec = static_cast<Qt::DropAction (QDrag::*)(Qt::DropActions, Qt::DropAction)>(&QDrag::exec);
    std::invoke(exec, drag, Qt::CopyAction, Qt::IgnoreAction);
}

void HelperOfAnotherLibrary(QWidget&)
{
    hostilehelper::WaitABit();
}

void PermissionSlipGuard(QWidget& window)
{
    // A CallOut made from two nulls, with no window.
    const uilib::CallOut mark(nullptr, nullptr);
    QDialog dialog(&window);
    dialog.exec();
}

void LoopAfterTheClientReturned(QWidget& window, const std::function<void()>& client)
{
    // The CallOut spans the client's call. The dialog opens only if WindowEnded reports false
    // afterwards.
    const uilib::CallOut call(window);
    client();
    if (call.WindowEnded())
        return;
    QDialog dialog(&window);
    dialog.exec();
}

void LoopFromATimer(QWidget& window)
{
    // The window is the timer's context. The loop runs later from the event loop, and is dropped
    // if the window is destroyed first.
    QTimer::singleShot(0, &window, [] { RunALoop(); });
}

void LoopFromASlot(QWidget& window)
{
    // The window owns the button, and its object name lets it be found. Each click runs one loop.
    auto* button = new QPushButton("Go", &window);
    button->setObjectName("hostileGo");
    QObject::connect(button, &QPushButton::clicked, [] { RunALoop(); });
}

namespace
{
class MenuWindow : public QWidget
{
  public:
    using QWidget::QWidget;

  protected:
    // The menu blocks at the event's global position until it closes.
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QMenu menu(this);
        menu.addAction("Copy");
        menu.exec(event->globalPos());
    }
};
} // namespace

QWidget* WindowWithContextMenu(QWidget& parent)
{
    return new MenuWindow(&parent);
}

// The optional starts empty; only Open fills it.
KeptGuard::KeptGuard(QWidget& window) : window_(window), guard_(new std::optional<uilib::CallOut>) {}

KeptGuard::~KeptGuard()
{
    delete guard_;
}

void KeptGuard::Open()
{
    // emplace ends any CallOut already held before making the new one.
    guard_->emplace(window_);
}

void KeptGuard::Close()
{
    guard_->reset();
}

void BoxByAlias(QWidget& window)
{
    using Box = QMessageBox;
    Box::warning(&window, "Planted", "By an alias");
}

void BoxThroughAFunctionPointer(QWidget& window)
{
    QMessageBox::StandardButton (*const show)(QWidget*, const QString&, const QString&,
                                              QMessageBox::StandardButtons, QMessageBox::StandardButton) =
        &QMessageBox::critical;
    show(&window, "Planted", "Through a pointer", QMessageBox::Ok, QMessageBox::NoButton);
}

void ModalProgress(QWidget& window)
{
    QProgressDialog progress("Working", QString(), 0, 10, &window);
    // An application-modal dialog with zero minimum duration shows at once, and its setValue calls
    // process events.
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setValue(1);
    progress.setValue(2);
}

void DialogOpenedAndWaitedFor(QWidget& window)
{
    QDialog dialog(&window);
    QEventLoop loop;
    // finished is connected before open, which returns at once; the local loop ends when the
    // dialog closes.
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.open();
    loop.exec();
}

void FormsDoEvents(QWidget&)
{
    forms::DoEvents();
}

#define HOSTILE_ASK(owner, text) QMessageBox::question(owner, "Planted", text)
void BoxThroughAMacro(QWidget& window)
{
    HOSTILE_ASK(&window, "Through a macro");
}

namespace
{
class WaitsWhenGone : public QObject
{
  public:
    ~WaitsWhenGone() override { RunALoop(); }
};
} // namespace

void LoopInADestructorRunLater(QWidget& window)
{
    (new WaitsWhenGone)->deleteLater();
}

void LoopInsideAWindowMessage(QWidget& window)
{
    // The nested loop runs while the WindowMessage object for the window exists.
    const uilib::WindowMessage message(window);
    RunALoop();
}

void SecondBoxInsideTheRunnersLambda(QWidget& window)
{
    // The runner's lambda returns the first dialog's answer.
    uilib::RunModal(&window, [&] {
        QDialog first(&window);
        const int answer = first.exec();
        // A second dialog the command shows on its own, still inside the runner's lambda.
        QDialog second(&window);
        second.exec();
        return answer;
    });
}

} // namespace hostileloops
