// One drawing layer of an engine: its bound layer file, its records in memory, the key index
// over them, the record cursor, the entity numbering and the pick index.
//
// Records keep their record number (place in the file) until CommitDeletes packs the table.
// The cursor walks in key order: section, then id, then record number, so the records of one
// entity are consecutive and an INSERT is followed by its attributes. Rows marked deleted are
// skipped by every walk.
#pragma once

#include "grvocx/dxf.h"
#include "grvocx/geometry.h"
#include "grvocx/record.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace grvocx
{

struct Pen {
    int color = 7;
    int style = 1;
};

class DrawingLayer
{
  public:
    using BlockLookup = std::function<const BlockDef*(const std::string&)>;
    using BlockBox = std::function<Box(const BlockDef&)>;

    explicit DrawingLayer(int number) : number_(number) {}

    int number() const { return number_; }

    // --- file ---------------------------------------------------------------------------
    bool bound() const { return !base_.empty(); }
    const std::filesystem::path& base() const { return base_; }
    // Reads the file set and binds it; on failure the layer stays as it was.
    void bind(const std::filesystem::path& base);
    // Writes pending changes (no-op when nothing changed). Throws GrvocxError on failure.
    void flush();
    // Flushes, then forgets the file and its records.
    void unbind();
    // Binds to a fresh empty file set written at base (replacing any).
    void createFile(const std::filesystem::path& base);
    bool dirty() const { return dirty_; }
    bool indexWasRebuilt() const { return indexRebuilt_; }

    std::string displayName;
    std::map<std::string, Pen> pens; // by upper-cased named layer
    int flags = 0;
    std::map<std::string, int> entityColors; // ColorEntity overrides by id (display only)

    // --- records ------------------------------------------------------------------------
    const std::vector<Record>& records() const { return records_; }
    size_t size() const { return records_.size(); }
    // Appends a record; returns its record number (from 0). An empty id is not numbered here.
    size_t append(Record r);
    // Changes one field; keeps the key index in step when SECTION or ID change.
    void setField(size_t recno, Field f, std::string_view value);
    // Marks every record with the key for deletion; returns how many.
    size_t markDeleted(const std::string& section, const std::string& id);
    void markDeleted(size_t recno);
    // Removes marked records and renumbers the rest; the cursor stays on its record if it
    // survives, else ends.
    void commitDeletes();
    // Removes the given records at once (used when lines become a polygon).
    void removeRecords(const std::vector<size_t>& recnos);
    // The next id the engine gives an entity of this layer.
    std::string newId();
    void noteId(const std::string& id);

    // Record numbers (not deleted) of a key, in record order.
    std::vector<size_t> recordsOf(const std::string& section, const std::string& id) const;
    // The polygon kept under an id ("P" rows); empty when there is none.
    Polygon polygonOf(const std::string& id) const;
    // Highest contour number of the id's "P" rows (0 when none).
    int lastContour(const std::string& id) const;

    // --- cursor -------------------------------------------------------------------------
    // Cursor on the first record of the key ("E" alone: the first record of section E).
    bool seek(const std::string& key);
    void goTo(size_t recno);
    void next(long steps = 1);
    bool atEnd() const { return !cursor_; }
    std::optional<size_t> cursor() const { return cursor_; }

    // --- picking ------------------------------------------------------------------------
    // The record number of the entity at p: polygons on their inside, blocks on their extents,
    // lines, arcs and circles within the aperture, texts on their box.
    std::optional<size_t> pick(Point p, double aperture, const BlockLookup& lookup, const BlockBox& blockBox);
    void invalidatePicking() { pickValid_ = false; }
    // Extents of all entity records (blocks through their definition).
    Box extents(const BlockLookup& lookup, const BlockBox& blockBox) const;
    Box recordBox(size_t recno, const BlockLookup& lookup, const BlockBox& blockBox) const;

  private:
    using Key = std::pair<std::string, std::string>;
    void rebuildKeys();
    void changed();
    std::optional<size_t> firstLiveFrom(std::map<Key, std::vector<size_t>>::const_iterator it,
                                        size_t pos) const;

    int number_;
    std::filesystem::path base_;
    std::vector<Record> records_;
    std::map<Key, std::vector<size_t>> keys_;
    std::optional<size_t> cursor_;
    long nextId_ = 1;
    bool dirty_ = false;
    bool indexRebuilt_ = false;

    SpatialGrid grid_;
    bool pickValid_ = false;
    std::map<std::string, Polygon> pickPolygons_;
};

} // namespace grvocx
