/*
 * Maps module handles onto the dynamic loader: an HINSTANCE is a dlopen handle cast to an opaque
 * pointer, and raw and wrap convert between the two. LoadModule opens only absolute paths;
 * ModulePath finds the file behind a handle through the loader's link map, using /proc/self/exe
 * for the main program; ModuleOfAddress goes from an address back to a handle. The extern "C"
 * functions convert UTF-16 paths and call these.
 */
#include "com/library.h"

#include "com/utf.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace com
{

namespace
{
void* raw(HINSTANCE module)
{
    return reinterpret_cast<void*>(module);
}
HINSTANCE wrap(void* handle)
{
    return reinterpret_cast<HINSTANCE>(handle);
}

std::string executablePath()
{
    char buffer[PATH_MAX];
    // One byte is held back and the returned length builds the string, because readlink does not
    // terminate what it writes.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}
} // namespace

HINSTANCE LoadModule(const std::string& absolutePath)
{
    if (absolutePath.empty() || absolutePath.front() != '/')
        return nullptr;
    // RTLD_NOW resolves every symbol at load, so an unresolved one fails here rather than at its
    // first call; RTLD_LOCAL keeps the library's symbols out of the global scope.
    return wrap(dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL));
}

std::string ModulePath(HINSTANCE module)
{
    if (!module)
        return {};
    link_map* map = nullptr;
    if (dlinfo(raw(module), RTLD_DI_LINKMAP, &map) != 0 || !map)
        return {};
    // An empty link-map name marks the main program.
    if (!map->l_name || !*map->l_name)
        return executablePath();
    char resolved[PATH_MAX];
    return realpath(map->l_name, resolved) ? std::string(resolved) : std::string(map->l_name);
}

HINSTANCE ModuleOfAddress(const void* address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return nullptr;
    // Asking with RTLD_NOLOAD adds a reference; give it back at once, the module stays
    // loaded because `address` lives in it. The main program is not found by name.
    if (void* handle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD)) {
        dlclose(handle);
        return wrap(handle);
    }
    return wrap(dlopen(nullptr, RTLD_LAZY));
}

} // namespace com

extern "C" {

HINSTANCE LoadLibraryW(LPCOLESTR path)
{
    return path ? com::LoadModule(com::ToUtf8(path)) : nullptr;
}

BOOL FreeLibrary(HINSTANCE module)
{
    return module && dlclose(reinterpret_cast<void*>(module)) == 0;
}

void* GetProcAddress(HINSTANCE module, const char* name)
{
    return module && name ? dlsym(reinterpret_cast<void*>(module), name) : nullptr;
}

DWORD GetModuleFileNameW(HINSTANCE module, LPOLESTR buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    const std::u16string path = com::ToUtf16(com::ModulePath(module));
    // Example: size 5 and a 9-character path copy 4 characters, end them at index 4 and return 5;
    // a 3-character path copies all 3 and returns 3.
    const size_t copied = path.size() < size ? path.size() : size - 1;
    path.copy(buffer, copied);
    buffer[copied] = 0;
    return path.size() < size ? DWORD(copied) : size;
}
}
