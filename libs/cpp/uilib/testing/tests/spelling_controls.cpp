/*
 * Builds two tables of control plants, each entry a spelling and a function over the control's
 * Listeners. The client-call table reaches listeners' Changed through many C++ and Qt spellings.
 * Some of its entries post the call to run later, or open a guard that has closed by the time of
 * the call. The loop table runs or pumps an event loop in as many ways. Small types in the
 * anonymous namespace supply the indirect spellings: a finaliser, and controls that tell listeners
 * from a stored callback, a destructor or an inherited base. Plants that show a blocking dialog or
 * menu first arm a timer that closes it, so that they return.
 */
#include "spelling_controls.h"

#include "uilib/testing/spelling_helpers/spelling_helpers.h"

#include "uilib/control/call_out.h"

#include "forms/dialogs.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <variant>

namespace spelling
{

namespace
{

// Expands to a range-for whose body is the member call, and the use supplies the semicolon;
// listeners must be iterable as Listener pointers.
#define TELL_ALL(listeners, member)                                                                          \
    for (Listener * each : listeners)                                                                        \
    each->member()

// Runs what it is given when it goes out of scope.
class Finally
{
  public:
    // run must not be empty, since calling an empty std::function throws, and here the call comes
    // from a destructor.
    explicit Finally(std::function<void()> run) : run_(std::move(run)) {}
    ~Finally() { run_(); }
    Finally(const Finally&) = delete;
    Finally& operator=(const Finally&) = delete;

  private:
    std::function<void()> run_;
};

void TellAll(const Listeners& listeners)
{
    // Calls Changed on every listener in list order; an empty list calls nothing.
    for (Listener* listener : listeners)
        listener->Changed();
}

// Opens a guard to check that all is ready, and returns: the guard goes with it.
bool ReadyToTell()
{
    // ready is destroyed when the function returns, so the guard has closed before the caller acts
    // on the true result.
    const uilib::CallOut ready(nullptr, nullptr);
    return true;
}

template <class Each> void TellEach(const Listeners& listeners, Each each)
{
    // each receives a reference, so it is never given a null pointer itself; the list is assumed
    // to hold none.
    for (Listener* listener : listeners)
        each(*listener);
}

// A control that keeps what it tells in a callback set up once.
class CallbackControl
{
  public:
    // The lambda copies the list, so tell_ stays valid after the caller's list is gone.
    explicit CallbackControl(const Listeners& listeners) : tell_([listeners] { TellAll(listeners); }) {}
    void Command() { tell_(); }

  private:
    std::function<void()> tell_;
};

// A control that tells its listeners as it goes.
class ClosingControl
{
  public:
    explicit ClosingControl(const Listeners& listeners) : listeners_(listeners) {}
    // Tells the copied list when the object dies; the destructor plant makes one and lets it leave
    // scope.
    ~ClosingControl() { TellAll(listeners_); }
    ClosingControl(const ClosingControl&) = delete;
    ClosingControl& operator=(const ClosingControl&) = delete;

  private:
    Listeners listeners_;
};

// A control whose command is inherited from a helper library's base.
class BroadcastingControl : public Broadcaster
{
};

// Closes whatever dialog the loop runs, so that the plant returns.
void Soon(const std::function<void()>& run)
{
    // The run is posted with qApp as context, 20 ms later, and so fires inside whatever loop the
    // plant has started.
    QTimer::singleShot(20, qApp, run);
}

void CloseWhateverIsUp()
{
    // This must be armed before the blocking call, because that call does not return until
    // something closes what it shows.
    Soon([] {
        // An open menu is a popup and is closed first; otherwise a modal widget that is a QDialog,
        // message and input boxes included, is rejected, which ends its exec. If neither is up,
        // nothing happens.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        else if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
}

void QuitSoon(QEventLoop& loop)
{
    // A 1 ms quit tied to the loop, queued before exec so the loop has something that ends it.
    QTimer::singleShot(1, &loop, &QEventLoop::quit);
}

} // namespace

const std::vector<ControlPlant>& ClientCallPlants()
{
    // A function-local static, so the table is built once, on the first call, and returned by
    // reference afterwards.
    static const std::vector<ControlPlant> plants = {
        {"a range-for over a copy of the listeners",
         [](const Listeners& listeners) {
             // Iterates a temporary copy of the list, which lives until the loop ends.
             for (Listener* listener : Listeners(listeners))
                 listener->Changed();
         }},
        {"std::for_each with a lambda",
         [](const Listeners& listeners) {
             std::for_each(listeners.begin(), listeners.end(), [](Listener* each) { each->Changed(); });
         }},
        {"a callback member set up when the control was made",
         [](const Listeners& listeners) { CallbackControl(listeners).Command(); }},
        {"a member pointer through std::invoke",
         [](const Listeners& listeners) {
             // A pointer to the Changed member, applied to each listener by std::invoke.
             void (Listener::*tell)() = &Listener::Changed;
             for (Listener* listener : listeners)
                 std::invoke(tell, listener);
         }},
        {"a macro of the control's", [](const Listeners& listeners) { TELL_ALL(listeners, Changed); }},
        {"a helper of another library walking the list",
         [](const Listeners& listeners) {
             // Item is named explicitly because a lambda is not a std::function, so it could not
             // be deduced from the second argument.
             ForEach<Listener*>(listeners, [](Listener* const& each) { each->Changed(); });
         }},
        {"a template over what to call",
         [](const Listeners& listeners) { TellEach(listeners, [](Listener& each) { each.Changed(); }); }},
        {"a lambda posted to a timer from inside a guard",
         [](const Listeners& listeners) {
             // Only the posting is done inside the guard; the lambda copies the list and runs once
             // the event loop turns, after the plant has returned. The true flag sits on this and
             // the queued plant, both of which call later.
             const uilib::CallOut call(nullptr, nullptr);
             QTimer::singleShot(0, qApp, [listeners] { TellAll(listeners); });
         },
         true},
        {"a queued lambda through QMetaObject::invokeMethod",
         [](const Listeners& listeners) {
             // A queued connection posts the lambda, so it runs from the event loop and not inside
             // this call.
             QMetaObject::invokeMethod(
                 qApp, [listeners] { TellAll(listeners); }, Qt::QueuedConnection);
         },
         true},
        {"a Qt signal connected to a lambda of the control's",
         [](const Listeners& listeners) {
             // sender starts with an empty name, so setting one changes it and emits the signal.
             // The direct connection runs the lambda at once, which makes the reference capture
             // last long enough.
             QObject sender;
             QObject::connect(&sender, &QObject::objectNameChanged, [&] { TellAll(listeners); });
             sender.setObjectName("changed");
         }},
        {"a thread of the control's, joined",
         [](const Listeners& listeners) { std::thread([&] { TellAll(listeners); }).join(); }},
        {"a deferred std::async, its result asked for",
         [](const Listeners& listeners) {
             // A deferred task runs on this thread inside get().
             std::async(std::launch::deferred, [&] { TellAll(listeners); }).get();
         }},
        {"a finaliser made before the guard, run after it closed",
         [](const Listeners& listeners) {
             // tellAtEnd is made before the guard, so it is destroyed after it, and Changed runs
             // with the guard closed.
             const Finally tellAtEnd([&] { TellAll(listeners); });
             const uilib::CallOut call(nullptr, nullptr);
         }},
        {"a guard in an inner block, the call after it",
         [](const Listeners& listeners) {
             {
                 // The guard closes at the brace, before TellAll.
                 const uilib::CallOut call(nullptr, nullptr);
             }
             TellAll(listeners);
         }},
        {"a helper that opened a guard and returned",
         [](const Listeners& listeners) {
             if (ReadyToTell())
                 TellAll(listeners);
         }},
        {"a guard kept on the heap",
         [](const Listeners& listeners) {
             // The heap guard lives until the plant returns, so it stays open through TellAll.
             const auto call = std::make_unique<uilib::CallOut>(nullptr, nullptr);
             TellAll(listeners);
         }},
        {"std::visit over what to tell",
         [](const Listeners& listeners) {
             // front() needs at least one listener. The variant holds the pointer alternative, and
             // the visitor calls Changed only for a pointer.
             std::variant<int, Listener*> target = listeners.front();
             std::visit(
                 [](auto& each) {
                     if constexpr (std::is_pointer_v<std::decay_t<decltype(each)>>)
                         each->Changed();
                 },
                 target);
         }},
        {"the control's destructor", [](const Listeners& listeners) { ClosingControl closing(listeners); }},
        {"a catch handler",
         [](const Listeners& listeners) {
             try {
                 // The handler runs only after the throw has unwound the try block.
                 throw std::runtime_error("no cell there");
             } catch (const std::exception&) {
                 TellAll(listeners);
             }
         }},
        {"a call back in from the client, answered outside a guard",
         [](const Listeners& listeners) {
             const uilib::CallOut call(nullptr, nullptr);
             // Needs at least one listener. When the given function runs is up to that listener's
             // CallBack; the guard is open only until this plant returns.
             listeners.front()->CallBack([&] { TellAll(listeners); });
         }},
        {"a listener list inherited from a helper library's base",
         [](const Listeners& listeners) {
             // The control lives for the whole plant, so the bound call and the listener lambda,
             // which both refer to local state, stay valid.
             BroadcastingControl control;
             control.Listen([&] { listeners.front()->Changed(); });
             // Broadcast is reached through std::bind held in a std::function, one call removed
             // from the plant.
             std::function<void()> command = std::bind(&Broadcaster::Broadcast, &control);
             command();
         }},
    };
    return plants;
}

const std::vector<ControlPlant>& LoopPlants()
{
    // Built once, like the client-call table.
    static const std::vector<ControlPlant> plants = {
        {"a QEventLoop of the control's own",
         [](const Listeners&) {
             QEventLoop loop;
             // The quit is queued before exec, so the loop ends after about 1 ms.
             QuitSoon(loop);
             loop.exec();
         }},
        {"QCoreApplication::processEvents", [](const Listeners&) { QCoreApplication::processEvents(); }},
        {"processEvents with flags and a time limit",
         [](const Listeners&) { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5); }},
        {"the dispatcher asked directly",
         [](const Listeners&) {
             // Asks the current thread's dispatcher directly, bypassing QCoreApplication.
             QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);
         }},
        {"QDialog::exec",
         [](const Listeners&) {
             QDialog dialog;
             // Arming comes before exec; the parentless dialog is found as the active modal widget
             // and rejected.
             CloseWhateverIsUp();
             dialog.exec();
         }},
        {"QMenu::exec",
         [](const Listeners&) {
             QMenu menu;
             menu.addAction("Copy");
             CloseWhateverIsUp();
             // The menu pops up at screen point (10, 10) and is closed as the active popup.
             menu.exec(QPoint(10, 10));
         }},
        {"QMessageBox::information",
         [](const Listeners&) {
             CloseWhateverIsUp();
             QMessageBox::information(nullptr, "Grid", "Copied");
         }},
        {"an alias of QMessageBox",
         [](const Listeners&) {
             using Ask = QMessageBox;
             CloseWhateverIsUp();
             Ask::question(nullptr, "Grid", "Copy?");
         }},
        {"QInputDialog::getInt",
         [](const Listeners&) {
             CloseWhateverIsUp();
             QInputDialog::getInt(nullptr, "Grid", "Rows");
         }},
        {"QColorDialog::getColor",
         [](const Listeners&) {
             CloseWhateverIsUp();
             QColorDialog::getColor();
         }},
        {"a modal QProgressDialog told its progress",
         [](const Listeners&) {
             // The range is 0 to 2, so setValue(2) reaches the maximum. No closer is armed because
             // setValue never waits for the user.
             QProgressDialog progress("Copying", "Stop", 0, 2);
             // Only a modal progress dialog processes events inside setValue, which is the loop
             // this plant shows.
             progress.setWindowModality(Qt::ApplicationModal);
             progress.setMinimumDuration(0);
             progress.setValue(1);
             progress.setValue(2);
         }},
        {"the forms layer's DoEvents", [](const Listeners&) { forms::DoEvents(); }},
        {"the forms layer's MsgBox", [](const Listeners&) { forms::MsgBox("Copied", 0, "Grid"); }},
        {"a helper of another library that waits", [](const Listeners&) { WaitFor(1); }},
        {"a loop in a lambda posted to a timer",
         [](const Listeners&) { QTimer::singleShot(0, qApp, [] { QCoreApplication::processEvents(); }); },
         true},
        {"a loop in a finaliser's destructor",
         [](const Listeners&) { const Finally atEnd([] { QCoreApplication::processEvents(); }); }},
        {"a loop under a call out the control opened itself",
         [](const Listeners&) {
             const uilib::CallOut call(nullptr, nullptr);
             // The loop runs while the control's own guard is open.
             QCoreApplication::processEvents();
         }},
        {"a loop kept in a std::function",
         [](const Listeners&) {
             // The pump sits behind a std::function and is called at once.
             const std::function<void()> pump = [] { QCoreApplication::processEvents(); };
             pump();
         }},
        {"a QEventLoop on the heap",
         [](const Listeners&) {
             const auto loop = std::make_unique<QEventLoop>();
             QuitSoon(*loop);
             // The quit is queued before exec, as with the loop kept on the stack.
             loop->exec();
         }},
        {"the posted events sent by hand", [](const Listeners&) { QCoreApplication::sendPostedEvents(); }},
        {"the deferred deletions sent by hand",
         [](const Listeners&) { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }},
        {"a call back in from the client that runs a loop",
         [](const Listeners& listeners) {
             const uilib::CallOut call(nullptr, nullptr);
             // Needs at least one listener; the loop runs only if that listener's CallBack calls
             // what it is given.
             listeners.front()->CallBack([] { QCoreApplication::processEvents(); });
         }},
    };
    // Returned by reference, so callers must not keep copies expecting a different table.
    return plants;
}

} // namespace spelling
