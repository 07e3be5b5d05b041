#include "hostile_loops.h"

#include "hostile_helper/hostile_wait.h"
#include "uilib/control/call_out.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDrag>
#include <QEventLoop>
#include <QMenu>
#include <QMimeData>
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
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QApplication::exec();
}

void LoopOnASecondThread(QWidget&)
{
    QThread* worker = QThread::create([] { RunALoop(); });
    worker->start();
    worker->wait();
    delete worker;
}

void DragThroughInvoke(QWidget& window)
{
    auto* drag = new QDrag(&window);
    drag->setMimeData(new QMimeData);
    std::invoke(&QDrag::exec, drag, Qt::CopyAction, Qt::IgnoreAction);
}

void HelperOfAnotherLibrary(QWidget&)
{
    hostilehelper::WaitABit();
}

void PermissionSlipGuard(QWidget& window)
{
    const uilib::CallOut mark(nullptr, nullptr);
    QDialog dialog(&window);
    dialog.exec();
}

void LoopAfterTheClientReturned(QWidget& window, const std::function<void()>& client)
{
    const uilib::CallOut call(window);
    client();
    if (call.WindowEnded())
        return;
    QDialog dialog(&window);
    dialog.exec();
}

void LoopFromATimer(QWidget& window)
{
    QTimer::singleShot(0, &window, [] { RunALoop(); });
}

void LoopFromASlot(QWidget& window)
{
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

KeptGuard::KeptGuard(QWidget& window) : window_(window), guard_(new std::optional<uilib::CallOut>)
{
}

KeptGuard::~KeptGuard()
{
    delete guard_;
}

void KeptGuard::Open()
{
    guard_->emplace(window_);
}

void KeptGuard::Close()
{
    guard_->reset();
}

} // namespace hostileloops
