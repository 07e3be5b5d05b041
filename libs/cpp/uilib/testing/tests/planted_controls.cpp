/*
 * Implements the control double and the table of loops it can be asked to run. Each function in
 * the anonymous namespace starts one kind of event loop or modal UI over the control's window, and
 * kLoops pairs each with its spelling; its last three entries are the scripted ones. Control owns
 * an identity and its own window. The constructor shows the window and registers it with
 * CallOut::SetControl, and the destructor undoes that registration. Every way into the control
 * ends by calling a Loop's function with the window: at once, from a mouse press, from a timer,
 * inside RunModal, or under a call out. Loops that wait for the user return only when what they
 * show is closed.
 */
#include "planted_controls.h"

#include "com/tests/counted_client.h"
#include "uilib/control/call_out.h"
#include "uilib/control/run_modal.h"

#include "forms/dialogs.h"
#include "forms/form.h"
#include "ruzo_zedu/lib/error_layer.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>

#include <utility>

namespace planted
{

namespace
{

// The loops. Those that wait for the user end when the test closes what they show.

void EventLoop(QWidget&)
{
    // The zero-delay quit is queued before exec, so the loop turns once and ends.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

void LoopProcessesEvents(QWidget&)
{
    // processEvents on a local loop handles what is pending and returns; exec is never called.
    QEventLoop loop;
    loop.processEvents();
}

void PendingEvents(QWidget&)
{
    QCoreApplication::processEvents();
}

void PendingEventsForAWhile(QWidget&)
{
    // Processes events for at most 10 ms.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void ApplicationPendingEvents(QWidget&)
{
    qApp->processEvents();
}

void PendingEventsBehindAFunction(QWidget&)
{
    // The call goes through a std::function, one call removed from the plant's own function.
    const std::function<void()> pending = [] { QCoreApplication::processEvents(); };
    pending();
}

void DialogOpenedAndWaitedFor(QWidget& window)
{
    QDialog dialog(&window);
    QEventLoop loop;
    // The signal is connected before open, so the loop quits however the dialog finishes.
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.open();
    loop.exec();
}

void Menu(QWidget& window)
{
    QMenu menu(&window);
    menu.addAction("Copy");
    // Shown at a point inside the window, mapped to screen coordinates; exec returns once the menu
    // closes.
    menu.exec(window.mapToGlobal(QPoint(1, 1)));
}

void MenuOfActions(QWidget& window)
{
    QAction copy("Copy");
    // The action lives in this frame for the whole exec call.
    QMenu::exec({&copy}, window.mapToGlobal(QPoint(1, 1)), nullptr, &window);
}

void Information(QWidget& window)
{
    QMessageBox::information(&window, "Planted", "Information");
}

void Warning(QWidget& window)
{
    QMessageBox::warning(&window, "Planted", "Warning");
}

void Critical(QWidget& window)
{
    QMessageBox::critical(&window, "Planted", "Critical");
}

void Question(QWidget& window)
{
    QMessageBox::question(&window, "Planted", "Question");
}

void About(QWidget& window)
{
    QMessageBox::about(&window, "Planted", "About");
}

void AboutQt(QWidget& window)
{
    QMessageBox::aboutQt(&window);
}

void BoxOfItsOwn(QWidget& window)
{
    QMessageBox box(QMessageBox::Warning, "Planted", "A box of its own", QMessageBox::Ok, &window);
    box.exec();
}

using Notice = QMessageBox;
void BoxByAnotherName(QWidget& window)
{
    Notice::warning(&window, "Planted", "By another name");
}

void BoxThroughAPointer(QWidget& window)
{
    // The pointer's type names the five-argument overload, so taking the address picks that one.
    QMessageBox::StandardButton (*const show)(QWidget*, const QString&, const QString&,
                                              QMessageBox::StandardButtons, QMessageBox::StandardButton) =
        &QMessageBox::critical;
    // Default arguments do not carry through a function pointer, so Ok and NoButton are passed
    // explicitly.
    show(&window, "Planted", "Through a pointer", QMessageBox::Ok, QMessageBox::NoButton);
}

void TextAsked(QWidget& window)
{
    QInputDialog::getText(&window, "Planted", "Name");
}

void NumberAsked(QWidget& window)
{
    QInputDialog::getInt(&window, "Planted", "Count");
}

void ColourAsked(QWidget& window)
{
    // DontUseNativeDialog shows Qt's own widget dialog instead of the platform's.
    QColorDialog::getColor(Qt::red, &window, "Planted", QColorDialog::DontUseNativeDialog);
}

void FontAsked(QWidget& window)
{
    bool chosen = false;
    // chosen receives whether a font was picked; its value is not read.
    QFontDialog::getFont(&chosen, &window);
}

void FileAsked(QWidget& window)
{
    QFileDialog::getOpenFileName(&window, "Planted", QString(), QString(), nullptr,
                                 QFileDialog::DontUseNativeDialog);
}

void ProgressShown(QWidget& window)
{
    QProgressDialog progress("Working", QString(), 0, 10, &window);
    progress.setWindowModality(Qt::ApplicationModal);
    // A zero minimum duration shows the dialog on the first setValue instead of after a delay.
    progress.setMinimumDuration(0);
    progress.setValue(1); // shows it
    progress.setValue(2); // lets pending events run, as a modal progress does
}

void FormsPendingEvents(QWidget&)
{
    forms::DoEvents();
}

void FormsMessageBox(QWidget&)
{
    forms::MsgBox("A box of the forms layer", forms::msg::OkOnly, "Planted");
}

void FormsMessageBoxScripted(QWidget&)
{
    forms::MsgBox("A box a test's script answers", forms::msg::YesNo, "Planted");
}

void ModalForm(QWidget&)
{
    forms::Form form("frmPlanted", 2000, 1000);
    form.ShowModal();
}

void ErrorLayerBox(QWidget& window)
{
    ShowErrorMessageBox(&window, u"Planted", _com_error(E_FAIL));
}

// The tests take the first 12 entries as unscripted ways, and only the last three are scripted, so
// entries should be added with that order in mind.
const Loop kLoops[] = {
    {"QEventLoop::exec", EventLoop},
    {"QEventLoop::processEvents", LoopProcessesEvents},
    {"QCoreApplication::processEvents", PendingEvents},
    {"QCoreApplication::processEvents for a while", PendingEventsForAWhile},
    {"processEvents of the application object", ApplicationPendingEvents},
    {"processEvents behind a std::function", PendingEventsBehindAFunction},
    {"QDialog::exec", RunDialog},
    {"QDialog::open and a QEventLoop until it finishes", DialogOpenedAndWaitedFor},
    {"QMenu::exec", Menu},
    {"QMenu::exec of a list of actions", MenuOfActions},
    {"QMessageBox::information", Information},
    {"QMessageBox::warning", Warning},
    {"QMessageBox::critical", Critical},
    {"QMessageBox::question", Question},
    {"QMessageBox::about", About},
    {"QMessageBox::aboutQt", AboutQt},
    {"a QMessageBox of its own", BoxOfItsOwn},
    {"QMessageBox by another name", BoxByAnotherName},
    {"QMessageBox::critical through a function pointer", BoxThroughAPointer},
    {"QInputDialog::getText", TextAsked},
    {"QInputDialog::getInt", NumberAsked},
    {"QColorDialog::getColor", ColourAsked},
    {"QFontDialog::getFont", FontAsked},
    {"QFileDialog::getOpenFileName", FileAsked},
    {"a modal QProgressDialog's setValue", ProgressShown},
    {"forms::DoEvents", FormsPendingEvents},
    {"forms::MsgBox", FormsMessageBox},
    {"forms::MsgBox answered by a test's script", FormsMessageBoxScripted, true},
    {"a form's ShowModal run by a test's script", ModalForm, true},
    {"the error layer's ShowErrorMessageBox, answered by a test's script", ErrorLayerBox, true},
};

} // namespace

// kLoops has static storage, so the returned span stays valid for the whole program.
std::span<const Loop> Loops()
{
    return kLoops;
}

// exec returns only when the dialog is closed.
void RunDialog(QWidget& window)
{
    QDialog dialog(&window);
    dialog.exec();
}

// The control's identity: counted, never freed by its count (the double owns it).
class Control::Identity final : public comtest::CountedClient<IUnknown>
{
};

class Control::OwnWindow final : public QWidget
{
  public:
    // Set by OnPress, and null when nothing is armed.
    const Loop* armed = nullptr;

  protected:
    void mousePressEvent(QMouseEvent*) override
    {
        // std::exchange clears armed before the loop runs, so each arming runs once and a press
        // made during the loop finds nothing armed.
        if (const Loop* loop = std::exchange(armed, nullptr))
            loop->run(*this);
    }
};

Control::Control() : identity_(std::make_unique<Identity>()), window_(std::make_unique<OwnWindow>())
{
    // The window is given a size and shown, so a test click can land on it and dialogs have a
    // visible parent.
    window_->resize(200, 100);
    window_->show();
    // Registers the window with this control's identity.
    uilib::CallOut::SetControl(*window_, identity_.get());
}

Control::~Control()
{
    // The registration is removed first, then the window is destroyed, then the identity is
    // reported gone. identity_ itself is freed only after this body ends.
    uilib::CallOut::SetControl(*window_, nullptr);
    window_.reset();
    uilib::CallOut::ControlGone(identity_.get());
}

QWidget& Control::Window()
{
    return *window_;
}

void Control::Command(const Loop& loop)
{
    loop.run(*window_);
}

void Control::OnPress(const Loop& loop)
{
    // Only the latest arming counts, so a second OnPress before a click replaces the first. The
    // loop must outlive the press; the table entries are static.
    window_->armed = &loop;
}

void Control::Later(const Loop& loop)
{
    // Captures the loop by reference. With the window as context, the timer is dropped if the
    // window is destroyed before it fires.
    QTimer::singleShot(0, window_.get(), [this, &loop] { loop.run(*window_); });
}

void Control::ThroughRunner(const Loop& loop, bool overWindow)
{
    // When overWindow is false, RunModal gets no parent, but the loop is still run over the
    // window.
    uilib::RunModal(overWindow ? window_.get() : nullptr, [&] {
        loop.run(*window_);
        return true;
    });
}

void Control::MessageThroughRunner()
{
    uilib::RunMessageBox(window_.get(), "Through the runner", forms::msg::OkOnly, "Planted");
}

void Control::InsideCallOut(const Loop& loop)
{
    // The call out stays open across the loop's run.
    const uilib::CallOut call(*window_);
    loop.run(*window_);
}

void Control::InsideCallOutOfNoControl(const Loop& loop)
{
    // This call out names no control and no window.
    const uilib::CallOut call(nullptr, nullptr);
    loop.run(*window_);
}

void Control::InsideCallOutKeptOnTheHeap(const Loop& loop)
{
    // The heap call out lives until kept leaves scope, so it stays open across the loop.
    const auto kept = std::make_unique<uilib::CallOut>(*window_);
    loop.run(*window_);
}

void Control::RaiseEvent(const std::function<void()>& client)
{
    // The client's function runs inside a call out of the window.
    const uilib::CallOut call(*window_);
    client();
}

} // namespace planted
