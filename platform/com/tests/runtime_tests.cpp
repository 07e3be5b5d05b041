// Creating objects through the registry: ProgIDs, class factories, aggregation, lock
// counts, error information, connection points and enumerators.
#include "counted_client.h"
#include "server_fixture.h"

#include "com/data_transfer.h"
#include "com/drag_drop.h"
#include "com/error_info.h"
#include "com/registry.h"
#include "com/task_memory.h"

#include <thread>
#include <utility>

namespace
{

// Tests use server_, call and makeCounter from the SampleServer fixture.
class comRuntime : public SampleServer
{
};

// An outer object that aggregates whatever inner unknown it is given.
class Outer final : public IUnknown
{
  public:
    // Only IUnknown is answered by the object itself; every other interface is passed to inner, so
    // the inner object's interfaces look like the outer's. With no inner it returns E_NOINTERFACE
    // without writing *object.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IUnknown::iid) {
            *object = this;
            AddRef();
            return S_OK;
        }
        return inner ? inner->QueryInterface(iid, object) : E_NOINTERFACE;
    }
    // AddRef and Release only count and never delete, because the tests keep Outer on the stack
    // and read refs directly.
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    CComPtr<IUnknown> inner;
    // Starts at 1 for the test's own reference.
    ULONG refs = 1;
};

// Records each fired value in order, so a test can see which notifications arrived.
class Sink final : public comtest::CountedClient<ISampleEvents>
{
  public:
    HRESULT OnFired(LONG value) override
    {
        fired.push_back(value);
        return S_OK;
    }
    std::vector<LONG> fired;
};

} // namespace

TEST_F(comRuntime, ProgIdLookupsBothWays)
{
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"Tesmocad.SampleCounter.1", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_SampleCounter);
    // ProgID lookup ignores case.
    EXPECT_EQ(CLSIDFromProgID(u"tesmocad.samplecounter.1", &clsid), S_OK);
    EXPECT_EQ(CLSIDFromProgID(u"Tesmocad.Nothing.1", &clsid), CO_E_CLASSSTRING);
    // A version-independent ProgID reaches its class through CurVer.
    com::registry::WriteString(HKEY_CLASSES_ROOT, u"Tesmocad.SampleCounter\\CurVer", u"",
                               u"Tesmocad.SampleCounter.1");
    // Cleared so the next check shows that the CurVer lookup itself writes the class.
    clsid = {};
    EXPECT_EQ(CLSIDFromString(u"Tesmocad.SampleCounter", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_SampleCounter);
    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_SampleCounter, &progId), S_OK);
    EXPECT_EQ(std::u16string(progId), u"Tesmocad.SampleCounter.1");
    CoTaskMemFree(progId);
    // An unknown class gives REGDB_E_CLASSNOTREG and sets the out pointer to null.
    EXPECT_EQ(ProgIDFromCLSID(GUID{}, &progId), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(progId, nullptr);
}

TEST_F(comRuntime, CreationFailuresNullTheOutPointer)
{
    // Set to a non-null value first, so the check after the failed call shows the call wrote null.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(com::Guid("{00000000-1111-2222-3333-444444444444}"), nullptr, CLSCTX_ALL,
                               IUnknown::iid, &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    // The server itself answers for a class it does not have.
    auto getClassObject =
        reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(server_, "DllGetClassObject"));
    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(
        getClassObject(com::Guid("{00000000-1111-2222-3333-444444444444}"), IClassFactory::iid, &object),
        CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    // A null out pointer gives E_POINTER.
    EXPECT_EQ(getClassObject(CLSID_SampleCounter, IClassFactory::iid, nullptr), E_POINTER);
    // A server registered by a relative path is not searched for.
    com::registry::WriteString(HKEY_CLASSES_ROOT,
                               u"CLSID\\{00000000-1111-2222-3333-444444444444}\\InprocServer32", u"",
                               u"ComSample.so");
    // The registry names a relative path, and creation fails with ERROR_MOD_NOT_FOUND instead of
    // looking for the file in other folders.
    EXPECT_EQ(CoCreateInstance(com::Guid("{00000000-1111-2222-3333-444444444444}"), nullptr, CLSCTX_ALL,
                               IUnknown::iid, &object),
              HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
    // Without CoInitialize the thread cannot create.
    std::thread([] {
        // This new thread never called CoInitialize, so creation gives CO_E_NOTINITIALIZED.
        void* none = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_SampleCounter, nullptr, CLSCTX_ALL, IUnknown::iid, &none),
                  CO_E_NOTINITIALIZED);
    }).join();
}

TEST_F(comRuntime, ApartmentModesCount)
{
    // S_FALSE says this thread is already in the multithreaded apartment; asking for the other
    // mode then gives RPC_E_CHANGED_MODE.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), RPC_E_CHANGED_MODE);
    // Balances the successful S_FALSE call; the earlier initialization stays, so the thread is
    // still not single-threaded.
    CoUninitialize();
    EXPECT_FALSE(com::InSingleThreadedApartment());
}

TEST_F(comRuntime, LockCountFollowsObjectsAndFactories)
{
    // S_OK from DllCanUnloadNow means the server holds no objects or locks.
    EXPECT_EQ(call("DllCanUnloadNow"), S_OK);
    {
        CComPtr<ISampleCounter> counter = makeCounter();
        // A live object keeps the server from unloading until it is released at the end of the
        // block.
        EXPECT_EQ(call("DllCanUnloadNow"), S_FALSE);
    }
    EXPECT_EQ(call("DllCanUnloadNow"), S_OK);
    CComPtr<IClassFactory> factory, again;
    ASSERT_EQ(CoGetClassObject(CLSID_SampleCounter, CLSCTX_INPROC_SERVER, nullptr, IClassFactory::iid,
                               factory.out()),
              S_OK);
    ASSERT_EQ(
        CoGetClassObject(CLSID_SampleCounter, CLSCTX_INPROC_SERVER, nullptr, IClassFactory::iid, again.out()),
        S_OK);
    // Both calls return the same factory, and each held reference keeps the server loaded until
    // both are released.
    EXPECT_EQ(factory.get(), again.get()) << "the factory is cached";
    EXPECT_EQ(call("DllCanUnloadNow"), S_FALSE);
    factory.Release();
    again.Release();
    EXPECT_EQ(call("DllCanUnloadNow"), S_OK);
}

TEST_F(comRuntime, OnePerProcessFactoryHandsOutOneObject)
{
    CComPtr<ISampleCounter> first, second;
    ASSERT_EQ(
        CoCreateInstance(CLSID_SampleSingle, nullptr, CLSCTX_INPROC_SERVER, ISampleCounter::iid, first.out()),
        S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_SampleSingle, nullptr, CLSCTX_INPROC_SERVER, ISampleCounter::iid,
                               second.out()),
              S_OK);
    // The one-per-process class returns the same object to every creator.
    EXPECT_EQ(first.get(), second.get());
    // A name set through one pointer is read back through the other, because both point to one
    // object.
    first->put_Name(CComBSTR(u"shared"));
    CComBSTR name;
    second->get_Name(&name);
    EXPECT_EQ(name.view(), u"shared");
    EXPECT_EQ(call("DllCanUnloadNow"), S_FALSE);
    first.Release();
    second.Release();
    EXPECT_EQ(call("DllCanUnloadNow"), S_OK);
    // The one-per-process class refuses an outer object with CLASS_E_NOAGGREGATION and nulls the
    // out pointer.
    Outer outer;
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_SampleSingle, &outer, CLSCTX_INPROC_SERVER, IUnknown::iid, &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
}

TEST_F(comRuntime, AggregationDelegatesToTheOuterObject)
{
    Outer outer;
    CComPtr<IUnknown> inner;
    ASSERT_EQ(CoCreateInstance(CLSID_SampleCounter, &outer, CLSCTX_INPROC_SERVER, IUnknown::iid, inner.out()),
              S_OK);
    // Set after creation, so queries on the outer object from here on reach the inner one.
    outer.inner = inner;
    CComPtr<ISampleCounter> counter;
    ASSERT_EQ(inner.QueryInterface(counter), S_OK);
    const ULONG before = outer.refs;
    counter->AddRef();
    // AddRef on an inner interface raises the outer count, not the inner object's.
    EXPECT_EQ(outer.refs, before + 1) << "the inner interfaces count on the outer object";
    counter->Release();
    CComPtr<IUnknown> viaInterface;
    ASSERT_EQ(counter->QueryInterface(IUnknown::iid, viaInterface.out()), S_OK);
    EXPECT_EQ(viaInterface.get(), static_cast<IUnknown*>(&outer))
        << "IUnknown of an inner interface is the outer";
    viaInterface.Release();
    counter.Release();
    outer.inner.Release();
    inner.Release();
    // With every reference released, the server holds nothing and may unload.
    EXPECT_EQ(call("DllCanUnloadNow"), S_OK);

    // Aggregating needs IUnknown; a class that cannot be aggregated refuses.
    void* object = reinterpret_cast<void*>(1);
    // Aggregation must ask for IUnknown; asking for any other interface with an outer object is
    // refused.
    EXPECT_EQ(
        CoCreateInstance(CLSID_SampleCounter, &outer, CLSCTX_INPROC_SERVER, ISampleCounter::iid, &object),
        CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    // The sealed class cannot be aggregated at all but can still be created on its own.
    EXPECT_EQ(CoCreateInstance(CLSID_SampleSealed, &outer, CLSCTX_INPROC_SERVER, IUnknown::iid, &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(CoCreateInstance(CLSID_SampleSealed, nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid, &object),
              S_OK);
    static_cast<IUnknown*>(object)->Release();
}

TEST_F(comRuntime, ErrorInfoIsPerThreadAndTakenOnce)
{
    CComPtr<ISampleCounter> counter = makeCounter();
    // Fail returns SAMPLE_E_FAILED and leaves error information on this thread.
    EXPECT_EQ(counter->Fail(CComBSTR(u"broken")), SAMPLE_E_FAILED);
    // Another thread finds no error information, because it is kept per thread.
    std::thread([] {
        CComPtr<IErrorInfo> none;
        EXPECT_EQ(GetErrorInfo(0, &none), S_FALSE);
    }).join();
    CComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(counter.QueryInterface(support), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(ISampleCounter::iid), S_OK);
    CComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    CComBSTR description, source;
    info->GetDescription(&description);
    info->GetSource(&source);
    EXPECT_EQ(description.view(), u"broken");
    EXPECT_EQ(source.view(), u"SampleServer");
    CComPtr<IErrorInfo> again;
    // The first GetErrorInfo took the information, so a second call finds none and gives S_FALSE.
    EXPECT_EQ(GetErrorInfo(0, &again), S_FALSE);
}

TEST_F(comRuntime, ConnectionPointsAdviseFireAndEnumerate)
{
    CComPtr<ISampleCounter> counter = makeCounter();
    CComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(counter.QueryInterface(container), S_OK);
    CComPtr<IConnectionPoint> point;
    // IDispatch is not an outgoing interface of this object, so there is no point for it.
    EXPECT_EQ(container->FindConnectionPoint(IDispatch::iid, &point), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(container->FindConnectionPoint(ISampleEvents::iid, &point), S_OK);

    Sink sink, other;
    DWORD cookie = 0, otherCookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    ASSERT_EQ(point->Advise(&other, &otherCookie), S_OK);
    EXPECT_NE(cookie, otherCookie);
    counter->Fire(7);
    EXPECT_EQ(sink.fired, std::vector<LONG>{7});

    CComPtr<IEnumConnections> connections;
    ASSERT_EQ(point->EnumConnections(&connections), S_OK);
    CONNECTDATA data[3] = {};
    ULONG fetched = 0;
    // Asking for 3 when 2 connections exist gives S_FALSE with fetched at 2, listed in the order
    // they were advised.
    EXPECT_EQ(connections->Next(3, data, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(data[0].dwCookie, cookie);
    // Each CONNECTDATA holds a reference to its sink, which the caller must release.
    for (ULONG i = 0; i < fetched; ++i)
        data[i].pUnk->Release();
    // Clones keep the position; Reset and Skip move it.
    EXPECT_EQ(connections->Reset(), S_OK);
    // After Reset and Skip(1) the position is 1; the clone starts there, so its Next gives the
    // second connection.
    EXPECT_EQ(connections->Skip(1), S_OK);
    CComPtr<IEnumConnections> clone;
    ASSERT_EQ(connections->Clone(&clone), S_OK);
    EXPECT_EQ(clone->Next(1, data, nullptr), S_OK);
    EXPECT_EQ(data[0].dwCookie, otherCookie);
    data[0].pUnk->Release();
    // Skipping past the end moves as far as it can and gives S_FALSE.
    EXPECT_EQ(clone->Skip(5), S_FALSE);
    // Asking for more than one item without a fetched count gives E_POINTER.
    EXPECT_EQ(connections->Next(2, data, nullptr), E_POINTER);

    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    // A cookie already unadvised is unknown, so the second call fails.
    EXPECT_EQ(point->Unadvise(cookie), CONNECT_E_NOCONNECTION);
    counter->Fire(8);
    EXPECT_EQ(sink.fired, std::vector<LONG>{7});
    // After Unadvise only the other sink gets the second Fire, so it holds 7 and 8 while sink
    // keeps only 7.
    EXPECT_EQ(other.fired, (std::vector<LONG>{7, 8}));
    point->Unadvise(otherCookie);
    connections.Release(); // snapshots hold their own references
    clone.Release();
    // Once both enumerators are released, each sink is back to its own single reference.
    EXPECT_EQ(sink.refs, 1u);
    EXPECT_EQ(other.refs, 1u);

    CComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(container->EnumConnectionPoints(&points), S_OK);
    IConnectionPoint* found = nullptr;
    ASSERT_EQ(points->Next(1, &found, nullptr), S_OK);
    // The object has one connection point, and enumerating returns that same point.
    EXPECT_EQ(found, point.get());
    found->Release();
    EXPECT_EQ(points->Next(1, &found, nullptr), S_FALSE);
}

// A data change sink that may drop another sink's connection when told of a change.
struct ChangeSink : IAdviseSink {
    // Starts at 1 for the test's own reference; Release never deletes, because the sinks live on
    // the stack.
    ULONG refs = 1;
    int changes = 0;
    // Counts notifications that arrive while refs is 0, when nothing held the sink.
    int changesUnheld = 0; // changes told while no one held the sink
    IDataAdviseHolder* holder = nullptr;
    // Connection to drop during the next OnDataChange; 0 means none.
    DWORD dropOnChange = 0;
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        // The comma expression nulls out before returning E_NOINTERFACE.
        if (iid != IUnknown::iid && iid != IAdviseSink::iid)
            return *out = nullptr, E_NOINTERFACE;
        AddRef();
        *out = this;
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    void OnDataChange(FORMATETC*, STGMEDIUM*) override
    {
        ++changes;
        if (refs == 0)
            ++changesUnheld;
        if (dropOnChange)
            holder->Unadvise(std::exchange(dropOnChange, 0));
    }
    void OnViewChange(DWORD, LONG) override {}
    void OnRename(IUnknown*) override {}
    void OnSave() override {}
    void OnClose() override {}
};

// The holder keeps each sink it tells of a change alive until told, even when an earlier
// sink drops that sink's connection from inside its own notification.
TEST_F(comRuntime, AdviseHolderHoldsEachSinkWhileItIsTold)
{
    CComPtr<IDataAdviseHolder> holder;
    ASSERT_EQ(CreateDataAdviseHolder(&holder), S_OK);
    ChangeSink first, second;
    FORMATETC format{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    DWORD firstConnection = 0, secondConnection = 0;
    ASSERT_EQ(holder->Advise(nullptr, &format, 0, &first, &firstConnection), S_OK);
    ASSERT_EQ(holder->Advise(nullptr, &format, 0, &second, &secondConnection), S_OK);
    // Advise added a reference to each sink, so after these releases refs is 1 for both and
    // belongs to the holder alone.
    first.Release(); // the holder's reference is the only one left
    second.Release();
    first.holder = holder;
    // While first is told of the change, it drops second's connection.
    first.dropOnChange = secondConnection;
    EXPECT_EQ(holder->SendOnDataChange(nullptr, 0, 0), S_OK);
    EXPECT_EQ(first.changes, 1);
    // If second was told at all, it was still held while it was told.
    EXPECT_EQ(second.changesUnheld, 0);
    // After that connection was dropped, the holder kept no reference to second.
    EXPECT_EQ(second.refs, 0u);
    EXPECT_EQ(holder->Unadvise(firstConnection), S_OK);
    // Unadvising releases the holder's last reference to first.
    EXPECT_EQ(first.refs, 0u);
}

TEST_F(comRuntime, InProcessRegistrationComesBeforeTheRegistry)
{
    CComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_SampleCounter, CLSCTX_INPROC_SERVER, nullptr, IClassFactory::iid,
                               factory.out()),
              S_OK);
    DWORD cookie = 0;
    const CLSID alias = com::Guid("{00000000-1111-2222-3333-444444444445}");
    // The alias CLSID is not in the registry; it can only be created through this in-process
    // registration.
    ASSERT_EQ(CoRegisterClassObject(alias, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    CComPtr<ISampleCounter> counter;
    EXPECT_EQ(CoCreateInstance(alias, nullptr, CLSCTX_INPROC_SERVER, ISampleCounter::iid, counter.out()),
              S_OK);
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    // A revoked cookie is no longer known, so revoking it again gives E_INVALIDARG.
    EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);
    void* none = nullptr;
    // After the revoke, lookup falls back to the registry, which does not have the alias.
    EXPECT_EQ(CoCreateInstance(alias, nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid, &none),
              REGDB_E_CLASSNOTREG);
}

TEST_F(comRuntime, UnregisteringKeepsTheClsidKey)
{
    // Unregistering removes the ProgID, the class key and the type library key, but keeps the
    // shared CLSID key.
    ASSERT_EQ(call("DllUnregisterServer"), S_OK);
    EXPECT_FALSE(com::registry::KeyExists(HKEY_CLASSES_ROOT, u"Tesmocad.SampleCounter.1"));
    EXPECT_FALSE(
        com::registry::KeyExists(HKEY_CLASSES_ROOT, u"CLSID\\" + com::GuidToString(CLSID_SampleCounter)));
    EXPECT_FALSE(com::registry::KeyExists(HKEY_CLASSES_ROOT, u"TypeLib\\" + com::GuidToString(LIBID_Sample)));
    EXPECT_TRUE(com::registry::KeyExists(HKEY_CLASSES_ROOT, u"CLSID"));
}

TEST_F(comRuntime, ExternalLocksNestAndMeetThroughAnyInterface)
{
    // No inner object is set; Outer is used here only for its reference count.
    Outer object; // counts its references; starts with the test's one
    EXPECT_EQ(CoLockObjectExternal(&object, TRUE, TRUE), S_OK);
    EXPECT_EQ(CoLockObjectExternal(&object, TRUE, TRUE), S_OK);
    // Any number of locks holds one added reference.
    EXPECT_EQ(object.refs, 2u) << "one reference however many locks";
    EXPECT_EQ(CoLockObjectExternal(&object, FALSE, TRUE), S_OK);
    // With one lock still held, unlocking does not release the reference, even with the last
    // argument TRUE.
    EXPECT_EQ(object.refs, 2u);
    EXPECT_EQ(CoLockObjectExternal(&object, FALSE, FALSE), S_OK);
    // The last unlock releases the reference even though the last argument is FALSE.
    EXPECT_EQ(object.refs, 1u) << "the last unlock lets it go";
    // Unlocking with no lock held gives E_INVALIDARG, as does a null object.
    EXPECT_EQ(CoLockObjectExternal(&object, FALSE, TRUE), E_INVALIDARG);
    EXPECT_EQ(CoLockObjectExternal(nullptr, TRUE, TRUE), E_INVALIDARG);
}
