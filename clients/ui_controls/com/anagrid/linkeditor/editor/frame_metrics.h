#pragma once
// The sizes of a table window's frame and caption, in pixels: what the system's metrics
// gave the windows the editor was drawn for.

namespace linkeditor
{

inline constexpr int kThickFrame = 4;  // a sizable window's border
inline constexpr int kDialogFrame = 3; // a shrunk window's border
inline constexpr int kCaptionHeight = 19;
inline constexpr int kShrunkWidth = 112; // the smallest width of a captioned window
inline constexpr int kSmallIconWidth = 16;

} // namespace linkeditor
