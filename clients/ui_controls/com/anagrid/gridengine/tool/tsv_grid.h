// A grid described by a tab-separated text: lines of cells, and lines starting with '#'
// that set the picture and the grid around them:
//   #size W H          picture size in pixels (default 640 x 360)
//   #fixed R C         fixed (header) rows and columns, raised (default 1 1)
//   #split Y           a second row pane Y pixels below the first pane's top
//   #scroll PANE POS   scroll position of a row pane
//   #width COL PX      column width in pixels with margins
//   #format COL TEXT   format string of a column's scrolling cells
// A cell "?" is deferred, whole numbers are integers, numbers with a point floating point,
// YYYY-MM-DD dates, "true" and "false" booleans, anything else text.
#pragma once

#include "gridengine/mergable_grid_manager.h"

#include <QString>

#include <string>

namespace gridengine
{

struct TsvPicture {
    int width = 640;
    int height = 360;
};

// Fills the grid from the text; false with a message on a line that cannot be read.
bool LoadTsvGrid(const QString& text, CMergableGridManager& grid, TsvPicture& picture, QString& error);

} // namespace gridengine
