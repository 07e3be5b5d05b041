// Opening an address or a file with the program the desktop associates with it. The
// opener is looked up as a class, so a test (or a desktop integration) can register its
// own; without one, xdg-open is started with the target as its one argument, never through
// a shell.
#pragma once

#include "com/guid.h"
#include "com/interfaces.h"

#include <string_view>

struct IDesktopOpener : IUnknown {
    static constexpr IID iid = com::Guid("{6E0B3C41-7F2A-4D8E-9B61-2C5A0E7D4F13}");
    // `target` is an address or an absolute file path that the caller has already checked.
    // S_OK once the opening program runs; it is not waited for.
    virtual HRESULT Open(BSTR target) = 0;
};

inline constexpr CLSID CLSID_DesktopOpener = com::Guid("{6E0B3C42-7F2A-4D8E-9B61-2C5A0E7D4F13}");

namespace uilib
{
// Through the registered opener when one can be created, else xdg-open; E_FAIL when the
// program cannot be started.
HRESULT OpenOnDesktop(std::u16string_view target);
} // namespace uilib
