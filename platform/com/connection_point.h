// Connection points: an object that fires events keeps one ConnectionPoint per outgoing
// interface; the container part answers FindConnectionPoint and EnumConnectionPoints.
// A sink may own the last reference to the point's owner and drop it from inside any call:
// every member that runs a sink's code holds the point (and so its owner) for its call, and one
// that succeeds leaves no error a sink set meanwhile (CallingClients).
// The enumerators they hand out lock the server's module (ModuleObjectRoot); code shared
// by several modules uses the Basic forms with ObjectRoot, which lock none.
#pragma once

#include "com/callout_lock.h"
#include "com/client_calls.h"
#include "com/client_query.h"
#include "com/enumerator.h"
#include "com/ptr.h"

#include <map>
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
        return CallingClients(this, [&] {
            CComPtr<IUnknown> connected;
            CallingOut("QueryInterface");
            if (FAILED(QueryClient(sink, iid_, connected.out())))
                return CONNECT_E_CANNOTCONNECT;
            SharedRef<IUnknown> held(std::move(connected));
            std::shared_ptr<const List> stale; // let go after the lock: it may hold a sink's last reference
            CalloutGuard lock(mutex_);
            *cookie = nextCookie_++;
            sinks_.emplace_hint(sinks_.end(), *cookie, std::move(held));
            stale = std::move(walked_);
            return S_OK;
        });
    }
    HRESULT Unadvise(DWORD cookie) override
    {
        // The sink's last reference, if this is it, is released after the lock: its Release
        // may unadvise another connection of this point, or let the point's owner go.
        return CallingClients(this, [&] {
            Connections::node_type gone;
            std::shared_ptr<const List> stale;
            CalloutGuard lock(mutex_);
            gone = sinks_.extract(cookie);
            if (!gone)
                return CONNECT_E_NOCONNECTION;
            stale = std::move(walked_);
            return S_OK;
        });
    }
    HRESULT EnumConnections(IEnumConnections** result) override
    {
        if (!result)
            return E_POINTER;
        *result = nullptr;
        return CallingClients(this, [&] {
            auto items = std::make_shared<Snapshot<CONNECTDATA, CopyConnectData>>();
            const std::shared_ptr<const List> sinks = connected();
            for (const Sink& s : *sinks)
                items->items.push_back({s.sink.Counted().Detach(), s.cookie});
            return Enumerator<IEnumConnections, CopyConnectData, Root>::Make(items, result);
        });
    }

    // The connected sinks, for firing: those connected when it is called, each with a
    // reference of its own (a sink may advise or unadvise in its AddRef or when it is called).
    std::vector<CComPtr<IUnknown>> Sinks() const
    {
        std::vector<CComPtr<IUnknown>> list;
        const std::shared_ptr<const List> sinks = connected();
        for (const Sink& s : *sinks)
            list.push_back(s.sink.Counted());
        return list;
    }

  private:
    struct Sink {
        DWORD cookie;
        SharedRef<IUnknown> sink;
    };
    // The connections by cookie, in the order they were made: Advise and Unadvise change one
    // entry, whatever the number of the others.
    using Connections = std::map<DWORD, SharedRef<IUnknown>>;
    // A walk's list is never changed once made: it is made from the connections when a walk
    // first needs it after a change, and shared by the walks until the next change, so that a
    // walk runs each sink's code with no lock held and whatever the sinks do to the
    // connections meanwhile.
    using List = std::vector<Sink>;
    std::shared_ptr<const List> connected() const
    {
        CalloutGuard lock(mutex_);
        if (!walked_) {
            auto made = std::make_shared<List>();
            made->reserve(sinks_.size());
            for (const auto& [cookie, sink] : sinks_)
                made->push_back({cookie, sink});
            walked_ = std::move(made);
        }
        return walked_;
    }

    IConnectionPointContainer& owner_;
    IID iid_;
    mutable CalloutMutex mutex_;
    Connections sinks_;
    mutable std::shared_ptr<const List> walked_; // null after a change, until a walk makes it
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
