#include "uilib/control/call_out.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace uilib
{

namespace
{
// Holds a reference until its deferred deletion.
class ReleaseLater final : public QObject
{
  public:
    explicit ReleaseLater(CComPtr<IUnknown> held) : held_(std::move(held)) {}

  private:
    CComPtr<IUnknown> held_;
};

class RunningWindow;

// How many calls out and messages run in each window now, and the watch over its parents; a
// window leaves the table with the last of them, or as it is destroyed.
struct Running {
    int depth = 0;
    std::unique_ptr<RunningWindow> watch;
};
std::unordered_map<const QWidget*, Running>& Depths()
{
    static std::unordered_map<const QWidget*, Running> depths;
    return depths;
}
// The control of each window, while the window is its.
std::unordered_map<const QWidget*, IUnknown*>& Controls()
{
    static std::unordered_map<const QWidget*, IUnknown*> controls;
    return controls;
}
// How many windows each living control has seen end; only the change across a call counts.
std::unordered_map<const IUnknown*, uint64_t>& Endings()
{
    static std::unordered_map<const IUnknown*, uint64_t> endings;
    return endings;
}

void ForgetControlOf(const QWidget* window)
{
    const auto found = Controls().find(window);
    if (found == Controls().end())
        return;
    IUnknown* was = found->second;
    Controls().erase(found);
    ++Endings()[was];
}

// Whether a call out or message runs in the window, in a window inside it or in one around it.
bool RunsInOrAround(const QWidget& window)
{
    for (const auto& [running, entry] : Depths())
        if (entry.depth > 0 &&
            (running == &window || window.isAncestorOf(running) || running->isAncestorOf(&window)))
            return true;
    return false;
}
// Windows whose deletion waits for the calls out and messages running in or around them.
std::vector<QPointer<QWidget>>& HeldDeletions()
{
    static std::vector<QPointer<QWidget>> held;
    return held;
}
// Deletes, once back in the event loop, every held window nothing runs in or around any more.
void ReleaseHeldDeletions()
{
    auto& held = HeldDeletions();
    for (size_t i = 0; i < held.size();) {
        QWidget* window = held[i];
        if (window && RunsInOrAround(*window)) {
            ++i;
            continue;
        }
        held.erase(held.begin() + std::ptrdiff_t(i));
        if (window)
            window->deleteLater();
    }
}

bool IsRunning(const QWidget* window)
{
    const auto found = Depths().find(window);
    return found != Depths().end() && found->second.depth > 0;
}

// Watches the parents of a window a call out or message runs in. Qt deletes a widget's
// children with it, so a parent destroyed meanwhile (a client ending its own container, or
// moving the window into one it then deletes) would free the window under the command: the
// outermost running window inside the dying parent leaves it first, hidden, and lives on
// until its control ends it (or, if no control holds it any more, once back in the event loop).
class RunningWindow final : public QObject
{
  public:
    explicit RunningWindow(QWidget& window) : window_(&window) { WatchParents(); }

  protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ParentChange)
            WatchParents();
        return false;
    }

  private:
    void WatchParents()
    {
        if (!window_)
            return;
        window_->installEventFilter(this);
        for (QWidget* parent = window_->parentWidget(); parent; parent = parent->parentWidget()) {
            if (std::find(watched_.begin(), watched_.end(), parent) != watched_.end())
                continue;
            watched_.emplace_back(parent);
            parent->installEventFilter(this);
            connect(parent, &QObject::destroyed, this, [this, parent] { ParentGoing(parent); });
        }
    }

    void ParentGoing(QWidget* parent)
    {
        // Still a QWidget: its destructor emits this before deleting its children.
        if (!window_ || !parent->isAncestorOf(window_))
            return;
        QWidget* outermost = window_;
        for (QWidget* up = window_->parentWidget(); up && up != parent; up = up->parentWidget())
            if (IsRunning(up))
                outermost = up;
        outermost->hide();
        outermost->setParent(nullptr);
        if (!Controls().count(outermost))
            outermost->deleteLater();
    }

    QPointer<QWidget> window_;
    std::vector<QPointer<QWidget>> watched_;
};

void Enter(const QWidget* window)
{
    if (!window)
        return;
    Running& running = Depths()[window];
    if (running.depth++ > 0)
        return;
    auto* widget = const_cast<QWidget*>(window);
    running.watch = std::make_unique<RunningWindow>(*widget);
    // An entry never outlives its window: a window Qt deletes is no longer running anywhere.
    QObject::connect(widget, &QObject::destroyed, running.watch.get(), [window] {
        ForgetControlOf(window);
        Depths().erase(window);
        if (!HeldDeletions().empty())
            ReleaseHeldDeletions();
    });
}
void Leave(const QWidget* window)
{
    if (!window)
        return;
    auto& depths = Depths();
    if (const auto found = depths.find(window); found != depths.end() && --found->second.depth <= 0) {
        depths.erase(found);
        if (!HeldDeletions().empty())
            ReleaseHeldDeletions();
    }
}
IUnknown* ControlOf(const QWidget* window)
{
    const auto found = Controls().find(window);
    return found == Controls().end() ? nullptr : found->second;
}
uint64_t EndingsOf(const IUnknown* control)
{
    const auto found = Endings().find(control);
    return found == Endings().end() ? 0 : found->second;
}
} // namespace

CallOut::CallOut(const QWidget& window) : window_(&window), control_(ControlOf(&window))
{
    Enter(window_);
    endedBefore_ = EndingsOf(control_.get());
}

CallOut::CallOut(IUnknown* control, const QWidget* window) : window_(window), control_(control)
{
    Enter(window_);
    endedBefore_ = EndingsOf(control_.get());
}

CallOut::~CallOut()
{
    Leave(window_);
    if (!control_)
        return;
    // The client let the control go meanwhile, and this (the outermost call out) holds the
    // last reference: the command that called out is still running in the control, which
    // therefore goes once back in the event loop, not under it.
    control_->AddRef();
    if (control_->Release() == 1 && QCoreApplication::instance()) {
        auto* holder = new ReleaseLater(std::move(control_));
        holder->deleteLater();
        return;
    }
    control_.Release();
}

bool CallOut::WindowEnded() const
{
    return control_ && EndingsOf(control_.get()) != endedBefore_;
}

void CallOut::SetControl(const QWidget& window, IUnknown* control)
{
    if (!control) {
        ForgetControlOf(&window);
        return;
    }
    const auto [entry, added] = Controls().insert({&window, control});
    entry->second = control;
    if (added) {
        // A window Qt deletes (with a parent the client destroyed) is no longer its control's.
        const QWidget* key = &window;
        QObject::connect(&window, &QObject::destroyed, [key] { ForgetControlOf(key); });
    }
}

bool CallOut::HasControl(const QWidget& window)
{
    return ControlOf(&window) != nullptr;
}

void CallOut::ControlGone(const IUnknown* control)
{
    Endings().erase(control);
}

bool CallOut::Running(const QWidget& window)
{
    for (const auto& [running, entry] : Depths())
        if (entry.depth > 0 && (running == &window || window.isAncestorOf(running)))
            return true;
    return false;
}

void CallOut::EndWindow(QWidget* window)
{
    if (!window)
        return;
    const bool running = Running(*window);
    SetControl(*window, nullptr);
    if (running) {
        // Out of its parent too, so that the parent's end does not delete it under the command.
        window->hide();
        window->setParent(nullptr);
        window->deleteLater();
    } else {
        delete window;
    }
}

bool CallOut::HoldDeletion(QWidget& window, const QEvent& event)
{
    if (event.type() != QEvent::DeferredDelete || !RunsInOrAround(window))
        return false;
    // A nested loop delivers a deletion asked for deeper in it while the command that called
    // out still runs over the window: it is asked for again once the command is over.
    HeldDeletions().emplace_back(&window);
    return true;
}

WindowMessage::WindowMessage(const QWidget& window) : window_(&window)
{
    Enter(window_);
}

WindowMessage::~WindowMessage()
{
    Leave(window_);
}

} // namespace uilib
