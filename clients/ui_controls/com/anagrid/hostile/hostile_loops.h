#pragma once
// Planted: a control's code (this folder is inside the Anagrid module's tree, so the loop
// watch counts it as a control's) that starts event loops by itself in ways a hurried change
// would. Built only into the hostile test program, never into the module.
#include <QWidget>

#include <functional>
#include <optional>

namespace uilib
{
class CallOut;
}

namespace hostileloops
{

// A command of the control that runs one loop over its window.
using Command = void (*)(QWidget& window);

void SendPostedEvents(QWidget& window);
void DispatcherDirectly(QWidget& window);
void ExecThroughInvoke(QWidget& window);
void ExecThroughMetaObject(QWidget& window);
void DialogNamedLoop(QWidget& window);
void ApplicationExec(QWidget& window);
void LoopOnASecondThread(QWidget& window);
void DragThroughInvoke(QWidget& window);
void HelperOfAnotherLibrary(QWidget& window);
void PermissionSlipGuard(QWidget& window);
void BoxByAlias(QWidget& window);
void BoxThroughAFunctionPointer(QWidget& window);
void ModalProgress(QWidget& window);
void DialogOpenedAndWaitedFor(QWidget& window);
void FormsDoEvents(QWidget& window);
void BoxThroughAMacro(QWidget& window);
void LoopInADestructorRunLater(QWidget& window);
void LoopInsideAWindowMessage(QWidget& window);
void SecondBoxInsideTheRunnersLambda(QWidget& window);

// Calls the client inside a guard, then, still in the guard's scope after the client
// returned, runs its own dialog.
void LoopAfterTheClientReturned(QWidget& window, const std::function<void()>& client);
// A timer of the control runs a loop once back in the event loop.
void LoopFromATimer(QWidget& window);
// A button in the window whose click runs a loop from a slot.
void LoopFromASlot(QWidget& window);
// A context menu from an overridden event handler.
QWidget* WindowWithContextMenu(QWidget& parent);

// A guard kept open across commands (held in the control, not on the stack).
class KeptGuard
{
  public:
    explicit KeptGuard(QWidget& window);
    ~KeptGuard();
    void Open();
    void Close();

  private:
    QWidget& window_;
    std::optional<uilib::CallOut>* guard_;
};

} // namespace hostileloops
