// Device handles of engines: the number a host passes on to another control (the split
// control's DevHandle) so that it can reach the engine. An engine gets its number on the first
// Grvocx::DeviceHandle and gives it up when destroyed. Window thread only.
#pragma once

#include <cstdint>

namespace grvocx
{

class Grvocx;

// The engine's handle, attaching it when it has none yet (never 0).
int32_t attachDevice(Grvocx& engine);
void detachDevice(const Grvocx& engine);
// The engine of the handle, or null.
Grvocx* deviceFromHandle(int32_t handle);

} // namespace grvocx
