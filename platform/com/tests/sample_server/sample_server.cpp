// A small in-process server for the runtime's tests: a dual counter class with error
// information and an event, and a class that refuses aggregation.
#include "sample.h"

#include "com/connection_point.h"
#include "com/dispatch.h"
#include "com/error_info.h"
#include "com/export.h"
#include "com/module.h"
#include "com/ptr.h"

namespace
{

using namespace com::dispatch;

class Counter;

// Parameter lists for the dispatch table: b is marked Optional so a late-bound caller may leave it
// out, and sum, as Out|Retval, is what the call returns.
constexpr Param addParams[] = {
    {u"a", VT_I4, In}, {u"b", VT_I4, In | Optional}, {u"sum", VT_I4, Out | Retval}};
constexpr Param nameOut[] = {{u"name", VT_BSTR, Out | Retval}};
constexpr Param nameIn[] = {{u"name", VT_BSTR, In}};
constexpr Param failParams[] = {{u"description", VT_BSTR, In}};
constexpr Param describeParams[] = {{u"value", VT_VARIANT, In}, {u"text", VT_BSTR, Out | Retval}};
constexpr Param fireParams[] = {{u"value", VT_I4, In}};
constexpr Param swapParams[] = {{u"a", VT_I4, In | Out}, {u"b", VT_I4, In | Out}};
// One row per dispatch member, each calling the matching ISampleCounter method through its thunk;
// Name appears twice under dispid 2, once as PropGet and once as PropPut, so reading and assigning
// the property reach different methods.
constexpr Member counterMembers[] = {
    {u"Add", 1, Method, addParams, ThunkOf<&ISampleCounter::Add>},
    {u"Name", 2, PropGet, nameOut, ThunkOf<&ISampleCounter::get_Name>},
    {u"Name", 2, PropPut, nameIn, ThunkOf<&ISampleCounter::put_Name>},
    {u"Fail", 3, Method, failParams, ThunkOf<&ISampleCounter::Fail>},
    {u"Describe", 4, Method, describeParams, ThunkOf<&ISampleCounter::Describe>},
    {u"Fire", 5, Method, fireParams, ThunkOf<&ISampleCounter::Fire>},
    {u"Swap", 6, Method, swapParams, ThunkOf<&ISampleCounter::Swap>},
};
constexpr InterfaceTable counterTable{ISampleCounter::iid, u"ISampleCounter", counterMembers};

class Counter : public com::ModuleObjectRoot,
                public com::DispatchImpl<ISampleCounter, counterTable>,
                public ISupportErrorInfo,
                public com::ConnectionPointContainerImpl
{
  public:
    // events_ is a reference, so it has to be bound here to the connection point the container
    // adds for ISampleEvents; Fire walks that point's sinks.
    Counter() : events_(AddConnectionPoint(ISampleEvents::iid)) {}

    void* FindInterface(REFIID iid)
    {
        // IDispatch is answered through the ISampleCounter base, which derives from it.
        return com::FindIn<Counter, ISampleCounter, com::Via<IDispatch, ISampleCounter>, ISupportErrorInfo,
                           IConnectionPointContainer>(this, iid);
    }

    // A null sum gives E_POINTER; otherwise the plain sum, so Add(2, 3) yields 5.
    HRESULT Add(LONG a, LONG b, LONG* sum) override
    {
        if (!sum)
            return E_POINTER;
        *sum = a + b;
        return S_OK;
    }
    // The caller gets its own copy of the name to own; a null out pointer gives E_POINTER.
    HRESULT get_Name(BSTR* name) override { return name ? (*name = name_.Copy(), S_OK) : E_POINTER; }
    HRESULT put_Name(BSTR name) override
    {
        // Copies the caller's string, so the caller keeps ownership of name.
        name_ = CComBSTR(name);
        return S_OK;
    }
    // Publishes error information on this thread, with the caller's text as description and
    // "SampleServer" as source, then returns SAMPLE_E_FAILED; InterfaceSupportsErrorInfo tells
    // clients that ISampleCounter's failures carry such information.
    HRESULT Fail(BSTR description) override
    {
        CComPtr<ICreateErrorInfo> create;
        CreateErrorInfo(&create);
        create->SetDescription(description);
        create->SetSource(const_cast<LPOLESTR>(u"SampleServer"));
        CComPtr<IErrorInfo> info;
        create.QueryInterface(info);
        SetErrorInfo(0, info);
        return SAMPLE_E_FAILED;
    }
    HRESULT Describe(VARIANT value, BSTR* text) override
    {
        if (!text)
            return E_POINTER;
        // The conversion below works on this copy, so the caller's VARIANT is left as it was.
        CComVariant copy(value);
        // A missing optional argument arrives as VT_ERROR with DISP_E_PARAMNOTFOUND and is
        // described as "missing" rather than converted.
        if (value.vt == VT_ERROR && value.scode == DISP_E_PARAMNOTFOUND) {
            *text = CComBSTR(u"missing").Detach();
            return S_OK;
        }
        // VARIANT_ALPHABOOL makes booleans read as words, not numbers; a value that cannot become
        // a string returns the conversion's failure and leaves text untouched.
        if (const HRESULT hr = VariantChangeType(&copy, &copy, VARIANT_ALPHABOOL, VT_BSTR); FAILED(hr))
            return hr;
        *text = SysAllocString(copy.bstrVal);
        return S_OK;
    }
    HRESULT Fire(LONG value) override
    {
        // Each connected sink gets the value in turn; their results are ignored, and with no sinks
        // Fire still succeeds.
        for (const auto& sink : events_.Sinks())
            static_cast<ISampleEvents*>(sink.get())->OnFired(value);
        return S_OK;
    }
    HRESULT Swap(LONG* a, LONG* b) override
    {
        // Both values go in and come out, so Swap on 1 and 2 leaves the caller's a at 2 and b at
        // 1.
        if (!a || !b)
            return E_POINTER;
        std::swap(*a, *b);
        return S_OK;
    }
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override
    {
        // Only ISampleCounter reports that it sets error information; every other iid gets
        // S_FALSE.
        return iid == ISampleCounter::iid ? S_OK : S_FALSE;
    }

  private:
    com::ConnectionPoint& events_;
    CComBSTR name_;
};

// A class whose creator refuses an outer object.
class Sealed : public com::ModuleObjectRoot, public ISupportErrorInfo
{
  public:
    // Sealed answers ISupportErrorInfo and reports error information for no interface.
    void* FindInterface(REFIID iid) { return com::FindIn<Sealed, ISupportErrorInfo>(this, iid); }
    HRESULT InterfaceSupportsErrorInfo(REFIID) override { return S_FALSE; }
};

com::LastingModule<com::ModuleBase> lastingSampleModule;
// Every function below reaches the module through this reference.
com::ModuleBase& sampleModule = *lastingSampleModule;

// Fills the registry script in resource 101 for one class; for Counter, HelpString becomes
// "Counter Class".
template <const CLSID& Clsid, const char16_t* Name> HRESULT updateRegistry(BOOL registering)
{
    return sampleModule.UpdateRegistryFromResource(
        101, registering,
        {{u"ClassUUID", com::GuidToString(Clsid)},
         {u"HelpString", std::u16string(Name) + u" Class"},
         {u"ProgID", u"Tesmocad.Sample" + std::u16string(Name) + u".1"}});
}

// Named arrays at namespace scope, because a string literal cannot be a template argument.
constexpr char16_t counterName[] = u"Counter";
constexpr char16_t sealedName[] = u"Sealed";
constexpr char16_t singleName[] = u"Single";

// Counter and Sealed each get a cached factory over their own creator, and Sealed's creator
// refuses an outer object; Single has no creator in its row and is served by
// SingletonFactory<Counter>. The all-null row ends the map.
com::ObjectMapRow objectMap[] = {
    {&CLSID_SampleCounter, updateRegistry<CLSID_SampleCounter, counterName>, com::CachedFactory::Make,
     com::Create<Counter>, nullptr, 0, com::NoDescription, com::NoCategories, com::NoObjectMain},
    {&CLSID_SampleSealed, updateRegistry<CLSID_SampleSealed, sealedName>, com::CachedFactory::Make,
     com::CreateNotAggregatable<Sealed>, nullptr, 0, com::NoDescription, com::NoCategories,
     com::NoObjectMain},
    {&CLSID_SampleSingle, updateRegistry<CLSID_SampleSingle, singleName>,
     com::SingletonFactory<Counter>::Make, nullptr, nullptr, 0, com::NoDescription, com::NoCategories,
     com::NoObjectMain},
    {nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
};

// Starts the module when the library loads and ends it when the library goes.
struct Attach {
    Attach()
    {
        // The module handle is found from the address of a function defined in this library.
        sampleModule.Init(objectMap,
                          com::ModuleOfAddress(reinterpret_cast<const void*>(
                              &updateRegistry<CLSID_SampleCounter, counterName>)),
                          &LIBID_Sample);
        sampleModule.SetTypeLibrary(u"1.0", u"Sample server");
    }
    // Term runs when the global attach is destroyed as the library unloads.
    ~Attach() { sampleModule.Term(); }
} attach;

} // namespace

com::ModuleBase& com::ThisModule()
{
    return sampleModule;
}

COM_EXPORT HRESULT DllCanUnloadNow()
{
    // The library may be unloaded only while the module holds no locks.
    return sampleModule.GetLockCount() == 0 ? S_OK : S_FALSE;
}
COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    return com::Guarded([&] { return sampleModule.GetClassObject(clsid, iid, object); });
}
COM_EXPORT HRESULT DllRegisterServer()
{
    return com::Guarded([] { return sampleModule.RegisterServer(true); });
}
COM_EXPORT HRESULT DllUnregisterServer()
{
    return com::Guarded([] { return sampleModule.UnregisterServer(true); });
}
