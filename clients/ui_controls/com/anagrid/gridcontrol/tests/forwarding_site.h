// A container's site that passes every call to another (the host's own) and, at the one
// call it is told, runs a client's action first: for probes of what a control does when its
// container answers by taking the control's place back, closing or deactivating it.
#pragma once

#include "com/ole.h"
#include "com/ptr.h"

#include <functional>
#include <string>

namespace sitetest
{

// Passes every call to the host's own site; the one named runs the client's action first.
class ForwardingSite final : public IOleClientSite, public IOleInPlaceSite
{
  public:
    // The in-place interface is asked of the inner site once, here, so every in-place call below
    // goes to the same inner object whose client-site calls are forwarded.
    ForwardingSite(IOleClientSite* inner, std::string hookAt, std::function<void()> action)
        : inner_(inner), hookAt_(std::move(hookAt)), action_(std::move(action))
    {
        inner_.QueryInterface(innerInPlace_);
    }

    // This object answers for IUnknown, IOleClientSite, IOleInPlaceSite and IOleWindow. Any other
    // interface is answered by the inner site, so the caller then holds the inner object's
    // pointer, and calls made through it never reach the hook.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid == IUnknown::iid || iid == IOleClientSite::iid)
            *object = static_cast<IOleClientSite*>(this);
        else if (iid == IOleInPlaceSite::iid || iid == IOleWindow::iid)
            *object = static_cast<IOleInPlaceSite*>(this);
        else
            return inner_->QueryInterface(iid, object);
        // The reference is counted only for this object's own answers. A forwarded answer is
        // counted by the inner object's own QueryInterface.
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    // refs_ starts at 0, so the first AddRef makes it 1. The object deletes itself when the count
    // falls back to 0, so it has to be created with new and handed to a caller that takes a
    // reference.
    ULONG Release() override
    {
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT SaveObject() override { return inner_->SaveObject(); }
    HRESULT GetMoniker(DWORD a, DWORD w, IMoniker** m) override { return inner_->GetMoniker(a, w, m); }
    HRESULT GetContainer(IOleContainer** c) override { return inner_->GetContainer(c); }
    HRESULT ShowObject() override { return inner_->ShowObject(); }
    HRESULT OnShowWindow(BOOL show) override { return inner_->OnShowWindow(show); }
    HRESULT RequestNewObjectLayout() override { return inner_->RequestNewObjectLayout(); }

    HRESULT GetWindow(HWND* window) override
    {
        // The hook runs before forwarding, so the client's action happens while the control is
        // still waiting for this call's answer. The inner site's answer is returned afterwards,
        // whatever the action did.
        hook("GetWindow");
        return innerInPlace_->GetWindow(window);
    }
    HRESULT ContextSensitiveHelp(BOOL enter) override { return innerInPlace_->ContextSensitiveHelp(enter); }
    HRESULT CanInPlaceActivate() override
    {
        hook("CanInPlaceActivate");
        return innerInPlace_->CanInPlaceActivate();
    }
    HRESULT OnInPlaceActivate() override
    {
        hook("OnInPlaceActivate");
        return innerInPlace_->OnInPlaceActivate();
    }
    HRESULT OnUIActivate() override
    {
        hook("OnUIActivate");
        return innerInPlace_->OnUIActivate();
    }
    HRESULT GetWindowContext(IOleInPlaceFrame** f, IOleInPlaceUIWindow** d, RECTL* p, RECTL* c,
                             OLEINPLACEFRAMEINFO* i) override
    {
        hook("GetWindowContext");
        return innerInPlace_->GetWindowContext(f, d, p, c, i);
    }
    HRESULT Scroll(SIZEL extent) override { return innerInPlace_->Scroll(extent); }
    HRESULT OnUIDeactivate(BOOL undoable) override { return innerInPlace_->OnUIDeactivate(undoable); }
    HRESULT OnInPlaceDeactivate() override { return innerInPlace_->OnInPlaceDeactivate(); }
    HRESULT DiscardUndoState() override { return innerInPlace_->DiscardUndoState(); }
    HRESULT DeactivateAndUndo() override { return innerInPlace_->DeactivateAndUndo(); }
    HRESULT OnPosRectChange(const RECTL* p) override { return innerInPlace_->OnPosRectChange(p); }

  private:
    // The action fires at most once. It is moved out and action_ is set to null before it runs,
    // because a moved-from std::function is only left valid, not empty. A call to the same method
    // made from inside the action, or any later call, then just forwards.
    void hook(const char* where)
    {
        if (hookAt_ != where || !action_)
            return;
        std::function<void()> action = std::move(action_);
        action_ = nullptr;
        action();
    }

    CComPtr<IOleClientSite> inner_;
    CComPtr<IOleInPlaceSite> innerInPlace_;
    // This is compared as a string with the names passed to hook. A name other than GetWindow,
    // CanInPlaceActivate, OnInPlaceActivate, OnUIActivate or GetWindowContext never fires the
    // action.
    std::string hookAt_;
    std::function<void()> action_;
    ULONG refs_ = 0;
};

} // namespace sitetest
