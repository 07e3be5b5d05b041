// Readers of the summary information of compound documents, each behind a 32-bit handle:
// start reading a document, read its text properties and its thumbnail as pixels, end.
// Any thread may use any handle, also while another thread ends it: a read that has found its
// reader keeps it until the read ends.
#pragma once

#include "com/types.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

namespace docsummary
{

// Summary streams longer than this are not read (a reader with no properties).
inline constexpr uint64_t kMaxSummaryStreamBytes = uint64_t{16} << 20;

// Opens the document and its "\005SummaryInformation" stream. S_OK with the handle; S_FALSE
// and handle 0 when the document has no summary information; otherwise the storage error
// (STG_E_FILENOTFOUND, STG_E_ACCESSDENIED, STG_E_FILEALREADYEXISTS for a file that is not a
// compound document) and handle 0.
HRESULT StartReadingSummary(const QString& fileName, uint32_t& handle);

// A text property. E_POINTER for handle 0, E_INVALIDARG for a handle that names no reader,
// E_FAIL when the document has no such text, STG_E_READFAULT for a value cut off by the end
// of the stream.
HRESULT ReadSummaryString(uint32_t handle, uint32_t propertyId, std::u16string& text);

// The thumbnail: `width` and `height` are the wanted size (-1 derives one side, or both, from
// the picture) and receive the size used. With a buffer, at most `capacity` pixels
// 0xFFRRGGBB are written, rows from the top. `ok` is false for handle 0 and true for a
// reader, also when the document has no thumbnail; `drawn` (when asked) tells whether the
// buffer was written. E_INVALIDARG for a handle that names no reader; S_OK otherwise.
HRESULT ReadSummaryThumbnail(uint32_t handle, int32_t& width, int32_t& height, uint32_t* buffer,
                             size_t capacity, bool& ok, bool* drawn = nullptr);

// Closes the document; the handle names no reader afterwards. Handle 0 does nothing;
// E_INVALIDARG for a handle that names no reader.
HRESULT EndReadingSummary(uint32_t handle);

// The number of pixels the caller's buffer holds when all it knows is the size it passed
// in: their product when both are positive, else 0 (the size alone is reported).
size_t ThumbnailCapacity(int32_t width, int32_t height);

} // namespace docsummary
