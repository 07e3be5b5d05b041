// The stand-ins the control hands to its grid (as value model) and to its source (as
// listener): each passes calls on to the control until the control cuts it, so the grid and
// the source never keep the control alive.
#pragma once

#include "gridcontrol/grid_control_interfaces.h"

#include "uilib/sa_value_grid.h"

#include "com/object.h"

namespace valuegridcontrol
{

class ModelForwarder : public com::ObjectRoot, public IGridValueModel
{
  public:
    explicit ModelForwarder(IGridValueModel* target) : target_(target) {}
    void* FindInterface(REFIID iid) { return com::FindIn<ModelForwarder, IGridValueModel>(this, iid); }
    void Cut() { target_ = nullptr; }
    HRESULT GetGridValue(LONG row, LONG col, VARIANT* value) override
    {
        return target_ ? target_->GetGridValue(row, col, value) : (value ? S_OK : E_POINTER);
    }

  private:
    IGridValueModel* target_;
};

class ListenerForwarder : public com::ObjectRoot, public ISAValueGridListener
{
  public:
    explicit ListenerForwarder(ISAValueGridListener* target) : target_(target) {}
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<ListenerForwarder, ISAValueGridListener>(this, iid);
    }
    void Cut() { target_ = nullptr; }
    HRESULT OnValueReading() override { return target_ ? target_->OnValueReading() : S_OK; }
    HRESULT OnValueRead() override { return target_ ? target_->OnValueRead() : S_OK; }
    HRESULT OnValueRefreshing() override { return target_ ? target_->OnValueRefreshing() : S_OK; }
    HRESULT OnValueRefreshed() override { return target_ ? target_->OnValueRefreshed() : S_OK; }

  private:
    ISAValueGridListener* target_;
};

// A new forwarder with one reference, or null when memory runs out.
template <class Forwarder, class Target> Forwarder* MakeForwarder(Target* target)
{
    auto* made = new (std::nothrow) com::Object<Forwarder>(target);
    if (made)
        made->AddRef();
    return made;
}

} // namespace valuegridcontrol
