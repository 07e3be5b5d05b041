// The creator of an object-map class whose implementation is not part of a build: it
// answers CLASS_E_CLASSNOTAVAILABLE with error information whose description is the
// module's string `StringId` ("The class %1 is not available ...") filled with the class
// name, after the aggregation check of the class's own creator.
#pragma once

#include "error_layer.h"
#include "sabstr.h"

template <const char16_t* Name, UINT StringId, bool Aggregatable>
HRESULT ClassNotAvailable(IUnknown* outer, REFIID, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer && !Aggregatable)
        return CLASS_E_NOAGGREGATION;
    SA_GUARD_BEGIN
    const SABStrShared text =
        SABStrFormat(SABStr::LoadString(1024, StringId).get()).AddArgument(Name).Format();
    return ReturnError(1024, CLASS_E_CLASSNOTAVAILABLE, text.get(), SA_SOURCE_FILE, __LINE__, nullptr);
    SA_GUARD_END
}
