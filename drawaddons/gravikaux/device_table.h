// Device handles of drawing engines. The host hands the split control a 32-bit device handle
// (DevHandle); the control finds the engine behind it here. A drawing control attaches its
// engine once and detaches it before the engine goes away. Used on the window thread only.
#pragma once

#include <cstdint>

namespace grvocx
{
class Grvocx;
}

namespace gravikaux
{

// The handle of the engine, attaching it when it has none yet (never 0).
int32_t AttachDevice(grvocx::Grvocx& engine);
void DetachDevice(int32_t handle);
// The engine of the handle, or null.
grvocx::Grvocx* DeviceFromHandle(int32_t handle);

} // namespace gravikaux
