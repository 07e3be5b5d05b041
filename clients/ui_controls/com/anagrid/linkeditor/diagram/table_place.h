#pragma once
// Where a table window goes: the default place of a new table below all others, the
// "left,top,width,height" text a table keeps of its place, and reading it back.
#include "diagram_geometry.h"

#include <string>
#include <string_view>

namespace linkdiagram
{

inline constexpr int kDefaultTableLeft = 30;
inline constexpr int kDefaultTableGap = 10;
inline constexpr int kDefaultTableWidth = 170;
inline constexpr int kDefaultTableHeight = 115;
inline constexpr int kSmallestTableSide = 5;
inline constexpr int kLargestTableCoordinate = 1 << 24;

// 10 pixels below the lowest table, 30 from the left, 170 x 115.
Rect DefaultTableRect(int extentBottom);

// "%d,%d,%d,%d" of left, top, width and height.
std::u16string FormatTableDim(const Rect& rect);

// Reads up to four numbers (left, top, width, height) over `fallback`, each at the start
// of what is left after the previous comma (blanks and a sign allowed); the first item that
// is not a number ends the reading. A negative width or height becomes 5; numbers beyond
// kLargestTableCoordinate are cut to it.
Rect ParseTableDim(std::u16string_view text, const Rect& fallback);

// The number at the start of the text as the C library reads it with "%d"; none when
// there is none.
bool ReadLeadingInt(std::u16string_view text, int& value);

} // namespace linkdiagram
