// The thumbnail of a document (property 17: a metafile picture or a device-independent
// bitmap): the size it is drawn at and, on request, the drawing itself.
#pragma once

#include "docsummary/property_set.h"

#include "com/types.h"

#include <cstdint>
#include <span>

class QPainter;

namespace docsummary
{

// Clipboard formats of a thumbnail value.
inline constexpr int32_t kClipboardWindowsFormat = -1;
inline constexpr uint32_t CF_METAFILEPICT = 3;
inline constexpr uint32_t CF_DIB = 8;

// Works out the size (width or height -1: derived from the picture) and, with a painter,
// draws the picture on it at that size. E_FAIL without property 17; a value that is not a
// picture of ours, or a picture that cannot be read, succeeds having drawn nothing.
HRESULT RenderThumbnail(std::span<const uint8_t> stream, const PropertySet& set, QPainter* painter,
                        int32_t& width, int32_t& height);

// Largest side and pixel count of a thumbnail surface; larger sizes are reported but not
// drawn.
inline constexpr int32_t kMaxThumbnailSide = 8192;
inline constexpr int64_t kMaxThumbnailPixels = int64_t{1} << 24;

// Size reported and pixels as 0xFFRRGGBB, rows from the top, at most `capacity` values written
// (fewer when width × height is smaller). `buffer` null: the size alone. False (buffer
// untouched) when there is no thumbnail or its size cannot be drawn.
bool ReadThumbnailPixels(std::span<const uint8_t> stream, const PropertySet& set, int32_t& width,
                         int32_t& height, uint32_t* buffer, size_t capacity);

} // namespace docsummary
