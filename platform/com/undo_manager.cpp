// The undo manager: two stacks of units, most recent last. Undoing takes units off the undo
// stack and runs them; what they add meanwhile goes onto the redo stack, and the other way
// round for redoing. A new step the user makes clears the redo stack. Parent units opened
// on the manager collect the units added while they are open and join the stack as one step
// when they are closed with commit.
#include "com/undo.h"

#include "com/enumerator.h"
#include "com/object.h"
#include "com/ptr.h"

#include <algorithm>
#include <vector>

namespace
{

using Stack = std::vector<CComPtr<IOleUndoUnit>>;

class UndoManager : public com::ObjectRoot, public IOleUndoManager
{
  public:
    void* FindInterface(REFIID iid) { return com::FindIn<UndoManager, IOleUndoManager>(this, iid); }

    HRESULT Open(IOleParentUndoUnit* parent) override
    {
        if (!parent)
            return E_INVALIDARG;
        if (!enabled_)
            return S_OK;
        if (!open_.empty())
            return open_.back()->Open(parent);
        open_.emplace_back(parent);
        return S_OK;
    }
    HRESULT Close(IOleParentUndoUnit* parent, BOOL commit) override
    {
        if (!enabled_)
            return S_OK;
        if (open_.empty())
            return S_FALSE;
        CComPtr<IOleParentUndoUnit> innermost = open_.back();
        // A parent opened inside the open one closes there.
        if (!com::SameObject(innermost, parent))
            return innermost->Close(parent, commit);
        open_.pop_back();
        if (!commit)
            return S_OK;
        return Push(innermost);
    }
    HRESULT Add(IOleUndoUnit* unit) override
    {
        if (!unit)
            return E_INVALIDARG;
        if (!enabled_)
            return S_OK;
        if (!open_.empty())
            return open_.back()->Add(unit);
        return Push(unit);
    }
    HRESULT GetOpenParentState(DWORD* state) override
    {
        if (!state)
            return E_POINTER;
        *state = UAS_NORMAL;
        if (open_.empty())
            return S_FALSE;
        return open_.back()->GetParentState(state);
    }
    HRESULT DiscardFrom(IOleUndoUnit* unit) override
    {
        if (!unit) {
            undo_.clear();
            redo_.clear();
            return S_OK;
        }
        // The unit and every older one go.
        for (Stack* stack : {&undo_, &redo_})
            if (const auto found = Find(*stack, unit); found != stack->end()) {
                stack->erase(stack->begin(), found + 1);
                return S_OK;
            }
        return E_INVALIDARG;
    }
    HRESULT UndoTo(IOleUndoUnit* unit) override { return Run(undo_, Mode::Undoing, unit); }
    HRESULT RedoTo(IOleUndoUnit* unit) override { return Run(redo_, Mode::Redoing, unit); }
    HRESULT EnumUndoable(IEnumOleUndoUnits** units) override { return Enumerate(undo_, units); }
    HRESULT EnumRedoable(IEnumOleUndoUnits** units) override { return Enumerate(redo_, units); }
    HRESULT GetLastUndoDescription(BSTR* description) override { return LastDescription(undo_, description); }
    HRESULT GetLastRedoDescription(BSTR* description) override { return LastDescription(redo_, description); }
    HRESULT Enable(BOOL enable) override
    {
        if (!open_.empty() || mode_ != Mode::Normal)
            return E_UNEXPECTED;
        enabled_ = enable != FALSE;
        if (!enabled_) {
            undo_.clear();
            redo_.clear();
        }
        return S_OK;
    }

  private:
    enum class Mode { Normal, Undoing, Redoing };

    static Stack::iterator Find(Stack& stack, IOleUndoUnit* unit)
    {
        return std::find_if(stack.begin(), stack.end(), [unit](const CComPtr<IOleUndoUnit>& held) {
            return com::SameObject(held, unit);
        });
    }

    HRESULT Push(IOleUndoUnit* unit)
    {
        // Undoing files the units that redo the step, redoing those that undo it again.
        Stack& stack = mode_ == Mode::Undoing ? redo_ : undo_;
        if (!stack.empty())
            stack.back()->OnNextAdd();
        stack.emplace_back(unit);
        if (mode_ == Mode::Normal)
            redo_.clear();
        return S_OK;
    }

    // Runs the units from the top of `stack` down to `last` (none: the top one only).
    HRESULT Run(Stack& stack, Mode mode, IOleUndoUnit* last)
    {
        if (mode_ != Mode::Normal || !open_.empty())
            return E_UNEXPECTED;
        if (stack.empty())
            return last ? E_INVALIDARG : S_OK;
        const auto found = last ? Find(stack, last) : stack.end() - 1;
        if (found == stack.end())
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
            undo_.clear();
            redo_.clear();
        }
        return hr;
    }

    static HRESULT Enumerate(const Stack& stack, IEnumOleUndoUnits** units)
    {
        if (!units)
            return E_POINTER;
        using Enum = com::Enumerator<IEnumOleUndoUnits, com::CopyInterface<IOleUndoUnit>, com::ObjectRoot>;
        auto snapshot = std::make_shared<Enum::Items>();
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            IOleUndoUnit* unit = *it;
            unit->AddRef();
            snapshot->items.push_back(unit);
        }
        return Enum::Make(std::move(snapshot), units);
    }

    static HRESULT LastDescription(const Stack& stack, BSTR* description)
    {
        if (!description)
            return E_POINTER;
        *description = nullptr;
        if (stack.empty())
            return E_FAIL;
        return stack.back()->GetDescription(description);
    }

    Stack undo_, redo_;
    std::vector<CComPtr<IOleParentUndoUnit>> open_;
    Mode mode_ = Mode::Normal;
    bool enabled_ = true;
};

} // namespace

extern "C" HRESULT CreateOleUndoManager(IOleUndoManager** manager)
{
    return com::Create<UndoManager>(nullptr, IOleUndoManager::iid, reinterpret_cast<void**>(manager));
}
