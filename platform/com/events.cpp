#include "com/events.h"

#include "com/client_query.h"
#include "com/dispatch.h"
#include "com/object.h"

#include <utility>
#include <vector>

namespace com
{

struct EventSink::State {
    IID events;
    std::map<DISPID, Handler> handlers;
    AnyHandler any;
    bool live = true;
};

namespace
{

// The COM face of an EventSink; it may outlive the EventSink while a source still holds
// it, and then answers every call without calling anything.
class SinkObject : public ObjectRoot, public IDispatch
{
  public:
    void* FindInterface(REFIID iid)
    {
        if (iid == state->events)
            return static_cast<IDispatch*>(this);
        return FindIn<SinkObject, IDispatch>(this, iid);
    }
    HRESULT GetTypeInfoCount(UINT* count) override { return count ? (*count = 0, S_OK) : E_POINTER; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info)
            *info = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   UINT* argumentError) override
    {
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        DISPPARAMS& p = params ? *params : none;
        // An event's arguments come from another object: checked before a handler reads them.
        if (const HRESULT hr = dispatch::CheckArguments(p, argumentError); FAILED(hr))
            return hr;
        // Held by value: a handler may replace the handlers or end the sink.
        std::shared_ptr<EventSink::State> keep = state;
        if (!keep->live)
            return S_OK;
        auto found = keep->handlers.find(id);
        if (found != keep->handlers.end()) {
            const EventSink::Handler handler = found->second;
            return handler(p);
        }
        if (keep->any) {
            const EventSink::AnyHandler handler = keep->any;
            return handler(id, p);
        }
        return S_OK;
    }

    std::shared_ptr<EventSink::State> state;
};

} // namespace

HRESULT FireEvent(const std::vector<CComPtr<IUnknown>>& sinks, DISPID id, std::span<VARIANT> arguments)
{
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
    HRESULT first = S_OK;
    for (const CComPtr<IUnknown>& sink : sinks) {
        CComPtr<IDispatch> dispatch;
        if (FAILED(QueryClient(sink, dispatch)))
            continue;
        // Each sink gets the same argument values; by-reference ones point at the caller's.
        std::vector<VARIANT> copy = reversed;
        DISPPARAMS params{copy.data(), nullptr, UINT(copy.size()), 0};
        VARIANT result;
        VariantInit(&result);
        const HRESULT hr =
            dispatch->Invoke(id, IID{}, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
        VariantClear(&result);
        if (FAILED(hr) && SUCCEEDED(first))
            first = hr;
    }
    return first;
}

VARIANT& EventArgument(DISPPARAMS& params, UINT index)
{
    static thread_local VARIANT empty;
    if (index >= params.cArgs) {
        VariantInit(&empty);
        return empty;
    }
    return params.rgvarg[params.cArgs - 1 - index];
}

EventSink::EventSink(REFIID events) : state_(std::make_shared<State>())
{
    state_->events = events;
    Object<SinkObject>* made = nullptr;
    if (SUCCEEDED(Object<SinkObject>::Make(&made))) {
        made->state = state_;
        made->AddRef();
        object_ = made;
    }
}

EventSink::~EventSink()
{
    // No handler runs from here on: an event the source fires inside the last Unadvise could
    // connect the ending sink again.
    state_->live = false;
    Unadvise();
    if (object_)
        object_->Release();
}

void EventSink::On(DISPID id, Handler handler)
{
    state_->handlers[id] = std::move(handler);
}
void EventSink::OnAny(AnyHandler handler)
{
    state_->any = std::move(handler);
}

HRESULT EventSink::Advise(IUnknown* source)
{
    if (!source)
        return E_POINTER;
    if (!object_)
        return E_OUTOFMEMORY;
    Unadvise();
    CComPtr<IConnectionPointContainer> container;
    HRESULT hr = QueryClient(source, container);
    if (FAILED(hr))
        return hr;
    CComPtr<IConnectionPoint> point;
    if (FAILED(hr = container->FindConnectionPoint(state_->events, &point)))
        return hr;
    // A container that says it has the point and gives none has no point to connect to.
    if (!point)
        return CONNECT_E_NOCONNECTION;
    // The source may fire an event from inside its Advise, and the handler connect the sink
    // elsewhere or disconnect it: that later change stands, and this connection is undone.
    const uint64_t change = ++changes_;
    DWORD cookie = 0;
    if (FAILED(hr = point->Advise(object_, &cookie)))
        return hr;
    if (changes_ != change) {
        point->Unadvise(cookie);
        return S_FALSE;
    }
    point_ = point;
    cookie_ = cookie;
    return S_OK;
}

HRESULT EventSink::Unadvise()
{
    if (!cookie_)
        return S_FALSE;
    // Forgotten before the source is told: a handler that runs inside its Unadvise finds the
    // sink connected to nothing, and a connection it makes there stands.
    const CComPtr<IConnectionPoint> point = std::move(point_);
    const DWORD cookie = std::exchange(cookie_, 0);
    ++changes_;
    return point->Unadvise(cookie);
}

IDispatch* EventSink::Dispatch() const
{
    return object_;
}

} // namespace com
