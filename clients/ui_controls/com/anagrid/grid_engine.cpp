#include "grid_engine.h"

#include "gridwindow/sizer_cursors.h"

namespace
{
HINSTANCE gridModule = nullptr;
} // namespace

bool InitGridEngine(HINSTANCE module)
{
    gridModule = module;
    // A missing cursor stays none: the grid window then keeps the arrow.
    gridengine::SetSizerCursorModule(module);
    return true;
}

void TermGridEngine()
{
    gridModule = nullptr;
    gridengine::SetSizerCursorModule(nullptr);
}

HINSTANCE GridEngineModule()
{
    return gridModule;
}
