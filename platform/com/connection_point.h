// Connection points: an object that fires events keeps one ConnectionPoint per outgoing
// interface; the container part answers FindConnectionPoint and EnumConnectionPoints.
// A point keeps its sinks as SharedRef: the list is copied and changed without running any
// code of a sink, and a sink is called (its QueryInterface, AddRef, Release, events) only on a
// copy or after the change, so a sink that advises or unadvises from inside any of those calls
// never changes a list that is being walked. A sink may own the last reference to the point's
// owner and drop it from inside any call: every member that runs a sink's code holds the
// point (and so its owner) for its call.
// The enumerators they hand out lock the server's module (ModuleObjectRoot); code shared
// by several modules uses the Basic forms with ObjectRoot, which lock none.
#pragma once

#include "com/callout_lock.h"
#include "com/enumerator.h"
#include "com/ptr.h"

#include <memory>
#include <vector>

namespace com
{

// Lives inside its owner and shares its reference count.
template <class Root = ModuleObjectRoot> class BasicConnectionPoint final : public IConnectionPoint
{
  public:
    BasicConnectionPoint(IConnectionPointContainer& owner, REFIID iid) : owner_(owner), iid_(iid) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = iid == IUnknown::iid || iid == IConnectionPoint::iid ? static_cast<IConnectionPoint*>(this)
                                                                       : nullptr;
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return owner_.AddRef(); }
    ULONG Release() override { return owner_.Release(); }

    HRESULT GetConnectionInterface(IID* iid) override { return iid ? (*iid = iid_, S_OK) : E_POINTER; }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override
    {
        if (!container)
            return E_POINTER;
        *container = &owner_;
        owner_.AddRef();
        return S_OK;
    }
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override
    {
        if (!sink || !cookie)
            return E_POINTER;
        *cookie = 0;
        const CComPtr<IConnectionPoint> alive(this);
        CComPtr<IUnknown> connected;
        if (FAILED(sink->QueryInterface(iid_, connected.out())))
            return CONNECT_E_CANNOTCONNECT;
        *cookie = nextCookie_++;
        sinks_.push_back({*cookie, SharedRef<IUnknown>(std::move(connected))});
        return S_OK;
    }
    HRESULT Unadvise(DWORD cookie) override
    {
        const CComPtr<IConnectionPoint> alive(this);
        for (auto it = sinks_.begin(); it != sinks_.end(); ++it)
            if (it->cookie == cookie) {
                // Released once the list is whole again: the sink's last Release may
                // unadvise another connection of this point.
                const SharedRef<IUnknown> released = std::move(it->sink);
                sinks_.erase(it);
                return S_OK;
            }
        return CONNECT_E_NOCONNECTION;
    }
    HRESULT EnumConnections(IEnumConnections** result) override
    {
        const CComPtr<IConnectionPoint> alive(this);
        auto items = std::make_shared<Snapshot<CONNECTDATA, CopyConnectData>>();
        for (const Sink& s : std::vector<Sink>(sinks_))
            items->items.push_back({s.sink.Counted().Detach(), s.cookie});
        return Enumerator<IEnumConnections, CopyConnectData, Root>::Make(items, result);
    }

    // The connected sinks, for firing (a copy: a sink may unadvise while it is called).
    std::vector<CComPtr<IUnknown>> Sinks() const
    {
        std::vector<CComPtr<IUnknown>> list;
        for (const Sink& s : std::vector<Sink>(sinks_))
            list.push_back(s.sink.Counted());
        return list;
    }

  private:
    struct Sink {
        DWORD cookie;
        SharedRef<IUnknown> sink;
    };
    IConnectionPointContainer& owner_;
    IID iid_;
    std::vector<Sink> sinks_;
    DWORD nextCookie_ = 1;
};

using ConnectionPoint = BasicConnectionPoint<>;

// The container part of an object; the object adds its points in its constructor.
template <class Root = ModuleObjectRoot>
class BasicConnectionPointContainerImpl : public IConnectionPointContainer
{
  public:
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** result) override
    {
        auto items = std::make_shared<Snapshot<IConnectionPoint*, CopyInterface<IConnectionPoint>>>();
        for (const auto& point : points_) {
            point->AddRef();
            items->items.push_back(point.get());
        }
        return Enumerator<IEnumConnectionPoints, CopyInterface<IConnectionPoint>, Root>::Make(items, result);
    }
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override
    {
        if (!point)
            return E_POINTER;
        *point = nullptr;
        for (const auto& p : points_) {
            IID id;
            p->GetConnectionInterface(&id);
            if (id == iid)
                return p->QueryInterface(IConnectionPoint::iid, reinterpret_cast<void**>(point));
        }
        return CONNECT_E_NOCONNECTION;
    }

  protected:
    BasicConnectionPoint<Root>& AddConnectionPoint(REFIID iid)
    {
        points_.push_back(std::make_unique<BasicConnectionPoint<Root>>(*this, iid));
        return *points_.back();
    }

  private:
    std::vector<std::unique_ptr<BasicConnectionPoint<Root>>> points_;
};

using ConnectionPointContainerImpl = BasicConnectionPointContainerImpl<>;

} // namespace com
