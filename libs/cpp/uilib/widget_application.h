// Whether this process can show windows. A client of the component libraries need not run
// a widget application (a late-bound client seldom does), and Qt ends a process that makes a
// widget without one: controls are made without their window, and what needs a window
// answers E_UNEXPECTED with a description instead.
#pragma once

#include "com/interfaces.h"

namespace uilib
{

bool HasWidgetApplication();

// E_UNEXPECTED, leaving the thread's error information to say that `what` needs windows,
// which this process cannot show; the error names the interface `iid`.
HRESULT NoWidgetApplication(REFIID iid, const char16_t* what);

} // namespace uilib
