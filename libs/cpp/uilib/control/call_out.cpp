#include "uilib/control/call_out.h"

#include "com/object.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace uilib
{

namespace calls
{
RecentEntry recentEntries[kRecentEntries];
const CallOut* innermost = nullptr;
int runningWindows = 0;
int heldDeletions = 0;
} // namespace calls

namespace
{
using calls::ControlEntry;
using calls::WindowEntry;

// Holds a reference until its deferred deletion.
class ReleaseLater final : public QObject
{
  public:
    explicit ReleaseLater(IUnknown* taken) { held_.Attach(taken); }

  private:
    CComPtr<IUnknown> held_;
};

// The fields of an ObjectRoot that tell whose count its reference count is.
struct RootFields : com::ObjectRoot {
    static constexpr auto refs = &RootFields::refs_;
    static constexpr auto outer = &RootFields::outer_;
};

// The reference count of an object com::Create made on its own (not aggregated) is its
// ObjectRoot's, which its AddRef and Release only change (Release deleting the object at
// none): the outermost call out of such a control takes and drops its reference there, with
// no call either way and no asking twice whether it holds the last one. Null for any other
// object.
std::atomic<ULONG>* DirectCount(IUnknown* object)
{
    auto* root = dynamic_cast<com::ObjectRoot*>(object);
    return root && !(root->*RootFields::outer) ? &(root->*RootFields::refs) : nullptr;
}

// The windows watched and the controls known. A window is watched from its first call out
// or message, or from when it becomes a control's: its end, and its parents (each watched
// once, however many windows lie inside it) for whether one going would take a running window
// with it. A parent a window moves into is watched as it moves.
class Bookkeeping final : public QObject
{
  public:
    WindowEntry& Entry(const QWidget& window)
    {
        std::unique_ptr<WindowEntry>& slot = windows_[&window];
        if (!slot) {
            auto* widget = const_cast<QWidget*>(&window);
            slot = std::make_unique<WindowEntry>(WindowEntry{widget});
            Watch(widget);
        }
        calls::recentEntries[calls::RecentSlot(&window)] = {&window, slot.get()};
        return *slot;
    }
    WindowEntry* Find(const QWidget& window) const
    {
        const auto found = windows_.find(&window);
        return found == windows_.end() ? nullptr : found->second.get();
    }
    ControlEntry* FindControl(const IUnknown* control) const
    {
        const auto found = controls_.find(control);
        return found == controls_.end() ? nullptr : found->second.get();
    }

    void Bury(WindowEntry& entry)
    {
        std::erase_if(destroyedRunning_, [&](const auto& held) { return held.get() == &entry; });
    }

    void SetControl(const QWidget& window, IUnknown* control)
    {
        if (!control) {
            if (WindowEntry* entry = Find(window))
                Forget(*entry);
            return;
        }
        std::unique_ptr<ControlEntry>& slot = controls_[control];
        if (!slot)
            slot = std::make_unique<ControlEntry>(ControlEntry{control, DirectCount(control)});
        Entry(window).control = slot.get();
    }

    void ControlGone(const IUnknown* control)
    {
        const auto found = controls_.find(control);
        if (found == controls_.end())
            return;
        for (const auto& [window, entry] : windows_)
            if (entry->control == found->second.get())
                entry->control = nullptr;
        for (const auto& entry : destroyedRunning_)
            if (entry->control == found->second.get())
                entry->control = nullptr;
        controls_.erase(found);
    }

    // Whether a call out or message runs in the window, in a window inside it or in one
    // around it.
    bool RunsInOrAround(const QWidget& window) const
    {
        if (calls::runningWindows == 0)
            return false;
        for (const auto& [widget, entry] : windows_)
            if (entry->running > 0 &&
                (widget == &window || window.isAncestorOf(widget) || widget->isAncestorOf(&window)))
                return true;
        return false;
    }

    void HoldDeletion(QWidget& window)
    {
        held_.emplace_back(&window);
        calls::heldDeletions = int(held_.size());
    }
    void ReleaseHeldDeletions()
    {
        for (size_t i = 0; i < held_.size();) {
            QWidget* window = held_[i];
            if (window && RunsInOrAround(*window)) {
                ++i;
                continue;
            }
            held_.erase(held_.begin() + std::ptrdiff_t(i));
            if (window)
                window->deleteLater();
        }
        calls::heldDeletions = int(held_.size());
    }

    bool Running(const QWidget& window) const
    {
        if (calls::runningWindows == 0)
            return false;
        for (const auto& [widget, entry] : windows_)
            if (entry->running > 0 && (widget == &window || window.isAncestorOf(widget)))
                return true;
        return false;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ParentChange)
            Watch(static_cast<QWidget*>(watched)->parentWidget());
        return false;
    }

  private:
    // Watches `from` and its parents. Every parent of a widget watched is watched too, and
    // stays so as parents change: the first one already watched ends the walk.
    void Watch(QWidget* from)
    {
        for (QWidget* widget = from; widget; widget = widget->parentWidget()) {
            if (!watched_.insert(widget).second)
                return;
            widget->installEventFilter(this);
            connect(widget, &QObject::destroyed, this, [this, widget] { Gone(widget); });
        }
    }

    // A watched widget is being destroyed (still a QWidget: its destructor tells this before it
    // deletes its children).
    void Gone(QWidget* widget)
    {
        watched_.erase(widget);
        LeaveDyingParent(widget);
        const auto found = windows_.find(widget);
        if (found == windows_.end())
            return;
        std::unique_ptr<WindowEntry> entry = std::move(found->second);
        windows_.erase(found);
        if (calls::RecentEntry& recent = calls::recentEntries[calls::RecentSlot(widget)];
            recent.window == widget)
            recent = {};
        // A window Qt deletes is no longer its control's.
        Forget(*entry);
        entry->window = nullptr;
        if (entry->running > 0) {
            destroyedRunning_.push_back(std::move(entry));
            // What a held window waited for may have been this one.
            if (calls::heldDeletions)
                ReleaseHeldDeletions();
        }
    }

    // Qt deletes a widget's children with it, so a parent destroyed meanwhile (a client ending
    // its own container, or moving a window into one it then deletes) would free a running
    // window under the command: the outermost running window inside the dying parent leaves it
    // first, hidden, and lives on until its control ends it (or, if no control holds it any
    // more, once back in the event loop).
    void LeaveDyingParent(QWidget* parent)
    {
        if (calls::runningWindows == 0)
            return;
        std::vector<QPointer<QWidget>> leaving;
        for (const auto& [widget, entry] : windows_) {
            if (entry->running == 0 || widget == parent || !parent->isAncestorOf(widget))
                continue;
            QWidget* outermost = entry->window;
            for (QWidget* up = outermost->parentWidget(); up && up != parent; up = up->parentWidget())
                if (const WindowEntry* around = Find(*up); around && around->running > 0)
                    outermost = up;
            leaving.emplace_back(outermost);
        }
        for (const QPointer<QWidget>& window : leaving) {
            if (!window || !parent->isAncestorOf(window))
                continue; // gone already, or left with a running window around it
            window->hide();
            window->setParent(nullptr);
            const WindowEntry* entry = Find(*window);
            if (!entry || !entry->control)
                window->deleteLater();
        }
    }

    void Forget(WindowEntry& entry)
    {
        if (entry.control) {
            ++entry.control->endings;
            entry.control = nullptr;
        }
    }

    std::unordered_map<const QWidget*, std::unique_ptr<WindowEntry>> windows_;
    std::unordered_map<const IUnknown*, std::unique_ptr<ControlEntry>> controls_;
    std::unordered_set<const QWidget*> watched_;
    // Entries of windows destroyed while something still ran in them.
    std::vector<std::unique_ptr<WindowEntry>> destroyedRunning_;
    // Windows whose deletion waits for what runs in or around them.
    std::vector<QPointer<QWidget>> held_;
};

// Never destroyed: windows may still be watched when the process ends. It watches the GUI
// thread's windows, whichever thread asked first.
Bookkeeping& Book()
{
    static Bookkeeping* const book = [] {
        auto* made = new Bookkeeping;
        if (const QCoreApplication* application = QCoreApplication::instance())
            made->moveToThread(application->thread());
        return made;
    }();
    return *book;
}

} // namespace

namespace calls
{

WindowEntry& WatchedEntry(const QWidget& window)
{
    return Book().Entry(window);
}

void Bury(WindowEntry& entry)
{
    Book().Bury(entry);
}

void ReleaseHeldDeletions()
{
    Book().ReleaseHeldDeletions();
}

void LetGoLast(IUnknown* control, bool probe)
{
    if (probe) {
        control->AddRef();
        if (control->Release() > 1) {
            control->Release();
            return;
        }
    }
    // The client let the control go meanwhile: the command that called out still runs in it,
    // which therefore goes once back in the event loop, not under it.
    if (QCoreApplication::instance())
        (new ReleaseLater(control))->deleteLater();
    else
        control->Release();
}

} // namespace calls

void CallOut::OpenByIdentity(IUnknown* control)
{
    if (ControlEntry* entry = Book().FindControl(control)) {
        Open(*entry);
        return;
    }
    unrecorded_ = control;
    control->AddRef();
}

void CallOut::CloseUnrecorded()
{
    calls::LetGoLast(unrecorded_, true);
}

bool CallOut::UnrecordedWindowEnded() const
{
    // A window the control got since and ended.
    const ControlEntry* entry = Book().FindControl(unrecorded_);
    return entry && entry->endings != 0;
}

void CallOut::SetControl(const QWidget& window, IUnknown* control)
{
    Book().SetControl(window, control);
}

bool CallOut::HasControl(const QWidget& window)
{
    const WindowEntry* entry = Book().Find(window);
    return entry && entry->control;
}

void CallOut::ControlGone(const IUnknown* control)
{
    Book().ControlGone(control);
}

bool CallOut::Running(const QWidget& window)
{
    return Book().Running(window);
}

bool CallOut::HoldDeletion(QWidget& window, const QEvent& event)
{
    if (event.type() != QEvent::DeferredDelete || !Book().RunsInOrAround(window))
        return false;
    // A nested loop delivers a deletion asked for deeper in it while the command that called
    // out still runs over the window: it is asked for again once the command is over.
    Book().HoldDeletion(window);
    return true;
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

} // namespace uilib
