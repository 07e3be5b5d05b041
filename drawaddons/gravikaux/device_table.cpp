#include "gravikaux/device_table.h"

#include <grvocx/device_handle.h>

namespace gravikaux
{

// The engine keeps the handles, so that the number its DeviceHandle gives the host is the one
// found here, and an engine that goes away takes its handle with it.
int32_t AttachDevice(grvocx::Grvocx& engine)
{
    return grvocx::attachDevice(engine);
}

void DetachDevice(int32_t handle)
{
    if (grvocx::Grvocx* engine = grvocx::deviceFromHandle(handle))
        grvocx::detachDevice(*engine);
}

grvocx::Grvocx* DeviceFromHandle(int32_t handle)
{
    return grvocx::deviceFromHandle(handle);
}

} // namespace gravikaux
