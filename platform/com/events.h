// Events of dispinterfaces: firing them at the sinks of a connection point, and taking
// them in through a sink object that calls handlers by dispatch id.
//
//     com::EventSink sink(_IGridEvents::iid);
//     sink.On(7, [&](DISPPARAMS& p) { clicked(com::EventArgument(p, 0).lVal); return S_OK; });
//     sink.Advise(control);   // ... sink.Unadvise(), or the sink's end does it
#pragma once

#include "com/connection_point.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>

namespace com
{

// Calls `id` on every sink of a connection point through IDispatch::Invoke with the
// arguments in declared order (by-reference arguments let sinks answer). Sinks that are
// no IDispatch are skipped. Sinks are taken before the first call, so a sink may unadvise
// meanwhile. The first failing sink's result, else S_OK.
HRESULT FireEvent(const std::vector<CComPtr<IUnknown>>& sinks, DISPID id, std::span<VARIANT> arguments = {});
template <class Root>
HRESULT FireEvent(const BasicConnectionPoint<Root>& point, DISPID id, std::span<VARIANT> arguments = {})
{
    return FireEvent(point.Sinks(), id, arguments);
}

// Argument `index` (in declared order) of an event's parameters; by-reference arguments
// as they came. An empty VARIANT for an index past the end.
VARIANT& EventArgument(DISPPARAMS& params, UINT index);

class EventSink
{
  public:
    using Handler = std::function<HRESULT(DISPPARAMS& params)>;
    using AnyHandler = std::function<HRESULT(DISPID id, DISPPARAMS& params)>;

    // Takes the events of the dispinterface `events`.
    explicit EventSink(REFIID events);
    ~EventSink();
    EventSink(const EventSink&) = delete;
    EventSink& operator=(const EventSink&) = delete;

    // Calls for ids without a handler of their own go to the catch-all, else succeed.
    void On(DISPID id, Handler handler);
    void OnAny(AnyHandler handler);

    // Connects to the source's connection point for the events; one source at a time.
    // S_FALSE: a handler connected or disconnected the sink from inside the source's Advise;
    // that change stands and this connection was undone.
    HRESULT Advise(IUnknown* source);
    HRESULT Unadvise();
    bool Connected() const { return cookie_ != 0; }
    // The sink object itself (for QACONTAINER::pUnkEventSink and the like).
    IDispatch* Dispatch() const;

    struct State;

  private:
    std::shared_ptr<State> state_;
    IDispatch* object_ = nullptr;
    CComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
    // Counts the connections asked for and ended, for an Advise to see one made inside it.
    uint64_t changes_ = 0;
};

} // namespace com
