// The five cursors of the grid window's splitters and cell edges, read from a module's
// "CURSOR" resources by name. They are made on first use, as cursors need the
// application object, which may not exist yet when the module is loaded.
#pragma once

#include "com/library.h"

class QCursor;

namespace gridengine
{

enum class SizerCursor { SplitX, SplitY, SplitXY, CellWidth, CellHeight };
inline constexpr const char* kSizerCursorNames[] = {"SplitXSizer", "SplitYSizer", "SplitXYSizer",
                                                    "CellWidthSizer", "CellHeightSizer"};

// The module whose resources hold them; none forgets the module and the cursors made.
void SetSizerCursorModule(HINSTANCE module);
// None when the module has no such cursor (the arrow stays).
const QCursor* GetSizerCursor(SizerCursor which);

} // namespace gridengine
