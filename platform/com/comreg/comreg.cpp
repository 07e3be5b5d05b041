// comreg: the registry from the command line.
//   comreg dump [ROOT]        print the registry (or one root) in its text form
//   comreg import FILE        read keys and values from the text form ("-" for stdin)
//   comreg register LIB       run the server's DllRegisterServer
//   comreg unregister LIB     run the server's DllUnregisterServer
// The registry folder is $TESMOCAD_REGISTRY_DIR (else ~/.config/tesmocad).
#include "com/library.h"
#include "com/registry.h"
#include "com/utf.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace
{
int usage()
{
    std::cerr << "usage: comreg dump [ROOT] | import FILE | register LIB | unregister LIB\n";
    return 2;
}

int runServerEntry(const std::string& file, const char* entry)
{
    char resolved[PATH_MAX];
    if (!realpath(file.c_str(), resolved)) {
        std::cerr << "comreg: cannot find " << file << "\n";
        return 1;
    }
    HINSTANCE server = com::LoadModule(resolved);
    if (!server) {
        std::cerr << "comreg: cannot load " << resolved << "\n";
        return 1;
    }
    const auto function = reinterpret_cast<HRESULT (*)()>(GetProcAddress(server, entry));
    if (!function) {
        std::cerr << "comreg: " << resolved << " has no " << entry << "\n";
        return 1;
    }
    const HRESULT hr = function();
    std::printf("%s: 0x%08X\n", entry, unsigned(hr));
    return hr < 0 ? 1 : 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    if (command == "dump" && argc <= 3) {
        std::cout << com::registry::Dump(argc == 3 ? com::ToUtf16(argv[2]) : u"");
        return 0;
    }
    if (command == "import" && argc == 3) {
        std::stringstream text;
        if (std::string(argv[2]) == "-") {
            text << std::cin.rdbuf();
        } else {
            std::ifstream file(argv[2], std::ios::binary);
            if (!file) {
                std::cerr << "comreg: cannot read " << argv[2] << "\n";
                return 1;
            }
            text << file.rdbuf();
        }
        const LONG rc = com::registry::Import(text.str());
        if (rc != ERROR_SUCCESS)
            std::cerr << "comreg: import failed with error " << rc << "; nothing was written\n";
        return rc == ERROR_SUCCESS ? 0 : 1;
    }
    if (command == "register" && argc == 3)
        return runServerEntry(argv[2], "DllRegisterServer");
    if (command == "unregister" && argc == 3)
        return runServerEntry(argv[2], "DllUnregisterServer");
    return usage();
}
