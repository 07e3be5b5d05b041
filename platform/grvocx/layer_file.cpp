#include "grvocx/layer_file.h"

#include "grvocx/error.h"

#include <shapefil.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>
#include <system_error>

namespace fs = std::filesystem;

namespace grvocx
{

namespace
{

constexpr char kIndexMagic[8] = {'G', 'R', 'V', 'N', 'D', 'X', '0', '1'};
constexpr size_t kIndexHeader = 8 + 4 + 8; // magic, count, key hash

struct DbfCloser {
    void operator()(DBFInfo* h) const { DBFClose(h); }
};
using DbfPtr = std::unique_ptr<DBFInfo, DbfCloser>;

uint32_t le32(const unsigned char* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t le16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

std::string readAll(const fs::path& p, bool& ok, size_t limit = SIZE_MAX)
{
    std::ifstream in(p, std::ios::binary | std::ios::ate);
    ok = static_cast<bool>(in);
    if (!ok)
        return {};
    const auto size = static_cast<size_t>(std::max<std::streamoff>(0, in.tellg()));
    std::string bytes(std::min(size, limit), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ok = static_cast<bool>(in);
    return bytes;
}

// shapelib reaches the disk through these hooks. Each open file lives in memory and goes to
// or from the disk in one piece: shapelib seeks before every record, which would otherwise be
// two system calls per record.
struct MemFile {
    std::string path;
    std::string data;
    size_t pos = 0;
    bool writable = false;
};

MemFile* mem(SAFile f)
{
    return reinterpret_cast<MemFile*>(f);
}

SAFile memOpen(const char* name, const char* access)
{
    auto file = std::make_unique<MemFile>();
    file->path = name;
    const std::string a = access;
    file->writable = a.find('w') != std::string::npos || a.find('+') != std::string::npos;
    if (a.find('w') == std::string::npos) {
        bool ok = false;
        file->data = readAll(name, ok);
        if (!ok)
            return nullptr;
    }
    return reinterpret_cast<SAFile>(file.release());
}

SAOffset memRead(void* p, SAOffset size, SAOffset n, SAFile f)
{
    MemFile* m = mem(f);
    if (size == 0 || m->pos >= m->data.size())
        return 0;
    const SAOffset items = std::min<SAOffset>(n, (m->data.size() - m->pos) / size);
    std::memcpy(p, m->data.data() + m->pos, items * size);
    m->pos += items * size;
    return items;
}

SAOffset memWrite(void* p, SAOffset size, SAOffset n, SAFile f)
{
    MemFile* m = mem(f);
    if (!m->writable)
        return 0;
    const size_t bytes = size * n;
    if (m->pos + bytes > m->data.size())
        m->data.resize(m->pos + bytes);
    std::memcpy(m->data.data() + m->pos, p, bytes);
    m->pos += bytes;
    return n;
}

SAOffset memSeek(SAFile f, SAOffset offset, int whence)
{
    MemFile* m = mem(f);
    const size_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->data.size() : 0;
    m->pos = base + offset;
    return 0;
}

SAOffset memTell(SAFile f)
{
    return mem(f)->pos;
}
int memFlush(SAFile)
{
    return 0;
}

int memClose(SAFile f)
{
    std::unique_ptr<MemFile> m(mem(f));
    if (!m->writable)
        return 0;
    std::ofstream out(m->path, std::ios::binary | std::ios::trunc);
    out.write(m->data.data(), static_cast<std::streamsize>(m->data.size()));
    out.flush();
    return out ? 0 : EOF; // shapelib ignores this: writeLayerFile checks the file it finds
}

int memRemove(const char* name)
{
    return std::remove(name);
}
void quietError(const char*) {} // failures surface as GrvocxError, not on stderr
double cAtof(const char* text)
{
    return parseNumber(text).value_or(0.0);
}

SAHooks memoryHooks()
{
    SAHooks h;
    SASetupDefaultHooks(&h);
    h.FOpen = memOpen;
    h.FRead = memRead;
    h.FWrite = memWrite;
    h.FSeek = memSeek;
    h.FTell = memTell;
    h.FFlush = memFlush;
    h.FClose = memClose;
    h.Remove = memRemove;
    h.Error = quietError;
    h.Atof = cAtof;
    return h;
}

// Checks the dBASE header before shapelib sees the file, so that a truncated or damaged table
// is refused with a message instead of being read past its end.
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
    auto mix = [&](const std::string& s) {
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
    if (int c = a.section.compare(b.section))
        return c < 0;
    if (int c = a.id.compare(b.id))
        return c < 0;
    return ia < ib;
}

// True when the index file on disk describes exactly these records.
bool indexIsCurrent(const fs::path& path, const std::vector<Record>& records)
{
    bool ok = false;
    const std::string bytes = readAll(path, ok);
    if (!ok || bytes.size() < kIndexHeader || std::memcmp(bytes.data(), kIndexMagic, 8) != 0)
        return false;
    auto u = reinterpret_cast<const unsigned char*>(bytes.data());
    const uint32_t count = le32(u + 8);
    uint64_t hash = 0;
    std::memcpy(&hash, u + 12, 8);
    if (count != records.size() || bytes.size() != kIndexHeader + 4ull * count || hash != keyHash(records))
        return false;
    std::vector<char> seen(count, 0);
    uint32_t prev = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t n = le32(u + kIndexHeader + 4 * i);
        if (n >= count || seen[n])
            return false;
        seen[n] = 1;
        if (i > 0 && !keyLess(records[prev], prev, records[n], n))
            return false;
        prev = n;
    }
    return true;
}

void replaceFile(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) {
        fs::remove(from, ec);
        throw GrvocxError("cannot replace " + to.string() + ": " + ec.message());
    }
}

void writeIndex(const fs::path& path, const std::vector<Record>& records)
{
    const auto order = indexOrder(records);
    std::string bytes(kIndexHeader + 4 * order.size(), '\0');
    std::memcpy(bytes.data(), kIndexMagic, 8);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
    };
    put32(8, static_cast<uint32_t>(order.size()));
    const uint64_t hash = keyHash(records);
    std::memcpy(bytes.data() + 12, &hash, 8);
    for (size_t i = 0; i < order.size(); ++i)
        put32(kIndexHeader + 4 * i, order[i]);
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out)
            throw GrvocxError("cannot write index file " + path.string());
    }
    replaceFile(tmp, path);
}

// Tables written by another engine may lack the KIND column: the description tells the kind.
std::string inferKind(const std::string& descr, const std::string& section)
{
    if (section == "P")
        return kind::Vertex;
    const std::string d = upper(trim(descr));
    for (const char* k : {kind::Insert, kind::Line, kind::Arc, kind::Circle, kind::Text, kind::Point,
                          kind::Solid, kind::Polygon, kind::Block})
        if (d.rfind(k, 0) == 0)
            return k;
    return kind::Attrib; // the rows after an INSERT carry the attribute tag as description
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
    std::vector<uint32_t> order(records.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return keyLess(records[a], a, records[b], b); });
    return order;
}

LayerFileContent readLayerFile(const fs::path& base)
{
    const fs::path path = tablePath(base);
    bool ok = false;
    const std::string header = readAll(path, ok, 1 << 16);
    std::error_code ec;
    const uint64_t fileSize = fs::file_size(path, ec);
    if (!ok || ec)
        throw GrvocxError("layer file " + path.string() + " cannot be opened");
    checkTableHeader(path, header, fileSize);

    SAHooks hooks = memoryHooks();
    DbfPtr dbf(DBFOpenLL(path.string().c_str(), "rb", &hooks));
    if (!dbf)
        throw GrvocxError("layer file " + path.string() + " cannot be read as a dBASE table");

    // Column of each of our fields in this table (-1: absent) and its place in a raw record.
    struct Column {
        int offset = -1;
        int width = 0;
    };
    std::array<Column, kFieldCount> columns;
    const int fieldCount = DBFGetFieldCount(dbf.get());
    int offset = 1; // byte 0 of a record is the deletion flag
    for (int i = 0; i < fieldCount; ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0, decimals = 0;
        DBFGetFieldInfo(dbf.get(), i, name, &width, &decimals);
        if (auto f = fieldByName(name)) {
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

    LayerFileContent content;
    const int count = DBFGetRecordCount(dbf.get());
    content.records.reserve(count);
    const auto& specs = fieldSpecs();
    (void)specs;
    for (int n = 0; n < count; ++n) {
        const char* raw = DBFReadTuple(dbf.get(), n);
        if (!raw)
            throw GrvocxError("layer file " + path.string() + ": record " + std::to_string(n + 1) +
                              " cannot be read");
        Record r;
        r.deleted = raw[0] == '*';
        for (int f = 0; f < kFieldCount; ++f) {
            const auto& c = columns[f];
            if (c.offset < 0)
                continue;
            std::string_view value(raw + c.offset, c.width);
            // Text is padded with blanks on the right; a NUL ends it early in some writers.
            if (auto nul = value.find('\0'); nul != std::string_view::npos)
                value = value.substr(0, nul);
            const auto field = static_cast<Field>(f);
            if (fieldSpecs()[f].type == 'N') {
                auto v = parseNumber(value);
                if (!v)
                    throw GrvocxError("layer file " + path.string() + ": record " + std::to_string(n + 1) +
                                      " holds no number in field " + fieldSpecs()[f].name);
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
        content.records.push_back(std::move(r));
    }

    if (!indexIsCurrent(indexPath(base), content.records)) {
        content.indexWasRebuilt = true;
        try {
            writeIndex(indexPath(base), content.records);
        } catch (const GrvocxError&) {
            // A read-only folder: the index lives in memory and is written on the next flush.
        }
    }
    return content;
}

void writeLayerFile(const fs::path& base, const std::vector<Record>& records)
{
    const fs::path path = tablePath(base);
    fs::path tmp = base;
    tmp += ".grvtmp.dbf";
    const auto& specs = fieldSpecs();
    int recordLen = 1;
    for (const auto& s : specs)
        recordLen += s.width;
    {
        SAHooks hooks = memoryHooks();
        DbfPtr dbf(DBFCreateLL(tmp.string().c_str(), "LDID/87", &hooks));
        if (!dbf)
            throw GrvocxError("cannot create layer file " + path.string());
        for (const auto& s : specs)
            if (DBFAddField(dbf.get(), s.name, s.type == 'N' ? FTDouble : FTString, s.width, s.decimals) < 0)
                throw GrvocxError("cannot create layer file " + path.string());
        std::string raw(recordLen, ' ');
        for (size_t n = 0; n < records.size(); ++n) {
            const Record& r = records[n];
            std::fill(raw.begin(), raw.end(), ' ');
            raw[0] = r.deleted ? '*' : ' ';
            int at = 1;
            for (int f = 0; f < kFieldCount; ++f) {
                const int w = specs[f].width;
                if (specs[f].type == 'N') {
                    // Numbers right-aligned as dBASE writes them.
                    char buf[32];
                    const int len = r.formatNumberField(static_cast<Field>(f), buf, sizeof buf);
                    std::memcpy(raw.data() + at + w - std::min(w, len), buf, std::min(w, len));
                } else {
                    const std::string& v = r.textField(static_cast<Field>(f));
                    std::memcpy(raw.data() + at, v.data(), std::min<size_t>(w, v.size()));
                }
                at += w;
            }
            if (!DBFWriteTuple(dbf.get(), static_cast<int>(n), raw.data())) {
                dbf.reset();
                fs::remove(tmp);
                throw GrvocxError("cannot write record " + std::to_string(n + 1) + " of layer file " +
                                  path.string());
            }
        }
    }
    std::error_code ec;
    const auto size = fs::file_size(tmp, ec);
    const uint64_t headerLen = 32 + 32 * specs.size() + 1;
    const uint64_t expected = headerLen + static_cast<uint64_t>(records.size()) * recordLen;
    if (ec || (size != expected && size != expected + 1)) {
        fs::remove(tmp, ec);
        throw GrvocxError("layer file " + path.string() + " was not written completely");
    }
    replaceFile(tmp, path);
    writeIndex(indexPath(base), records);
}

} // namespace grvocx
