// Playback of Windows metafiles (the thumbnails of documents) onto a QPainter, bounded: the
// object table has a fixed limit, the number of records played is limited, escapes and
// records that reach outside the drawing are not played, and every record is checked
// against the bytes it came in.
#pragma once

#include "com/types.h"

#include <QPoint>
#include <QSize>

#include <cstdint>
#include <span>

class QPainter;

namespace docsummary
{

// Mapping modes of a drawing surface.
enum MapMode : int {
    MM_TEXT = 1,
    MM_LOMETRIC = 2,
    MM_HIMETRIC = 3,
    MM_LOENGLISH = 4,
    MM_HIENGLISH = 5,
    MM_TWIPS = 6,
    MM_ISOTROPIC = 7,
    MM_ANISOTROPIC = 8,
};

// How logical coordinates reach the device when playback starts; the metafile's own
// records change it as they play.
struct Mapping {
    int mapMode = MM_TEXT;
    QPoint windowOrg;
    QSize windowExt{1, 1};
    QPoint viewportOrg;
    QSize viewportExt{1, 1};
};

inline constexpr int kMaxWmfObjects = 1024;
inline constexpr int kMaxWmfRecords = 1 << 16;
inline constexpr int kMaxWmfSavedStates = 64;

// The device size of the logical extent (x, y) in a fixed mapping mode (an unknown mode or
// the two scalable ones count as MM_TEXT), at 96 dots per inch, rounded like the device
// does. Metric and English modes count y upwards, so a positive y gives a negative height.
QSize LogicalToDevice(int mapMode, int x, int y);

// Plays the metafile (with or without the 22-byte placeable header). E_FAIL for a malformed
// metafile; what played before the fault stays drawn.
HRESULT PlayMetafile(std::span<const uint8_t> bytes, QPainter& painter, const Mapping& mapping);

} // namespace docsummary
