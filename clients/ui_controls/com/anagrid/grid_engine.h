// The grid engine's hold on the module: its instance and the five sizer cursors.
#pragma once

#include "com/library.h"

// Keeps the module instance whose "CURSOR" resources give the sizer cursors; true always.
bool InitGridEngine(HINSTANCE module);
// Forgets the module instance.
void TermGridEngine();
// The module instance the grid engine was given, or none.
HINSTANCE GridEngineModule();
