// A value model that answers what the test tells it to (nothing by default), counting the
// references held on it and the values asked of it.
#pragma once

#include "gridcontrol/grid_control_interfaces.h"

#include <functional>

namespace gridtest
{

class ScriptedValueModel final : public IGridValueModel
{
  public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid != IUnknown::iid && iid != IGridValueModel::iid)
            return *object = nullptr, E_NOINTERFACE;
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetGridValue(LONG row, LONG col, VARIANT* value) override
    {
        ++asked;
        return answer ? answer(row, col, value) : S_OK;
    }

    std::function<HRESULT(LONG, LONG, VARIANT*)> answer;
    ULONG refs = 1; // the test's own
    int asked = 0;
};

} // namespace gridtest
