#pragma once
// What the guard of call outs (call_out.h) keeps of the windows and controls it watches, and
// the part of a call out that runs on every call: inline, so that a guard around a call per
// cell costs a few counter updates and, for the outermost one of a control, one reference of
// it. Only call_out.h and call_out.cpp use this.
#include "com/interfaces.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class QWidget;

namespace uilib
{
class CallOut;
}

namespace uilib::calls
{

// A control that holds (or held) a window.
struct ControlEntry {
    IUnknown* identity;
    // Its reference count, where it is one this may change directly (an object com::Create
    // made on its own); else null, and the control is asked by AddRef and Release. A control
    // and its windows are the GUI thread's alone, as this bookkeeping is: no other thread
    // changes the count while a call out of the control runs, so the guard's reference is
    // counted with a plain read and write (a locked change of the count each way would cost
    // what a whole deferred cell read costs).
    std::atomic<ULONG>* count;
    // Its call outs running now: the outermost holds a reference of the control.
    int open = 0;
    // How many of its windows have ended; only the change across a call counts.
    uint64_t endings = 0;
};

// A window that has run a call out or a message, or become a control's: watched from then
// on, for as long as it lives.
struct WindowEntry {
    // Null once Qt destroyed the window: the entry lives on while something still runs in it.
    QWidget* window;
    // Call outs and messages running in it now.
    int running = 0;
    // The control that holds it now.
    ControlEntry* control = nullptr;
};

// The entries found last, by window: a command calls out of the same window or two (the grid
// window, the control's own) cell after cell.
struct RecentEntry {
    const QWidget* window = nullptr;
    WindowEntry* entry = nullptr;
};
inline constexpr size_t kRecentEntries = 16;
extern RecentEntry recentEntries[kRecentEntries];
inline size_t RecentSlot(const QWidget* window)
{
    const auto at = reinterpret_cast<uintptr_t>(window);
    return ((at >> 4) ^ (at >> 9)) % kRecentEntries;
}

// The innermost guard open now, how many windows something runs in now, and how many
// windows' deletions wait for what runs in or around them (CallOut::HoldDeletion).
extern const CallOut* innermost;
extern int runningWindows;
extern int heldDeletions;

// The window's entry, made and watched the first time.
WindowEntry& WatchedEntry(const QWidget& window);
inline WindowEntry& EntryOf(const QWidget& window)
{
    const RecentEntry& recent = recentEntries[RecentSlot(&window)];
    return recent.window == &window ? *recent.entry : WatchedEntry(window);
}

// The entry of a window destroyed while something ran in it, once nothing does any more.
void Bury(WindowEntry& entry);
// Asks again, once back in the event loop, for the deletion of every held window nothing runs
// in or around any more.
void ReleaseHeldDeletions();

inline void Started(WindowEntry& entry)
{
    if (entry.running++ == 0)
        ++runningWindows;
}
inline void Finished(WindowEntry& entry)
{
    if (--entry.running > 0)
        return;
    --runningWindows;
    if (!entry.window)
        Bury(entry);
    if (heldDeletions)
        ReleaseHeldDeletions();
}

// The reference the outermost call out of a control holds.
inline void TakeReference(ControlEntry& control)
{
    if (control.count)
        control.count->store(control.count->load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    else
        control.identity->AddRef();
}
// Lets go of a reference a call out held when it may be the last one: not under the command.
void LetGoLast(IUnknown* control, bool probe);
inline void LetGoReference(ControlEntry& control)
{
    if (!control.count) {
        LetGoLast(control.identity, true);
        return;
    }
    // Dropped here unless it is the last one: the object is never deleted from here.
    if (const ULONG count = control.count->load(std::memory_order_relaxed); count > 1)
        control.count->store(count - 1, std::memory_order_relaxed);
    else
        LetGoLast(control.identity, false);
}

} // namespace uilib::calls
