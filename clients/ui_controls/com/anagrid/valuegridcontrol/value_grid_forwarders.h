// The stand-ins the control hands to its grid (as value model) and to its source (as
// listener): each passes calls on to the control until the control cuts it, so the grid and
// the source never keep the control alive.
#pragma once

#include "gridcontrol/grid_control_interfaces.h"

#include "uilib/sa_value_grid.h"

#include "com/object.h"

namespace valuegridcontrol
{

// The values the control's copies read: each cell as its source stores it (row 0 the header).
class StoredValues
{
  public:
    virtual HRESULT GetStoredValue(LONG row, LONG col, VARIANT* value) = 0;

  protected:
    ~StoredValues() = default;
};

class ModelForwarder : public com::ObjectRoot, public IGridValueModel
{
  public:
    ModelForwarder(IGridValueModel* target, StoredValues* stored) : target_(target), stored_(stored) {}
    void* FindInterface(REFIID iid) { return com::FindIn<ModelForwarder, IGridValueModel>(this, iid); }
    void Cut()
    {
        target_ = nullptr;
        stored_ = nullptr;
    }
    HRESULT GetGridValue(LONG row, LONG col, VARIANT* value) override
    {
        return target_ ? target_->GetGridValue(row, col, value) : (value ? S_OK : E_POINTER);
    }
    HRESULT GetStoredValue(LONG row, LONG col, VARIANT* value)
    {
        return stored_ ? stored_->GetStoredValue(row, col, value) : (value ? S_OK : E_POINTER);
    }

  private:
    IGridValueModel* target_;
    StoredValues* stored_;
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
template <class Forwarder, class... Targets> Forwarder* MakeForwarder(Targets*... targets)
{
    auto* made = new (std::nothrow) com::Object<Forwarder>(targets...);
    if (made)
        made->AddRef();
    return made;
}

} // namespace valuegridcontrol
