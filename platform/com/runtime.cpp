/*
 * Runs a small in-process object runtime: each thread counts its own initializations, and class
 * objects come first from factories registered in this process, then from server libraries named
 * in the registry, which are loaded once and kept by path. Both tables are process-wide and shared
 * under one callout mutex; code belonging to a factory or server, such as its start-up code, runs
 * only after the lock is let go. ProgIDs and CLSIDs are mapped to each other through registry
 * keys.
 */
#include "com/runtime.h"

#include "com/callout_lock.h"
#include "com/library.h"
#include "com/ptr.h"
#include "com/registry.h"
#include "com/task_memory.h"
#include "com/utf.h"

#include <map>
#include <vector>

namespace
{

// Per-thread initialization state: how many initializations are still open, and the mode given
// while any is open.
struct Apartment {
    int count = 0;
    DWORD mode = 0;
};
thread_local Apartment apartment;

using CanUnloadNow = HRESULT (*)();
using GetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);

struct Registration {
    DWORD cookie;
    CLSID clsid;
    com::SharedRef<IUnknown> factory;
};

// Process-wide tables: loaded servers by path and in-process registrations. A registered
// factory is a client's object: it is copied under the lock and called after it.
struct Tables {
    com::CalloutMutex mutex;
    std::map<std::string, HINSTANCE> servers;
    std::vector<Registration> registrations;
    DWORD nextCookie = 1;
};

Tables& tables()
{
    static Tables* instance = new Tables; // lives to the very end: servers stay loaded
    return *instance;
}

// Returns S_FALSE when no factory is registered for the CLSID, so the caller tries a server next.
// The loop does not stop at the first match, so with two registrations for one CLSID the one added
// later is used.
HRESULT fromRegistration(REFCLSID clsid, REFIID iid, void** object)
{
    com::SharedRef<IUnknown> factory;
    {
        com::CalloutGuard lock(tables().mutex);
        for (const Registration& r : tables().registrations)
            if (r.clsid == clsid)
                factory = r.factory;
    }
    if (!factory)
        return S_FALSE;
    com::CallingOut("class factory");
    return factory->QueryInterface(iid, object);
}

HRESULT fromServer(REFCLSID clsid, REFIID iid, void** object)
{
    // For example, the key is CLSID\{...}\InprocServer32, and the value it holds is the server's
    // file path.
    const std::u16string key = u"CLSID\\" + com::GuidToString(clsid) + u"\\InprocServer32";
    const std::optional<std::u16string> path = com::registry::ReadString(HKEY_CLASSES_ROOT, key);
    if (!path)
        return REGDB_E_CLASSNOTREG;
    const std::string file = com::ToUtf8(*path);
    HINSTANCE server = nullptr;
    {
        com::CalloutGuard lock(tables().mutex);
        if (const auto it = tables().servers.find(file); it != tables().servers.end())
            server = it->second;
    }
    if (!server) {
        // Loading runs the server's own start-up code: not under the lock. Two threads loading
        // one file get the same handle, and it stays loaded.
        server = com::LoadModule(file); // absolute paths only
        if (!server)
            return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
        com::CalloutGuard lock(tables().mutex);
        server = tables().servers.emplace(file, server).first->second;
    }
    const auto entry = reinterpret_cast<GetClassObject>(GetProcAddress(server, "DllGetClassObject"));
    if (!entry)
        return CO_E_ERRORINDLL;
    // An exception thrown by the server's entry point is turned into E_UNEXPECTED, so none crosses
    // this C interface.
    try {
        return entry(clsid, iid, object);
    } catch (...) {
        return E_UNEXPECTED;
    }
}

} // namespace

extern "C" {

// The first call on a thread returns S_OK and later ones S_FALSE. A different mode while one is
// open fails without changing the count: CoInitializeEx(MULTITHREADED) then
// CoInitializeEx(APARTMENTTHREADED) gives RPC_E_CHANGED_MODE, and the count stays 1.
HRESULT CoInitializeEx(void*, DWORD mode)
{
    if (apartment.count > 0 && apartment.mode != mode)
        return RPC_E_CHANGED_MODE;
    apartment.mode = mode;
    return apartment.count++ == 0 ? S_OK : S_FALSE;
}

HRESULT CoInitialize(void* reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

void CoUninitialize()
{
    // Extra calls past zero leave the count at zero.
    if (apartment.count > 0)
        --apartment.count;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Lookups need an open initialization on the calling thread and an in-process context.
    if (apartment.count == 0)
        return CO_E_NOTINITIALIZED;
    if (!(context & CLSCTX_INPROC))
        return REGDB_E_CLASSNOTREG;
    // A registered factory, even a failing one, is used instead of any server.
    const HRESULT registered = fromRegistration(clsid, iid, object);
    if (registered != S_FALSE)
        return registered;
    return fromServer(clsid, iid, object);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    CComPtr<IClassFactory> factory;
    if (const HRESULT hr = CoGetClassObject(clsid, context, nullptr, IClassFactory::iid, factory.out());
        FAILED(hr))
        return hr;
    return factory->CreateInstance(outer, iid, object);
}

// Cookies count up from 1. Registering the same CLSID again adds a second entry and does not
// replace the first.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD, DWORD, DWORD* cookie)
{
    if (!factory || !cookie)
        return E_INVALIDARG;
    com::SharedRef<IUnknown> held(factory); // its AddRef runs before the lock is taken
    com::CalloutGuard lock(tables().mutex);
    *cookie = tables().nextCookie++;
    tables().registrations.push_back({*cookie, clsid, std::move(held)});
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie)
{
    // The factory's last reference, if this is it, is released after the lock.
    com::CalloutGuard lock(tables().mutex);
    auto& list = tables().registrations;
    // An unknown or already revoked cookie gives E_INVALIDARG.
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->cookie == cookie) {
            list.erase(it);
            return S_OK;
        }
    return E_INVALIDARG;
}

void CoFreeUnusedLibraries()
{
    // The handles are copied under the lock, so each server's DllCanUnloadNow runs without it.
    std::vector<HINSTANCE> servers;
    {
        com::CalloutGuard lock(tables().mutex);
        for (const auto& [path, server] : tables().servers)
            servers.push_back(server);
    }
    for (HINSTANCE server : servers)
        if (const auto check = reinterpret_cast<CanUnloadNow>(GetProcAddress(server, "DllCanUnloadNow")))
            check();
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid)
{
    if (!progId || !clsid)
        return E_INVALIDARG;
    std::u16string name = progId;
    // A version-independent ProgID names its current version; follow at most a few steps.
    for (int step = 0; step < 4 && !name.empty(); ++step) {
        if (name.find(u'\\') != std::u16string::npos)
            break;
        if (const auto text = com::registry::ReadString(HKEY_CLASSES_ROOT, name + u"\\CLSID"))
            return com::GuidFromString(*text, *clsid) ? S_OK : CO_E_CLASSSTRING;
        const auto current = com::registry::ReadString(HKEY_CLASSES_ROOT, name + u"\\CurVer");
        if (!current)
            break;
        name = *current;
    }
    return CO_E_CLASSSTRING;
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid)
{
    if (!text || !clsid)
        return E_INVALIDARG;
    // Text starting with a brace is parsed as a GUID; any other text is looked up as a ProgID.
    if (text[0] == u'{')
        return com::GuidFromString(text, *clsid) ? S_OK : CO_E_CLASSSTRING;
    return CLSIDFromProgID(text, clsid);
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId)
{
    if (!progId)
        return E_INVALIDARG;
    *progId = nullptr;
    const auto text =
        com::registry::ReadString(HKEY_CLASSES_ROOT, u"CLSID\\" + com::GuidToString(clsid) + u"\\ProgID");
    if (!text)
        return REGDB_E_CLASSNOTREG;
    // The copy is allocated with CoTaskMemAlloc, including room for the terminating zero, and
    // belongs to the caller.
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((text->size() + 1) * sizeof(OLECHAR)));
    if (!copy)
        return E_OUTOFMEMORY;
    text->copy(copy, text->size());
    copy[text->size()] = 0;
    *progId = copy;
    return S_OK;
}
}

namespace com
{
// True only while the calling thread has an open initialization in apartment-threaded mode.
bool InSingleThreadedApartment()
{
    return apartment.count > 0 && apartment.mode == COINIT_APARTMENTTHREADED;
}
} // namespace com
