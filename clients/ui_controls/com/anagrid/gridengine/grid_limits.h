// The largest grid the engine builds, and the largest sizes it keeps. No user comes near
// them, yet a grid at the limits still fits in memory and is walked in good time: every
// count, index and size that a client or a saved state gives is held against them, in
// 64-bit arithmetic, before anything is changed.
#pragma once

#include <algorithm>
#include <cstdint>

namespace gridengine
{

// Ten million lazy rows cost some 300 MB; a row whose cells are written costs a cell per
// column, so columns are held to what a sheet of any spreadsheet ever shows.
constexpr int kMaxRows = 10'000'000;
constexpr int kMaxCols = 16'384;
// A row height or column width: 100 inches, some 9,600 pixels on a screen.
constexpr int kMaxSizeTwips = 144'000;
// A font of the format descriptors, in points.
constexpr int kMaxFontPoints = 1'600;

inline bool RowCountInRange(int64_t rows)
{
    return rows >= 0 && rows <= kMaxRows;
}
inline bool ColCountInRange(int64_t cols)
{
    return cols >= 0 && cols <= kMaxCols;
}
inline int ClampSizeTwips(int64_t twips)
{
    return int(std::clamp<int64_t>(twips, 0, kMaxSizeTwips));
}

// first + count as a bound, without overflow: the end of a run, at most `limit`.
inline int RunEnd(int first, int count, int limit)
{
    return int(std::min<int64_t>(int64_t(first) + std::max(count, 0), limit));
}

} // namespace gridengine
