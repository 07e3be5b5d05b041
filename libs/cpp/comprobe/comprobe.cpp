// comprobe: creates a registered class and calls it by dispatch id.
//   comprobe [--outer] [--unload-check] CLASS [call|get|put MEMBER [ARG...] [+ call|get|put MEMBER [ARG...]]...]
//   comprobe --host ... hosts a control in a window and scripts it (probe_host.cpp).
// CLASS is a ProgID or a braced class id; MEMBER a dispid or a member name. Calls joined
// by a lone "+" go to the same object in turn, each printing its result; the first
// failing one ends the run. Arguments
// that read as whole numbers go as 32-bit integers, everything else as text; prefix an
// argument with "s:" to send it as text anyway. --outer creates the object inside an outer
// object (aggregation); --unload-check asks the server's DllCanUnloadNow while the object
// (or, when the class cannot be created, its class factory) is held and after release.
#include "probe_calls.h"
#include "probe_host.h"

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

using namespace probe;

namespace
{

// The outer object of an aggregation test: a plain unknown that owns nothing.
class Outer final : public IUnknown
{
  public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = iid == IUnknown::iid ? this : nullptr;
        return *object ? (AddRef(), S_OK) : E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override { return --refs_; }

  private:
    ULONG refs_ = 1;
};

HRESULT unloadCheck(REFCLSID clsid)
{
    const auto path = com::registry::ReadString(HKEY_CLASSES_ROOT,
                                                u"CLSID\\" + com::GuidToString(clsid) + u"\\InprocServer32");
    HINSTANCE server = path ? LoadLibraryW(path->c_str()) : nullptr;
    const auto check =
        server ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(server, "DllCanUnloadNow")) : nullptr;
    if (!check)
        return REGDB_E_CLASSNOTREG;
    return check();
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args.front() == "--host")
        return runHost(argc, argv, std::vector<std::string>(args.begin() + 1, args.end()));
    bool outer = false, unload = false;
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
    for (size_t i = 1; i < args.size(); ++i) {
        if (calls.empty() || args[i] == "+")
            calls.emplace_back();
        if (args[i] != "+")
            calls.back().push_back(args[i]);
    }
    const bool incomplete =
        std::any_of(calls.begin(), calls.end(), [](const auto& c) { return c.size() < 2; });
    if (args.empty() || incomplete) {
        std::fprintf(stderr, "usage: comprobe [--outer] [--unload-check] CLASS "
                             "[call|get|put MEMBER [ARG...] [+ call|get|put MEMBER [ARG...]]...]\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CLSID clsid;
    const CComBSTR name{std::string_view(args[0])};
    if (const HRESULT hr = CLSIDFromString(name, &clsid); FAILED(hr))
        return fail("class", hr);
    std::printf("class: %s\n", CComBSTR(std::u16string_view(com::GuidToString(clsid))).utf8().c_str());

    Outer outerObject;
    CComPtr<IUnknown> object;
    HRESULT hr = CoCreateInstance(clsid, outer ? &outerObject : nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid,
                                  object.out());
    if (FAILED(hr)) {
        const int result = fail("create", hr);
        if (unload) {
            CComPtr<IClassFactory> factory;
            if (SUCCEEDED(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IClassFactory::iid,
                                           factory.out()))) {
                std::printf("DllCanUnloadNow with the class factory held: %s\n",
                            describeHResult(unloadCheck(clsid)).c_str());
                factory.Release();
                std::printf("DllCanUnloadNow after release: %s\n",
                            describeHResult(unloadCheck(clsid)).c_str());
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
        for (const auto& call : calls)
            if ((status = callMember(dispatch, call)) != 0)
                break;
    }
    if (unload) {
        std::printf("DllCanUnloadNow while the object lives: %s\n",
                    describeHResult(unloadCheck(clsid)).c_str());
        object.Release();
        std::printf("DllCanUnloadNow after release: %s\n", describeHResult(unloadCheck(clsid)).c_str());
    }
    return status;
}
