// Creating objects: apartments of the calling thread, class lookup through the registry
// (InprocServer32, loaded by absolute path and kept loaded), in-process registrations of
// built-in classes and test doubles, and ProgID lookups.
#pragma once

#include "com/interfaces.h"

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_ALL = 0x17;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;

constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

constexpr DWORD REGCLS_MULTIPLEUSE = 1;

extern "C" {
// S_OK on the thread's first call, S_FALSE on later ones in the same mode,
// RPC_E_CHANGED_MODE when the mode differs. Each success needs one CoUninitialize.
HRESULT CoInitializeEx(void* reserved, DWORD mode);
HRESULT CoInitialize(void* reserved);
void CoUninitialize();

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID iid, void** object);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);
// In-process registration of a class factory (built-ins, test doubles); it is found before
// the registry is asked.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD context, DWORD flags, DWORD* cookie);
HRESULT CoRevokeClassObject(DWORD cookie);
// Asks every loaded server whether it can unload; the servers stay loaded.
void CoFreeUnusedLibraries();

// HKCR\<ProgID>\CLSID, following CurVer for a version-independent ProgID.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);
// Braced registry form, else a ProgID.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
// HKCR\CLSID\{...}\ProgID into task memory the caller frees.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);
}

namespace com
{
// True while the calling thread is initialised in the single-threaded apartment mode.
bool InSingleThreadedApartment();
} // namespace com
