#pragma once
// Cursors kept as module resources of type "CURSOR": a small text picture of our own, so
// that the pixels can be read and drawn in an editor.
//
//     # comment lines start with #
//     hotspot 16 15
//     32 rows of 32 characters: '.' transparent, '#' black, 'o' white
#include "com/library.h"

#include <QCursor>

#include <optional>
#include <span>

namespace uilib
{

// None when the text is not such a picture.
std::optional<QCursor> CursorFromPicture(std::span<const unsigned char> text);
// None when the module has no cursor of that name or it cannot be read.
std::optional<QCursor> LoadCursorResource(HINSTANCE module, const char* name);

} // namespace uilib
