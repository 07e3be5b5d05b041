// A failure three calls deep: the innermost call fails with its own description, the two
// above pass it on through the error layer. Each records the line of its throw site.
#pragma once

#include "ruzo_zedu/lib/error_layer.h"

namespace three_calls_deep
{

inline int innerLine = 0, middleLine = 0, outerLine = 0;

inline HRESULT innermost()
{
    innerLine = __LINE__ + 1;
    return ReturnError(1024, E_ACCESSDENIED, u"the file is locked", SA_SOURCE_FILE, __LINE__, nullptr);
}

inline HRESULT middle()
{
    SA_GUARD_BEGIN
    middleLine = __LINE__ + 1;
    SA_CHECK(innermost(), GUID_NULL, nullptr);
    SA_GUARD_END
}

inline HRESULT outermost()
{
    SA_GUARD_BEGIN
    outerLine = __LINE__ + 1;
    SA_CHECK(middle(), GUID_NULL, nullptr);
    SA_GUARD_END
}

} // namespace three_calls_deep
