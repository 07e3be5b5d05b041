// A late-bound call and what the caller passed: a by-reference argument changes only when the
// member succeeds, and a failure carries the member's own text, whatever the release of a
// converted argument runs.
#include "client_table.h"
#include "hostile_client.h"

#include "com/dispatch.h"
#include "com/error_info.h"
#include "com/object.h"
#include "com/ptr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

struct IProbeArgument : IUnknown {
    static constexpr IID iid = com::Guid("{3D1C7A52-8E04-4B6F-A1D9-72E5B04C9A18}");
};

// A client's object that counts its references and, once armed, runs a step of the client's
// inside its Release.
class ClientsObject final : public IProbeArgument
{
  public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = iid == IUnknown::iid || iid == IProbeArgument::iid ? this : nullptr;
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ULONG(++refs); }
    ULONG Release() override
    {
        if (onRelease)
            onRelease();
        return ULONG(--refs);
    }
    std::function<void()> onRelease;
    long refs = 1;
};

std::u16string textOf(BSTR value)
{
    return value ? std::u16string(value) : std::u16string();
}

// ---- by-reference arguments ----------------------------------------------------------------

enum Outcome { FailsBeforeWriting, FailsAfterWriting, Succeeds };

ClientsObject* objectMembersWrite = nullptr;
constexpr char16_t membersText[] = u"the member's text";

// Writes the member's value through its by-reference parameter as a member does: an out-only
// one is written over, an in-out one has its old value released first.
void writeMembersValue(VARIANT& reference, bool inOut)
{
    switch (reference.vt & ~VT_BYREF) {
    case VT_BSTR:
        if (inOut)
            SysFreeString(*reference.pbstrVal);
        *reference.pbstrVal = SysAllocString(membersText);
        break;
    case VT_UNKNOWN:
        objectMembersWrite->AddRef();
        *reference.ppunkVal = objectMembersWrite;
        break;
    case VT_VARIANT:
        if (inOut)
            VariantClear(reference.pvarVal);
        objectMembersWrite->AddRef();
        reference.pvarVal->vt = VT_UNKNOWN;
        reference.pvarVal->punkVal = objectMembersWrite;
        break;
    default:
        break;
    }
}

template <Outcome O, bool InOut> HRESULT byReferenceMember(void*, VARIANT* arguments)
{
    if (O != FailsBeforeWriting)
        writeMembersValue(arguments[0], InOut);
    return O == Succeeds ? S_OK : E_FAIL;
}

using com::dispatch::In;
using com::dispatch::Method;
using com::dispatch::Out;
constexpr com::dispatch::Param textOut[] = {{u"message", VT_BSTR, Out}};
constexpr com::dispatch::Param textInOut[] = {{u"message", VT_BSTR, In | Out}};
constexpr com::dispatch::Param variantOut[] = {{u"value", VT_VARIANT, Out}};
constexpr com::dispatch::Param variantInOut[] = {{u"value", VT_VARIANT, In | Out}};
constexpr com::dispatch::Param objectOut[] = {{u"object", VT_UNKNOWN, Out}};
// Dispid: 10 * kind of parameter + outcome.
constexpr com::dispatch::Member byReferenceMembers[] = {
    {u"TextOut0", 10, Method, textOut, byReferenceMember<FailsBeforeWriting, false>},
    {u"TextOut1", 11, Method, textOut, byReferenceMember<FailsAfterWriting, false>},
    {u"TextOut2", 12, Method, textOut, byReferenceMember<Succeeds, false>},
    {u"TextInOut0", 20, Method, textInOut, byReferenceMember<FailsBeforeWriting, true>},
    {u"TextInOut1", 21, Method, textInOut, byReferenceMember<FailsAfterWriting, true>},
    {u"TextInOut2", 22, Method, textInOut, byReferenceMember<Succeeds, true>},
    {u"VariantOut0", 30, Method, variantOut, byReferenceMember<FailsBeforeWriting, false>},
    {u"VariantOut1", 31, Method, variantOut, byReferenceMember<FailsAfterWriting, false>},
    {u"VariantOut2", 32, Method, variantOut, byReferenceMember<Succeeds, false>},
    {u"ObjectOut0", 40, Method, objectOut, byReferenceMember<FailsBeforeWriting, false>},
    {u"ObjectOut1", 41, Method, objectOut, byReferenceMember<FailsAfterWriting, false>},
    {u"ObjectOut2", 42, Method, objectOut, byReferenceMember<Succeeds, false>},
    {u"VariantInOut2", 52, Method, variantInOut, byReferenceMember<Succeeds, true>},
};
constexpr com::dispatch::InterfaceTable byReferenceTable{IUnknown::iid, u"IByReference", byReferenceMembers};

// A script's own variables, passed ByRef.
struct CallersVariables {
    CallersVariables()
    {
        object.AddRef();
        value.vt = VT_UNKNOWN;
        value.punkVal = &object;
        object.AddRef();
        objectVariable = &object;
    }
    ~CallersVariables()
    {
        SysFreeString(textVariable);
        VariantClear(&value);
        if (objectVariable)
            objectVariable->Release();
    }
    ClientsObject object; // the caller's own reference and one for each variable holding it
    BSTR textVariable = SysAllocString(u"the caller's own text");
    VARIANT value{};
    IUnknown* objectVariable = nullptr;
};

} // namespace

// Whatever a member does before it fails, the caller's by-reference argument is left exactly as
// it was (its text not freed, its object not released) and what the member wrote is released;
// when the member succeeds its value replaces the caller's, whose old content is released once.
TEST(lateBoundByReference, ChangesOnlyWhenTheMemberSucceeds)
{
    const struct {
        const char* name;
        DISPID kind;
        VARTYPE type;
    } parameters[] = {
        {"text out", 10, VT_BSTR},
        {"text in-out", 20, VT_BSTR},
        {"variant out", 30, VT_VARIANT},
        {"object out", 40, VT_UNKNOWN},
    };
    for (const auto& parameter : parameters)
        for (const Outcome outcome : {FailsBeforeWriting, FailsAfterWriting, Succeeds}) {
            SCOPED_TRACE(std::string(parameter.name) + ", outcome " + std::to_string(outcome));
            ClientsObject written;
            objectMembersWrite = &written;
            {
                CallersVariables caller;
                const BSTR textBefore = caller.textVariable;
                VARIANT reference;
                reference.vt = VARTYPE(VT_BYREF | parameter.type);
                if (parameter.type == VT_BSTR)
                    reference.pbstrVal = &caller.textVariable;
                else if (parameter.type == VT_VARIANT)
                    reference.pvarVal = &caller.value;
                else
                    reference.ppunkVal = &caller.objectVariable;
                DISPPARAMS params{&reference, nullptr, 1, 0};
                const HRESULT hr = com::dispatch::Invoke(byReferenceTable, nullptr, parameter.kind + outcome,
                                                         DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);

                if (outcome != Succeeds) {
                    EXPECT_EQ(hr, E_FAIL);
                    EXPECT_EQ(caller.textVariable, textBefore);
                    EXPECT_EQ(textOf(caller.textVariable), u"the caller's own text");
                    EXPECT_EQ(caller.value.vt, VT_UNKNOWN);
                    EXPECT_EQ(caller.value.punkVal, &caller.object);
                    EXPECT_EQ(caller.objectVariable, &caller.object);
                    EXPECT_EQ(caller.object.refs, 3);
                    EXPECT_EQ(written.refs, 1);
                    continue;
                }
                EXPECT_EQ(hr, S_OK);
                if (parameter.type == VT_BSTR) {
                    EXPECT_EQ(textOf(caller.textVariable), membersText);
                    continue; // the caller's old text freed once: the sanitizer sees a leak or a double free
                }
                EXPECT_EQ(caller.object.refs, 2);
                EXPECT_EQ(written.refs, 2);
                if (parameter.type == VT_VARIANT)
                    EXPECT_EQ(caller.value.punkVal, &written);
                else
                    EXPECT_EQ(caller.objectVariable, &written);
            }
            EXPECT_EQ(written.refs, 1);
        }
    objectMembersWrite = nullptr;
}

// The caller's variable a member writes by reference may hold the only reference to its old
// object, whose last Release frees the block the variable lives in, or puts a value of its
// own into it (releasing what it holds then, as any owner of a VARIANT does). The variable
// takes the member's value first and the old object is released last. Fault: the old object
// released first, the member's value is written into the freed block (ASan: heap-use-after-
// free in the dispatcher's commit), or over the value the Release put there, which leaks.
TEST(lateBoundByReference, TheOldValuesReleaseMayFreeOrRefillTheCallersVariable)
{
    const struct {
        const char* name;
        std::function<void(VARIANT*& variable)> onLastRelease;
        bool refilled;
    } releases[] = {
        {"frees the variable",
         [](VARIANT*& variable) {
             VariantClear(variable);
             delete variable;
             variable = nullptr;
         },
         false},
        {"puts a number into it",
         [](VARIANT*& variable) {
             VariantClear(variable);
             variable->vt = VT_I4;
             variable->lVal = 7;
         },
         true},
    };
    for (const auto& release : releases)
        for (const DISPID member : {32, 52}) {
            SCOPED_TRACE(std::string("the old value's Release ") + release.name +
                         (member == 32 ? ", out" : ", in-out"));
            hostile::Watchdog watchdog;
            ClientsObject written;
            objectMembersWrite = &written;
            auto* variable = new VARIANT;
            VariantInit(variable);
            auto* old = new hostile::Hostile;
            old->AddRef(); // the variable's, its only one
            old->onLastRelease = [&] { release.onLastRelease(variable); };
            variable->vt = VT_DISPATCH;
            variable->pdispVal = old;
            VARIANT reference;
            reference.vt = VT_BYREF | VT_VARIANT;
            reference.pvarVal = variable;
            DISPPARAMS params{&reference, nullptr, 1, 0};
            EXPECT_EQ(com::dispatch::Invoke(byReferenceTable, nullptr, member, DISPATCH_METHOD, &params,
                                            nullptr, nullptr, nullptr),
                      S_OK);
            EXPECT_EQ(written.refs, 1);
            if (release.refilled) {
                ASSERT_NE(variable, nullptr);
                EXPECT_EQ(variable->vt, VT_I4);
                EXPECT_EQ(variable->lVal, 7);
            } else {
                EXPECT_EQ(variable, nullptr);
            }
            delete variable;
        }
    objectMembersWrite = nullptr;
}

// ---- the member's own error text -----------------------------------------------------------

namespace
{
constexpr char16_t membersOwnText[] = u"the member's own failure";

HRESULT refuse()
{
    return com::FailWithDescription(E_INVALIDARG, IUnknown::iid, u"IRefusing", membersOwnText);
}

// A member whose object argument the dispatcher converts (and releases after the call).
HRESULT refusesConvertedObject(void*, VARIANT*)
{
    return refuse();
}

// A member whose argument is asked for an interface of its own (released when the call ends).
struct IRefusing : IUnknown {
    static constexpr IID iid = com::Guid("{9B27E4C0-5A1F-4D83-B6E2-0C71F3A8D954}");
    virtual HRESULT Take(IProbeArgument* argument) = 0;
};
class Refusing final : public IRefusing
{
  public:
    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Take(IProbeArgument*) override { return refuse(); }
};

constexpr com::dispatch::Param objectIn[] = {{u"object", VT_UNKNOWN, com::dispatch::In}};
constexpr com::dispatch::Member refusingMembers[] = {
    {u"TakeConverted", 1, Method, objectIn, refusesConvertedObject},
    {u"TakeInterface", 2, Method, objectIn, com::dispatch::ThunkOf<&IRefusing::Take>},
};
constexpr com::dispatch::InterfaceTable refusingTable{IRefusing::iid, u"IRefusing", refusingMembers};
} // namespace

// A late-bound call that fails describes its own failure (in EXCEPINFO, or in the thread's error
// information when the caller asks for no EXCEPINFO), whatever the client's object handed as an
// argument does to the thread's error information when the call lets go of it.
TEST(lateBoundFailure, CarriesTheMembersOwnTextNotTheArgumentsRelease)
{
    const struct {
        const char* name;
        std::function<void()> onRelease;
    } releases[] = {
        {"clears the error information", [] { SetErrorInfo(0, nullptr); }},
        {"fails with a text of its own",
         [] {
             com::FailWithDescription(E_FAIL, IUnknown::iid, u"client", u"the client's unrelated failure");
         }},
    };
    Refusing refusing;
    for (const auto& release : releases)
        for (const DISPID member : {1, 2})
            for (const bool withException : {true, false}) {
                SCOPED_TRACE(std::string("the argument's Release ") + release.name + ", member " +
                             std::to_string(member) + (withException ? ", EXCEPINFO" : ", no EXCEPINFO"));
                ClientsObject argument;
                argument.onRelease = release.onRelease;
                VARIANT arg;
                arg.vt = VT_UNKNOWN;
                arg.punkVal = &argument;
                DISPPARAMS params{&arg, nullptr, 1, 0};
                EXCEPINFO exception{};
                const HRESULT hr = com::dispatch::Invoke(refusingTable, static_cast<IRefusing*>(&refusing),
                                                         member, DISPATCH_METHOD, &params, nullptr,
                                                         withException ? &exception : nullptr, nullptr);
                argument.onRelease = nullptr;
                EXPECT_EQ(argument.refs, 1);
                if (withException) {
                    EXPECT_EQ(hr, DISP_E_EXCEPTION);
                    EXPECT_EQ(exception.scode, E_INVALIDARG);
                    EXPECT_EQ(textOf(exception.bstrDescription), membersOwnText);
                    SysFreeString(exception.bstrSource);
                    SysFreeString(exception.bstrDescription);
                    SysFreeString(exception.bstrHelpFile);
                    continue;
                }
                EXPECT_EQ(hr, E_INVALIDARG);
                CComPtr<IErrorInfo> info;
                ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
                CComBSTR description;
                info->GetDescription(&description);
                EXPECT_EQ(textOf(description.get()), membersOwnText);
            }
}

// ---- the object called late-bound ----------------------------------------------------------

namespace
{
struct ITaker : IDispatch {
    static constexpr IID iid = com::Guid("{5C0E93A7-1B2D-4F68-9E47-A8D21C6B3F05}");
    virtual HRESULT Take(IProbeArgument* argument) = 0;
};
constexpr com::dispatch::Member takerMembers[] = {
    {u"Take", 1, Method, objectIn, com::dispatch::ThunkOf<&ITaker::Take>},
};
constexpr com::dispatch::InterfaceTable takerTable{ITaker::iid, u"ITaker", takerMembers};

class Taker : public com::ObjectRoot, public com::DispatchImpl<ITaker, takerTable>
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<Taker, ITaker, com::Via<IDispatch, ITaker>>(this, iid);
    }
    HRESULT Take(IProbeArgument*) override
    {
        ++taken;
        return S_OK;
    }
    int taken = 0;
};

class Argument : public clienttable::Client<IProbeArgument>
{
  public:
    using Client::Client;
};
} // namespace

// An object argument is asked for the member's interface before the member runs and released
// after it: the client's code there may drop the last reference to the object called, or set
// the thread's error. The object lives through its call, and a call that succeeds leaves no
// error. Fault: the member runs on the freed object (ASan: heap-use-after-free in the thunk),
// or the client's error is left behind a success.
TEST(lateBoundCall, TheObjectCalledLivesThroughItsArgumentsCodeAndLeavesNoClientError)
{
    for (const bool dropsTheObject : {true, false}) {
        SCOPED_TRACE(dropsTheObject ? "the argument drops the object's last reference"
                                    : "the argument sets the thread's error");
        hostile::Watchdog watchdog;
        clienttable::Script script;
        Argument argument(script);
        CComPtr<ITaker> taker;
        ASSERT_EQ(com::Create<Taker>(nullptr, ITaker::iid, reinterpret_cast<void**>(taker.out())), S_OK);
        ITaker* const called = taker.get();
        if (dropsTheObject)
            script.Arm([raw = taker.Detach()] { raw->Release(); }, false);
        else
            script.SetsError(true);
        VARIANT arg;
        arg.vt = VT_UNKNOWN;
        arg.punkVal = static_cast<IProbeArgument*>(&argument);
        DISPPARAMS params{&arg, nullptr, 1, 0};
        EXPECT_EQ(called->Invoke(1, IID{}, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
        script.SetsError(false);
        CComPtr<IErrorInfo> left;
        EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE);
        EXPECT_TRUE(dropsTheObject ? script.Fired() : script.Calls() > 0);
        EXPECT_EQ(argument.refs, 1);
    }
}
