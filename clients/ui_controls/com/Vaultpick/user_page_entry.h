// One page of the file dialog control's list: its id, the window that hosts its control
// during a run (0 until the dialog hosts it) and the page itself.
#pragma once

#include "user_page_interfaces.h"

#include "com/ptr.h"

#include <deque>

struct UserPageEntry {
    LONG id = 0;
    HWND host = 0;
    CComPtr<ISVaultpickUserPageInfo> page;
};

// A deque: adding a page at either end leaves the entries a run refers to in place.
using UserPageList = std::deque<UserPageEntry>;
