/*
 * Hands the absolute path of a store to the exported hook, if the process has one.
 */
#include "userfile/user_file_store.h"

#include <dlfcn.h>

namespace userfile
{

void DeclareStore(const std::filesystem::path& file)
{
    using Hook = void (*)(const char* path);
    // Looked up once per process; without it, each declaration does nothing.
    static const Hook hook = reinterpret_cast<Hook>(::dlsym(RTLD_DEFAULT, "userfile_watch_declare_store"));
    std::error_code error;
    const std::filesystem::path whole = std::filesystem::absolute(file, error);
    if (hook && !error)
        hook(whole.c_str());
}

} // namespace userfile
