// Every class the component libraries register, created by a client without windows and
// called by dispatch id with arguments no careful client passes: each call must come back
// with some HRESULT, and the process must end without a sanitizer report.
#include "anagrid_fixture.h"

#include "com/object.h"
#include "com/registry.h"
#include "com/safearray.h"

#include "com/tests/forged_array.h"
#include "testmain/without_application.h"

#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>

namespace
{

// An object of a kind no member expects, which answers nothing: stored by a member it makes
// no cycle with the object called.
class Stranger : public com::ObjectRoot, public IDispatch
{
  public:
    void* FindInterface(REFIID iid) { return com::FindIn<Stranger, IDispatch>(this, iid); }
    HRESULT GetTypeInfoCount(UINT* count) override { return count ? (*count = 0, S_OK) : E_POINTER; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }
};

// The argument patterns: each makes one VARIANT, which the call owns for its duration.
struct Arguments {
    VARIANT loop{}; // a VARIANT reference that refers to itself
    SAFEARRAY* array = nullptr;
    // An array whose stated element size is sixteen times its type's (copied as stated, it
    // overran the heap), and an empty one without data, which is sound.
    comtest::ForgedArray oversized{{"oversized", VT_I4, VT_I4, 1, 64, 0, 4096, true, E_INVALIDARG}};
    comtest::ForgedArray empty{{"empty", VT_R8, VT_R8, 1, 8, 0, 0, false, S_OK}};
    CComBSTR longText;
    IDispatch* stranger = nullptr;
    std::vector<std::function<VARIANT()>> patterns;

    explicit Arguments(IDispatch* foreign) : stranger(foreign)
    {
        std::u16string text(4096, u'x');
        text += u'\xD800'; // a lone surrogate at the end
        longText = CComBSTR(std::u16string_view(text));
        auto make = [](VARTYPE vt, auto fill) {
            return [vt, fill] {
                VARIANT v{};
                v.vt = vt;
                fill(v);
                return v;
            };
        };
        patterns = {
            make(VT_EMPTY, [](VARIANT&) {}),
            make(VT_NULL, [](VARIANT&) {}),
            make(VT_ERROR, [](VARIANT& v) { v.scode = DISP_E_PARAMNOTFOUND; }),
            make(VT_I4, [](VARIANT& v) { v.lVal = INT_MIN; }),
            make(VT_I4, [](VARIANT& v) { v.lVal = INT_MAX; }),
            make(VT_I4, [](VARIANT& v) { v.lVal = -1; }),
            make(VT_R8, [](VARIANT& v) { v.dblVal = std::nan(""); }),
            make(VT_DATE, [](VARIANT& v) { v.date = -1e300; }),
            make(VT_BSTR, [](VARIANT& v) { v.bstrVal = nullptr; }),
            [this] {
                VARIANT v{};
                v.vt = VT_BSTR;
                v.bstrVal = longText;
                return v;
            },
            [this] {
                loop.vt = VT_BYREF | VT_VARIANT;
                loop.pvarVal = &loop;
                return loop;
            },
            make(VT_BYREF | VT_I4, [](VARIANT& v) { v.plVal = nullptr; }),
            [this] {
                VARIANT v{};
                v.vt = VT_DISPATCH;
                v.pdispVal = stranger;
                return v;
            },
            [this] {
                VARIANT v{};
                v.vt = VT_ARRAY | VT_I4;
                v.parray = array;
                return v;
            },
            [this] { return oversized.Value(); },
            [this] { return oversized.VariantReference(); },
            [this] { return empty.Value(); },
        };
        array = SafeArrayCreateVector(VT_I4, -2, 3);
    }
    ~Arguments() { SafeArrayDestroy(array); }
    // A member may write through the reference to itself: what it wrote is freed.
    void Restore()
    {
        if (loop.vt != (VT_BYREF | VT_VARIANT))
            VariantClear(&loop);
    }
};

HRESULT Call(IDispatch* object, DISPID id, WORD flags, std::vector<VARIANT> arguments)
{
    std::reverse(arguments.begin(), arguments.end());
    DISPID named = DISPID_PROPERTYPUT;
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0 && !arguments.empty();
    DISPPARAMS params{arguments.data(), put ? &named : nullptr, UINT(arguments.size()), put ? 1u : 0u};
    VARIANT result{};
    EXCEPINFO exception{};
    UINT argumentError = 0;
    const HRESULT hr = object->Invoke(id, GUID_NULL, 0, flags, &params, &result, &exception, &argumentError);
    VariantClear(&result);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    return hr;
}

// The classes registered, one ProgID each.
std::vector<std::u16string> RegisteredProgIds()
{
    std::set<std::u16string> classes;
    std::vector<std::u16string> progIds;
    for (const std::u16string& name : com::registry::SubKeyNames(HKEY_CLASSES_ROOT, u"")) {
        const auto clsid = com::registry::ReadString(HKEY_CLASSES_ROOT, name + u"\\CLSID");
        if (clsid && classes.insert(*clsid).second)
            progIds.push_back(name);
    }
    return progIds;
}

class everyClass : public AnagridFixture
{
};

} // namespace

TEST_F(everyClass, HostileLateBoundCallsComeBackWithoutAWindow)
{
    if (!testmain::WithoutApplication())
        return testmain::ExpectPassedWithoutApplication(
            "everyClass.HostileLateBoundCallsComeBackWithoutAWindow");
    ASSERT_NE(LoadRegisteredModule(VAULTPICK_MODULE), nullptr);
    ASSERT_NE(LoadRegisteredModule(REPOSITORY_MODULE), nullptr);
    // Whatever a member writes for a path lands in a folder of the test's own.
    const std::filesystem::path folder = std::filesystem::path(folder_) / "work";
    std::filesystem::create_directory(folder);
    std::filesystem::current_path(folder);

    CComPtr<IDispatch> stranger;
    ASSERT_EQ(com::Create<Stranger>(nullptr, IDispatch::iid, stranger.out()), S_OK);
    Arguments arguments(stranger);
    std::vector<DISPID> ids;
    for (DISPID id = 0; id <= 40; ++id)
        ids.push_back(id);
    // The stock properties and methods of controls, and the collection enumerator.
    for (DISPID id = -525; id <= -500; ++id)
        ids.push_back(id);
    for (DISPID id : {-550, -551, -552, -4})
        ids.push_back(id);
    const WORD flags[] = {DISPATCH_METHOD, DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT,
                          DISPATCH_PROPERTYPUTREF, DISPATCH_METHOD | DISPATCH_PROPERTYGET};
    const size_t arities[] = {1, 2, 5};

    int created = 0;
    long calls = 0;
    for (const std::u16string& progId : RegisteredProgIds()) {
        CLSID clsid{};
        if (CLSIDFromProgID(progId.c_str(), &clsid) != S_OK)
            continue;
        CComPtr<IDispatch> object;
        const HRESULT hr =
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IDispatch::iid, object.out());
        // A class still to come, or one without a dispatch interface, refuses plainly.
        if (FAILED(hr) || !object) {
            EXPECT_TRUE(hr == CLASS_E_CLASSNOTAVAILABLE || hr == E_NOINTERFACE || hr == REGDB_E_CLASSNOTREG)
                << com::ToUtf8(progId) << " " << std::hex << hr;
            continue;
        }
        ++created;
        for (DISPID id : ids)
            for (WORD flag : flags) {
                Call(object, id, flag, {});
                ++calls;
                for (size_t arity : arities)
                    for (const auto& pattern : arguments.patterns) {
                        std::vector<VARIANT> given;
                        for (size_t k = 0; k < arity; ++k)
                            given.push_back(pattern());
                        Call(object, id, flag, given);
                        arguments.Restore();
                        ++calls;
                    }
            }
    }
    RecordProperty("classes", created);
    RecordProperty("calls", int(calls));
    EXPECT_GE(created, 20);
}

// Without a widget application the controls are created all the same; what needs a window
// says so.
TEST_F(everyClass, ControlsAreCreatedWithoutAWindowAndSayWhatNeedsOne)
{
    if (!testmain::WithoutApplication())
        return testmain::ExpectPassedWithoutApplication(
            "everyClass.ControlsAreCreatedWithoutAWindowAndSayWhatNeedsOne");
    ASSERT_NE(LoadRegisteredModule(VAULTPICK_MODULE), nullptr);
    CComBSTR empty(u"");
    BSTR names[2] = {nullptr, nullptr};
    VARIANT outNames[2]{};
    for (int i = 0; i < 2; ++i) {
        outNames[i].vt = VT_BYREF | VT_BSTR;
        outNames[i].pbstrVal = &names[i];
    }
    struct Case {
        const char16_t* progId;
        DISPID member; // one that needs a window
        WORD flags;
        std::vector<VARIANT> arguments;
    } cases[] = {
        {u"QuarzelReports10.Vaultpick.1",
         1,
         DISPATCH_METHOD,
         {number(0), text(empty), text(empty), text(empty), text(empty), text(empty), number(0), number(0),
          number(0), number(0)}},
        {u"QuarzelReports10.Vaultpick.1",
         2,
         DISPATCH_METHOD,
         {number(0), text(empty), text(empty), text(empty), text(empty), text(empty), number(0), number(0),
          number(0), number(0), outNames[0], outNames[1]}},
        {u"QuarzelReports10.CommonControl.QuarzelGridControl.1", 101, DISPATCH_PROPERTYGET, {}},
        {u"QuarzelReports10.CommonControl.LinkEditor.1", 0, 0, {}},
    };
    for (const Case& c : cases) {
        CComPtr<IDispatch> control = create<IDispatch>(c.progId);
        ASSERT_TRUE(control) << com::ToUtf8(c.progId);
        if (!c.flags)
            continue;
        std::vector<VARIANT> arguments = c.arguments;
        std::reverse(arguments.begin(), arguments.end());
        DISPPARAMS params{arguments.data(), nullptr, UINT(arguments.size()), 0};
        VARIANT result{};
        EXCEPINFO exception{};
        EXPECT_EQ(control->Invoke(c.member, GUID_NULL, 0, c.flags, &params, &result, &exception, nullptr),
                  DISP_E_EXCEPTION)
            << com::ToUtf8(c.progId) << " " << c.member;
        EXPECT_EQ(exception.scode, E_UNEXPECTED) << com::ToUtf8(c.progId);
        const std::u16string description(exception.bstrDescription ? exception.bstrDescription : u"");
        EXPECT_NE(description.find(u"needs a window"), std::u16string::npos) << com::ToUtf8(description);
        VariantClear(&result);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
    }
}
