#include "grvocx/layer_file.h"

#include "grvocx/error.h"
#include "grvocx/file_io.h"
#include "grvocx/large_pages.h"
#include "grvocx/parallel.h"
#include "userfile/user_file_store.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <numeric>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace grvocx
{

namespace
{

constexpr char kIndexMagic[8] = {'G', 'R', 'V', 'N', 'D', 'X', '0', '1'};
constexpr size_t kIndexHeader = 8 + 4 + 8; // magic, count, key hash

uint32_t le32(const unsigned char* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t le16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Checks the dBASE header before any record is read, so that a truncated or damaged table is
// refused with a message instead of being read past its end.
void checkTableHeader(const fs::path& path, const std::string& bytes, uint64_t fileSize)
{
    auto fail = [&](const std::string& why) {
        throw GrvocxError("layer file " + path.string() + " is not a valid dBASE table: " + why);
    };
    if (bytes.size() < 33)
        fail("the file is shorter than a table header");
    auto u = reinterpret_cast<const unsigned char*>(bytes.data());
    const uint32_t records = le32(u + 4);
    const uint16_t headerLen = le16(u + 8);
    const uint16_t recordLen = le16(u + 10);
    if (headerLen < 33 || headerLen > bytes.size() || headerLen > fileSize)
        fail("bad header length");
    if ((headerLen - 33) % 32 != 0 && (headerLen - 32) % 32 != 0 && u[headerLen - 1] != 0x0D)
        fail("bad header length");
    int widths = 1;
    size_t pos = 32;
    int fields = 0;
    while (pos + 32 <= headerLen && u[pos] != 0x0D) {
        const int width = u[pos + 16];
        const char type = static_cast<char>(u[pos + 11]);
        if (width == 0)
            fail("a field of width 0");
        if (std::strchr("CNFDLM", type) == nullptr || type == 0)
            fail("a field of unknown type");
        widths += width;
        pos += 32;
        ++fields;
    }
    if (fields == 0)
        fail("no fields");
    if (widths != recordLen)
        fail("the record length does not match the fields");
    if (static_cast<uint64_t>(headerLen) + static_cast<uint64_t>(records) * recordLen > fileSize)
        fail("the file is truncated (" + std::to_string(records) + " records announced)");
}

uint64_t keyHash(const std::vector<Record>& records)
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](std::string_view s) {
        for (unsigned char c : s) {
            h ^= c;
            h *= 1099511628211ull;
        }
        h ^= 0xFF;
        h *= 1099511628211ull;
    };
    for (const auto& r : records) {
        mix(r.section);
        mix(r.id);
    }
    return h ^ records.size();
}

bool keyLess(const Record& a, uint32_t ia, const Record& b, uint32_t ib)
{
    if (int c = a.section.view().compare(b.section))
        return c < 0;
    if (int c = a.id.view().compare(b.id))
        return c < 0;
    return ia < ib;
}

// Count and key hash from the index file's header; nothing when the file is missing or foreign.
std::optional<std::pair<uint32_t, uint64_t>> indexHeader(const fs::path& path)
{
    FileReader in(path);
    char head[kIndexHeader];
    if (!in.isOpen() || !in.read(head, sizeof head) || std::memcmp(head, kIndexMagic, 8) != 0)
        return std::nullopt;
    uint64_t hash = 0;
    std::memcpy(&hash, head + 12, 8);
    const uint32_t count = le32(reinterpret_cast<const unsigned char*>(head) + 8);
    if (in.size() != kIndexHeader + 4ull * count)
        return std::nullopt;
    return std::pair{count, hash};
}

// Rows the order check reads ahead of the one it compares: the records it meets are spread
// over hundreds of megabytes, and one fetched at a time would stall every comparison.
constexpr size_t kReadAhead = 16;

// The key order the index file on disk holds, when it describes exactly these records: each
// entry a record number below the count, each key after the one before it (section, id, then
// record number). Strictly ascending entries are all different, so they are the one order
// indexOrder makes: the key hash of the header is not needed here (it lets a write tell that
// the keys did not change without reading the index whole). The entries are checked in slices
// side by side.
std::optional<std::vector<uint32_t>> currentIndex(const fs::path& path, const std::vector<Record>& records)
{
    // An index of another count (left by an edit that added records) is told by its header,
    // before the whole of it is read.
    const auto header = indexHeader(path);
    if (!header || header->first != records.size())
        return std::nullopt;
    FileBytes bytes;
    if (!readFileBytes(path, bytes) || bytes.size < kIndexHeader ||
        std::memcmp(bytes.data.get(), kIndexMagic, 8) != 0)
        return std::nullopt;
    auto u = reinterpret_cast<const unsigned char*>(bytes.data.get());
    const uint32_t count = le32(u + 8);
    if (count != records.size() || bytes.size != kIndexHeader + 4ull * count)
        return std::nullopt;
    const auto entry = [&](size_t i) { return le32(u + kIndexHeader + 4 * i); };
    std::vector<uint32_t> order(count);
    std::atomic<bool> ordered = true;
    inSlices(count, [&](size_t first, size_t last, size_t) {
        for (size_t i = first; i < last; ++i) {
            if (i + kReadAhead < count) {
                if (const uint32_t ahead = entry(i + kReadAhead); ahead < count) {
                    __builtin_prefetch(&records[ahead].section);
                    __builtin_prefetch(&records[ahead].id);
                }
            }
            const uint32_t n = entry(i);
            const uint32_t prev = i > 0 ? entry(i - 1) : 0;
            if (n >= count || prev >= count || (i > 0 && !keyLess(records[prev], prev, records[n], n))) {
                ordered = false;
                return;
            }
            order[i] = n;
            if ((i & 0xFFF) == 0 && !ordered.load(std::memory_order_relaxed))
                return;
        }
    });
    if (!ordered)
        return std::nullopt;
    return order;
}

void writeIndex(const fs::path& path, const std::vector<uint32_t>& order, uint64_t hash)
{
    std::string bytes(kIndexHeader + 4 * order.size(), '\0');
    std::memcpy(bytes.data(), kIndexMagic, 8);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
    };
    put32(8, static_cast<uint32_t>(order.size()));
    std::memcpy(bytes.data() + 12, &hash, 8);
    for (size_t i = 0; i < order.size(); ++i)
        put32(kIndexHeader + 4 * i, order[i]);
    ReplacingFileWriter out(path, "index file " + path.string());
    out.write(bytes);
    out.commit(static_cast<long long>(bytes.size()));
}

// Tables written by another engine may lack the KIND column: the description tells the kind.
std::string inferKind(std::string_view descr, std::string_view section)
{
    if (section == "P")
        return kind::Vertex;
    const std::string d = upper(trim(descr));
    if (d.rfind("POLYLINE", 0) == 0)
        return kind::Line; // a segment of a polyline
    for (const char* k : {kind::Insert, kind::Line, kind::Arc, kind::Circle, kind::Text, kind::Point,
                          kind::Solid, kind::Polygon, kind::Block})
        if (d.rfind(k, 0) == 0)
            return k;
    return kind::Attrib; // the rows after an INSERT carry the attribute tag as description
}

// Column of each of our fields in a table (-1: absent) and its place in a raw record.
struct Column {
    int offset = -1;
    int width = 0;
};
using Columns = std::array<Column, kFieldCount>;

// Fills records from the raw rows of one table.
struct RecordParser {
    const fs::path& path;
    // The table as it was opened for its header: every run reads this one file, which another
    // may replace by its name meanwhile, never a mix of the two.
    const FileReader& in;
    const Columns& columns;
    uint16_t recordLen;

    // Records [first, last) of the table whose records start at byte `start`.
    void parseRun(uint64_t start, uint32_t first, uint32_t last, std::vector<Record>& records) const
    {
        if (first == last)
            return;
        const uint32_t perBlock = std::max<uint32_t>(1, (1u << 20) / recordLen);
        auto block = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(perBlock) * recordLen);
        for (uint32_t at = first; at < last; at += perBlock) {
            const uint32_t n = std::min(perBlock, last - at);
            if (!in.readAt(block.get(), static_cast<size_t>(n) * recordLen, start + uint64_t(at) * recordLen))
                throw GrvocxError("layer file " + path.string() + ": record " + std::to_string(at + 1) +
                                  " cannot be read");
            for (uint32_t k = 0; k < n; ++k)
                parse(block.get() + static_cast<size_t>(k) * recordLen, at + k, records[at + k]);
        }
    }

    void parse(const char* raw, uint32_t number, Record& r) const
    {
        const auto& specs = fieldSpecs();
        r.deleted = raw[0] == '*';
        // A NUL ends a value early in some writers: a record without any (as this engine
        // writes them) is searched once, not field by field.
        const bool holdsNul = std::memchr(raw, '\0', recordLen) != nullptr;
        for (int f = 0; f < kFieldCount; ++f) {
            const auto& c = columns[f];
            if (c.offset < 0)
                continue;
            std::string_view value(raw + c.offset, c.width);
            if (holdsNul)
                if (auto nul = value.find('\0'); nul != std::string_view::npos)
                    value = value.substr(0, nul);
            const auto field = static_cast<Field>(f);
            if (specs[f].type == 'N') {
                auto v = parseNumber(value);
                if (!v)
                    throw GrvocxError("layer file " + path.string() + ": record " +
                                      std::to_string(number + 1) + " holds no number in field " +
                                      specs[f].name);
                r.setNumber(field, *v);
            } else {
                // Text is padded with blanks on the right; keys and names are trimmed on both sides.
                size_t b = 0, e = value.size();
                while (e > 0 && value[e - 1] == ' ')
                    --e;
                if (field != Field::Text && field != Field::Descr)
                    while (b < e && value[b] == ' ')
                        ++b;
                r.setText(field, value.substr(b, e - b));
            }
        }
        if (columns[static_cast<int>(Field::Kind)].offset < 0 || r.kind.empty())
            r.kind = inferKind(r.descr, r.section);
    }
};

// Workers for a table of `count` records: one for a small table, where starting threads
// would cost more than they save; no more than the cores the process may run on, as runs of
// the same size beyond them would end a round later.
uint32_t workerCount(uint32_t count, uint32_t recordsPerReader)
{
    const auto cores = static_cast<uint32_t>(sharingThreads());
    return std::clamp(count / std::max(1u, recordsPerReader), 1u, cores);
}

} // namespace

fs::path tablePath(const fs::path& base)
{
    fs::path p = base;
    p += ".dbf";
    return p;
}

fs::path indexPath(const fs::path& base)
{
    fs::path p = base;
    p += ".ndx";
    return p;
}

std::vector<uint32_t> indexOrder(const std::vector<Record>& records)
{
    // The keys are copied side by side first: sorting through the records themselves would
    // touch a record (and miss the cache) at every comparison.
    struct Key {
        char bytes[23]; // section, then id
        uint8_t idLength;
        uint32_t index;
    };
    constexpr size_t kIdRoom = sizeof(Key::bytes) - 1;
    const bool packable = std::all_of(records.begin(), records.end(), [&](const Record& r) {
        return r.section.size() == 1 && r.id.size() <= kIdRoom;
    });
    std::vector<uint32_t> order(records.size());
    if (!packable) {
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(),
                  [&](uint32_t a, uint32_t b) { return keyLess(records[a], a, records[b], b); });
        return order;
    }
    std::vector<Key> keys(records.size());
    for (uint32_t i = 0; i < records.size(); ++i) {
        Key& k = keys[i];
        const Record& r = records[i];
        k.bytes[0] = r.section[0];
        std::memcpy(k.bytes + 1, r.id.data(), r.id.size());
        std::memset(k.bytes + 1 + r.id.size(), 0, kIdRoom - r.id.size());
        k.idLength = static_cast<uint8_t>(r.id.size());
        k.index = i;
    }
    // The order of keyLess: section, id (bytes, then length), record number.
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.bytes[0] != b.bytes[0])
            return static_cast<unsigned char>(a.bytes[0]) < static_cast<unsigned char>(b.bytes[0]);
        if (int c = std::memcmp(a.bytes + 1, b.bytes + 1, std::min(a.idLength, b.idLength)))
            return c < 0;
        if (a.idLength != b.idLength)
            return a.idLength < b.idLength;
        return a.index < b.index;
    });
    for (size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].index;
    return order;
}

LayerFileContent readLayerFile(const fs::path& base, uint32_t recordsPerReader)
{
    const fs::path path = tablePath(base);
    FileReader in(path);
    if (!in.isOpen())
        throw GrvocxError("layer file " + path.string() + " cannot be opened");
    const uint64_t fileSize = in.size();

    // The header: its first 32 bytes give its length.
    std::string header(static_cast<size_t>(std::min<uint64_t>(fileSize, 32)), '\0');
    bool complete = in.read(header.data(), header.size());
    if (complete && header.size() == 32) {
        const uint16_t headerLen = le16(reinterpret_cast<const unsigned char*>(header.data()) + 8);
        header.resize(static_cast<size_t>(std::min<uint64_t>(std::max<uint16_t>(headerLen, 32), fileSize)));
        complete = in.read(header.data() + 32, header.size() - 32);
    }
    if (!complete)
        throw GrvocxError("layer file " + path.string() + " cannot be read");
    checkTableHeader(path, header, fileSize);
    auto u = reinterpret_cast<const unsigned char*>(header.data());
    const uint32_t count = le32(u + 4);
    const uint16_t headerLen = le16(u + 8);
    const uint16_t recordLen = le16(u + 10);

    Columns columns;
    int offset = 1; // byte 0 of a record is the deletion flag
    for (size_t pos = 32; pos + 32 <= headerLen && u[pos] != 0x0D; pos += 32) {
        const char* name = header.data() + pos;
        const int width = u[pos + 16];
        if (auto f = fieldByName(std::string_view(name, strnlen(name, 11)))) {
            auto& c = columns[static_cast<int>(*f)];
            if (c.offset < 0)
                c = {offset, width};
        }
        offset += width;
    }
    for (Field required : {Field::Section, Field::Descr, Field::Vx1, Field::Vy1, Field::Vx2, Field::Vy2,
                           Field::Rad, Field::Text, Field::Id})
        if (columns[static_cast<int>(required)].offset < 0)
            throw GrvocxError("file " + path.string() + " is not a drawing layer file: it has no field " +
                              fieldSpecs()[static_cast<int>(required)].name);

    // The records are parsed in place by a few workers, each streaming its run of records
    // through its own block of about a megabyte: a large layer opens in a fraction of the
    // time one reader would take. Each stops at its first bad record; the first one in the
    // file is reported, as a single reader would.
    LayerFileContent content;
    const uint32_t workers = workerCount(count, recordsPerReader);
    auto firstOf = [&](uint32_t w) { return static_cast<uint32_t>(uint64_t(count) * w / workers); };
    // Room beyond the records read, so that the first records the user adds do not move all
    // of them: the first edit after opening costs what a later one does. Pages of the room are
    // not touched until used.
    content.records.reserve(size_t(count) + std::max<size_t>(count / 2, 64));
    adviseLargePages(content.records.data(), count * sizeof(Record));
    // Making the records touches every page of the table once, in one thread: the workers
    // fault the pages in first, side by side.
    if (workers > 1)
        faultInPagesTogether(content.records.data(), count * sizeof(Record), workers);
    content.records.resize(count);
    const RecordParser parser{path, in, columns, recordLen};
    // The workers' failures are thrown in worker order: the first bad record in the file.
    onThreads(workers, [&](size_t worker) {
        const auto w = static_cast<uint32_t>(worker);
        parser.parseRun(headerLen, firstOf(w), firstOf(w + 1), content.records);
    });

    if (auto order = currentIndex(indexPath(base), content.records)) {
        content.keyOrder = std::move(*order);
    } else {
        content.indexWasRebuilt = true;
        content.keyOrder = indexOrder(content.records);
        try {
            writeIndex(indexPath(base), content.keyOrder, keyHash(content.records));
        } catch (const GrvocxError&) {
            // A read-only folder: the index lives in memory and is written on the next flush.
        }
    }
    return content;
}

namespace
{

// The dBASE III header this engine writes for a table of `count` records, and its record
// length.
std::string ownHeader(uint32_t count, uint16_t& recordLen)
{
    const auto& specs = fieldSpecs();
    recordLen = 1;
    for (const auto& s : specs)
        recordLen = static_cast<uint16_t>(recordLen + s.width);
    const uint16_t headerLen = static_cast<uint16_t>(32 + 32 * specs.size() + 1);

    // dBASE III header as other dBASE writers make it: a fixed date, code page 87.
    std::string header(headerLen, '\0');
    auto put16 = [&](size_t at, uint16_t v) {
        header[at] = static_cast<char>(v & 0xFF);
        header[at + 1] = static_cast<char>(v >> 8);
    };
    header[0] = 0x03;
    header[1] = 95, header[2] = 7, header[3] = 26;
    for (int i = 0; i < 4; ++i)
        header[4 + i] = static_cast<char>(count >> (8 * i) & 0xFF);
    put16(8, headerLen);
    put16(10, recordLen);
    header[29] = 0x57;
    for (size_t f = 0; f < specs.size(); ++f) {
        char* d = header.data() + 32 + 32 * f;
        std::memcpy(d, specs[f].name, std::strlen(specs[f].name));
        d[11] = specs[f].type;
        d[16] = static_cast<char>(specs[f].width);
        d[17] = static_cast<char>(specs[f].decimals);
    }
    header[headerLen - 1] = 0x0D;
    return header;
}

// One record as the table holds it, into `raw` of the record length, which it fills.
void encodeRecord(const Record& r, char* raw, uint16_t recordLen)
{
    const auto& specs = fieldSpecs();
    std::memset(raw, ' ', recordLen);
    raw[0] = r.deleted ? '*' : ' ';
    int at = 1;
    for (int f = 0; f < kFieldCount; ++f) {
        const int w = specs[f].width;
        if (specs[f].type == 'N') {
            // Numbers right-aligned as dBASE writes them.
            char buf[32];
            const int len = std::min(w, r.formatNumberField(static_cast<Field>(f), buf, sizeof buf));
            std::memcpy(raw + at + w - len, buf, len);
        } else {
            const std::string_view v = r.textField(static_cast<Field>(f));
            std::memcpy(raw + at, v.data(), std::min<size_t>(w, v.size()));
        }
        at += w;
    }
}

// The number of records the header of the table at `path` announces, when the header is the
// one this engine writes; nothing otherwise (another writer's layout, or no table).
std::optional<uint32_t> ownTableCount(const fs::path& path)
{
    uint16_t recordLen = 0;
    const std::string own = ownHeader(0, recordLen);
    FileReader in(path);
    std::string header(own.size(), '\0');
    if (!in.isOpen() || !in.read(header.data(), header.size()))
        return std::nullopt;
    const uint32_t count = le32(reinterpret_cast<const unsigned char*>(header.data()) + 4);
    std::memset(header.data() + 4, 0, 4);
    if (header != own || in.size() < own.size() + uint64_t(count) * recordLen)
        return std::nullopt;
    return count;
}

} // namespace

void writeLayerFile(const fs::path& base, const std::vector<Record>& records)
{
    const fs::path path = tablePath(base);
    const auto count = static_cast<uint32_t>(records.size());
    uint16_t recordLen = 0;
    const std::string header = ownHeader(count, recordLen);
    const auto headerLen = static_cast<uint16_t>(header.size());

    ReplacingFileWriter out(path, "layer file " + path.string());
    out.write(header);
    // The records go out through one block of about four megabytes, each written in place.
    const size_t perBlock = std::max<size_t>(1, (4u << 20) / recordLen);
    const size_t blockRecords = std::min(perBlock, std::max<size_t>(records.size(), 1));
    auto block = std::make_unique_for_overwrite<char[]>(blockRecords * recordLen + 1);
    for (size_t first = 0; first < records.size(); first += blockRecords) {
        const size_t n = std::min(blockRecords, records.size() - first);
        for (size_t k = 0; k < n; ++k)
            encodeRecord(records[first + k], block.get() + k * recordLen, recordLen);
        out.write(block.get(), n * recordLen);
    }
    out.write("\x1A", 1);
    out.commit(static_cast<long long>(headerLen) + static_cast<long long>(records.size()) * recordLen + 1);

    // The index changes only with the keys: when its header tells the same keys, it stays.
    const uint64_t hash = keyHash(records);
    const auto current = indexHeader(indexPath(base));
    if (!current || current->first != count || current->second != hash)
        writeIndex(indexPath(base), indexOrder(records), hash);
}

std::optional<uint32_t> editableRecordCount(const fs::path& base)
{
    return ownTableCount(tablePath(base));
}

void editLayerFile(const fs::path& base, const TableEdit& edit)
{
    const fs::path path = tablePath(base);
    auto fail = [&](const std::string& why) {
        throw GrvocxError("cannot write layer file " + path.string() + ": " + why);
    };
    uint32_t after = edit.recordsBefore;
    for (const auto& [number, record] : edit.records)
        after = std::max(after, number + 1);
    const std::optional<uint32_t> count = ownTableCount(path);
    // Before the edit, or after it (an edit cut short is made again whole): any other table
    // is not the one the edit was made for.
    if (!count || (*count != edit.recordsBefore && *count != after))
        fail("the table is not the one its change was made for");
    uint16_t recordLen = 0;
    std::string header = ownHeader(after, recordLen);
    const uint64_t headerLen = header.size();

    userfile::DeclareStore(path); // the layer's own table, edited in place (the tests' file watch)
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        fail(std::strerror(errno));
    const auto put = [&](const char* bytes, size_t n, uint64_t at) {
        for (size_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(fd, bytes + done, n - done, static_cast<off_t>(at + done));
            if (w <= 0) {
                const int error = errno;
                ::close(fd);
                fail(std::strerror(w < 0 ? error : EIO));
            }
            done += static_cast<size_t>(w);
        }
    };
    // The records first, the count that makes the appended ones part of the table last.
    std::vector<char> raw(recordLen);
    for (const auto& [number, record] : edit.records) {
        encodeRecord(record, raw.data(), recordLen);
        put(raw.data(), recordLen, headerLen + uint64_t(number) * recordLen);
    }
    put("\x1A", 1, headerLen + uint64_t(after) * recordLen);
    if (::ftruncate(fd, static_cast<off_t>(headerLen + uint64_t(after) * recordLen + 1)) != 0) {
        const int error = errno;
        ::close(fd);
        fail(std::strerror(error));
    }
    put(header.data() + 4, 4, 4);
    if (::close(fd) != 0)
        fail(std::strerror(errno));
    // Records added leave the index describing fewer records than the table holds: the next
    // read finds it stale and makes it again, replacing it. It is not removed here, so that
    // the edit never frees the blocks of an index as large as the layer (the first edit after
    // a sheet was opened would pay for it).
}

} // namespace grvocx
