// DataObject of Anagrid: the format checks, storing and copying a global-memory block,
// the format enumerator and the advise connections.
#include "com/tests/call_out_probe.h"
#include "com/tests/counted_client.h"
#include "com/tests/hostile_client.h"
#include "sadataobject/sadataobject.h"
#include "testmain/watchdog.h"

#include "com/data_transfer.h"
#include "com/error_info.h"
#include "com/library.h"
#include "com/ptr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
// A client's object kept until the process exits: made before the library was loaded, so it
// lets go of the object only after the library's own objects are gone.
CComPtr<IDataObject> keptUntilExit;

const CLSID dataObjectClsid = com::Guid("{A7498948-4833-49DE-A322-AD3760DABC49}");
const IID qzxDataObjectIid = com::Guid("{14F85300-87E4-11D3-B28F-00A0C9C8464C}");

class dataObject : public testing::Test
{
  protected:
    void SetUp() override
    {
        module_ = com::LoadModule(ANAGRID_MODULE);
        ASSERT_NE(module_, nullptr);
        auto getClassObject = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(
            GetProcAddress(module_, "DllGetClassObject"));
        ASSERT_NE(getClassObject, nullptr);
        CComPtr<IClassFactory> factory;
        ASSERT_EQ(getClassObject(dataObjectClsid, IClassFactory::iid, factory.out()), S_OK);
        ASSERT_EQ(factory->CreateInstance(nullptr, IDataObject::iid, reinterpret_cast<void**>(data.out())),
                  S_OK);
    }

    static HGLOBAL Block(const std::string& bytes)
    {
        HGLOBAL block = GlobalAlloc(GHND, bytes.size());
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        return block;
    }
    static std::string Bytes(HGLOBAL block)
    {
        return std::string(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
    }

    const CLIPFORMAT format = CLIPFORMAT(RegisterClipboardFormatW(u"CF_SASERIALIZEDOBJECTS"));
    FORMATETC description{format, nullptr, 0, -1, TYMED_HGLOBAL};
    HINSTANCE module_ = nullptr;
    CComPtr<IDataObject> data;
};

} // namespace

// A client that keeps a data object until the process exits lets go of it after the library's
// own objects are destroyed: its release still finds the module it counts in (the
// sanitizers end a child that touches a destroyed module object).
TEST_F(dataObject, AnObjectKeptUntilTheProcessExitsIsReleasedAfterTheLibrarysEnd)
{
    const pid_t child = ::fork();
    if (child == 0) {
        keptUntilExit = data;
        data.Release();
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST_F(dataObject, QueryGetDataChecksEveryFieldInOrder)
{
    ASSERT_NE(format, 0);
    DVTARGETDEVICE device{};
    const struct {
        FORMATETC description;
        HRESULT expected;
    } cases[] = {
        {{format, nullptr, 0, -1, TYMED_HGLOBAL}, S_OK},
        {{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, DV_E_DVASPECT},
        {{format, nullptr, 0, 0, TYMED_HGLOBAL}, DV_E_LINDEX},
        {{format, &device, 0, -1, TYMED_HGLOBAL}, DV_E_FORMATETC},
        {{format, &device, 1, 0, TYMED_HGLOBAL}, DV_E_LINDEX},
        {{format, nullptr, 0, -1, TYMED_ISTREAM}, S_OK},
        {{CF_TEXT, nullptr, 0, -1, TYMED_HGLOBAL}, DV_E_FORMATETC},
    };
    for (const auto& c : cases) {
        FORMATETC d = c.description;
        EXPECT_EQ(data->QueryGetData(&d), c.expected);
    }
    EXPECT_EQ(data->QueryGetData(nullptr), E_INVALIDARG);
}

TEST_F(dataObject, GetDataBeforeAnySetDataGivesAnEmptyMedium)
{
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = reinterpret_cast<HGLOBAL>(1);
    EXPECT_EQ(data->GetData(&description, &medium), S_OK);
    EXPECT_EQ(medium.tymed, TYMED_NULL);
    EXPECT_EQ(medium.hGlobal, nullptr);

    STGMEDIUM none{};
    EXPECT_EQ(data->GetData(&description, &none), DV_E_TYMED) << "the out medium must name global memory";
    EXPECT_EQ(data->GetData(nullptr, &none), E_INVALIDARG);
    EXPECT_EQ(data->GetData(&description, nullptr), E_INVALIDARG);
}

TEST_F(dataObject, SetDataStoresUnderTheRegisteredFormatAndGetDataCopies)
{
    STGMEDIUM stream{};
    stream.tymed = TYMED_ISTREAM;
    EXPECT_EQ(data->SetData(&description, &stream, FALSE), DV_E_TYMED);
    FORMATETC streamOnly{format, nullptr, 0, -1, TYMED_ISTREAM};
    STGMEDIUM global{};
    global.tymed = TYMED_HGLOBAL;
    global.hGlobal = Block("first");
    EXPECT_EQ(data->SetData(&streamOnly, &global, TRUE), DV_E_TYMED) << "writing needs global memory";

    // Named CF_TEXT, stored as the serialised objects; owned, so the object frees it.
    FORMATETC asText{CF_TEXT, nullptr, 0, -1, TYMED_HGLOBAL};
    ASSERT_EQ(data->SetData(&asText, &global, TRUE), S_OK);
    STGMEDIUM out{};
    out.tymed = TYMED_HGLOBAL;
    EXPECT_EQ(data->GetData(&asText, &out), DV_E_FORMATETC);
    EXPECT_EQ(out.tymed, TYMED_NULL) << "GetData clears the caller's medium first";
    out.tymed = TYMED_HGLOBAL;
    ASSERT_EQ(data->GetData(&description, &out), S_OK);
    EXPECT_EQ(out.tymed, TYMED_HGLOBAL);
    EXPECT_NE(out.hGlobal, global.hGlobal) << "the caller gets a copy of its own";
    EXPECT_EQ(out.pUnkForRelease, nullptr);
    EXPECT_EQ(Bytes(out.hGlobal), "first");
    ReleaseStgMedium(&out);

    // Replacing an owned block frees it (the leak checker sees the rest).
    STGMEDIUM second{};
    second.tymed = TYMED_HGLOBAL;
    second.hGlobal = Block("second!");
    ASSERT_EQ(data->SetData(&description, &second, TRUE), S_OK);

    STGMEDIUM here{};
    here.tymed = TYMED_HGLOBAL;
    here.hGlobal = GlobalAlloc(GHND, 3);
    EXPECT_EQ(data->GetDataHere(&description, &here), STG_E_MEDIUMFULL);
    here.hGlobal = GlobalReAlloc(here.hGlobal, 10, GMEM_ZEROINIT);
    ASSERT_EQ(data->GetDataHere(&description, &here), S_OK);
    EXPECT_EQ(Bytes(here.hGlobal), std::string("second!\0\0\0", 10));
    ReleaseStgMedium(&here);
}

TEST_F(dataObject, EnumFormatEtcYieldsOneDescriptionEitherWay)
{
    for (DWORD direction : {DATADIR_GET, DATADIR_SET}) {
        CComPtr<IEnumFORMATETC> formats;
        ASSERT_EQ(data->EnumFormatEtc(direction, &formats), S_OK);
        FORMATETC items[2]{};
        ULONG fetched = 0;
        EXPECT_EQ(formats->Next(2, items, &fetched), S_FALSE);
        ASSERT_EQ(fetched, 1u);
        EXPECT_EQ(items[0].cfFormat, format);
        EXPECT_EQ(items[0].dwAspect, 0u);
        EXPECT_EQ(items[0].lindex, -1);
        EXPECT_EQ(items[0].tymed, DWORD(TYMED_HGLOBAL));
    }
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_GET, nullptr), E_POINTER);
    FORMATETC canonical{};
    EXPECT_EQ(data->GetCanonicalFormatEtc(&description, &canonical), E_NOTIMPL);
}

TEST_F(dataObject, AdviseConnectionsAndObjectsReference)
{
    CComPtr<IEnumSTATDATA> connections;
    EXPECT_EQ(data->DUnadvise(1), OLE_E_NOCONNECTION);
    EXPECT_EQ(data->EnumDAdvise(&connections), E_FAIL);

    struct Sink final : comtest::CountedClient<IAdviseSink> {
        void OnDataChange(FORMATETC*, STGMEDIUM*) override {}
        void OnViewChange(DWORD, LONG) override {}
        void OnRename(IUnknown*) override {}
        void OnSave() override {}
        void OnClose() override {}
    } sink;
    DWORD connection = 0;
    ASSERT_EQ(data->DAdvise(&description, 0, &sink, &connection), S_OK);
    EXPECT_EQ(sink.refs, 2u);
    ASSERT_EQ(data->EnumDAdvise(&connections), S_OK);
    STATDATA item{};
    ASSERT_EQ(connections->Next(1, &item, nullptr), S_OK);
    EXPECT_EQ(item.dwConnection, connection);
    item.pAdvSink->Release();
    connections.Release();
    EXPECT_EQ(data->DUnadvise(connection), S_OK);
    EXPECT_EQ(data->DUnadvise(connection), OLE_E_NOCONNECTION);
    EXPECT_EQ(sink.refs, 1u);

    CComPtr<IUnknown> qzx;
    ASSERT_EQ(data->QueryInterface(qzxDataObjectIid, reinterpret_cast<void**>(qzx.out())), S_OK);
}

namespace
{
class ProbeSink : public probe::Probe<IAdviseSink>
{
  public:
    using Probe::Probe;
    void OnDataChange(FORMATETC*, STGMEDIUM*) override { out_(); }
    void OnViewChange(DWORD, LONG) override {}
    void OnRename(IUnknown*) override {}
    void OnSave() override {}
    void OnClose() override {}
};
} // namespace

// The data object calls its connections' sinks with no lock held: each of their calls comes
// back into the data object, on this thread and on a second one, and a sink whose last Release
// drops another connection returns.
TEST_F(dataObject, NoLockIsHeldWhileASinkRuns)
{
    const probe::Watchdog watchdog("the data object called a client's object while holding its lock");
    probe::CallOut out;
    out.poke = [&] {
        data->DUnadvise(0xFFFFFFFF);
        CComPtr<IEnumSTATDATA> listed;
        data->EnumDAdvise(&listed);
    };
    ProbeSink first(out), second(out);
    DWORD connections[2] = {};
    ASSERT_EQ(data->DAdvise(&description, 0, &first, &connections[0]), S_OK);
    ASSERT_EQ(data->DAdvise(&description, 0, &second, &connections[1]), S_OK);
    CComPtr<IEnumSTATDATA> listed;
    ASSERT_EQ(data->EnumDAdvise(&listed), S_OK);
    for (STATDATA item{}; listed->Next(1, &item, nullptr) == S_OK;)
        item.pAdvSink->Release();
    listed.Release();
    // The first sink's last reference is the connection's: dropping it drops the second.
    first.Release();
    out.poke = [&] { data->DUnadvise(connections[1]); };
    EXPECT_EQ(data->DUnadvise(connections[0]), S_OK);
    EXPECT_EQ(data->DUnadvise(connections[1]), OLE_E_NOCONNECTION);
    out.poke = [] {};
    EXPECT_EQ(out.underLock.load(), 0);
    EXPECT_GT(out.calls.load(), 0);
    EXPECT_EQ(first.refs.load(), 0);
    EXPECT_EQ(second.refs.load(), 1);
}

// A medium given with release FALSE stays the caller's, who may free it as soon as SetData
// returns. The object then answers GetData and GetDataHere from what it was given, not from the
// caller's freed block.
TEST_F(dataObject, MediumLentWithoutReleaseIsNotReadAfterTheCallerFreesIt)
{
    ASSERT_NE(format, 0);
    const std::string bytes = "serialised objects lent for the call only";
    STGMEDIUM lent{};
    lent.tymed = TYMED_HGLOBAL;
    lent.hGlobal = Block(bytes);
    ASSERT_EQ(data->SetData(&description, &lent, FALSE), S_OK);
    GlobalFree(lent.hGlobal); // the caller's to free: it kept ownership

    STGMEDIUM copy{};
    copy.tymed = TYMED_HGLOBAL;
    ASSERT_EQ(data->GetData(&description, &copy), S_OK);
    ASSERT_EQ(copy.tymed, DWORD(TYMED_HGLOBAL));
    EXPECT_EQ(Bytes(copy.hGlobal), bytes);
    ReleaseStgMedium(&copy);

    STGMEDIUM here{};
    here.tymed = TYMED_HGLOBAL;
    here.hGlobal = Block(std::string(bytes.size(), '.'));
    ASSERT_EQ(data->GetDataHere(&description, &here), S_OK);
    EXPECT_EQ(Bytes(here.hGlobal), bytes);
    ReleaseStgMedium(&here);
}

// The sinks of a data object are clients' objects; each runs, in its QueryInterface, AddRef and
// Release, every member of the data object on a second thread and waits for it (10 s at most).
TEST_F(dataObject, SinkThatCallsTheObjectFromASecondThreadNeverWaits)
{
    struct Sink final : comtest::CountedClient<IAdviseSink> {
        IDataObject* object = nullptr;
        std::atomic<long> calls{0};
        bool inside = false;
        void call()
        {
            if (inside) // the second thread's own calls into this sink do not call again
                return;
            inside = true;
            ++calls;
            const testmain::Watchdog watchdog("a data-object member called from a sink",
                                              std::chrono::seconds(10));
            std::thread other([&] {
                FORMATETC description{SerializedFormat(), nullptr, 0, -1, TYMED_HGLOBAL};
                STGMEDIUM medium{};
                medium.tymed = TYMED_HGLOBAL;
                if (SUCCEEDED(object->GetData(&description, &medium)))
                    ReleaseStgMedium(&medium);
                CComPtr<IEnumSTATDATA> connections;
                object->EnumDAdvise(&connections);
                object->DUnadvise(0x7fffffff);
            });
            other.join();
            inside = false;
        }
        static CLIPFORMAT SerializedFormat()
        {
            return CLIPFORMAT(RegisterClipboardFormatW(u"CF_SASERIALIZEDOBJECTS"));
        }
        void Entered(const char*) override { call(); }
        void OnDataChange(FORMATETC*, STGMEDIUM*) override { call(); }
        void OnViewChange(DWORD, LONG) override {}
        void OnRename(IUnknown*) override {}
        void OnSave() override {}
        void OnClose() override {}
    } sink;
    sink.object = data.get();

    DWORD connection = 0;
    ASSERT_EQ(data->DAdvise(&description, 0, &sink, &connection), S_OK);
    {
        CComPtr<IEnumSTATDATA> connections;
        ASSERT_EQ(data->EnumDAdvise(&connections), S_OK);
        STATDATA item{};
        while (connections->Next(1, &item, nullptr) == S_OK)
            item.pAdvSink->Release();
    }
    ASSERT_EQ(data->DUnadvise(connection), S_OK);
    EXPECT_GT(sink.calls, 0);
    EXPECT_EQ(sink.refs, 1);
}

namespace
{
// A client's collection: runs its hooks once each, from inside its AddRef or last Release.
class HostileCollection final : public comtest::FreeingClient<IQZXGenObjCollection>
{
  public:
    HostileCollection() : FreeingClient(0) {}
    std::function<void()> onAddRef, onLastRelease;

  private:
    ~HostileCollection() override = default;
    // Its unknown alone, as the data object asks for nothing more of it.
    void* Find(REFIID iid) override { return iid == IUnknown::iid ? static_cast<IUnknown*>(this) : nullptr; }
    void Entered(const char* what) override
    {
        lockrule::ClientCodeRuns(what);
        if (std::strcmp(what, "AddRef") == 0)
            fire(onAddRef);
    }
    void LastRelease() override { fire(onLastRelease); }
    static void fire(std::function<void()>& hook)
    {
        if (auto run = std::exchange(hook, nullptr))
            run();
    }
};
} // namespace

// The collection a client puts is its object: its AddRef and Release, run as it is put, handed
// out or replaced, may drop the data object's last reference or set the thread's error. The
// member ends on a live object, leaves no error when it succeeds, and every count comes back.
// Fault: put_Objects went on to its lock in a freed object (ASan: heap-use-after-free).
TEST_F(dataObject, ACollectionsCodeMayDropTheDataObjectOrSetAnError)
{
    const struct {
        const char* member;
        bool putFirst;
        std::function<HRESULT(IQZXDataObject*, IQZXGenObjCollection*)> call;
    } members[] = {
        {"put_Objects", false, [](IQZXDataObject* d, IQZXGenObjCollection* c) { return d->put_Objects(c); }},
        {"put_Objects over it", true,
         [](IQZXDataObject* d, IQZXGenObjCollection*) { return d->put_Objects(nullptr); }},
        {"get_Objects", true,
         [](IQZXDataObject* d, IQZXGenObjCollection*) {
             CComPtr<IQZXGenObjCollection> objects;
             return d->get_Objects(&objects);
         }},
    };
    for (const auto& member : members)
        for (const bool drops : {true, false}) {
            SCOPED_TRACE(std::string(member.member) + (drops ? ", the collection drops the data object"
                                                             : ", the collection sets an error"));
            hostile::Watchdog watchdog;
            auto* collection = new HostileCollection;
            collection->AddRef();
            CComPtr<IQZXDataObject> objects;
            ASSERT_EQ(data->QueryInterface(IQZXDataObject::iid, reinterpret_cast<void**>(objects.out())),
                      S_OK);
            if (member.putFirst)
                ASSERT_EQ(objects->put_Objects(collection), S_OK);
            IQZXDataObject* const raw = objects.get();
            const auto act = [&, drops] {
                if (drops) {
                    if (IQZXDataObject* held = objects.Detach())
                        held->Release();
                    data.Release();
                } else {
                    com::FailWithDescription(E_FAIL, IUnknown::iid, u"client", u"the collection's own");
                }
            };
            collection->onAddRef = act;
            collection->onLastRelease = act;
            if (member.putFirst)
                collection->Release(); // the data object's is its only reference now
            SetErrorInfo(0, nullptr);
            EXPECT_EQ(member.call(raw, collection), S_OK);
            CComPtr<IErrorInfo> left;
            EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE);
            if (!member.putFirst) {
                collection->onLastRelease = nullptr;
                collection->Release();
            }
            objects.Release();
            if (!data)
                SetUp();
        }
}
