// An item for a collection that meddles with it from inside its own code: on the first
// QueryInterface, AddRef or Release of the kind it is armed for, it runs the test's action
// (which adds or removes items of its collection, or drops the collection), then goes on
// using itself. It is freed by its last Release, as a client's object is, so a collection
// that lets it go during one of its own calls, or walks a list the action changed, is
// caught by the address sanitizer.
#pragma once

#include "lock_rule.h"

#include "com/interfaces.h"

#include <functional>
#include <memory>

namespace probe
{

enum class Meddle { OnQueryInterface, OnAddRef, OnRelease };

class MeddlingItem final : public IDispatch
{
  public:
    // What the test reads after the item may be gone.
    struct Trace {
        bool acted = false;
        bool freed = false;
    };

    // A new item with one reference, the caller's.
    MeddlingItem() : trace(std::make_shared<Trace>()) {}
    ~MeddlingItem() { trace->freed = true; }

    // Runs `action` once, at the first call of the kind `when` from now on.
    void Arm(Meddle when, std::function<void()> action)
    {
        armed_ = when;
        action_ = std::move(action);
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        act(Meddle::OnQueryInterface);
        if (!object)
            return E_POINTER;
        *object = iid == IUnknown::iid || iid == IDispatch::iid ? static_cast<IDispatch*>(this) : nullptr;
        if (!*object)
            return E_NOINTERFACE;
        ++refs_;
        return S_OK;
    }
    ULONG AddRef() override
    {
        ++refs_;
        act(Meddle::OnAddRef);
        return refs_;
    }
    ULONG Release() override
    {
        act(Meddle::OnRelease);
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT GetTypeInfoCount(UINT* count) override { return count ? (*count = 0, S_OK) : E_POINTER; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    const std::shared_ptr<Trace> trace;

  private:
    void act(Meddle kind)
    {
        lockrule::ClientCodeRuns(kind == Meddle::OnQueryInterface ? "QueryInterface"
                                 : kind == Meddle::OnAddRef       ? "AddRef"
                                                                  : "Release");
        if (!action_ || kind != armed_)
            return;
        const std::function<void()> action = std::move(action_);
        action_ = nullptr;
        action();
        // The item goes on with itself, as a client's object does after calling out.
        trace->acted = true;
        ++calls_;
    }

    ULONG refs_ = 1;
    long calls_ = 0;
    Meddle armed_ = Meddle::OnQueryInterface;
    std::function<void()> action_;
};

} // namespace probe
