#include "uilib/control/call_out.h"

#include <QCoreApplication>
#include <QWidget>

#include <unordered_map>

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

// How many calls out and messages run in each window now; a window leaves the table with the
// last of them, before it can be deleted.
std::unordered_map<const QWidget*, int>& Depths()
{
    static std::unordered_map<const QWidget*, int> depths;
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

void Enter(const QWidget* window)
{
    if (window)
        ++Depths()[window];
}
void Leave(const QWidget* window)
{
    if (!window)
        return;
    auto& depths = Depths();
    if (const auto found = depths.find(window); found != depths.end() && --found->second <= 0)
        depths.erase(found);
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
    if (control) {
        Controls()[&window] = control;
        return;
    }
    const auto found = Controls().find(&window);
    if (found == Controls().end())
        return;
    IUnknown* was = found->second;
    Controls().erase(found);
    ++Endings()[was];
}

void CallOut::ControlGone(const IUnknown* control)
{
    Endings().erase(control);
}

bool CallOut::Running(const QWidget& window)
{
    for (const auto& [running, depth] : Depths())
        if (depth > 0 && (running == &window || window.isAncestorOf(running)))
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
        window->hide();
        window->deleteLater();
    } else {
        delete window;
    }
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
