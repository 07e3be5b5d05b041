// The floor of opening a layer of drawn rooms: the outlines of the polygons in a layer file
// (dBASE III, as the engine writes it), found by a plain pass over its records as they are read,
// and painted with one QPainter. No index, no records kept, no checks beyond what the pass needs.
#pragma once

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bench
{

// The outlines of a table's polygons: the vertex records (section "P") of each polygon and
// contour, in file order.
struct Outlines {
    std::vector<QPolygonF> rings;
    size_t bytes = 0; // of the file, read
};

// The outlines in the table at path, read with the C library through one buffer of whole
// records, as the records come. Nothing for a file that is not a table.
inline Outlines polygonOutlines(const QString& path)
{
    Outlines found;
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return found;
    unsigned char u[32];
    if (std::fread(u, 1, 32, file) != 32 || u[0] != 0x03) {
        std::fclose(file);
        return found;
    }
    const uint32_t records = u[4] | u[5] << 8 | u[6] << 16 | uint32_t(u[7]) << 24;
    const size_t headerLength = u[8] | u[9] << 8, recordLength = u[10] | u[11] << 8;
    std::vector<char> header(headerLength > 32 ? headerLength - 32 : 0);
    if (recordLength == 0 || std::fread(header.data(), 1, header.size(), file) != header.size()) {
        std::fclose(file);
        return found;
    }
    found.bytes = 32 + header.size();
    // Where each column the pass reads starts in a record (after the deletion flag).
    struct Column {
        const char* name;
        size_t at = 0, width = 0;
    } section{"SECTION"}, vx1{"VX1"}, vy1{"VY1"}, vx2{"VX2"}, id{"ID"};
    size_t at = 1;
    for (size_t pos = 0; pos + 32 <= header.size() && header[pos] != 0x0D; pos += 32) {
        const size_t width = static_cast<unsigned char>(header[pos + 16]);
        for (Column* c : {&section, &vx1, &vy1, &vx2, &id})
            if (std::strncmp(header.data() + pos, c->name, 11) == 0)
                *c = {c->name, at, width};
        at += width;
    }
    if (at > recordLength) {
        std::fclose(file);
        return found;
    }
    const auto text = [](const char* record, const Column& c) {
        std::string_view v(record + c.at, c.width);
        while (!v.empty() && v.front() == ' ')
            v.remove_prefix(1);
        while (!v.empty() && v.back() == ' ')
            v.remove_suffix(1);
        return v;
    };
    const auto number = [&](const char* record, const Column& c) {
        const std::string_view v = text(record, c);
        double value = 0;
        std::from_chars(v.data(), v.data() + v.size(), value);
        return value;
    };
    std::unordered_map<std::string, size_t> outlineOf; // id and contour, to its outline
    std::string key, last;
    size_t current = 0;
    const size_t perRead = std::max<size_t>(1, (1 << 16) / recordLength);
    std::vector<char> buffer(perRead * recordLength);
    for (uint32_t left = records; left > 0;) {
        const size_t wanted = std::min<size_t>(left, perRead);
        const size_t got = std::fread(buffer.data(), recordLength, wanted, file);
        found.bytes += got * recordLength;
        for (size_t r = 0; r < got; ++r) {
            const char* record = buffer.data() + r * recordLength;
            if (record[0] == '*' || text(record, section) != "P")
                continue;
            key = text(record, id);
            key += '\n';
            key += text(record, vx2);
            if (found.rings.empty() || key != last) {
                // The vertices of one contour come one after the other: the map is asked once
                // a contour.
                const auto [it, added] = outlineOf.try_emplace(key, found.rings.size());
                if (added)
                    found.rings.emplace_back();
                current = it->second;
                last = key;
            }
            found.rings[current] << QPointF(number(record, vx1), number(record, vy1));
        }
        if (got < wanted)
            break;
        left -= uint32_t(got);
    }
    std::fclose(file);
    return found;
}

// The outlines painted on the picture over its background, in drawing units through the
// transform to the picture's pixels, with a cosmetic pen of one pixel.
inline void paintOutlines(QImage& picture, const std::vector<QPolygonF>& outlines, const QColor& background,
                          const QColor& pen, const QTransform& toPicture)
{
    QPainter p(&picture);
    p.fillRect(picture.rect(), background);
    p.setTransform(toPicture);
    p.setPen(QPen(pen, 0));
    p.setBrush(Qt::NoBrush);
    for (const QPolygonF& outline : outlines)
        p.drawPolygon(outline);
}

} // namespace bench
