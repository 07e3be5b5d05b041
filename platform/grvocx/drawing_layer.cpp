#include "grvocx/drawing_layer.h"

#include "grvocx/entity_geometry.h"
#include "grvocx/error.h"
#include "grvocx/large_pages.h"
#include "grvocx/layer_file.h"
#include "grvocx/parallel.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <mutex>
#include <numbers>

namespace grvocx
{

namespace
{

constexpr double kDegree = std::numbers::pi / 180;

std::optional<long> numericId(std::string_view id)
{
    long v = 0;
    auto res = std::from_chars(id.data(), id.data() + id.size(), v);
    if (res.ec != std::errc() || res.ptr != id.data() + id.size() || v < 0)
        return std::nullopt;
    return v;
}

// How far p is from an entity record: 0 on or inside it, the distance for outlines, nothing
// when the record cannot be hit at p.
std::optional<double> hitDistance(const Record& r, Point p, double aperture, const Box& box)
{
    if (r.is(kind::Line)) {
        const double d = segmentDistance(p, {r.vx1, r.vy1}, {r.vx2, r.vy2});
        return d <= aperture ? std::optional(d) : std::nullopt;
    }
    if (r.is(kind::Circle) || r.is(kind::Arc)) {
        const double d = std::abs(std::hypot(p.x - r.vx1, p.y - r.vy1) - std::abs(r.rad));
        if (d > aperture)
            return std::nullopt;
        if (r.is(kind::Arc)) {
            double a = std::atan2(p.y - r.vy1, p.x - r.vx1) / kDegree;
            auto norm = [](double v) { return std::fmod(std::fmod(v, 360) + 360, 360); };
            const double s = norm(r.vx2), e = norm(r.vy2);
            a = norm(a);
            const bool within = s <= e ? (a >= s && a <= e) : (a >= s || a <= e);
            if (!within)
                return std::nullopt;
        }
        return d;
    }
    if (box.contains(p, aperture))
        return box.contains(p) ? 0.0 : aperture;
    return std::nullopt;
}

// The box of an entity record that is no polygon (blocks through their definition), for one
// thread of a walk over the rows. Inserts of one block follow each other: its definition and
// box are looked up once a run. The lookups may fill the engine's caches: they are asked one at
// a time.
class EntityBoxes
{
  public:
    EntityBoxes(const DrawingLayer::BlockLookup& lookup, const DrawingLayer::BlockBox& blockBox,
                std::mutex& lookups)
        : lookup_(lookup), blockBox_(blockBox), lookups_(lookups)
    {
    }
    Box operator()(const Record& r)
    {
        if (!r.is(kind::Insert))
            return recordExtents(r);
        if (!lastBlock_ || *lastBlock_ != r.block) {
            lastBlock_ = &r.block;
            const std::lock_guard one(lookups_);
            def_ = lookup_(r.block);
            defBox_ = def_ ? blockBox_(*def_) : Box{};
        }
        return def_ ? insertExtents(r, defBox_, def_->base) : recordExtents(r);
    }

  private:
    const DrawingLayer::BlockLookup& lookup_;
    const DrawingLayer::BlockBox& blockBox_;
    std::mutex& lookups_;
    const SmallString* lastBlock_ = nullptr;
    const BlockDef* def_ = nullptr;
    Box defBox_;
};

} // namespace

namespace
{
// Epochs are unique over all layers of the process: an index that outlives its layer (or
// meets a new layer at the same address) never takes the new rows for the old.
uint64_t nextEpoch()
{
    static std::atomic<uint64_t> next{1};
    return next++;
}

// Edits kept for the indexes beside a layer before they are told to build again.
constexpr size_t kJournalBase = 4096;
// Deleted records a table edited in place may hold beyond a quarter of its live ones.
constexpr size_t kDeadBase = 8;
// Ids past this are not numbers the engine gives.
constexpr long kLargestId = 1L << 40;
// A row packed away (no number after packing).
constexpr size_t kGone = SIZE_MAX;
} // namespace

DrawingLayer::DrawingLayer(int number) : number_(number), epoch_(nextEpoch()) {}

DrawingLayer::~DrawingLayer()
{
    awaitIndexes();
}

void DrawingLayer::awaitIndexes() const
{
    if (picking_.valid())
        picking_.get();
}

void DrawingLayer::bind(const std::filesystem::path& base)
{
    awaitIndexes();
    LayerFileContent content = readLayerFile(base); // throws before anything changes
    base_ = base;
    rows_ = std::move(content.records);
    indexRebuilt_ = content.indexWasRebuilt;
    dirty_ = false;
    cursor_.reset();
    lastAdded_.reset();
    entityColors.clear();
    nextId_ = 1;
    marked_.clear();
    indexRows(std::move(content.keyOrder));
    inStepWithFile();
}

void DrawingLayer::markWritten()
{
    dirty_ = false;
    inStepWithFile();
}

void DrawingLayer::inStepWithFile() const
{
    inStep_ = true;
    fileRows_ = rows_.size();
    changedFileRows_.clear();
}

void DrawingLayer::changedInFile(size_t row) const
{
    if (!inStep_ || row >= fileRows_)
        return;
    // So many changes are cheaper to write with the whole table.
    if (changedFileRows_.size() > kJournalBase + fileRows_ / 4) {
        inStep_ = false;
        changedFileRows_.clear();
        return;
    }
    changedFileRows_.push_back(row);
}

std::optional<TableEdit> DrawingLayer::editSinceWritten() const
{
    if (!inStep_ || rows_.size() > UINT32_MAX)
        return std::nullopt;
    // Rows dropped or marked deleted stay in the table as deleted records: once they outweigh
    // the live ones by this much, the table is written whole without them, so that rooms drawn
    // and deleted in a row cost a share of one whole write each, and the table never grows
    // past a fixed share of what the layer holds.
    const size_t dead = std::min(rows_.size(), dropped_ + marked_.size());
    if (dead > kDeadBase + (rows_.size() - dead) / 4)
        return std::nullopt;
    TableEdit edit;
    edit.recordsBefore = static_cast<uint32_t>(fileRows_);
    std::vector<size_t> changed = changedFileRows_;
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    edit.records.reserve(changed.size() + rows_.size() - fileRows_);
    for (size_t row : changed)
        edit.records.emplace_back(static_cast<uint32_t>(row), rows_[row]);
    for (size_t row = fileRows_; row < rows_.size(); ++row)
        edit.records.emplace_back(static_cast<uint32_t>(row), rows_[row]);
    return edit;
}

void DrawingLayer::flush()
{
    awaitIndexes();
    if (!bound() || !dirty_)
        return;
    pack();
    writeLayerFile(base_, rows_);
    dirty_ = false;
    inStepWithFile();
}

void DrawingLayer::unbind()
{
    flush();
    release();
}

void DrawingLayer::release()
{
    createFile({});
}

void DrawingLayer::createFile(const std::filesystem::path& base)
{
    awaitIndexes();
    if (!base.empty()) {
        if (bound() && base != base_)
            flush();
        writeLayerFile(base, {});
    }
    base_ = base;
    rows_.clear();
    marked_.clear();
    cursor_.reset();
    lastAdded_.reset();
    entityColors.clear();
    nextId_ = 1;
    dirty_ = false;
    indexRows({});
    inStepWithFile();
}

const std::vector<Record>& DrawingLayer::records() const
{
    pack();
    return rows_;
}

void DrawingLayer::restart() const
{
    awaitIndexes();
    epoch_ = nextEpoch();
    journal_.clear();
    droppedRows_.clear();
}

void DrawingLayer::touched(std::string_view id)
{
    if (journal_.size() > kJournalBase + rows_.size() / 4) {
        restart(); // rebuilding is cheaper than going through so many edits
        return;
    }
    journal_.emplace_back(id);
}

bool DrawingLayer::changesSince(Stamp& stamp, std::vector<std::string>& ids,
                                std::vector<size_t>& dropped) const
{
    if (stamp.epoch != epoch_ || stamp.seen > journal_.size() || stamp.dropsSeen > droppedRows_.size()) {
        stamp = {epoch_, journal_.size(), droppedRows_.size()};
        return false;
    }
    ids.insert(ids.end(), journal_.begin() + static_cast<std::ptrdiff_t>(stamp.seen), journal_.end());
    dropped.insert(dropped.end(), droppedRows_.begin() + static_cast<std::ptrdiff_t>(stamp.dropsSeen),
                   droppedRows_.end());
    stamp.seen = journal_.size();
    stamp.dropsSeen = droppedRows_.size();
    return true;
}

void DrawingLayer::indexRows(std::vector<uint32_t> keyOrder)
{
    if (keyOrder.size() != rows_.size())
        keyOrder = indexOrder(rows_);
    dropped_ = 0;
    dropFlags_.reserve(rows_.capacity()); // the rows' room: an append moves no flag
    dropFlags_.assign(rows_.size(), 0);
    flatRows_ = std::move(keyOrder);
    moved_.clear();
    hidden_.clear();
    // The rows are spread over hundreds of megabytes: the keys begun, the ids in use and the
    // marked rows are found in one walk, in slices side by side, a few rows read ahead.
    constexpr size_t kReadAhead = 16;
    struct Slice {
        std::vector<uint32_t> starts;
        std::vector<size_t> marked;
        long nextId = 1;
    };
    const size_t count = flatRows_.size();
    std::vector<Slice> slices(threadsFor(count));
    inSlices(count, [&](size_t first, size_t last, size_t t) {
        Slice& slice = slices[t];
        slice.nextId = nextId_;
        for (size_t i = first; i < last; ++i) {
            if (i + kReadAhead < count) {
                const Record& ahead = rows_[flatRows_[i + kReadAhead]];
                __builtin_prefetch(&ahead.section);
                __builtin_prefetch(&ahead.id);
                __builtin_prefetch(&ahead.deleted);
            }
            const uint32_t row = flatRows_[i];
            const Record& r = rows_[row];
            if (i == 0 || r.id != rows_[flatRows_[i - 1]].id ||
                r.section != rows_[flatRows_[i - 1]].section) {
                slice.starts.push_back(static_cast<uint32_t>(i));
                if (r.section == "E")
                    if (auto v = numericId(r.id); v && *v >= slice.nextId && *v < kLargestId)
                        slice.nextId = *v + 1;
            }
            if (r.deleted)
                slice.marked.push_back(row);
        }
    });
    size_t keys = 1;
    for (const Slice& slice : slices)
        keys += slice.starts.size();
    flatStarts_.clear();
    flatStarts_.reserve(keys);
    for (const Slice& slice : slices) {
        flatStarts_.insert(flatStarts_.end(), slice.starts.begin(), slice.starts.end());
        marked_.insert(marked_.end(), slice.marked.begin(), slice.marked.end());
        nextId_ = std::max(nextId_, slice.nextId);
    }
    flatStarts_.push_back(static_cast<uint32_t>(count));
    std::sort(marked_.begin(), marked_.end()); // in row order, as the rows were marked
    restart();
}

DrawingLayer::KeyView DrawingLayer::flatKey(size_t key) const
{
    if (flatHidden(key)) {
        const Key& k = *hidden_.at(static_cast<uint32_t>(key));
        return {k.first, k.second};
    }
    const Record& r = rows_[flatRows_[flatStarts_[key]]];
    return {r.section, r.id};
}

size_t DrawingLayer::flatLowerBound(KeyView k) const
{
    size_t lo = 0, hi = flatKeys();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (KeyOrder()(flatKey(mid), k))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

DrawingLayer::KeyWalk DrawingLayer::walkFrom(KeyView from) const
{
    KeyWalk w{flatLowerBound(from), moved_.lower_bound(from)};
    while (w.flat < flatKeys() && flatHidden(w.flat))
        ++w.flat;
    while (w.moved != moved_.end() && w.moved->second.rows.empty())
        ++w.moved;
    return w;
}

// The flat and the moved keys are never the same: a key moved hides its flat one.
std::optional<DrawingLayer::KeyGroup> DrawingLayer::walkAt(const KeyWalk& w) const
{
    const bool flat = w.flat < flatKeys(), moved = w.moved != moved_.end();
    if (flat && (!moved || KeyOrder()(flatKey(w.flat), w.moved->first))) {
        const Record& r = rows_[flatRows_[flatStarts_[w.flat]]];
        return KeyGroup{r.section, r.id,
                        std::span<const uint32_t>(flatRows_).subspan(
                            flatStarts_[w.flat], flatStarts_[w.flat + 1] - flatStarts_[w.flat])};
    }
    if (moved)
        return KeyGroup{w.moved->first.first, w.moved->first.second, w.moved->second.rows};
    return std::nullopt;
}

void DrawingLayer::walkOn(KeyWalk& w) const
{
    const bool flat = w.flat < flatKeys(), moved = w.moved != moved_.end();
    if (flat && (!moved || KeyOrder()(flatKey(w.flat), w.moved->first))) {
        do
            ++w.flat;
        while (w.flat < flatKeys() && flatHidden(w.flat));
    } else if (moved) {
        do
            ++w.moved;
        while (w.moved != moved_.end() && w.moved->second.rows.empty());
    }
}

std::vector<uint32_t>& DrawingLayer::movedRows(KeyView k)
{
    if (auto it = moved_.find(k); it != moved_.end())
        return it->second.rows;
    auto it = moved_.emplace(Key{k.section, k.id}, Moved{}).first;
    if (const size_t f = flatLowerBound(k); f < flatKeys() && !flatHidden(f) && !KeyOrder()(k, flatKey(f))) {
        it->second.rows.assign(flatRows_.begin() + flatStarts_[f], flatRows_.begin() + flatStarts_[f + 1]);
        it->second.hidesFlat = true;
        hidden_.emplace(static_cast<uint32_t>(f), &it->first);
    }
    return it->second.rows;
}

void DrawingLayer::leaveKey(KeyView k, size_t row)
{
    std::vector<uint32_t>& group = movedRows(k);
    if (auto at = std::lower_bound(group.begin(), group.end(), row); at != group.end() && *at == row)
        group.erase(at);
    if (auto it = moved_.find(k); group.empty() && !it->second.hidesFlat)
        moved_.erase(it);
}

void DrawingLayer::flatten(const std::vector<size_t>* to) const
{
    std::vector<uint32_t> rows, starts;
    rows.reserve(flatRows_.size());
    starts.reserve(flatKeys() + moved_.size() + 1);
    for (KeyWalk w = walkFrom({}); auto g = walkAt(w); walkOn(w)) {
        const size_t before = rows.size();
        for (uint32_t row : g->rows)
            if (!to)
                rows.push_back(row);
            else if ((*to)[row] != kGone)
                rows.push_back(static_cast<uint32_t>((*to)[row]));
        if (rows.size() > before)
            starts.push_back(static_cast<uint32_t>(before));
    }
    starts.push_back(static_cast<uint32_t>(rows.size()));
    flatRows_ = std::move(rows);
    flatStarts_ = std::move(starts);
    moved_.clear();
    hidden_.clear();
}

void DrawingLayer::flattenWhenLarge() const
{
    if (moved_.size() > kJournalBase + flatKeys() / 4)
        flatten();
}

void DrawingLayer::pack() const
{
    awaitIndexes();
    if (dropped_ == 0)
        return;
    std::vector<size_t> to(rows_.size(), kGone);
    size_t out = 0;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (!dropFlags_[i])
            to[i] = out++;
    flatten(&to); // before the rows move: the flat index finds its keys through them
    for (size_t i = 0; i < rows_.size(); ++i)
        if (to[i] != kGone && to[i] != i)
            rows_[to[i]] = std::move(rows_[i]);
    // The last added row, if dropped, keeps the number of the row that took its place.
    if (lastAdded_) {
        size_t n = *lastAdded_;
        while (n < to.size() && to[n] == kGone)
            ++n;
        lastAdded_ = n < to.size() ? to[n] : out;
    }
    rows_.resize(out);
    dropFlags_.assign(out, 0);
    if (cursor_)
        cursor_ = to[*cursor_] == kGone ? std::nullopt : std::optional(to[*cursor_]);
    std::erase_if(marked_, [&](size_t& n) { return to[n] == kGone || ((n = to[n]), false); });
    dropped_ = 0;
    inStep_ = false; // the rows no longer have the places they have in the table
    changedFileRows_.clear();
    restart();
}

void DrawingLayer::checkCoordinates(const Record& r)
{
    for (double v : {r.vx1, r.vy1, r.vx2, r.vy2, r.rad})
        if (!std::isfinite(v))
            throw GrvocxError("entity \"" + r.id.str() + "\": coordinates must be finite numbers");
}

// The row just appended joins the ids, the marked rows and the key index.
void DrawingLayer::added(size_t row)
{
    const Record& r = rows_[row];
    if (r.section == "E")
        noteId(r.id);
    if (r.deleted)
        marked_.push_back(row);
    movedRows({r.section, r.id}).push_back(static_cast<uint32_t>(row));
}

size_t DrawingLayer::append(Record r)
{
    awaitIndexes();
    if (!bound())
        throw GrvocxError("drawing layer " + std::to_string(number_) + " has no layer file");
    checkCoordinates(r);
    if (rows_.size() >= UINT32_MAX)
        throw GrvocxError("drawing layer " + std::to_string(number_) + " holds as many records as it can");
    rows_.push_back(std::move(r));
    dropFlags_.push_back(0);
    const size_t n = rows_.size() - 1;
    added(n);
    dirty_ = true;
    touched(rows_[n].id);
    flattenWhenLarge();
    return n;
}

void DrawingLayer::appendAll(std::vector<Record> records)
{
    awaitIndexes();
    if (!bound())
        throw GrvocxError("drawing layer " + std::to_string(number_) + " has no layer file");
    for (const Record& r : records)
        checkCoordinates(r); // before anything changes
    if (records.size() >= UINT32_MAX - rows_.size())
        throw GrvocxError("drawing layer " + std::to_string(number_) + " cannot hold so many records");
    const size_t first = rows_.size();
    if (records.capacity() >= first + records.size()) {
        records.insert(records.begin(), std::make_move_iterator(rows_.begin()),
                       std::make_move_iterator(rows_.end()));
        rows_ = std::move(records);
    } else {
        rows_.reserve(first + records.size());
        std::move(records.begin(), records.end(), std::back_inserter(rows_));
    }
    dropFlags_.resize(rows_.size(), 0);
    // So many new rows are cheaper to index again than to follow one by one.
    const bool many = rows_.size() - first > kJournalBase;
    for (size_t n = first; n < rows_.size(); ++n) {
        added(n);
        if (!many)
            touched(rows_[n].id);
    }
    if (many)
        restart();
    flattenWhenLarge();
    if (rows_.size() > first)
        dirty_ = true;
}

void DrawingLayer::setField(size_t recno, Field f, std::string_view value)
{
    awaitIndexes();
    Record& r = rows_.at(recno);
    const Key before{r.section, r.id};
    Record updated = r;
    updated.set(f, value); // throws before anything changes
    const Key after{updated.section, updated.id};
    std::vector<uint32_t>* group = nullptr;
    if (before != after) {
        // Both keys leave the flat index while the row still has its key there: the flat
        // index finds its keys through their rows.
        movedRows({before.first, before.second});
        group = &movedRows({after.first, after.second});
    }
    r = std::move(updated);
    changedInFile(recno);
    if (group) {
        leaveKey({before.first, before.second}, recno);
        group->insert(std::upper_bound(group->begin(), group->end(), recno), static_cast<uint32_t>(recno));
        if (r.section == "E")
            noteId(r.id);
        // The pick index finds an entity's rows through their key: the row leaves it here.
        if (recno < pickSlots_.size() && pickSlots_[recno] != SpatialGrid::kNoSlot) {
            grid_.remove(pickSlots_[recno]);
            pickSlots_[recno] = SpatialGrid::kNoSlot;
        }
        touched(before.second);
    }
    dirty_ = true;
    touched(r.id);
    flattenWhenLarge();
}

size_t DrawingLayer::markDeleted(const std::string& section, const std::string& id)
{
    awaitIndexes();
    size_t n = 0;
    for (size_t recno : keyRows(section, id))
        if (!rows_[recno].deleted) {
            rows_[recno].deleted = true;
            marked_.push_back(recno);
            changedInFile(recno);
            ++n;
        }
    if (n) {
        dirty_ = true;
        touched(id);
    }
    return n;
}

void DrawingLayer::markDeleted(size_t recno)
{
    awaitIndexes();
    Record& r = rows_.at(recno);
    if (!r.deleted) {
        r.deleted = true;
        marked_.push_back(recno);
        changedInFile(recno);
    }
    dirty_ = true;
    touched(r.id);
}

void DrawingLayer::drop(size_t row)
{
    if (row >= rows_.size() || dropFlags_[row])
        return;
    Record& r = rows_[row];
    if (!r.deleted)
        changedInFile(row);
    r.deleted = true;
    dropFlags_[row] = 1;
    ++dropped_;
    // The row leaves its key at once: an id used again and again (a line drawn and taken
    // back) keeps a short group.
    leaveKey({r.section, r.id}, row);
    droppedRows_.push_back(row);
    if (cursor_ == row)
        cursor_.reset();
    dirty_ = true;
    touched(rows_[row].id);
}

void DrawingLayer::commitDeletes()
{
    std::vector<size_t> marked;
    marked.swap(marked_);
    removeRecords(marked);
}

void DrawingLayer::removeRecords(const std::vector<size_t>& recnos)
{
    awaitIndexes();
    for (size_t n : recnos)
        drop(n);
    // Dropped rows cost memory and walks: once they are half the table, pack it.
    if (dropped_ > kJournalBase && dropped_ > rows_.size() / 2)
        pack();
    else
        flattenWhenLarge();
}

std::string DrawingLayer::newId()
{
    while (!keyRows("E", std::to_string(nextId_)).empty())
        ++nextId_;
    return std::to_string(nextId_++);
}

void DrawingLayer::noteId(std::string_view id)
{
    if (auto v = numericId(id); v && *v >= nextId_ && *v < kLargestId)
        nextId_ = *v + 1;
}

bool DrawingLayer::holdsSection(const std::string& section) const
{
    const auto found = firstLiveFrom(walkFrom({section, ""}), 0);
    return found && rows_[*found].section == section;
}

std::span<const uint32_t> DrawingLayer::keyRows(std::string_view section, std::string_view id) const
{
    const KeyView k{section, id};
    if (auto it = moved_.find(k); it != moved_.end())
        return it->second.rows;
    if (const size_t f = flatLowerBound(k); f < flatKeys() && !flatHidden(f) && !KeyOrder()(k, flatKey(f)))
        return std::span<const uint32_t>(flatRows_).subspan(flatStarts_[f],
                                                            flatStarts_[f + 1] - flatStarts_[f]);
    return {};
}

std::vector<size_t> DrawingLayer::recordsOf(std::string_view section, std::string_view id) const
{
    std::vector<size_t> out;
    for (size_t n : keyRows(section, id))
        if (!rows_[n].deleted)
            out.push_back(n);
    return out;
}

Polygon DrawingLayer::polygonOf(std::string_view id) const
{
    std::vector<const Record*> vertices;
    for (size_t n : recordsOf("P", id))
        vertices.push_back(&rows_[n]);
    return polygonFromVertices(vertices);
}

int DrawingLayer::lastContour(const std::string& id) const
{
    int last = 0;
    for (size_t n : recordsOf("P", id))
        last = std::max(last, static_cast<int>(std::clamp(rows_[n].vx2, 0.0, 1e9)));
    return last;
}

std::optional<size_t> DrawingLayer::firstLiveFrom(KeyWalk w, size_t pos) const
{
    for (; auto g = walkAt(w); walkOn(w), pos = 0)
        for (; pos < g->rows.size(); ++pos)
            if (!rows_[g->rows[pos]].deleted)
                return g->rows[pos];
    return std::nullopt;
}

bool DrawingLayer::seek(const std::string& key)
{
    const std::string k = trim(key);
    cursor_.reset();
    if (k.empty())
        return false;
    const std::string section = upper(k.substr(0, 1));
    const std::string id = trim(k.substr(1));
    if (id.empty()) {
        auto found = firstLiveFrom(walkFrom({section, ""}), 0);
        if (found && rows_[*found].section == section)
            cursor_ = found;
        return cursor_.has_value();
    }
    for (size_t n : keyRows(section, id))
        if (!rows_[n].deleted) {
            cursor_ = n;
            return true;
        }
    return false;
}

void DrawingLayer::goTo(size_t recno)
{
    cursor_.reset();
    if (recno < rows_.size())
        cursor_ = recno;
}

void DrawingLayer::next(long steps)
{
    for (; steps > 0 && cursor_; --steps) {
        const Record& r = rows_[*cursor_];
        const KeyView key{r.section, r.id};
        const KeyWalk w = walkFrom(key);
        const auto g = walkAt(w);
        if (!g || g->section != key.section || g->id != key.id) {
            cursor_.reset();
            return;
        }
        const size_t pos = std::lower_bound(g->rows.begin(), g->rows.end(), *cursor_) - g->rows.begin();
        cursor_ = firstLiveFrom(w, pos + 1);
    }
}

Box DrawingLayer::recordBox(size_t recno, const BlockLookup& lookup, const BlockBox& blockBox) const
{
    const Record& r = rows_[recno];
    if (r.is(kind::Insert)) {
        const BlockDef* b = lookup(r.block);
        return b ? insertExtents(r, blockBox(*b), b->base) : recordExtents(r);
    }
    if (r.is(kind::Polygon))
        return polygonOf(r.id).bounds();
    return recordExtents(r);
}

Box DrawingLayer::extents(const BlockLookup& lookup, const BlockBox& blockBox) const
{
    // Fitting the view asks again and again while nothing changed (every layer painted when
    // no window was chosen yet): a million records are walked once, in slices side by side.
    if (extents_ && standsAt(extents_->first))
        return extents_->second;
    // The pick index built aside measures every record on its way: measuring them again here,
    // beside it, would cost a large layer's opening as much again on few cores.
    if (extentsAside_.valid() && standsAt(extentsAsideStamp_))
        if (const std::optional<Box> measured = extentsAside_.get()) {
            extents_.emplace(extentsAsideStamp_, *measured);
            return *measured;
        }
    std::mutex lookups;
    std::vector<Box> boxes(threadsFor(rows_.size()));
    inSlices(rows_.size(), [&](size_t first, size_t last, size_t slice) {
        Box box;
        EntityBoxes boxOf(lookup, blockBox, lookups);
        for (size_t i = first; i < last; ++i) {
            const Record& r = rows_[i];
            if (r.deleted)
                continue;
            if (r.section == "P")
                box.add(Point{r.vx1, r.vy1}); // the vertices span their polygons
            else if (r.section == "E" && !r.is(kind::Attrib) && !r.is(kind::Polygon))
                box.merge(boxOf(r));
        }
        boxes[slice] = box;
    });
    Box box;
    for (const Box& b : boxes)
        box.merge(b);
    extents_.emplace(Stamp{epoch_, journal_.size(), droppedRows_.size()}, box);
    return box;
}

void DrawingLayer::pickEntity(const std::string& id, const BlockLookup& lookup, const BlockBox& blockBox)
{
    if (pickSlots_.size() < rows_.size())
        pickSlots_.resize(rows_.size(), SpatialGrid::kNoSlot);
    pickPolygons_.erase(id);
    const auto group = keyRows("E", id);
    // From the last row back: the grid hands freed slots out last first, so the rows put back
    // below get their slots again, which stay their ids (else the grid writes out an id a slot).
    for (auto row = group.rbegin(); row != group.rend(); ++row)
        if (pickSlots_[*row] != SpatialGrid::kNoSlot) {
            grid_.remove(pickSlots_[*row]);
            pickSlots_[*row] = SpatialGrid::kNoSlot;
        }
    bool polygonSeen = false;
    for (size_t row : group) {
        const Record& r = rows_[row];
        if (r.deleted || r.is(kind::Attrib))
            continue;
        if (r.is(kind::Polygon)) {
            if (polygonSeen)
                continue; // one pick item per polygon id: its first record
            polygonSeen = true;
            Polygon poly = polygonOf(id);
            pickSlots_[row] = grid_.insert(poly.bounds(), static_cast<unsigned>(row));
            pickPolygons_[id] = std::move(poly);
            continue;
        }
        pickSlots_[row] = grid_.insert(recordBox(row, lookup, blockBox), static_cast<unsigned>(row));
    }
}

void DrawingLayer::syncPicking(const BlockLookup& lookup, const BlockBox& blockBox)
{
    std::vector<std::string> ids;
    std::vector<size_t> dropped;
    if (changesSince(pickStamp_, ids, dropped)) {
        for (size_t row : dropped)
            if (row < pickSlots_.size() && pickSlots_[row] != SpatialGrid::kNoSlot) {
                grid_.remove(pickSlots_[row]);
                pickSlots_[row] = SpatialGrid::kNoSlot;
            }
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        for (const auto& id : ids)
            pickEntity(id, lookup, blockBox);
        return;
    }
    buildPicking(lookup, blockBox);
}

void DrawingLayer::buildPicking(const BlockLookup& lookup, const BlockBox& blockBox,
                                const std::function<void(const Box&)>& measured)
{
    // A box for every row, in its place (empty for a row that is no pick item): the grid takes
    // them over as they are, each item's slot and id its row. Room for the rows' room at once:
    // an item added after the build moves no box, and pages past the rows are never touched.
    std::vector<Box> boxes;
    boxes.reserve(rows_.capacity());
    adviseLargePages(boxes.data(), boxes.capacity() * sizeof(Box));
    boxes.resize(rows_.size());
    // Measured in slices side by side; the extents are given before the polygons are made,
    // which are no part of them (their vertices are).
    struct Slice {
        Box extents;
        std::vector<uint32_t> polygonRows;
    };
    std::vector<Slice> slices(threadsFor(rows_.size()));
    std::mutex lookups;
    inSlices(rows_.size(), [&](size_t first, size_t last, size_t t) {
        Slice& slice = slices[t];
        EntityBoxes boxOf(lookup, blockBox, lookups);
        for (size_t i = first; i < last; ++i) {
            const Record& r = rows_[i];
            if (r.deleted)
                continue;
            if (r.section == "P") {
                slice.extents.add(Point{r.vx1, r.vy1}); // as extents() measures polygons
            } else if (r.section == "E" && !r.is(kind::Attrib)) {
                if (r.is(kind::Polygon)) {
                    slice.polygonRows.push_back(static_cast<uint32_t>(i));
                    continue;
                }
                boxes[i] = boxOf(r);
                slice.extents.merge(boxes[i]);
            }
        }
    });
    Box extents;
    for (const Slice& slice : slices)
        extents.merge(slice.extents);
    if (measured)
        measured(extents);
    // One pick item per polygon id, its first record; the polygons are made side by side.
    pickPolygons_.clear();
    std::vector<std::pair<uint32_t, Polygon*>> firsts;
    for (const Slice& slice : slices)
        for (const uint32_t row : slice.polygonRows)
            if (auto [it, fresh] = pickPolygons_.try_emplace(rows_[row].id.str()); fresh)
                firsts.emplace_back(row, &it->second);
    inSlices(firsts.size(), [&](size_t first, size_t last, size_t) {
        for (size_t k = first; k < last; ++k) {
            const auto [row, polygon] = firsts[k];
            *polygon = polygonOf(rows_[row].id);
            boxes[row] = polygon->bounds();
        }
    });
    grid_.build(std::move(boxes));
    pickSlots_.reserve(rows_.capacity()); // the rows' room: a pick after an append moves no slot
    pickSlots_.assign(rows_.size(), SpatialGrid::kNoSlot);
    for (size_t row = 0; row < rows_.size(); ++row)
        if (!grid_.box(static_cast<SpatialGrid::Slot>(row)).empty())
            pickSlots_[row] = static_cast<SpatialGrid::Slot>(row);
}

void DrawingLayer::buildPickingAside(BlockLookup lookup, BlockBox blockBox)
{
    awaitIndexes();
    // Where the rows stand now: the index built follows the edits from here.
    const Stamp now{epoch_, journal_.size(), droppedRows_.size()};
    auto measured = std::make_shared<std::promise<std::optional<Box>>>();
    std::shared_future<std::optional<Box>> extents = measured->get_future().share();
    extentsAside_ = {};
    picking_ = std::async(std::launch::async,
                          [this, now, measured, lookup = std::move(lookup), blockBox = std::move(blockBox)] {
                              bool told = false;
                              try {
                                  buildPicking(lookup, blockBox, [&](const Box& box) {
                                      measured->set_value(box);
                                      told = true;
                                  });
                                  pickStamp_ = now;
                              } catch (...) {
                                  // Built again by the first pick, which tells what failed; the extents are measured
                                  // by whoever asks.
                                  grid_.clear();
                                  pickStamp_ = Stamp{};
                                  if (!told)
                                      measured->set_value(std::nullopt);
                              }
                          });
    extentsAside_ = std::move(extents);
    extentsAsideStamp_ = now;
}

std::optional<size_t> DrawingLayer::pick(Point p, double aperture, const BlockLookup& lookup,
                                         const BlockBox& blockBox)
{
    awaitIndexes();
    syncPicking(lookup, blockBox);
    std::optional<size_t> best;
    double bestDistance = 0, bestArea = 0;
    grid_.query(p, aperture, [&](unsigned recno) {
        const Record& r = rows_[recno];
        std::optional<double> d;
        Box box;
        if (r.is(kind::Polygon)) {
            const Polygon& poly = pickPolygons_.at(r.id.str());
            box = poly.bounds();
            if (polygonContains(poly, p)) {
                d = 0.0;
            } else {
                for (const auto& c : poly.contours)
                    for (size_t i = 0; i < c.points.size(); ++i) {
                        const double e = segmentDistance(p, c.points[i], c.points[(i + 1) % c.points.size()]);
                        if (e <= aperture && (!d || e < *d))
                            d = e;
                    }
            }
        } else {
            box = recordBox(recno, lookup, blockBox);
            d = hitDistance(r, p, aperture, box);
        }
        if (!d)
            return;
        // The nearest wins; among equals the smaller (a unit inside a room), then the newer.
        const double area = box.empty() ? 0 : (box.maxX - box.minX) * (box.maxY - box.minY);
        if (!best || *d < bestDistance ||
            (*d == bestDistance && (area < bestArea || (area == bestArea && recno > *best)))) {
            best = recno;
            bestDistance = *d;
            bestArea = area;
        }
    });
    return best;
}

} // namespace grvocx
