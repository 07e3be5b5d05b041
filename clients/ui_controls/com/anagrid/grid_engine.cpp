#include "grid_engine.h"

#include "com/resources.h"

#include <span>

namespace
{
HINSTANCE gridModule = nullptr;
const char* const sizerCursorNames[] = {"SplitXSizer", "SplitYSizer", "SplitXYSizer", "CellWidthSizer", "CellHeightSizer"};
std::span<const unsigned char> sizerCursors[5];
} // namespace

bool InitGridEngine(HINSTANCE module)
{
    gridModule = module;
    // A missing cursor stays empty: the engine then keeps the arrow.
    for (size_t i = 0; i < 5; ++i)
        sizerCursors[i] = com::FindResource(module, "CURSOR", sizerCursorNames[i]);
    return true;
}

void TermGridEngine() { gridModule = nullptr; }

HINSTANCE GridEngineModule() { return gridModule; }
