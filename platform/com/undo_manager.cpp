// The undo manager: two stacks of units, most recent last. Undoing takes units off the undo
// stack and runs them; what they add meanwhile goes onto the redo stack, and the other way
// round for redoing. A new step the user makes clears the redo stack. Parent units opened
// on the manager collect the units added while they are open and join the stack as one step
// when they are closed with commit.
//
// The units are clients' objects, and their QueryInterface, AddRef and Release may come back
// into the manager and change the stacks. So the stacks hold SharedRefs: a walk goes over a
// copy taken with no unit's code running, a unit is called through a reference of its own, and
// units taken off a stack are released only once the stack is whole again. A unit may also own
// the manager and drop it from inside any of its calls: each member holds the manager for its
// call, and one that succeeds leaves no error a unit set meanwhile.
#include "com/undo.h"

#include "com/callout_lock.h"
#include "com/client_calls.h"
#include "com/enumerator.h"
#include "com/object.h"
#include "com/ptr.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace
{

using Stack = std::vector<com::SharedRef<IOleUndoUnit>>;

class UndoManager : public com::ObjectRoot, public IOleUndoManager
{
  public:
    void* FindInterface(REFIID iid) { return com::FindIn<UndoManager, IOleUndoManager>(this, iid); }

    // Every member that runs a unit's code does it through Calling: a unit may own the
    // manager's last reference and drop it from inside any of its calls.
    HRESULT Open(IOleParentUndoUnit* parent) override
    {
        if (!parent)
            return E_INVALIDARG;
        return Calling([&] {
            if (!enabled_)
                return S_OK;
            if (!open_.empty()) {
                const auto innermost = open_.back();
                return innermost->Open(parent);
            }
            com::SharedRef<IOleParentUndoUnit> opened(parent);
            open_.push_back(std::move(opened));
            return S_OK;
        });
    }
    HRESULT Close(IOleParentUndoUnit* parent, BOOL commit) override
    {
        return Calling([&] {
            if (!enabled_)
                return S_OK;
            if (open_.empty())
                return S_FALSE;
            const auto innermost = open_.back();
            // A parent opened inside the open one closes there.
            if (!com::SameObject(innermost, parent))
                return innermost->Close(parent, commit);
            // Telling the parents apart ran their code, which may have opened or closed
            // parents meanwhile: the one closed is taken out wherever it is now.
            const auto at = std::find_if(open_.rbegin(), open_.rend(),
                                         [&](const auto& held) { return held.get() == innermost.get(); });
            if (at == open_.rend())
                return S_FALSE;
            open_.erase(std::next(at).base());
            if (!commit)
                return S_OK;
            return Push(innermost);
        });
    }
    HRESULT Add(IOleUndoUnit* unit) override
    {
        if (!unit)
            return E_INVALIDARG;
        return Calling([&] {
            if (!enabled_)
                return S_OK;
            if (!open_.empty()) {
                const auto innermost = open_.back();
                return innermost->Add(unit);
            }
            return Push(unit);
        });
    }
    HRESULT GetOpenParentState(DWORD* state) override
    {
        if (!state)
            return E_POINTER;
        *state = UAS_NORMAL;
        return Calling([&] {
            if (open_.empty())
                return S_FALSE;
            const auto innermost = open_.back();
            return innermost->GetParentState(state);
        });
    }
    HRESULT DiscardFrom(IOleUndoUnit* unit) override
    {
        return Calling([&] {
            if (!unit) {
                Drop(undo_);
                Drop(redo_);
                return S_OK;
            }
            // The unit and every older one go.
            for (Stack* stack : {&undo_, &redo_})
                if (const auto found = Find(*stack, unit)) {
                    Drop(*stack, found.get());
                    return S_OK;
                }
            return E_INVALIDARG;
        });
    }
    HRESULT UndoTo(IOleUndoUnit* unit) override
    {
        return Calling([&] { return Run(undo_, Mode::Undoing, unit); });
    }
    HRESULT RedoTo(IOleUndoUnit* unit) override
    {
        return Calling([&] { return Run(redo_, Mode::Redoing, unit); });
    }
    HRESULT EnumUndoable(IEnumOleUndoUnits** units) override
    {
        return Calling([&] { return Enumerate(undo_, units); });
    }
    HRESULT EnumRedoable(IEnumOleUndoUnits** units) override
    {
        return Calling([&] { return Enumerate(redo_, units); });
    }
    HRESULT GetLastUndoDescription(BSTR* description) override
    {
        return Calling([&] { return LastDescription(undo_, description); });
    }
    HRESULT GetLastRedoDescription(BSTR* description) override
    {
        return Calling([&] { return LastDescription(redo_, description); });
    }
    HRESULT Enable(BOOL enable) override
    {
        return Calling([&] {
            if (!open_.empty() || mode_ != Mode::Normal)
                return E_UNEXPECTED;
            enabled_ = enable != FALSE;
            if (!enabled_) {
                Drop(undo_);
                Drop(redo_);
            }
            return S_OK;
        });
    }

  private:
    enum class Mode { Normal, Undoing, Redoing };

    template <class Member> HRESULT Calling(Member&& member)
    {
        return com::CallingClients(static_cast<IOleUndoManager*>(this), std::forward<Member>(member));
    }

    // The unit of `stack` that is `unit`, or none. Telling objects apart asks each for its
    // identity, which is its code: the walk is over a copy, and the unit found is held.
    static com::SharedRef<IOleUndoUnit> Find(const Stack& stack, IOleUndoUnit* unit)
    {
        const Stack held = stack;
        for (const auto& candidate : held)
            if (com::SameObject(candidate, unit))
                return candidate;
        return {};
    }

    // Takes off `stack` the units from the oldest up to `last` (null: all of them), releasing
    // them after the stack is whole again.
    static void Drop(Stack& stack, IOleUndoUnit* last = nullptr)
    {
        auto stop = stack.end();
        if (last) {
            stop = std::find_if(stack.begin(), stack.end(),
                                [last](const auto& held) { return held.get() == last; });
            if (stop == stack.end())
                return; // gone meanwhile
            ++stop;
        }
        Stack gone(std::make_move_iterator(stack.begin()), std::make_move_iterator(stop));
        stack.erase(stack.begin(), stop);
    }

    HRESULT Push(IOleUndoUnit* unit)
    {
        // Undoing files the units that redo the step, redoing those that undo it again.
        Stack& stack = mode_ == Mode::Undoing ? redo_ : undo_;
        if (!stack.empty()) {
            const auto top = stack.back();
            top->OnNextAdd();
        }
        com::SharedRef<IOleUndoUnit> added(unit);
        stack.push_back(std::move(added));
        if (mode_ == Mode::Normal)
            Drop(redo_);
        return S_OK;
    }

    // Runs the units from the top of `stack` down to `last` (none: the top one only).
    HRESULT Run(Stack& stack, Mode mode, IOleUndoUnit* last)
    {
        if (mode_ != Mode::Normal || !open_.empty())
            return E_UNEXPECTED;
        if (stack.empty())
            return last ? E_INVALIDARG : S_OK;
        const auto first = last ? Find(stack, last) : stack.back();
        const auto found = std::find_if(stack.begin(), stack.end(),
                                        [&first](const auto& held) { return held.get() == first.get(); });
        if (!first || found == stack.end())
            return E_INVALIDARG;
        // Taken off first: a unit may add units to either stack while it runs.
        Stack batch(found, stack.end());
        stack.erase(found, stack.end());
        mode_ = mode;
        HRESULT hr = S_OK;
        for (auto it = batch.rbegin(); it != batch.rend() && SUCCEEDED(hr); ++it)
            hr = (*it)->Do(this);
        mode_ = Mode::Normal;
        if (FAILED(hr)) {
            // A step half undone cannot be redone or undone reliably: both stacks go.
            Drop(undo_);
            Drop(redo_);
        }
        return hr;
    }

    static HRESULT Enumerate(const Stack& stack, IEnumOleUndoUnits** units)
    {
        if (!units)
            return E_POINTER;
        using Enum = com::Enumerator<IEnumOleUndoUnits, com::CopyInterface<IOleUndoUnit>, com::ObjectRoot>;
        auto snapshot = std::make_shared<Enum::Items>();
        const Stack held = stack;
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            snapshot->items.push_back(it->Counted().Detach());
        return Enum::Make(std::move(snapshot), units);
    }

    static HRESULT LastDescription(const Stack& stack, BSTR* description)
    {
        if (!description)
            return E_POINTER;
        *description = nullptr;
        if (stack.empty())
            return E_FAIL;
        const auto top = stack.back();
        return top->GetDescription(description);
    }

    Stack undo_, redo_;
    std::vector<com::SharedRef<IOleParentUndoUnit>> open_;
    Mode mode_ = Mode::Normal;
    bool enabled_ = true;
};

} // namespace

extern "C" HRESULT CreateOleUndoManager(IOleUndoManager** manager)
{
    return com::Create<UndoManager>(nullptr, IOleUndoManager::iid, reinterpret_cast<void**>(manager));
}
