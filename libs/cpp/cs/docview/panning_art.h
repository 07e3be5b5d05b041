// The pictures of middle-button panning, drawn here: the 28 x 28 origin marks (4354 to
// 4356 for the mark window, pure red being transparent; 4357 to 4359 to be drawn by
// exclusive or, black leaving the view as it is) and the cursors "2DPAN", "PAN", "SCROLL",
// "NORTH", "SOUTH", "EAST", "WEST", "NE", "NW", "SE" and "SW".
#pragma once

#include <QCursor>
#include <QImage>

namespace cs::panning_art
{
constexpr int BothAxesMark = 4354;
constexpr int VerticalMark = 4355;
constexpr int HorizontalMark = 4356;
constexpr int InvertOffset = 3; // 4357 to 4359: the same marks for drawing by exclusive or

// A null image for other ids.
QImage Mark(int id);
// The window mark and the exclusive-or mark of the axes that pan.
int MarkFor(bool horizontal, bool vertical, bool inverted);
// Made at the first use in the process and kept; the arrow for an unknown name.
const QCursor& Cursor(const char* name);
} // namespace cs::panning_art
