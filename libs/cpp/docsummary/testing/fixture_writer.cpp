/*
 * Builds test inputs byte by byte, low byte first. PropertySetWriter stores each property as a
 * type word plus payload, padded to four bytes, and bytes() lays out the header, one section, its
 * id/offset table and the values in the order they were added. Dib24 and MetafileWriter make
 * picture bytes that MetafilePicture and thumbnail() wrap into property 17. WriteCompoundDocument
 * then stores finished streams in a compound file through libgsf. Every adder returns its writer
 * so calls chain, and bytes() reads the collected values without changing them.
 */
#include "docsummary/testing/fixture_writer.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <QFile>

#include <algorithm>
#include <iterator>
#include <mutex>

namespace docsummary::testing
{

// Low byte first: 0x1234 gives 0x34 then 0x12; PutU32 builds on this, so 0x00020005 comes out as
// 05 00 02 00.
void PutU16(Bytes& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(Bytes& out, uint32_t value)
{
    PutU16(out, static_cast<uint16_t>(value));
    PutU16(out, static_cast<uint16_t>(value >> 16));
}

PropertySetWriter& PropertySetWriter::codePage(uint16_t codePage)
{
    // A two-byte type-2 value followed by two zero bytes; with the type word in front the stored
    // value is 8 bytes.
    Bytes payload;
    PutU16(payload, codePage);
    PutU16(payload, 0);
    return value(1, 2, payload);
}

PropertySetWriter& PropertySetWriter::text(uint32_t id, const std::string& bytes)
{
    // The count includes the added zero: "Titolo" gives count 7 and a payload of 4 + 7 = 11 bytes,
    // 15 with the type word, which untyped pads to 16.
    Bytes payload;
    PutU32(payload, static_cast<uint32_t>(bytes.size() + 1));
    payload.insert(payload.end(), bytes.begin(), bytes.end());
    payload.push_back(0);
    return value(id, 30, payload);
}

PropertySetWriter& PropertySetWriter::value(uint32_t id, uint32_t type, const Bytes& payload)
{
    Bytes typed;
    PutU32(typed, type);
    typed.insert(typed.end(), payload.begin(), payload.end());
    return untyped(id, std::move(typed));
}

PropertySetWriter& PropertySetWriter::untyped(uint32_t id, Bytes payload)
{
    // Padding keeps every value, and so every later offset in the table, a multiple of four.
    while (payload.size() % 4)
        payload.push_back(0);
    values_.emplace_back(id, std::move(payload));
    return *this;
}

PropertySetWriter& PropertySetWriter::textVector(uint32_t id, const std::vector<std::string>& texts)
{
    Bytes payload;
    PutU32(payload, static_cast<uint32_t>(texts.size()));
    for (const std::string& text : texts) {
        PutU32(payload, static_cast<uint32_t>(text.size() + 1));
        payload.insert(payload.end(), text.begin(), text.end());
        payload.push_back(0);
    }
    // The 0x1000 bit marks a vector of type-30 texts; the texts are packed back to back and only
    // the whole payload is padded.
    return value(id, 0x1000 | 30, payload);
}

PropertySetWriter& PropertySetWriter::dictionary(const std::vector<std::pair<uint32_t, std::string>>& names)
{
    Bytes payload;
    PutU32(payload, static_cast<uint32_t>(names.size()));
    for (const auto& [id, name] : names) {
        PutU32(payload, id);
        PutU32(payload, static_cast<uint32_t>(name.size() + 1));
        payload.insert(payload.end(), name.begin(), name.end());
        payload.push_back(0);
    }
    // Property 0 holds names rather than a typed value, so no type word is written before the
    // count.
    return untyped(0, std::move(payload));
}

PropertySetWriter& PropertySetWriter::formatId(const uint8_t (&id)[16])
{
    std::copy(std::begin(id), std::end(id), formatId_);
    return *this;
}

PropertySetWriter& PropertySetWriter::thumbnail(uint32_t format, const Bytes& picture)
{
    Bytes payload;
    // The length covers the tag and format words as well as the picture, hence the +8.
    PutU32(payload, static_cast<uint32_t>(picture.size() + 8));
    PutU32(payload, 0xFFFFFFFFu);
    PutU32(payload, format);
    payload.insert(payload.end(), picture.begin(), picture.end());
    return value(17, 71, payload);
}

Bytes PropertySetWriter::bytes() const
{
    // The fixed header (28 bytes), the 16-byte format id and the 4-byte offset end at byte 48,
    // which is why 48 is written as the section's offset.
    Bytes out;
    PutU16(out, 0xFFFE);          // byte order
    PutU16(out, 0);               // format
    PutU32(out, 0x00020005);      // system version
    out.insert(out.end(), 16, 0); // class id
    PutU32(out, 1);               // section count
    out.insert(out.end(), formatId_, formatId_ + 16);
    PutU32(out, 48); // first section's offset

    // Size and count take 8 bytes and each table entry 8 more; offsets count from the section
    // start. With two values of 8 and 16 bytes, the table is 24 bytes, the offsets are 24 and 32,
    // and the size written is 48.
    const uint32_t tableBytes = static_cast<uint32_t>(8 + 8 * values_.size());
    uint32_t size = tableBytes;
    for (const auto& [id, typed] : values_)
        size += static_cast<uint32_t>(typed.size());
    PutU32(out, size);
    PutU32(out, static_cast<uint32_t>(values_.size()));
    uint32_t offset = tableBytes;
    for (const auto& [id, typed] : values_) {
        PutU32(out, id);
        PutU32(out, offset);
        offset += static_cast<uint32_t>(typed.size());
    }
    for (const auto& [id, typed] : values_)
        out.insert(out.end(), typed.begin(), typed.end());
    return out;
}

Bytes Dib24(const QImage& image, bool fileHeader)
{
    // Rows are padded to four bytes: width 7 gives 21 bytes, rounded up to 24, so a 5-row image
    // has 120 bytes of pixels.
    const uint32_t rowBytes = (static_cast<uint32_t>(image.width()) * 3 + 3) / 4 * 4;
    const uint32_t imageSize = rowBytes * static_cast<uint32_t>(image.height());
    Bytes out;
    if (fileHeader) {
        out.push_back('B');
        out.push_back('M');
        // Total file size, then the 54-byte offset from the file's start to the pixels.
        PutU32(out, 14 + 40 + imageSize);
        PutU32(out, 0);
        PutU32(out, 14 + 40);
    }
    PutU32(out, 40);
    PutU32(out, static_cast<uint32_t>(image.width()));
    PutU32(out, static_cast<uint32_t>(image.height()));
    PutU16(out, 1);
    PutU16(out, 24);
    PutU32(out, 0);
    PutU32(out, imageSize);
    out.insert(out.end(), 16, 0); // resolutions, colours used, colours important
    // The positive height written above means bottom-up rows, so the last image row goes first;
    // each pixel is stored as blue, green, red, and resize zero-fills the row padding.
    for (int y = image.height() - 1; y >= 0; --y) {
        const size_t rowStart = out.size();
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            out.push_back(static_cast<uint8_t>(qBlue(pixel)));
            out.push_back(static_cast<uint8_t>(qGreen(pixel)));
            out.push_back(static_cast<uint8_t>(qRed(pixel)));
        }
        out.resize(rowStart + rowBytes, 0);
    }
    return out;
}

MetafileWriter& MetafileWriter::record(uint16_t function, const std::vector<int16_t>& words)
{
    Bytes params;
    for (int16_t word : words)
        PutU16(params, static_cast<uint16_t>(word));
    return raw(function, params);
}

MetafileWriter& MetafileWriter::raw(uint16_t function, const Bytes& params)
{
    // Record size in 16-bit words: 3 for the size and function fields plus the params rounded up.
    // For example, 5 param bytes give 3 + 3 = 6 words and one pad byte below.
    PutU32(records_, static_cast<uint32_t>(3 + (params.size() + 1) / 2));
    PutU16(records_, function);
    records_.insert(records_.end(), params.begin(), params.end());
    if (params.size() % 2)
        records_.push_back(0);
    return *this;
}

MetafileWriter& MetafileWriter::objects(uint16_t count)
{
    objects_ = count;
    return *this;
}

Bytes MetafileWriter::bytes() const
{
    Bytes out;
    PutU16(out, 1);     // in memory
    PutU16(out, 9);     // header words
    PutU16(out, 0x300); // version
    // The whole size in words is the 18-byte header, plus the records (always even, since raw pads
    // them), plus the 6-byte end record added below.
    PutU32(out, static_cast<uint32_t>((18 + records_.size() + 6) / 2));
    PutU16(out, objects_);
    PutU32(out, 0);
    PutU16(out, 0);
    out.insert(out.end(), records_.begin(), records_.end());
    // End record: size 3 words, function 0.
    PutU32(out, 3);
    PutU16(out, 0);
    return out;
}

Bytes MetafilePicture(uint16_t mapMode, int16_t xExt, int16_t yExt, const Bytes& metafile)
{
    Bytes out;
    // Eight bytes come before the metafile; negative extents are stored as their 16-bit
    // two's-complement bits.
    PutU16(out, mapMode);
    PutU16(out, static_cast<uint16_t>(xExt));
    PutU16(out, static_cast<uint16_t>(yExt));
    PutU16(out, 0);
    out.insert(out.end(), metafile.begin(), metafile.end());
    return out;
}

bool WriteCompoundDocument(const QString& path, const std::vector<std::pair<std::string, Bytes>>& streams)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { gsf_init(); });
    GsfOutput* sink = gsf_output_stdio_new(QFile::encodeName(path).constData(), nullptr);
    if (!sink)
        return false;
    GsfOutfile* storage = gsf_outfile_msole_new(sink);
    g_object_unref(sink);
    if (!storage)
        return false;
    bool written = true;
    for (const auto& [name, bytes] : streams) {
        GsfOutput* stream = gsf_outfile_new_child(storage, name.c_str(), FALSE);
        // written is tested last, so a failed stream does not stop later streams being written and
        // closed, yet any failure still makes the result false.
        written = stream && gsf_output_write(stream, bytes.size(), bytes.data()) &&
                  gsf_output_close(stream) && written;
        if (stream)
            g_object_unref(stream);
    }
    // The storage is closed even after a stream failed, and its close result joins the others.
    written = gsf_output_close(GSF_OUTPUT(storage)) && written;
    g_object_unref(storage);
    return written;
}

} // namespace docsummary::testing
