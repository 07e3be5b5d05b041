// Loaded libraries (modules): loading by absolute path, exported functions, the file a
// module was loaded from, and the module that holds a given address.
#pragma once

#include "com/types.h"

#include <string>

struct ModuleHandleTag;
using HINSTANCE = ModuleHandleTag*;
using HMODULE = HINSTANCE;

extern "C" {
// Loads a library by absolute path only: a relative name would be searched for along the
// loader's path, so such names are refused (null).
HINSTANCE LoadLibraryW(LPCOLESTR path);
BOOL FreeLibrary(HINSTANCE module);
void* GetProcAddress(HINSTANCE module, const char* name);
// Writes the module's absolute path, cut to `size` - 1 characters and terminated; returns
// the characters written without the terminator (`size` when the path was cut).
DWORD GetModuleFileNameW(HINSTANCE module, LPOLESTR buffer, DWORD size);
}

namespace com
{
HINSTANCE LoadModule(const std::string& absolutePath);
// Absolute path (UTF-8) of a loaded module; the executable's for the main program.
std::string ModulePath(HINSTANCE module);
// The module whose code or data holds `address` (the library a function was linked into).
HINSTANCE ModuleOfAddress(const void* address);
} // namespace com
