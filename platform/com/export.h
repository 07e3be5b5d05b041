// Exported entry points of a server library (built with hidden visibility by default).
#pragma once

#define COM_EXPORT extern "C" __attribute__((visibility("default")))
