#include "grvocx/dxf.h"

#include "grvocx/dxf_groups.h"
#include "grvocx/error.h"
#include "grvocx/large_pages.h"
#include "grvocx/parallel.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace grvocx
{

namespace
{

using Entity = std::vector<DxfGroup>;

// Storage taken straight from the system and given back to it when freed: the pages of a
// block of records that has been moved on leave the process at once, where the heap would
// keep them until everything above them is freed. A block of whole large pages starts on one.
template <class T> struct SystemPages {
    using value_type = T;
    SystemPages() = default;
    template <class U> SystemPages(const SystemPages<U>&) {}
    T* allocate(size_t n)
    {
        const size_t bytes = n * sizeof(T);
        const size_t slack = bytes >= kLargePage ? kLargePage : 0;
        char* p = static_cast<char*>(
            ::mmap(nullptr, bytes + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        if (slack) { // the mapping is cut to start on a large page
            const auto at = reinterpret_cast<uintptr_t>(p);
            const size_t head = (kLargePage - at % kLargePage) % kLargePage;
            const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
            const size_t used = (bytes + page - 1) / page * page;
            if (head)
                ::munmap(p, head);
            if (slack > head)
                ::munmap(p + head + used, slack - head);
            p += head;
        }
        adviseLargePages(p, bytes);
        return reinterpret_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) { ::munmap(p, n * sizeof(T)); }
    bool operator==(const SystemPages&) const = default;
};

// Records as they are made, in blocks that never move; they go into one vector of the exact
// size at the end, each block given back as soon as it is moved, so that reading never holds
// the records twice.
class RecordBlocks
{
  public:
    // Records go to sink in batches instead, each handed over at the first entity end past
    // kDxfBatchRecords.
    void streamTo(DxfEntitySink* sink)
    {
        sink_ = sink;
        if (sink_)
            batch_.reserve(kDxfBatchRecords + kFirst);
    }
    // The records of one whole entity have been added.
    void entityEnd()
    {
        if (sink_ && batch_.size() >= kDxfBatchRecords)
            handOver();
    }
    // What is left goes to the sink.
    void flush()
    {
        if (sink_ && !batch_.empty())
            handOver();
    }

    Record& add()
    {
        if (sink_)
            return batch_.emplace_back();
        if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) {
            // Small at first (a block definition holds a few records), then blocks of kBlock.
            blocks_.emplace_back();
            blocks_.back().reserve(std::clamp<size_t>(count_, kFirst, kBlock));
        }
        ++count_;
        return blocks_.back().emplace_back();
    }
    void append(Record r) { add() = std::move(r); }
    Record& last() { return sink_ ? batch_.back() : blocks_.back().back(); }
    // All records, with room for `spare` more at the end of the vector.
    std::vector<Record> take(size_t spare = 0)
    {
        std::vector<Record> all;
        all.reserve(count_ + spare);
        adviseLargePages(all.data(), all.capacity() * sizeof(Record));
        for (auto& b : blocks_) {
            std::move(b.begin(), b.end(), std::back_inserter(all));
            Block().swap(b);
        }
        blocks_.clear();
        count_ = 0;
        return all;
    }

  private:
    // The first blocks are small (a block definition holds a few records); the others are two
    // large pages, and the only records held twice while they move into one table.
    static constexpr size_t kFirst = 16;
    static constexpr size_t kBlock = 2 * kLargePage / sizeof(Record);
    using Block = std::vector<Record, SystemPages<Record>>;
    std::vector<Block> blocks_;
    size_t count_ = 0;
    DxfEntitySink* sink_ = nullptr;
    std::vector<Record> batch_;

    void handOver()
    {
        sink_->entities(batch_);
        batch_.clear();
    }
};

// The runs of an ENTITIES section read by several threads (see DxfPartsSink).
struct PartsReading {
    DxfPartsSink& sink;
    std::string_view text; // the whole input, in memory
    size_t runBytes;
    // The sinks filled so far, in file order, with the offsets of their ids.
    DxfPartsSink::Parts done;
};

class Parser
{
  public:
    Parser(DxfGroupStream& in, DxfEntitySink* sink) : in_(in)
    {
        entities_.streamTo(sink);
        advance();
    }
    Parser(DxfGroupStream& in, PartsReading* parts) : in_(in), parts_(parts), ownPart_(parts->sink.part())
    {
        entities_.streamTo(ownPart_.get());
        advance();
    }

    // The entities of one run cut from an ENTITIES section, to the end of the input; the number
    // of entities kept.
    long run()
    {
        while (have_) {
            if (cur_.code == 0 && (is("ENDSEC") || is("EOF")))
                fail(cur_.line, "unexpected " + std::string(value(cur_)));
            take(entity_);
            entity(entity_, entities_, "E", std::to_string(++counter_));
            entities_.entityEnd();
        }
        entities_.flush();
        return counter_;
    }

    DxfDrawing parse()
    {
        while (have_) {
            if (cur_.code != 0)
                fail(cur_.line, "group code 0 expected");
            if (is("EOF"))
                break;
            if (!is("SECTION"))
                fail(cur_.line, "SECTION expected, found \"" + std::string(value(cur_)) + "\"");
            const size_t line = cur_.line;
            advance();
            if (!have_ || cur_.code != 2)
                fail(line, "section without a name");
            const std::string name(value(cur_));
            advance();
            if (name == "TABLES")
                tables();
            else if (name == "BLOCKS")
                blocks();
            else if (name == "ENTITIES") {
                if (parts_)
                    inRuns();
                entities(entities_, "E", true);
            } else
                skipSection();
        }
        // What follows EOF must still be well-formed groups.
        while (have_)
            advance();
        // A layer keeps the records of the block definitions before the entities: with room
        // for them here, an import puts them in front without a second table.
        size_t blockRecords = 0;
        for (const auto& b : drawing_.blocks)
            blockRecords += b.records.size();
        entities_.flush();
        if (parts_)
            parts_->done.emplace_back(std::move(ownPart_), 0);
        drawing_.entities = entities_.take(blockRecords);
        return std::move(drawing_);
    }

  private:
    [[noreturn]] void fail(size_t line, const std::string& what) const { in_.fail(line, what); }

    // The ENTITIES section from cur_ on, cut into runs read by several threads; the stream then
    // goes on at its ENDSEC. A small section, or one whose end is not plain to see, is left to
    // the caller.
    void inRuns();

    std::string_view value(const DxfGroup& g) const { return in_.value(g); }
    bool is(std::string_view v) const { return value(cur_) == v; }

    // The next group into cur_. Outside an entity the bytes read so far are released.
    void advance(bool inEntity = false)
    {
        have_ = in_.next(cur_);
        if (have_) {
            lastLine_ = cur_.line;
            if (!inEntity)
                in_.keepFrom(cur_.at);
        }
    }

    void skipSection()
    {
        while (have_ && !(cur_.code == 0 && is("ENDSEC")))
            advance();
        if (!have_)
            fail(lastLine_ ? lastLine_ : 1, "section without ENDSEC");
        advance();
    }

    // The groups of the entity at cur_ (its 0 group first), cur_ moved past them. They stay
    // readable until the next entity is taken.
    void take(Entity& e)
    {
        e.clear();
        in_.keepFrom(cur_.at);
        e.push_back(cur_);
        advance(true);
        while (have_ && cur_.code != 0) {
            e.push_back(cur_);
            advance(true);
        }
    }

    static const DxfGroup* find(const Entity& e, int code)
    {
        for (const auto& g : e)
            if (g.code == code)
                return &g;
        return nullptr;
    }

    double number(const DxfGroup& g) const
    {
        auto v = parseNumber(value(g));
        if (!v)
            fail(g.line, "\"" + std::string(value(g)) + "\" is not a number");
        return *v;
    }

    double num(const Entity& e, int code, double fallback = 0) const
    {
        const DxfGroup* g = find(e, code);
        return g ? number(*g) : fallback;
    }

    std::string str(const Entity& e, int code) const
    {
        const DxfGroup* g = find(e, code);
        return g ? std::string(value(*g)) : std::string();
    }

    std::string_view type(const Entity& e) const { return value(e[0]); }

    void tables()
    {
        while (have_) {
            if (cur_.code == 0 && is("ENDSEC")) {
                advance();
                return;
            }
            take(entity_);
            if (type(entity_) == "LAYER") {
                const std::string name = str(entity_, 2);
                if (!name.empty())
                    drawing_.layers.push_back({name, static_cast<int>(std::abs(num(entity_, 62, 7)))});
            }
        }
        fail(lastLine_, "TABLES section without ENDSEC");
    }

    void blocks()
    {
        while (have_) {
            if (cur_.code == 0 && is("ENDSEC")) {
                advance();
                return;
            }
            take(entity_);
            if (type(entity_) != "BLOCK")
                continue;
            BlockDef b;
            b.name = clip(trim(str(entity_, 2)), 32);
            if (b.name.empty())
                fail(entity_[0].line, "block without a name");
            b.base = {num(entity_, 10), num(entity_, 20)};
            Record r;
            r.section = "B";
            r.id = blockKey(b.name);
            r.kind = kind::Block;
            r.descr = kind::Block;
            r.vx1 = b.base.x;
            r.vy1 = b.base.y;
            r.block = b.name;
            RecordBlocks records;
            records.append(std::move(r));
            entities(records, "B", false, blockKey(b.name));
            b.records = records.take();
            drawing_.blocks.push_back(std::move(b));
        }
        fail(lastLine_, "BLOCKS section without ENDSEC");
    }

    // Reads entities up to ENDSEC (entity section) or ENDBLK (inside a block).
    void entities(RecordBlocks& out, const char* section, bool untilEndsec, const std::string& blockName = {})
    {
        const std::string_view end = untilEndsec ? "ENDSEC" : "ENDBLK";
        while (have_) {
            if (cur_.code == 0 && is(end)) {
                take(entity_);
                return;
            }
            if (cur_.code == 0 && (is("ENDSEC") || is("EOF")))
                fail(cur_.line, "unexpected " + std::string(value(cur_)));
            take(entity_);
            entity(entity_, out, section, untilEndsec ? std::to_string(++counter_) : blockName);
            out.entityEnd();
        }
        fail(lastLine_ ? lastLine_ : 1, "missing " + std::string(end));
    }

    Record base(const Entity& e, const char* section, const std::string& id, const char* k) const
    {
        Record r;
        r.section = section;
        r.id = id;
        r.kind = k;
        r.descr = k;
        const DxfGroup* layer = find(e, 8);
        r.layer = layer && layer->length > 0 ? std::string(value(*layer).substr(0, 32)) : "0";
        r.color = static_cast<int>(std::clamp(num(e, 62, kColorByLayer), -32768.0, 32767.0));
        return r;
    }

    static std::string clip(std::string s, size_t width)
    {
        if (s.size() > width)
            s.resize(width);
        return s;
    }

    static void line(RecordBlocks& out, const Record& proto, Point a, Point b)
    {
        Record& r = out.add();
        r = proto;
        r.vx1 = a.x, r.vy1 = a.y, r.vx2 = b.x, r.vy2 = b.y;
    }

    // A polyline is kept as its segments, LINE records that share the entity's id; the
    // description POLYLINE tells the writer to join them again.
    static void polyline(RecordBlocks& out, Record proto, const std::vector<Point>& pts, bool closed)
    {
        proto.kind = kind::Line;
        proto.descr = kPolylineDescr;
        for (size_t i = 1; i < pts.size(); ++i)
            line(out, proto, pts[i - 1], pts[i]);
        if (closed && pts.size() > 2)
            line(out, proto, pts.back(), pts.front());
    }

    void text(RecordBlocks& out, const Entity& e, Record r, std::string value)
    {
        r.vx1 = num(e, 10), r.vy1 = num(e, 20);
        r.vx2 = num(e, 40, 1);
        r.vy2 = num(e, 41, 1);
        r.rad = num(e, 50);
        r.text = clip(std::move(value), 120);
        out.append(std::move(r));
    }

    void entity(const Entity& e, RecordBlocks& out, const char* section, const std::string& id)
    {
        const std::string_view type = this->type(e);
        if (type == "LINE") {
            line(out, base(e, section, id, kind::Line), {num(e, 10), num(e, 20)}, {num(e, 11), num(e, 21)});
        } else if (type == "CIRCLE" || type == "ARC") {
            Record r = base(e, section, id, type == "ARC" ? kind::Arc : kind::Circle);
            r.vx1 = num(e, 10), r.vy1 = num(e, 20), r.rad = num(e, 40);
            if (type == "ARC")
                r.vx2 = num(e, 50), r.vy2 = num(e, 51);
            out.append(std::move(r));
        } else if (type == "POINT") {
            Record r = base(e, section, id, kind::Point);
            r.vx1 = num(e, 10), r.vy1 = num(e, 20);
            out.append(std::move(r));
        } else if (type == "SOLID") {
            Record r = base(e, section, id, kind::Solid);
            r.vx1 = num(e, 10), r.vy1 = num(e, 20), r.vx2 = num(e, 11), r.vy2 = num(e, 21);
            r.text = formatNumber(num(e, 12)) + " " + formatNumber(num(e, 22)) + " " +
                     formatNumber(num(e, 13)) + " " + formatNumber(num(e, 23));
            out.append(std::move(r));
        } else if (type == "LWPOLYLINE") {
            points_.clear();
            for (const auto& g : e) {
                if (g.code == 10)
                    points_.push_back({number(g), 0});
                else if (g.code == 20 && !points_.empty())
                    points_.back().y = number(g);
            }
            polyline(out, base(e, section, id, kind::Line), points_, (static_cast<int>(num(e, 70)) & 1) != 0);
        } else if (type == "POLYLINE") {
            // Everything of the header is read before its vertices replace it in the window.
            const Record proto = base(e, section, id, kind::Line);
            const bool closed = (static_cast<int>(num(e, 70)) & 1) != 0;
            points_.clear();
            while (have_ && cur_.code == 0 && is("VERTEX")) {
                take(part_);
                points_.push_back({num(part_, 10), num(part_, 20)});
            }
            if (have_ && is("SEQEND"))
                take(part_);
            polyline(out, proto, points_, closed);
        } else if (type == "TEXT") {
            Record r = base(e, section, id, kind::Text);
            static const char* h[] = {"L", "C", "R", "L", "C", "L"};
            static const char* v[] = {"", "D", "M", "U"};
            const int hj = std::clamp(static_cast<int>(num(e, 72)), 0, 5);
            const int vj = std::clamp(static_cast<int>(num(e, 73)), 0, 3);
            r.just = std::string(h[hj]) + v[vj];
            text(out, e, r, str(e, 1));
            if (hj != 0 || vj != 0) { // aligned texts sit on their second point
                Record& placed = out.last();
                placed.vx1 = num(e, 11, placed.vx1);
                placed.vy1 = num(e, 21, placed.vy1);
            }
        } else if (type == "MTEXT") {
            std::string value;
            for (const auto& g : e)
                if (g.code == 3)
                    value += this->value(g);
            value += str(e, 1);
            Record r = base(e, section, id, kind::Text);
            r.just = "LU";
            text(out, e, r, std::move(value));
        } else if (type == "ATTDEF") {
            Record r = base(e, section, id, kind::Attdef);
            r.descr = clip(trim(str(e, 2)), 20);
            text(out, e, r, str(e, 1));
        } else if (type == "INSERT") {
            Record r = base(e, section, id, kind::Insert);
            r.block = clip(trim(str(e, 2)), 32);
            if (r.block.empty())
                fail(e[0].line, "INSERT without a block name");
            r.vx1 = num(e, 10), r.vy1 = num(e, 20);
            r.vx2 = num(e, 41, 1), r.vy2 = num(e, 42, 1);
            r.rad = num(e, 50);
            const bool attributesFollow = static_cast<int>(num(e, 66)) == 1;
            out.append(std::move(r));
            if (attributesFollow) {
                while (have_ && cur_.code == 0 && is("ATTRIB")) {
                    take(part_);
                    Record ar = base(part_, section, id, kind::Attrib);
                    ar.descr = clip(trim(str(part_, 2)), 20);
                    text(out, part_, ar, str(part_, 1));
                }
                if (have_ && is("SEQEND"))
                    take(part_);
            }
        } else if (section[0] == 'E') {
            --counter_; // an entity of a kind the engine does not keep takes no id
        }
    }

    DxfGroupStream& in_;
    PartsReading* parts_ = nullptr;
    std::unique_ptr<DxfEntitySink> ownPart_; // where this reader's own entities go
    DxfGroup cur_;
    bool have_ = false;
    size_t lastLine_ = 0;
    Entity entity_, part_;
    std::vector<Point> points_;
    long counter_ = 0;
    RecordBlocks entities_;
    DxfDrawing drawing_;
};

// Finding where runs may be cut, in the text itself: lines as the group stream reads them.
bool blankChar(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimmedLine(std::string_view t, size_t from, size_t to)
{
    while (from < to && blankChar(t[from]))
        ++from;
    while (to > from && blankChar(t[to - 1]))
        --to;
    return t.substr(from, to - from);
}

// The start of the line before the one starting at `line` (which is not the first).
size_t previousLine(std::string_view t, size_t line)
{
    size_t p = line - 1;
    while (p > 0 && t[p - 1] != '\n')
        --p;
    return p;
}

// A code line "0" starting at `at`, with a line that is not blank before it (a blank code
// line there would end a run's input silently, where the whole file fails on it). Then the
// next line's start, else npos.
size_t zeroCodeAt(std::string_view t, size_t at, size_t limit)
{
    const size_t nl = t.find('\n', at);
    if (nl == std::string_view::npos || nl >= limit || trimmedLine(t, at, nl) != "0" || at == 0)
        return std::string_view::npos;
    if (trimmedLine(t, previousLine(t, at), at).empty())
        return std::string_view::npos;
    return nl + 1;
}

// Where the ENTITIES section whose first group's code line starts at `from` ends: the start of
// the code line of its ENDSEC; npos when not found.
size_t sectionEnd(std::string_view t, size_t from)
{
    auto find = [&t](size_t from) { // memmem: a fast scan of hundreds of megabytes
        const void* at = from < t.size() ? ::memmem(t.data() + from, t.size() - from, "ENDSEC", 6) : nullptr;
        return at ? static_cast<size_t>(static_cast<const char*>(at) - t.data()) : std::string_view::npos;
    };
    for (size_t at = find(from); at != std::string_view::npos; at = find(at + 6)) {
        size_t line = at;
        while (line > from && t[line - 1] != '\n')
            --line;
        const size_t nl = std::min(t.find('\n', at), t.size());
        if (line <= from || trimmedLine(t, line, nl) != "ENDSEC")
            continue;
        const size_t zero = previousLine(t, line);
        if (zero > from && zeroCodeAt(t, zero, line) == line)
            return zero;
    }
    return std::string_view::npos;
}

// The first place at or after `from` (and before `end`) where an entity starts that no entity
// before it reads on into (not an ATTRIB, VERTEX or SEQEND): the start of its code line "0",
// whose value is an entity's name. In a file that reads, such a line pair can only be a group.
size_t entityStartAfter(std::string_view t, size_t from, size_t end)
{
    for (size_t line = t.find('\n', from); line != std::string_view::npos && line + 1 < end;
         line = t.find('\n', line + 1)) {
        const size_t at = line + 1;
        const size_t next = zeroCodeAt(t, at, end);
        if (next == std::string_view::npos || next >= end)
            continue;
        const size_t nl = t.find('\n', next);
        if (nl == std::string_view::npos || nl >= end)
            return std::string_view::npos;
        const std::string_view name = trimmedLine(t, next, nl);
        const bool entityName = !name.empty() && name[0] >= 'A' && name[0] <= 'Z' &&
                                std::all_of(name.begin(), name.end(), [](char c) {
                                    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
                                });
        if (entityName && name != "ATTRIB" && name != "VERTEX" && name != "SEQEND" && name != "EOF")
            return at;
    }
    return std::string_view::npos;
}

void Parser::inRuns()
{
    if (!have_)
        return;
    const std::string_view t = parts_->text;
    const size_t from = static_cast<size_t>(in_.codeLineOf(cur_));
    const size_t end = sectionEnd(t, from);
    // Runs asked for by their size are cut even where one thread reads them all.
    const size_t threads = std::max<size_t>(threadsFor(kParallelFrom), parts_->runBytes ? 2 : 1);
    const size_t runBytes = parts_->runBytes
                                ? parts_->runBytes
                                : std::clamp<size_t>((end - from) / (threads * 4), 1 << 20, 4 << 20);
    if (end == std::string_view::npos || end - from < 2 * runBytes || threads < 2)
        return;
    std::vector<size_t> cuts{from};
    for (size_t at = from + runBytes; at < end;) {
        const size_t cut = entityStartAfter(t, at, end);
        if (cut == std::string_view::npos)
            break;
        cuts.push_back(cut);
        at = cut + runBytes;
    }
    cuts.push_back(end);

    // What this reader holds comes before the runs.
    entities_.flush();
    parts_->done.emplace_back(std::move(ownPart_), 0);
    struct Run {
        std::unique_ptr<DxfEntitySink> sink;
        long entities = 0;
        size_t lines = 0;
        std::exception_ptr error;
    };
    std::vector<Run> runs(cuts.size() - 1);
    std::atomic<size_t> next{0};
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    auto work = [&] {
        for (size_t i; (i = next++) < runs.size();) {
            Run& r = runs[i];
            const std::string_view text = t.substr(cuts[i], cuts[i + 1] - cuts[i]);
            try {
                r.sink = parts_->sink.part();
                DxfGroupStream stream(text, in_.source());
                r.entities = Parser(stream, r.sink.get()).run();
                r.lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
            } catch (...) {
                r.error = std::current_exception();
            }
            // The pages of a file in memory read are let go: they stay in the system's cache,
            // not in this process.
            const auto base = reinterpret_cast<uintptr_t>(t.data());
            const uintptr_t first = (base + cuts[i] + page - 1) / page * page;
            const uintptr_t last = (base + cuts[i + 1]) / page * page;
            if (last > first)
                ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
        }
    };
    onThreads(std::min(threads, runs.size()), [&](size_t) { work(); });
    long before = counter_;
    size_t lines = 0;
    for (Run& r : runs) {
        if (r.error)
            std::rethrow_exception(r.error);
        parts_->done.emplace_back(std::move(r.sink), before);
        before += r.entities;
        lines += r.lines;
    }
    counter_ = before;
    ownPart_ = parts_->sink.part();
    entities_.streamTo(ownPart_.get());
    in_.jumpTo(end, cur_.line + lines);
    advance();
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A DWG or binary DXF is told apart by its first bytes; a byte-order mark is passed over.
template <class Sink> DxfDrawing parseStream(DxfGroupStream& in, Sink sink)
{
    const std::string& source = in.source();
    if (in.head(kByteOrderMark.size()) == kByteOrderMark)
        in.skip(kByteOrderMark.size());
    const std::string_view head = in.head(32);
    if (head.starts_with("AC10") || head.starts_with("AC1.") || head.starts_with("MC0.0"))
        throw GrvocxError(source + " is a DWG drawing: DWG files are not supported, save it as DXF");
    if (head.starts_with("AutoCAD Binary DXF"))
        throw GrvocxError(source + " is a binary DXF: only text DXF files are supported");
    return Parser(in, sink).parse();
}

} // namespace

std::string blockKey(const std::string& name)
{
    if (name.size() <= 20)
        return name;
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : name)
        h = (h ^ c) * 1099511628211ull;
    char buf[24];
    std::snprintf(buf, sizeof buf, "~%016llx", static_cast<unsigned long long>(h));
    return buf;
}

DxfDrawing readDxfText(const std::string& text, const std::string& sourceName)
{
    DxfGroupStream in(text, sourceName);
    return parseStream(in, static_cast<DxfEntitySink*>(nullptr));
}

DxfDrawing readDxfText(const std::string& text, const std::string& sourceName, DxfEntitySink& sink)
{
    DxfGroupStream in(text, sourceName);
    return parseStream(in, &sink);
}

namespace
{
DxfDrawing readFile(const std::filesystem::path& path, DxfEntitySink* sink)
{
    FileReader file(path);
    if (!file.isOpen())
        throw GrvocxError("drawing " + path.string() + " cannot be opened");
    if (upper(path.extension().string()) == ".DWG")
        throw GrvocxError(path.string() + " is a DWG drawing: DWG files are not supported, save it as DXF");
    DxfGroupStream in(file, path.string());
    return parseStream(in, sink);
}
} // namespace

DxfDrawing readDxfFile(const std::filesystem::path& path)
{
    return readFile(path, nullptr);
}

DxfDrawing readDxfFile(const std::filesystem::path& path, DxfEntitySink& sink)
{
    return readFile(path, &sink);
}

DxfDrawing readDxfFileInParallel(const std::filesystem::path& path, DxfPartsSink& sink, size_t runBytes)
{
    // The file is copied into memory of this process, so that runs can be cut from it; its
    // pages are let go as runs are read. A mapping of the file itself would cost no copy, but
    // another program cutting the file short while it is read would end this one with a bus
    // error. The slices are read side by side: each thread fills its own fresh pages.
    if (upper(path.extension().string()) != ".DWG") {
        const FileReader file(path); // a pipe or a device of that name is refused without waiting
        const auto size = static_cast<size_t>(file.size());
        if (file.isOpen() && size > 0) {
            SystemPages<char> pages;
            struct Release {
                SystemPages<char>& pages;
                char* p;
                size_t n;
                ~Release() { pages.deallocate(p, n); }
            } bytes{pages, pages.allocate(size), size};
            const size_t threads = size >= (size_t(8) << 20) ? sharingThreads() : 1;
            std::atomic<bool> whole{true};
            onThreads(threads, [&](size_t t) {
                const size_t from = size * t / threads, to = size * (t + 1) / threads;
                if (to > from && !file.readAt(bytes.p + from, to - from, from))
                    whole = false; // cut short meanwhile: read in one piece below
            });
            if (whole) {
                PartsReading parts{sink, {bytes.p, size}, runBytes, {}};
                try {
                    DxfGroupStream in(parts.text, path.string());
                    DxfDrawing drawing = parseStream(in, &parts);
                    sink.join(std::move(parts.done));
                    return drawing;
                } catch (const std::exception&) {
                    // Read again in one piece below: that names the file's first error as always.
                }
            }
        }
    }
    DxfPartsSink::Parts whole;
    whole.emplace_back(sink.part(), 0);
    DxfDrawing drawing = readDxfFile(path, *whole.back().first);
    sink.join(std::move(whole));
    return drawing;
}

} // namespace grvocx
