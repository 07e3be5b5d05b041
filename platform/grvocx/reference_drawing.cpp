#include "grvocx/reference_drawing.h"

#include "grvocx/error.h"
#include "grvocx/parallel.h"
#include "grvocx/record.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <mutex>

namespace grvocx
{

namespace
{
// Above this share of the index's cells in sight, a walk over all boxes is cheaper than a query.
constexpr double kWalkAbove = 0.3;
constexpr size_t kChunk = size_t(1) << 16; // compact records in one chunk
constexpr uint32_t kNone = UINT32_MAX;     // no pooled text

// What a record's description is, beside its kind (two bits of Stored::kind).
enum Descr : uint8_t {
    kDescrIsKind = 0,   // "LINE", "TEXT", ...: the kind itself
    kDescrPolyline = 1, // a polyline's segment
    kDescrPooled = 2,   // pooled after the text (an attribute's tag)
};
constexpr uint8_t kKindBits = 0x3F;

} // namespace

struct ReferenceDrawing::Stored {
    double vx1, vy1, vx2, vy2, rad;
    uint32_t id;
    uint32_t text;  // pooled text (kNone when empty); an INSERT's block name in blockNames_
    uint32_t layer; // in layerNames_
    int16_t color;
    uint8_t kind; // in kinds_ (low six bits) and the Descr (high two)
    uint8_t just; // in justs_
};

uint32_t ReferenceDrawing::Names::of(std::string_view name)
{
    // Names come in runs (the records of one layer, of one kind).
    if (last != UINT32_MAX && names[last] == name)
        return last;
    auto [it, added] = index.try_emplace(std::string(name), static_cast<uint32_t>(names.size()));
    if (added)
        names.emplace_back(name);
    return last = it->second;
}

// The records of one run of the file, kept in the compact form of their own.
class ReferenceDrawing::Part : public DxfEntitySink
{
  public:
    void entities(std::vector<Record>& batch) override { records.add(batch); }
    ReferenceDrawing records;
};

// The runs, joined in file order into the drawing.
class ReferenceDrawing::Joiner : public DxfPartsSink
{
  public:
    explicit Joiner(ReferenceDrawing& drawing) : drawing_(drawing) {}
    std::unique_ptr<DxfEntitySink> part() override { return std::make_unique<Part>(); }
    void join(Parts parts) override
    {
        std::vector<std::pair<ReferenceDrawing*, long>> stores;
        for (auto& [part, idOffset] : parts)
            stores.emplace_back(&static_cast<Part&>(*part).records, idOffset);
        drawing_.append(stores);
    }

  private:
    ReferenceDrawing& drawing_;
};

ReferenceDrawing::ReferenceDrawing() = default;
ReferenceDrawing::~ReferenceDrawing() = default;

std::shared_ptr<const ReferenceDrawing> ReferenceDrawing::read(const std::filesystem::path& path,
                                                               size_t runBytes)
{
    std::shared_ptr<ReferenceDrawing> drawing(new ReferenceDrawing());
    Joiner parts(*drawing);
    drawing->finish(readDxfFileInParallel(path, parts, runBytes));
    return drawing;
}

ReferenceDrawing::ReferenceDrawing(DxfDrawing drawing)
{
    add(drawing.entities);
    drawing.entities = {};
    finish(std::move(drawing));
}

uint32_t ReferenceDrawing::pool(std::string_view text)
{
    if (text.size() > 255)
        throw GrvocxError("a text of a background is longer than 255 bytes");
    if (pool_.size() + 1 + text.size() > UINT32_MAX)
        throw GrvocxError("the texts of a background exceed 4 GB");
    const auto at = static_cast<uint32_t>(pool_.size());
    pool_.push_back(static_cast<char>(text.size()));
    pool_.append(text);
    return at;
}

std::string_view ReferenceDrawing::pooled(uint32_t at) const
{
    if (at == kNone)
        return {};
    return {pool_.data() + at + 1, static_cast<unsigned char>(pool_[at])};
}

// Inline: the visits of a repaint ask it of every record in sight.
inline const ReferenceDrawing::Stored& ReferenceDrawing::stored(size_t n) const
{
    // A drawing read in one piece has full chunks; one joined from runs ends each run's part
    // with a chunk that is not.
    if (chunks_.size() == 1 || n < starts_[1])
        return chunks_[0][n];
    const size_t c = std::upper_bound(starts_.begin(), starts_.end(), n) - starts_.begin() - 1;
    return chunks_[c][n - starts_[c]];
}

void ReferenceDrawing::push(const Stored& s)
{
    if (chunks_.empty() || count_ - starts_.back() == kChunk) {
        chunks_.push_back(std::make_unique_for_overwrite<Stored[]>(kChunk));
        starts_.push_back(count_);
    }
    chunks_.back()[count_ - starts_.back()] = s;
    if ((s.kind & kKindBits) >= kKindBits || s.just == UINT8_MAX)
        throw GrvocxError("a background holds more kinds of record than it can keep");
    ++count_;
}

void ReferenceDrawing::add(std::vector<Record>& batch)
{
    static_assert(sizeof(Stored) == 56);
    for (const Record& r : batch) {
        Stored s;
        s.vx1 = r.vx1, s.vy1 = r.vy1, s.vx2 = r.vx2, s.vy2 = r.vy2, s.rad = r.rad;
        s.id = 0;
        std::from_chars(r.id.data(), r.id.data() + r.id.size(), s.id);
        s.layer = layerNames_.of(r.layer);
        s.color = static_cast<int16_t>(r.color);
        s.just = static_cast<uint8_t>(std::min<uint32_t>(justs_.of(r.just), UINT8_MAX));
        const uint32_t k = std::min<uint32_t>(kinds_.of(r.kind), kKindBits);
        Descr descr = kDescrIsKind;
        if (r.descr == r.kind)
            descr = kDescrIsKind;
        else if (r.descr == kPolylineDescr)
            descr = kDescrPolyline;
        else
            descr = kDescrPooled;
        s.kind = static_cast<uint8_t>(k | descr << 6);
        if (r.is(kind::Insert)) {
            s.text = blockNames_.of(r.block);
        } else if (descr == kDescrPooled) {
            s.text = pool(r.text);
            pool(r.descr);
        } else {
            s.text = r.text.empty() ? kNone : pool(r.text);
        }
        push(s);
    }
}

void ReferenceDrawing::append(const std::vector<std::pair<ReferenceDrawing*, long>>& parts)
{
    // The names and texts of each part join this drawing's tables, in order; then the parts'
    // records are renumbered in place, a part a thread, and their chunks adopted (no copy).
    struct Join {
        ReferenceDrawing* part;
        long idOffset;
        std::vector<uint32_t> kinds, justs, layers, blocks; // the part's names to these
        uint32_t insert, poolBase;
        size_t first; // the place of its first record
    };
    auto into = [](const Names& from, Names& to, uint32_t limit) {
        std::vector<uint32_t> indices;
        for (const auto& name : from.names)
            indices.push_back(to.of(name));
        if (to.names.size() > limit)
            throw GrvocxError("a background holds more kinds of record than it can keep");
        return indices;
    };
    std::vector<Join> joins;
    size_t total = count_;
    for (const auto& [part, idOffset] : parts) {
        const auto insert = part->kinds_.index.find(kind::Insert);
        if (pool_.size() + part->pool_.size() > UINT32_MAX)
            throw GrvocxError("the texts of a background exceed 4 GB");
        joins.push_back({part, idOffset, into(part->kinds_, kinds_, kKindBits),
                         into(part->justs_, justs_, UINT8_MAX),
                         into(part->layerNames_, layerNames_, UINT32_MAX),
                         into(part->blockNames_, blockNames_, UINT32_MAX),
                         insert == part->kinds_.index.end() ? kNone : insert->second,
                         static_cast<uint32_t>(pool_.size()), total});
        pool_.append(part->pool_);
        part->pool_ = {};
        total += part->count_;
    }
    // Each part's records take this drawing's names in place, then its chunks join these.
    std::atomic<size_t> next{0};
    onThreads(std::min(joins.size(), threadsFor(total - count_)), [&](size_t) {
        for (size_t j; (j = next++) < joins.size();) {
            const Join& join = joins[j];
            ReferenceDrawing& part = *join.part;
            for (size_t c = 0; c < part.chunks_.size(); ++c) {
                Stored* records = part.chunks_[c].get();
                const size_t size =
                    (c + 1 < part.chunks_.size() ? part.starts_[c + 1] : part.count_) - part.starts_[c];
                for (Stored* s = records; s != records + size; ++s) {
                    const uint32_t k = s->kind & kKindBits;
                    s->kind = static_cast<uint8_t>(join.kinds[k] | (s->kind & ~kKindBits));
                    s->just = static_cast<uint8_t>(join.justs[s->just]);
                    s->layer = join.layers[s->layer];
                    if (k == join.insert)
                        s->text = join.blocks[s->text];
                    else if (s->text != kNone)
                        s->text += join.poolBase;
                    s->id = static_cast<uint32_t>(s->id + join.idOffset);
                }
            }
        }
    });
    for (const Join& join : joins) {
        ReferenceDrawing& part = *join.part;
        for (size_t c = 0; c < part.chunks_.size(); ++c) {
            chunks_.push_back(std::move(part.chunks_[c]));
            starts_.push_back(join.first + part.starts_[c]);
        }
        part.chunks_.clear();
        part.starts_.clear();
        part.count_ = 0;
    }
    count_ = total;
}

void ReferenceDrawing::finish(DxfDrawing&& drawing)
{
    layers_ = std::move(drawing.layers);
    blocks_ = std::move(drawing.blocks);
    for (const auto& b : blocks_)
        blockByName_.emplace(upper(b.name), &b);
    for (const auto& name : blockNames_.names)
        blockOfName_.push_back(findBlock(name));
    if (auto insert = kinds_.index.find(kind::Insert); insert != kinds_.index.end())
        insertKind_ = insert->second;
    kinds_.index.clear(), justs_.index.clear(), layerNames_.index.clear(), blockNames_.index.clear();
    pool_.shrink_to_fit();

    auto find = [this](std::string_view name) { return findBlock(name); };
    std::unordered_map<const BlockDef*, Box> known;
    blockBoxes_.resize(blockOfName_.size());
    for (size_t i = 0; i < blockOfName_.size(); ++i)
        if (const BlockDef* b = blockOfName_[i]) {
            auto it = known.find(b);
            if (it == known.end())
                it = known.emplace(b, blockExtents(*b, find)).first;
            blockBoxes_[i] = it->second;
        }
    std::vector<Box> boxes(count_);
    std::mutex merging;
    inSlices(count_, [&](size_t first, size_t last, size_t) {
        Record r;
        Box extents;
        for (size_t n = first; n < last; ++n)
            extents.merge(boxes[n] = boxOf(n, r));
        std::lock_guard lock(merging);
        extents_.merge(extents);
    });
    // A drawing closed before its index is laid out stops the layout instead of waiting for it.
    indexer_ = std::jthread([this, boxes = std::move(boxes)](std::stop_token stop) mutable {
        try {
            index_.build(std::move(boxes), stop);
            if (!stop.stop_requested())
                indexed_.store(true, std::memory_order_release);
        } catch (const std::exception&) {
            // No memory for an index: the records are walked, as before it is there.
        }
    });
}

// The box of record n, as the record itself gives it: the numbers and the kind into the
// scratch record, its text and justification only where the box depends on them.
Box ReferenceDrawing::boxOf(size_t n, Record& r) const
{
    const Stored& s = stored(n);
    const uint32_t k = s.kind & kKindBits;
    r.kind = kinds_.names[k];
    r.vx1 = s.vx1, r.vy1 = s.vy1, r.vx2 = s.vx2, r.vy2 = s.vy2, r.rad = s.rad;
    if (k == insertKind_) {
        const BlockDef* b = blockOfName_[s.text];
        return b ? insertExtents(r, blockBoxes_[s.text], b->base) : recordExtents(r);
    }
    r.text = pooled(s.text);
    r.just = justs_.names[s.just];
    return recordExtents(r);
}

void ReferenceDrawing::record(size_t n, Record& into) const
{
    recordToPaint(n, into);
    const Stored& s = stored(n);
    const auto descr = static_cast<Descr>(s.kind >> 6);
    into.section = "E";
    char id[16];
    into.id.assign(std::string_view(id, std::to_chars(id, id + sizeof id, s.id).ptr));
    into.layer = layerNames_.names[s.layer];
    into.deleted = false;
    if (descr == kDescrIsKind)
        into.descr = into.kind;
    else if (descr == kDescrPolyline)
        into.descr = kPolylineDescr;
    else
        into.descr = pooled(s.text + 1 + static_cast<uint32_t>(into.text.size()));
}

void ReferenceDrawing::recordToPaint(size_t n, Record& into) const
{
    const Stored& s = stored(n);
    const uint32_t k = s.kind & kKindBits;
    into.kind = kinds_.names[k];
    into.vx1 = s.vx1, into.vy1 = s.vy1, into.vx2 = s.vx2, into.vy2 = s.vy2, into.rad = s.rad;
    into.just = justs_.names[s.just];
    into.color = s.color;
    const bool insert = k == insertKind_;
    into.block = insert ? std::string_view(blockNames_.names[s.text]) : std::string_view();
    into.text = insert ? std::string_view() : pooled(s.text);
}

const BlockDef* ReferenceDrawing::blockOf(size_t n) const
{
    const Stored& s = stored(n);
    return (s.kind & kKindBits) == insertKind_ ? blockOfName_[s.text] : nullptr;
}

const BlockDef* ReferenceDrawing::findBlock(std::string_view name) const
{
    auto it = blockByName_.find(upper(name));
    return it == blockByName_.end() ? nullptr : it->second;
}

void ReferenceDrawing::forEachIn(const Box& window, const std::function<void(size_t)>& visit) const
{
    visitIn(window, false, [&](size_t n, const Box&) { visit(n); });
}

void ReferenceDrawing::forEachBoxIn(const Box& window,
                                    const std::function<void(size_t, const Box&)>& visit) const
{
    visitIn(window, true, visit);
}

namespace
{
// Sorts record numbers of a drawing of `records` records, each number kept once. Many of them
// are sorted by marking them in a bitmap and reading it in order, in a few passes over a bit a
// record instead of the number's logarithm of passes over them.
void inFileOrder(std::vector<unsigned>& numbers, size_t records)
{
    if (numbers.size() < records / 256 + 64 ||
        std::any_of(numbers.begin(), numbers.end(), [&](unsigned n) { return n >= records; })) {
        std::sort(numbers.begin(), numbers.end());
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        return;
    }
    std::vector<uint64_t> marked((records + 63) / 64);
    for (unsigned n : numbers)
        marked[n / 64] |= uint64_t(1) << (n % 64);
    size_t at = 0;
    for (size_t w = 0; w < marked.size(); ++w)
        for (uint64_t bits = marked[w]; bits; bits &= bits - 1)
            numbers[at++] = static_cast<unsigned>(w * 64 + static_cast<unsigned>(std::countr_zero(bits)));
    numbers.resize(at); // never longer than before: only numbers given are read back
}
} // namespace

void ReferenceDrawing::visitIn(const Box& window, bool boxes,
                               const std::function<void(size_t, const Box&)>& visit) const
{
    if (!indexed_.load(std::memory_order_acquire)) {
        // What the index would find: the records whose box is usable and meets a usable window.
        auto usable = [](const Box& b) {
            return !b.empty() && std::isfinite(b.minX) && std::isfinite(b.maxX) && std::isfinite(b.minY) &&
                   std::isfinite(b.maxY);
        };
        if (!usable(window))
            return;
        Record r;
        for (size_t n = 0; n < count_; ++n) {
            const Box b = boxOf(n, r);
            if (usable(b) && b.minX <= window.maxX && b.maxX >= window.minX && b.minY <= window.maxY &&
                b.maxY >= window.minY)
                visit(n, b);
        }
        return;
    }
    // The index's items are the records, each in the slot of its number.
    if (index_.coverage(window) > kWalkAbove) {
        index_.scan(window, [&](unsigned n) { visit(n, index_.box(n)); }); // in the order of the records
        return;
    }
    std::vector<unsigned> inSight;
    index_.collect(window, inSight);
    inFileOrder(inSight, count_);
    // The records in sight lie scattered over the whole drawing: each is asked of memory a few
    // records ahead of its visit (and its text once its record is there), so that the visits
    // do not wait on memory one record at a time.
    constexpr size_t kAhead = 8, kTextAhead = 4;
    const Stored* ahead[kAhead] = {};
    const size_t count = inSight.size();
    for (size_t i = 0; i < std::min(count, kAhead); ++i)
        ahead[i] = &stored(inSight[i]);
    for (size_t i = 0; i < count; ++i) {
        if (i + kTextAhead < count)
            if (const uint32_t text = ahead[(i + kTextAhead) % kAhead]->text; text < pool_.size())
                __builtin_prefetch(pool_.data() + text);
        if (i + kAhead < count) {
            ahead[i % kAhead] = &stored(inSight[i + kAhead]);
            // Both lines a record may straddle.
            __builtin_prefetch(ahead[i % kAhead]);
            __builtin_prefetch(reinterpret_cast<const char*>(ahead[i % kAhead]) + sizeof(Stored) - 1);
            if (boxes)
                __builtin_prefetch(&index_.box(inSight[i + kAhead]));
        }
        visit(inSight[i], index_.box(inSight[i]));
    }
}

std::optional<FileStamp> fileStamp(const std::filesystem::path& path)
{
    std::error_code error;
    FileStamp stamp;
    stamp.size = std::filesystem::file_size(path, error);
    if (error)
        return std::nullopt;
    stamp.written = std::filesystem::last_write_time(path, error);
    if (error)
        return std::nullopt;
    return stamp;
}

} // namespace grvocx
