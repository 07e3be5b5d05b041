// A table of every member of our objects that calls a client's object, run against clients
// that act from inside their own calls. A row names the class (as the build names it, see
// built_classes.h) and the member, makes the object, calls the member once with clients of
// the case's pool, and can reshape the object's lists of clients' objects. Each row runs once
// per act:
// - DropLast: the client holds the test's last reference to the object and drops it from
//   inside the first call the member makes into a client;
// - Reenter: each call the member makes into a client calls the same member again;
// - Reshape: each such call adds to and takes from the object's lists;
// - SecondThread: each such call reshapes and calls the member again on a second thread, and
//   waits for it;
// - SetError: every call of a client sets the thread's error information; a member that
//   succeeds must leave none.
// Every client call also checks that its thread holds no lock (lock_rule.h). After each case
// the object is let go and every client must be back at the one reference its pool holds.
#pragma once

#include "call_out_probe.h"
#include "held_locks.h"
#include "lock_rule.h"

#include "com/data_transfer.h"
#include "com/error_info.h"
#include "com/ole.h"
#include "com/ptr.h"
#include "com/undo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace clienttable
{

enum class Act { DropLast, Reenter, Reshape, SecondThread, SetError };
inline constexpr Act acts[] = {Act::DropLast, Act::Reenter, Act::Reshape, Act::SecondThread, Act::SetError};

inline const char* Name(Act act)
{
    switch (act) {
    case Act::DropLast:
        return "drops the last reference";
    case Act::Reenter:
        return "re-enters the member";
    case Act::Reshape:
        return "reshapes the lists";
    case Act::SecondThread:
        return "calls from a second thread";
    case Act::SetError:
        return "sets the thread's error";
    }
    return "?";
}

// What the clients of one case do inside their calls.
class Script
{
  public:
    // Runs first thing in every call of a client; `what` names the call.
    void Inside(const char* what)
    {
        lockrule::ClientCodeRuns(what);
        ++calls_;
        if (setsError_) {
            CComPtr<ICreateErrorInfo> made;
            CComPtr<IErrorInfo> info;
            if (SUCCEEDED(CreateErrorInfo(&made))) {
                made->SetDescription(const_cast<LPOLESTR>(u"set by a client's code"));
                if (SUCCEEDED(made.QueryInterface(info)))
                    SetErrorInfo(0, info);
            }
        }
        // The act's own calls into clients, on this thread or another, do not act again.
        if (!act_ || acting_.exchange(true))
            return;
        fired_ = true;
        const std::function<void()> run = every_ ? act_ : std::exchange(act_, nullptr);
        run();
        acting_ = false;
    }
    // Runs `act` in the first call of a client made after this, or in every call.
    void Arm(std::function<void()> act, bool everyCall)
    {
        act_ = std::move(act);
        every_ = everyCall;
    }
    void SetsError(bool on) { setsError_ = on; }
    bool Fired() const { return fired_; }
    long Calls() const { return calls_; }

  private:
    std::function<void()> act_;
    bool every_ = false;
    std::atomic<bool> setsError_{false}, fired_{false}, acting_{false};
    std::atomic<long> calls_{0};
};

// A client's object of the interface I, answering also for the interfaces I derives from
// named in Bases: counts its references, never frees itself (its pool does), and runs the
// script in every call.
template <class I, class... Bases> class Client : public I
{
  public:
    explicit Client(Script& script) : script_(script) {}
    virtual ~Client() = default;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        script_.Inside("QueryInterface");
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid == I::iid || iid == IUnknown::iid || ((iid == Bases::iid) || ...))
            *object = static_cast<I*>(this);
        if (!*object)
            return E_NOINTERFACE;
        ++refs;
        return S_OK;
    }
    ULONG AddRef() override
    {
        script_.Inside("AddRef");
        return ULONG(++refs);
    }
    ULONG Release() override
    {
        script_.Inside("Release");
        return ULONG(--refs);
    }

    std::atomic<long> refs{1};

  protected:
    Script& script_;
};

// A client's dispatch object of the interface I (derived from IDispatch, answering also for
// Bases) that knows no member by name: what a row's own client of such an interface shares.
template <class I, class... Bases> class DispatchClient : public Client<I, Bases...>
{
  public:
    using Client<I, Bases...>::Client;
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        this->script_.Inside("GetTypeInfoCount");
        return count ? (*count = 0, S_OK) : E_POINTER;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override
    {
        this->script_.Inside("GetTypeInfo");
        return DISP_E_BADINDEX;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override
    {
        this->script_.Inside("GetIDsOfNames");
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        this->script_.Inside("Invoke");
        return DISP_E_MEMBERNOTFOUND;
    }
};

// An object held as a value, registered or passed along: its own members are never called.
class ObjectClient : public DispatchClient<IDispatch>
{
  public:
    using DispatchClient::DispatchClient;
};

class UndoUnitClient : public Client<IOleParentUndoUnit, IOleUndoUnit>
{
  public:
    using Client::Client;
    // Undoing the step files this unit to redo it.
    IOleUndoUnit* redoneBy = nullptr;

    HRESULT Do(IOleUndoManager* manager) override
    {
        script_.Inside("Do");
        return redoneBy ? manager->Add(redoneBy) : S_OK;
    }
    HRESULT GetDescription(BSTR* description) override
    {
        script_.Inside("GetDescription");
        *description = SysAllocString(u"a client's step");
        return S_OK;
    }
    HRESULT GetUnitType(CLSID* clsid, LONG* id) override
    {
        script_.Inside("GetUnitType");
        *clsid = GUID_NULL;
        *id = 0;
        return S_OK;
    }
    HRESULT OnNextAdd() override
    {
        script_.Inside("OnNextAdd");
        return S_OK;
    }
    HRESULT Open(IOleParentUndoUnit*) override
    {
        script_.Inside("Open");
        return S_OK;
    }
    HRESULT Close(IOleParentUndoUnit*, BOOL) override
    {
        script_.Inside("Close");
        return S_FALSE;
    }
    HRESULT Add(IOleUndoUnit*) override
    {
        script_.Inside("Add");
        return S_OK;
    }
    HRESULT FindUnit(IOleUndoUnit*) override
    {
        script_.Inside("FindUnit");
        return S_FALSE;
    }
    HRESULT GetParentState(DWORD* state) override
    {
        script_.Inside("GetParentState");
        *state = UAS_NORMAL;
        return S_OK;
    }
};

class SinkClient : public Client<IAdviseSink>
{
  public:
    using Client::Client;
    void OnDataChange(FORMATETC*, STGMEDIUM*) override { script_.Inside("OnDataChange"); }
    void OnViewChange(DWORD, LONG) override { script_.Inside("OnViewChange"); }
    void OnRename(IUnknown*) override { script_.Inside("OnRename"); }
    void OnSave() override { script_.Inside("OnSave"); }
    void OnClose() override { script_.Inside("OnClose"); }
};

class DataClient : public Client<IDataObject>
{
  public:
    using Client::Client;
    HRESULT GetData(FORMATETC*, STGMEDIUM* medium) override
    {
        script_.Inside("GetData");
        *medium = STGMEDIUM{};
        return DV_E_FORMATETC;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return Refused("GetDataHere"); }
    HRESULT QueryGetData(FORMATETC*) override { return Refused("QueryGetData"); }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override
    {
        return Refused("GetCanonicalFormatEtc");
    }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return Refused("SetData"); }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return Refused("EnumFormatEtc"); }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return Refused("DAdvise"); }
    HRESULT DUnadvise(DWORD) override { return Refused("DUnadvise"); }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return Refused("EnumDAdvise"); }

  private:
    HRESULT Refused(const char* what)
    {
        script_.Inside(what);
        return E_NOTIMPL;
    }
};

// A stream that takes whatever is written to it.
class StreamClient : public Client<IStream, ISequentialStream>
{
  public:
    using Client::Client;
    HRESULT Read(void*, ULONG, ULONG* read) override
    {
        script_.Inside("Read");
        if (read)
            *read = 0;
        return S_OK;
    }
    HRESULT Write(const void*, ULONG count, ULONG* written) override
    {
        script_.Inside("Write");
        if (written)
            *written = count;
        return S_OK;
    }
    HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return Refused("Seek"); }
    HRESULT SetSize(ULARGE_INTEGER) override { return Refused("SetSize"); }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override
    {
        return Refused("CopyTo");
    }
    HRESULT Commit(DWORD) override { return Refused("Commit"); }
    HRESULT Revert() override { return Refused("Revert"); }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return Refused("LockRegion"); }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return Refused("UnlockRegion"); }
    HRESULT Stat(STATSTG*, DWORD) override { return Refused("Stat"); }
    HRESULT Clone(IStream**) override { return Refused("Clone"); }

  private:
    HRESULT Refused(const char* what)
    {
        script_.Inside(what);
        return E_NOTIMPL;
    }
};

class Clients;

// A storage whose new elements are clients of the same pool.
class StorageClient : public Client<IStorage>
{
  public:
    StorageClient(Script& script, Clients& pool) : Client(script), pool_(pool) {}
    HRESULT CreateStream(LPCOLESTR, DWORD, DWORD, DWORD, IStream** stream) override;
    HRESULT CreateStorage(LPCOLESTR, DWORD, DWORD, DWORD, IStorage** storage) override;
    HRESULT OpenStream(LPCOLESTR, void*, DWORD, DWORD, IStream**) override { return Refused("OpenStream"); }
    HRESULT OpenStorage(LPCOLESTR, IStorage*, DWORD, void*, DWORD, IStorage**) override
    {
        return Refused("OpenStorage");
    }
    HRESULT CopyTo(DWORD, const IID*, void*, IStorage*) override { return Refused("CopyTo"); }
    HRESULT MoveElementTo(LPCOLESTR, IStorage*, LPCOLESTR, DWORD) override
    {
        return Refused("MoveElementTo");
    }
    HRESULT Commit(DWORD) override { return Refused("Commit"); }
    HRESULT Revert() override { return Refused("Revert"); }
    HRESULT EnumElements(DWORD, void*, DWORD, IEnumSTATSTG**) override { return Refused("EnumElements"); }
    HRESULT DestroyElement(LPCOLESTR) override { return Refused("DestroyElement"); }
    HRESULT RenameElement(LPCOLESTR, LPCOLESTR) override { return Refused("RenameElement"); }
    HRESULT SetElementTimes(LPCOLESTR, const FILETIME*, const FILETIME*, const FILETIME*) override
    {
        return Refused("SetElementTimes");
    }
    HRESULT SetClass(REFCLSID) override { return Refused("SetClass"); }
    HRESULT SetStateBits(DWORD, DWORD) override { return Refused("SetStateBits"); }
    HRESULT Stat(STATSTG*, DWORD) override { return Refused("Stat"); }

  private:
    HRESULT Refused(const char* what)
    {
        script_.Inside(what);
        return E_NOTIMPL;
    }
    Clients& pool_;
};

// The clients of one case. Each is made with one reference, the pool's; when the case ends,
// each must be back at that one.
class Clients
{
  public:
    explicit Clients(Script& script) : script_(script) {}
    Clients(const Clients&) = delete;
    Clients& operator=(const Clients&) = delete;
    ~Clients()
    {
        held.clear();
        for (const auto& [name, refs] : made_)
            EXPECT_EQ(refs(), 1) << "references left on a client " << name;
    }

    ObjectClient* Object() { return Make<ObjectClient>("object"); }
    UndoUnitClient* Unit() { return Make<UndoUnitClient>("undo unit"); }
    SinkClient* Sink() { return Make<SinkClient>("advise sink"); }
    DataClient* Data() { return Make<DataClient>("data object"); }
    StreamClient* Stream() { return Make<StreamClient>("stream"); }
    StorageClient* Storage() { return Make<StorageClient>("storage", *this); }

    // Numbers and objects a row keeps between making the object, calling it and checking it.
    DWORD cookie = 0;
    int count = 0;
    std::vector<CComPtr<IUnknown>> held;

    Script& script() { return script_; }

    // A client of a row's own class C, made as Client(Script&, args...).
    template <class C, class... Args> C* Make(const char* name, Args&... args)
    {
        auto client = std::make_shared<C>(script_, args...);
        C* raw = client.get();
        // Kept for the pool's check; freed with the pool, after the check.
        made_.push_back({name, [client] { return client->refs.load(); }});
        return raw;
    }

  private:
    Script& script_;
    std::vector<std::pair<const char*, std::function<long()>>> made_;
};

inline HRESULT StorageClient::CreateStream(LPCOLESTR, DWORD, DWORD, DWORD, IStream** stream)
{
    script_.Inside("CreateStream");
    StreamClient* made = pool_.Stream();
    made->AddRef();
    *stream = made;
    return S_OK;
}

inline HRESULT StorageClient::CreateStorage(LPCOLESTR, DWORD, DWORD, DWORD, IStorage** storage)
{
    script_.Inside("CreateStorage");
    StorageClient* made = pool_.Storage();
    made->AddRef();
    *storage = made;
    return S_OK;
}

// What a member handed out, taken over as it is (no client's code runs) and let go once the
// case is checked: letting go runs clients' code.
class Kept
{
  public:
    // Takes over the caller's reference.
    void Take(IUnknown* object)
    {
        items_.emplace_back(object, [](void* p) {
            if (p)
                static_cast<IUnknown*>(p)->Release();
        });
    }
    void Take(BSTR text)
    {
        items_.emplace_back(text, [](void* p) { SysFreeString(static_cast<BSTR>(p)); });
    }
    // Takes over `value`, which is left empty.
    void Take(VARIANT& value)
    {
        auto* held = new VARIANT(value);
        VariantInit(&value);
        items_.emplace_back(held, [](void* p) {
            VariantClear(static_cast<VARIANT*>(p));
            delete static_cast<VARIANT*>(p);
        });
    }
    template <class T> void Hold(T&& anything)
    {
        items_.push_back(std::make_shared<std::decay_t<T>>(std::move(anything)));
    }
    void Clear() { items_.clear(); }

  private:
    std::vector<std::shared_ptr<void>> items_;
};

struct Row {
    // The class as the build names it (builtclasses::ComClassesIn), and the member.
    const char* builtClass;
    const char* member;
    // Makes the object, with whatever the member needs in place.
    std::function<CComPtr<IUnknown>(Clients&)> make;
    // Calls the member once, with clients of the pool; what it hands out goes into `kept`.
    std::function<HRESULT(IUnknown*, Clients&, Kept&)> call;
    // Adds clients' objects to the object's lists and takes some away.
    std::function<void(IUnknown*, Clients&)> reshape;
    // What must hold of the object after the member, or none; `act` is what its clients did.
    std::function<void(IUnknown*, Clients&, Act)> check = nullptr;
};

// A class that takes no client's object, and why.
struct Untouched {
    const char* builtClass;
    const char* why;
};

// Runs `row` once with its clients doing `act`.
inline void RunCase(const Row& row, Act act)
{
    SCOPED_TRACE(std::string(row.builtClass) + " " + row.member + ", a client that " + Name(act));
    const probe::Watchdog watchdog(row.member);
    Script script;
    {
        Clients clients(script);
        CComPtr<IUnknown> object = row.make(clients);
        ASSERT_TRUE(object);
        IUnknown* const raw = object.get();
        Kept kept;
        switch (act) {
        case Act::DropLast:
            object.Detach();
            script.Arm([raw] { raw->Release(); }, false);
            break;
        case Act::Reenter:
            script.Arm(
                [&] {
                    Kept more;
                    row.call(raw, clients, more);
                },
                true);
            break;
        case Act::Reshape:
            script.Arm([&] { row.reshape(raw, clients); }, true);
            break;
        case Act::SecondThread:
            script.Arm(
                [&] {
                    std::thread([&] {
                        Kept more;
                        row.reshape(raw, clients);
                        row.call(raw, clients, more);
                    }).join();
                },
                true);
            break;
        case Act::SetError:
            SetErrorInfo(0, nullptr);
            script.SetsError(true);
            break;
        }
        const HRESULT hr = row.call(raw, clients, kept);
        // What follows (the check, letting go) is the test's, not the member's.
        const bool fired = script.Fired();
        script.Arm(nullptr, false);
        if (act == Act::SetError) {
            script.SetsError(false);
            CComPtr<IErrorInfo> left;
            if (SUCCEEDED(hr))
                EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE) << "a member that succeeded left a client's error";
            else
                SetErrorInfo(0, nullptr);
            EXPECT_GT(script.Calls(), 0) << "the member called no client";
        } else {
            EXPECT_TRUE(fired) << "the member called no client";
        }
        if (act == Act::DropLast && !fired)
            raw->Release();
        if (act != Act::DropLast && row.check)
            row.check(raw, clients, act);
        EXPECT_EQ(heldlocks::HeldByThisThread(), 0);
        kept.Clear();
        object.Release();
        clients.held.clear();
    }
    SetErrorInfo(0, nullptr);
}

} // namespace clienttable
