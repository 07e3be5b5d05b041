// Makers of test documents: the bytes of a summary property set, of device-independent
// bitmaps and of small metafiles, and compound documents written with libgsf.
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace docsummary::testing
{

using Bytes = std::vector<uint8_t>;

void PutU16(Bytes& out, uint16_t value);
void PutU32(Bytes& out, uint32_t value);

// A summary-information stream with one section holding the given values in order.
class PropertySetWriter
{
  public:
    PropertySetWriter& codePage(uint16_t codePage);
    PropertySetWriter& text(uint32_t id, const std::string& bytes);             // a VT_LPSTR, zero added
    PropertySetWriter& value(uint32_t id, uint32_t type, const Bytes& payload); // type, then payload
    // Property 17: clipboard data with tag -1, the format and the picture bytes.
    PropertySetWriter& thumbnail(uint32_t format, const Bytes& picture);
    // A vector of 8-bit texts (type 30 | 0x1000), each with its byte count, zero added.
    PropertySetWriter& textVector(uint32_t id, const std::vector<std::string>& texts);
    // The dictionary (property 0): id, byte count and bytes of each name, zero added.
    PropertySetWriter& dictionary(const std::vector<std::pair<uint32_t, std::string>>& names);
    // The section's format id (the summary format by default).
    PropertySetWriter& formatId(const uint8_t (&id)[16]);
    Bytes bytes() const;

  private:
    PropertySetWriter& untyped(uint32_t id, Bytes payload);
    std::vector<std::pair<uint32_t, Bytes>> values_; // id, type and payload
    uint8_t formatId_[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                             0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
};

// A bitmap of the image's pixels: 24 bits per pixel, bottom-up rows, information header;
// with `fileHeader` preceded by the 14-byte "BM" header.
Bytes Dib24(const QImage& image, bool fileHeader = false);

// Metafile records.
class MetafileWriter
{
  public:
    MetafileWriter& record(uint16_t function, const std::vector<int16_t>& words);
    MetafileWriter& raw(uint16_t function, const Bytes& params);
    MetafileWriter& objects(uint16_t count);
    Bytes bytes() const; // header, records, end record

  private:
    Bytes records_;
    uint16_t objects_ = 0;
};

// A metafile picture: mapping mode, extents, handle 0, then the metafile.
Bytes MetafilePicture(uint16_t mapMode, int16_t xExt, int16_t yExt, const Bytes& metafile);

// Writes a compound document with the given streams at its root. False when it cannot.
bool WriteCompoundDocument(const QString& path, const std::vector<std::pair<std::string, Bytes>>& streams);

inline const std::string kSummaryStream = "\005SummaryInformation";

} // namespace docsummary::testing
