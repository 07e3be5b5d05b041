#include "grvocx/drawing_layer.h"

#include "grvocx/entity_geometry.h"
#include "grvocx/error.h"
#include "grvocx/layer_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace grvocx
{

namespace
{

constexpr double kDegree = std::numbers::pi / 180;

std::optional<long> numericId(const std::string& id)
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

} // namespace

void DrawingLayer::bind(const std::filesystem::path& base)
{
    LayerFileContent content = readLayerFile(base); // throws before anything changes
    base_ = base;
    records_ = std::move(content.records);
    indexRebuilt_ = content.indexWasRebuilt;
    dirty_ = false;
    cursor_.reset();
    entityColors.clear();
    nextId_ = 1;
    for (const auto& r : records_)
        if (r.section == "E")
            noteId(r.id);
    rebuildKeys();
}

void DrawingLayer::flush()
{
    if (!bound() || !dirty_)
        return;
    writeLayerFile(base_, records_);
    dirty_ = false;
}

void DrawingLayer::unbind()
{
    flush();
    base_.clear();
    records_.clear();
    keys_.clear();
    cursor_.reset();
    entityColors.clear();
    nextId_ = 1;
    changed();
}

void DrawingLayer::createFile(const std::filesystem::path& base)
{
    if (bound() && base != base_)
        flush();
    writeLayerFile(base, {});
    base_ = base;
    records_.clear();
    keys_.clear();
    cursor_.reset();
    entityColors.clear();
    nextId_ = 1;
    dirty_ = false;
    changed();
}

void DrawingLayer::changed()
{
    pickValid_ = false;
}

void DrawingLayer::rebuildKeys()
{
    keys_.clear();
    for (size_t i = 0; i < records_.size(); ++i)
        keys_[{records_[i].section, records_[i].id}].push_back(i);
    changed();
}

size_t DrawingLayer::append(Record r)
{
    if (!bound())
        throw GrvocxError("drawing layer " + std::to_string(number_) + " has no layer file");
    // An infinite or undefined number could be written but never read back: refuse it here.
    for (double v : {r.vx1, r.vy1, r.vx2, r.vy2, r.rad})
        if (!std::isfinite(v))
            throw GrvocxError("entity \"" + r.id + "\": coordinates must be finite numbers");
    if (r.section == "E")
        noteId(r.id);
    records_.push_back(std::move(r));
    const size_t n = records_.size() - 1;
    keys_[{records_[n].section, records_[n].id}].push_back(n);
    dirty_ = true;
    changed();
    return n;
}

void DrawingLayer::setField(size_t recno, Field f, std::string_view value)
{
    Record& r = records_.at(recno);
    const Key before{r.section, r.id};
    Record updated = r;
    updated.set(f, value); // throws before anything changes
    r = std::move(updated);
    const Key after{r.section, r.id};
    if (before != after) {
        auto& old = keys_[before];
        old.erase(std::find(old.begin(), old.end(), recno));
        if (old.empty())
            keys_.erase(before);
        auto& group = keys_[after];
        group.insert(std::upper_bound(group.begin(), group.end(), recno), recno);
        if (r.section == "E")
            noteId(r.id);
    }
    dirty_ = true;
    changed();
}

size_t DrawingLayer::markDeleted(const std::string& section, const std::string& id)
{
    auto it = keys_.find({section, id});
    if (it == keys_.end())
        return 0;
    size_t n = 0;
    for (size_t recno : it->second)
        if (!records_[recno].deleted) {
            records_[recno].deleted = true;
            ++n;
        }
    if (n) {
        dirty_ = true;
        changed();
    }
    return n;
}

void DrawingLayer::markDeleted(size_t recno)
{
    records_.at(recno).deleted = true;
    dirty_ = true;
    changed();
}

void DrawingLayer::commitDeletes()
{
    std::vector<size_t> gone;
    for (size_t i = 0; i < records_.size(); ++i)
        if (records_[i].deleted)
            gone.push_back(i);
    if (!gone.empty())
        removeRecords(gone);
}

void DrawingLayer::removeRecords(const std::vector<size_t>& recnos)
{
    std::vector<char> remove(records_.size(), 0);
    for (size_t n : recnos)
        if (n < remove.size())
            remove[n] = 1;
    std::optional<size_t> cursorAfter;
    size_t out = 0;
    for (size_t i = 0; i < records_.size(); ++i) {
        if (remove[i])
            continue;
        if (cursor_ && *cursor_ == i)
            cursorAfter = out;
        if (out != i)
            records_[out] = std::move(records_[i]);
        ++out;
    }
    records_.resize(out);
    cursor_ = cursorAfter;
    dirty_ = true;
    rebuildKeys();
}

std::string DrawingLayer::newId()
{
    while (keys_.count({"E", std::to_string(nextId_)}))
        ++nextId_;
    return std::to_string(nextId_++);
}

void DrawingLayer::noteId(const std::string& id)
{
    if (auto v = numericId(id); v && *v >= nextId_ && *v < (1L << 40))
        nextId_ = *v + 1;
}

std::vector<size_t> DrawingLayer::recordsOf(const std::string& section, const std::string& id) const
{
    std::vector<size_t> out;
    if (auto it = keys_.find({section, id}); it != keys_.end())
        for (size_t n : it->second)
            if (!records_[n].deleted)
                out.push_back(n);
    return out;
}

Polygon DrawingLayer::polygonOf(const std::string& id) const
{
    std::vector<const Record*> vertices;
    for (size_t n : recordsOf("P", id))
        vertices.push_back(&records_[n]);
    return polygonFromVertices(vertices);
}

int DrawingLayer::lastContour(const std::string& id) const
{
    int last = 0;
    for (size_t n : recordsOf("P", id))
        last = std::max(last, static_cast<int>(std::clamp(records_[n].vx2, 0.0, 1e9)));
    return last;
}

std::optional<size_t> DrawingLayer::firstLiveFrom(std::map<Key, std::vector<size_t>>::const_iterator it,
                                                  size_t pos) const
{
    for (; it != keys_.end(); ++it, pos = 0)
        for (; pos < it->second.size(); ++pos)
            if (!records_[it->second[pos]].deleted)
                return it->second[pos];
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
        auto it = keys_.lower_bound({section, ""});
        auto found = firstLiveFrom(it, 0);
        if (found && records_[*found].section == section)
            cursor_ = found;
        return cursor_.has_value();
    }
    auto it = keys_.find({section, id});
    if (it == keys_.end())
        return false;
    for (size_t n : it->second)
        if (!records_[n].deleted) {
            cursor_ = n;
            return true;
        }
    return false;
}

void DrawingLayer::goTo(size_t recno)
{
    cursor_.reset();
    if (recno < records_.size())
        cursor_ = recno;
}

void DrawingLayer::next(long steps)
{
    for (; steps > 0 && cursor_; --steps) {
        const Record& r = records_[*cursor_];
        auto it = keys_.find({r.section, r.id});
        if (it == keys_.end()) {
            cursor_.reset();
            return;
        }
        const auto& group = it->second;
        const size_t pos = std::lower_bound(group.begin(), group.end(), *cursor_) - group.begin();
        cursor_ = firstLiveFrom(it, pos + 1);
    }
}

Box DrawingLayer::recordBox(size_t recno, const BlockLookup& lookup, const BlockBox& blockBox) const
{
    const Record& r = records_[recno];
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
    Box box;
    for (size_t i = 0; i < records_.size(); ++i)
        if (!records_[i].deleted && records_[i].section == "E" && !records_[i].is(kind::Attrib))
            box.merge(recordBox(i, lookup, blockBox));
    for (const auto& r : records_)
        if (!r.deleted && r.section == "P")
            box.add(Point{r.vx1, r.vy1});
    return box;
}

std::optional<size_t> DrawingLayer::pick(Point p, double aperture, const BlockLookup& lookup,
                                         const BlockBox& blockBox)
{
    if (!pickValid_) {
        std::vector<std::pair<Box, unsigned>> items;
        pickPolygons_.clear();
        std::map<std::string, bool> polygonSeen;
        for (size_t i = 0; i < records_.size(); ++i) {
            const Record& r = records_[i];
            if (r.deleted || r.section != "E" || r.is(kind::Attrib))
                continue;
            if (r.is(kind::Polygon)) {
                if (polygonSeen[r.id])
                    continue; // one pick item per polygon id: its first record
                polygonSeen[r.id] = true;
                Polygon poly = polygonOf(r.id);
                items.push_back({poly.bounds(), static_cast<unsigned>(i)});
                pickPolygons_[r.id] = std::move(poly);
                continue;
            }
            items.push_back({recordBox(i, lookup, blockBox), static_cast<unsigned>(i)});
        }
        grid_.build(items);
        pickValid_ = true;
    }
    std::optional<size_t> best;
    double bestDistance = 0, bestArea = 0;
    grid_.query(p, aperture, [&](unsigned recno) {
        const Record& r = records_[recno];
        std::optional<double> d;
        Box box;
        if (r.is(kind::Polygon)) {
            const Polygon& poly = pickPolygons_[r.id];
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
