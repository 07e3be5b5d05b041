// comprobe: creates a registered class and calls it by dispatch id.
//   comprobe [--outer] [--unload-check] CLASS [call|get|put MEMBER [ARG...] [+ call|get|put MEMBER [ARG...]]...]
// CLASS is a ProgID or a braced class id; MEMBER a dispid or a member name. Calls joined
// by a lone "+" go to the same object in turn, each printing its result; the first
// failing one ends the run. Arguments
// that read as whole numbers go as 32-bit integers, everything else as text; prefix an
// argument with "s:" to send it as text anyway. --outer creates the object inside an outer
// object (aggregation); --unload-check asks the server's DllCanUnloadNow while the object
// (or, when the class cannot be created, its class factory) is held and after release.
#include "com/error_info.h"
#include "com/library.h"
#include "com/ptr.h"
#include "com/registry.h"
#include "com/runtime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// The outer object of an aggregation test: a plain unknown that owns nothing.
class Outer final : public IUnknown
{
  public:
    // Only IUnknown is answered, with this object and an added reference. Any other interface
    // fails with E_NOINTERFACE, so an aggregated inner object can get nothing else from its outer
    // one.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = iid == IUnknown::iid ? this : nullptr;
        // The comma expression counts the new reference before reporting S_OK.
        return *object ? (AddRef(), S_OK) : E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    // Nothing is deleted when the count reaches zero, because main owns the object on its stack.
    ULONG Release() override { return --refs_; }

  private:
    // Starts at 1 for main's own hold on the stack object.
    ULONG refs_ = 1;
};

// A known code prints its name with the hex value, for example "E_POINTER (0x80004003)". Any other
// code prints only the hex value.
std::string describeHResult(HRESULT hr)
{
    struct Name {
        HRESULT hr;
        const char* text;
    };
    static const Name names[] = {
        {S_OK, "S_OK"}, {S_FALSE, "S_FALSE"}, {E_NOINTERFACE, "E_NOINTERFACE"}, {E_POINTER, "E_POINTER"},
        {E_FAIL, "E_FAIL"}, {E_UNEXPECTED, "E_UNEXPECTED"}, {E_INVALIDARG, "E_INVALIDARG"},
        {E_OUTOFMEMORY, "E_OUTOFMEMORY"}, {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION"},
        {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE"}, {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
        {CO_E_CLASSSTRING, "CO_E_CLASSSTRING"}, {DISP_E_MEMBERNOTFOUND, "DISP_E_MEMBERNOTFOUND"},
        {DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME"}, {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH"},
        {DISP_E_BADPARAMCOUNT, "DISP_E_BADPARAMCOUNT"}, {DISP_E_PARAMNOTOPTIONAL, "DISP_E_PARAMNOTOPTIONAL"},
        {DISP_E_EXCEPTION, "DISP_E_EXCEPTION"}};
    char text[64];
    // Cast to unsigned so that failure codes, which are negative, print as eight hex digits
    // without a sign.
    std::snprintf(text, sizeof text, "0x%08X", unsigned(hr));
    for (const Name& n : names)
        if (n.hr == hr)
            return std::string(n.text) + " (" + text + ")";
    return text;
}

// Prints a failure with the thread's error information.
int fail(const char* what, HRESULT hr)
{
    std::printf("%s: %s\n", what, describeHResult(hr).c_str());
    CComPtr<IErrorInfo> info;
    // Only S_OK with an object means the thread had error information set. Reading it also takes
    // it off the thread.
    if (GetErrorInfo(0, &info) == S_OK && info) {
        CComBSTR source, description;
        info->GetSource(&source);
        info->GetDescription(&description);
        std::printf("source: %s\ndescription: %s\n", source.utf8().c_str(), description.utf8().c_str());
    }
    // Returns 1 so callers can return it directly as the exit status.
    return 1;
}

// The whole text must parse in base 10 and fit in 32 bits. "12x", "" and "3000000000" are false
// and so go as text. Leading blanks or a sign are accepted by strtoll.
bool isInteger(const std::string& text)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    return *end == 0 && value >= INT32_MIN && value <= INT32_MAX;
}

// Asks the server directly instead of going through the runtime. It reads the InprocServer32 path,
// loads that module and calls its exported DllCanUnloadNow. REGDB_E_CLASSNOTREG stands for a
// missing path, module or export.
HRESULT unloadCheck(REFCLSID clsid)
{
    const auto path = com::registry::ReadString(HKEY_CLASSES_ROOT, u"CLSID\\" + com::GuidToString(clsid) + u"\\InprocServer32");
    HINSTANCE server = path ? LoadLibraryW(path->c_str()) : nullptr;
    const auto check = server ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(server, "DllCanUnloadNow")) : nullptr;
    if (!check)
        return REGDB_E_CLASSNOTREG;
    return check();
}

// One call: verb, member and arguments.
int callMember(IDispatch* dispatch, const std::vector<std::string>& args)
{
    HRESULT hr = S_OK;
    int status = 0;
    DISPID id = 0;
    // A numeric member is used as the dispid as it stands, with no name lookup.
    if (isInteger(args[1])) {
        id = DISPID(std::atoi(args[1].c_str()));
    } else {
        CComBSTR member{std::string_view(args[1])};
        LPOLESTR names[] = {member};
        // A null IID and locale 0 are passed, and only one name is looked up.
        if (FAILED(hr = dispatch->GetIDsOfNames(IID{}, names, 1, 0, &id)))
            return fail("member", hr);
    }
    std::vector<CComVariant> values;
    // Walks backwards because DISPPARAMS lists arguments last first. For example, "call Add 1 2"
    // builds [2, 1].
    for (size_t i = args.size(); i > 2; --i) {
        const std::string& a = args[i - 1];
        // The "s:" prefix is stripped, so "s:42" sends the text "42".
        if (a.rfind("s:", 0) == 0)
            values.emplace_back(std::u16string_view(com::ToUtf16(a.substr(2))));
        else if (isInteger(a))
            values.emplace_back(LONG(std::atol(a.c_str())));
        else
            values.emplace_back(std::u16string_view(com::ToUtf16(a)));
    }
    // DISPPARAMS needs a contiguous array of plain VARIANTs. `values` stays in scope until Invoke
    // has returned.
    std::vector<VARIANT> raw(values.begin(), values.end());
    DISPID putId = DISPID_PROPERTYPUT;
    // Any verb other than get or put, a misspelt one included, becomes a method call.
    const WORD flags = args[0] == "get" ? DISPATCH_PROPERTYGET : args[0] == "put" ? DISPATCH_PROPERTYPUT : DISPATCH_METHOD;
    // A put names its first entry DISPID_PROPERTYPUT, which is the last command-line argument. For
    // example, "put Item 3 hello" gives raw [hello, 3]: hello is the value assigned and 3 is the
    // index.
    DISPPARAMS params{raw.data(), flags == DISPATCH_PROPERTYPUT ? &putId : nullptr, UINT(raw.size()),
                      flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    CComVariant result;
    EXCEPINFO exception{};
    UINT argumentError = 0;
    hr = dispatch->Invoke(id, IID{}, 0, flags, &params, &result, &exception, &argumentError);
    // With DISP_E_EXCEPTION the server fills `exception`, and this caller frees its strings after
    // printing them.
    if (hr == DISP_E_EXCEPTION) {
        std::printf("invoke: %s\nerror: %s\nsource: %s\ndescription: %s\n", describeHResult(hr).c_str(),
                    describeHResult(exception.scode).c_str(), CComBSTR(exception.bstrSource).utf8().c_str(),
                    CComBSTR(exception.bstrDescription).utf8().c_str());
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        status = 1;
    } else if (FAILED(hr)) {
        status = fail("invoke", hr);
    } else {
        CComVariant text;
        // VARIANT_ALPHABOOL prints booleans as words. An empty result, or one that cannot become
        // text, prints "(none)".
        if (result.vt != VT_EMPTY && SUCCEEDED(VariantChangeType(&text, &result, VARIANT_ALPHABOOL, VT_BSTR)))
            std::printf("result: %s\n", CComBSTR(text.bstrVal).utf8().c_str());
        else
            std::printf("result: (none)\n");
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    bool outer = false, unload = false;
    // Options are stripped only from the front. An unknown "--" word stops the loop and is taken
    // as CLASS.
    while (!args.empty() && args.front().rfind("--", 0) == 0) {
        if (args.front() == "--outer")
            outer = true;
        else if (args.front() == "--unload-check")
            unload = true;
        else
            break;
        args.erase(args.begin());
    }
    // The calls after the class, split at each lone "+".
    std::vector<std::vector<std::string>> calls;
    // Starts at 1 because args[0] is the class. For example, "X call A + get B" becomes [[call,
    // A], [get, B]].
    for (size_t i = 1; i < args.size(); ++i) {
        if (calls.empty() || args[i] == "+")
            calls.emplace_back();
        if (args[i] != "+")
            calls.back().push_back(args[i]);
    }
    // Each call needs a verb and a member. A doubled or trailing "+" leaves an empty call and
    // gives the usage message.
    const bool incomplete = std::any_of(calls.begin(), calls.end(), [](const auto& c) { return c.size() < 2; });
    if (args.empty() || incomplete) {
        std::fprintf(stderr, "usage: comprobe [--outer] [--unload-check] CLASS "
                             "[call|get|put MEMBER [ARG...] [+ call|get|put MEMBER [ARG...]]...]\n");
        // Exit status 2 marks a usage error, while 1 marks a failed step.
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CLSID clsid;
    const CComBSTR name{std::string_view(args[0])};
    if (const HRESULT hr = CLSIDFromString(name, &clsid); FAILED(hr))
        return fail("class", hr);
    std::printf("class: %s\n", CComBSTR(std::u16string_view(com::GuidToString(clsid))).utf8().c_str());

    // Declared before `object`, so it is destroyed after the inner object has been released.
    Outer outerObject;
    CComPtr<IUnknown> object;
    // Creation always asks for IUnknown, the interface an aggregated object must be created for.
    HRESULT hr = CoCreateInstance(clsid, outer ? &outerObject : nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid, object.out());
    if (FAILED(hr)) {
        const int result = fail("create", hr);
        // The class factory is tried only for the unload check. The exit status stays the creation
        // failure.
        if (unload) {
            CComPtr<IClassFactory> factory;
            if (SUCCEEDED(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IClassFactory::iid, factory.out()))) {
                std::printf("DllCanUnloadNow with the class factory held: %s\n", describeHResult(unloadCheck(clsid)).c_str());
                // Released between the two checks so they show the server's answer with and
                // without a held factory.
                factory.Release();
                std::printf("DllCanUnloadNow after release: %s\n", describeHResult(unloadCheck(clsid)).c_str());
            }
        }
        return result;
    }
    std::printf("create: S_OK\n");
    int status = 0;
    if (!calls.empty()) {
        CComPtr<IDispatch> dispatch;
        if (FAILED(hr = object.QueryInterface(dispatch)))
            return fail("IDispatch", hr);
        // Calls run in order, and the first nonzero status ends the loop and becomes the exit
        // status.
        for (const auto& call : calls)
            if ((status = callMember(dispatch, call)) != 0)
                break;
    }
    if (unload) {
        std::printf("DllCanUnloadNow while the object lives: %s\n", describeHResult(unloadCheck(clsid)).c_str());
        // Released between the two checks so the second shows whether the server reports it can
        // unload once the object is gone.
        object.Release();
        std::printf("DllCanUnloadNow after release: %s\n", describeHResult(unloadCheck(clsid)).c_str());
    }
    return status;
}
