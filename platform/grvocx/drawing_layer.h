// One drawing layer of an engine: its bound layer file, its records in memory, the key index
// over them, the record cursor, the entity numbering and the pick index.
//
// Records keep their record number (place in the file) until CommitDeletes packs the table.
// The cursor walks in key order: section, then id, then record number, so the records of one
// entity are consecutive and an INSERT is followed by its attributes. Rows marked deleted are
// skipped by every walk.
//
// Edits cost what they touch, whatever the size of the layer: CommitDeletes and removeRecords
// leave the rows in place as dropped rows, so no index has to be renumbered; the table is
// packed when the program looks at it whole (records(), record numbers, writing the file).
// Inside the engine rows are addressed by their place in rows(), dropped rows included
// (recordsOf, cursor, pick). Indexes kept beside the layer (the pick index here, the view's
// prepared drawing) follow the edits through changesSince: the ids whose rows changed.
#pragma once

#include "grvocx/dxf.h"
#include "grvocx/geometry.h"
#include "grvocx/layer_file.h"
#include "grvocx/record.h"
#include "grvocx/spatial_grid.h"

#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace grvocx
{

struct Pen {
    int color = 7;
    int style = 1;
    bool operator==(const Pen&) const = default;
};

class DrawingLayer
{
  public:
    using BlockLookup = std::function<const BlockDef*(std::string_view)>;
    using BlockBox = std::function<Box(const BlockDef&)>;

    explicit DrawingLayer(int number);
    ~DrawingLayer();
    DrawingLayer(const DrawingLayer&) = delete;
    DrawingLayer& operator=(const DrawingLayer&) = delete;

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
    // Forgets the file and its records without writing them: for a layer whose content is
    // thrown away with its binding. Touches no file, so no file can make it fail.
    void release();
    // Binds to a fresh empty file set written at base (replacing any).
    void createFile(const std::filesystem::path& base);
    bool dirty() const { return dirty_; }
    // The file set holds what the layer holds, written by someone else: its table holds the
    // rows in their places, dropped ones marked deleted.
    void markWritten();
    // The changes since the table was read or written, as an edit of it in place (the rows
    // changed since, at their numbers, and the rows added, dropped ones marked deleted), while
    // the rows keep the places they have in the table; nothing once they were renumbered
    // (packed), the changed rows are many or the deleted records the table would hold pass a
    // quarter of the live ones (and a few): the table is then written whole, without them.
    std::optional<TableEdit> editSinceWritten() const;
    bool indexWasRebuilt() const { return indexRebuilt_; }

    std::string displayName;
    std::map<std::string, Pen> pens; // by upper-cased named layer
    int flags = 0;
    // A guide (a grid drawn over the window shown) is drawn but is no part of the drawing's
    // extents: fitting the view to the drawing must not fit it to the guide.
    bool guide = false;
    std::map<std::string, int> entityColors; // ColorEntity overrides by id (display only)

    // --- records ------------------------------------------------------------------------
    // The table as the file holds it: packs dropped rows away first (see above).
    const std::vector<Record>& records() const;
    // The records not dropped (marked ones included).
    size_t size() const { return rows_.size() - dropped_; }
    // Every row, dropped ones included (they are marked deleted); row numbers stay until the
    // table is packed.
    const std::vector<Record>& rows() const { return rows_; }
    const Record& row(size_t n) const { return rows_[n]; }
    // Packs dropped rows away; rows are numbered again (indexes kept beside follow).
    void pack() const;
    // Appends a record; returns its row. An empty id is not numbered here.
    size_t append(Record r);
    // Appends the records as append does one by one, the table grown once (an import). When
    // `records` has room for the rows kept already, they move in front of it and it becomes
    // the table: a large drawing is never held twice.
    void appendAll(std::vector<Record> records);
    // Throws GrvocxError for a coordinate that is not finite: it could be written but never
    // read back.
    static void checkCoordinates(const Record& r);
    // The row of the entity the engine added last (LastRecordNumber); it follows packing.
    void noteAdded(size_t row) { lastAdded_ = row; }
    std::optional<size_t> lastAdded() const { return lastAdded_; }
    // Changes one field; keeps the key index in step when SECTION or ID change.
    void setField(size_t recno, Field f, std::string_view value);
    // Marks every record with the key for deletion; returns how many.
    size_t markDeleted(const std::string& section, const std::string& id);
    void markDeleted(size_t recno);
    // Drops the marked records; the cursor stays on its record if it survives, else ends.
    void commitDeletes();
    // Drops the given rows at once (used when lines become a polygon).
    void removeRecords(const std::vector<size_t>& recnos);
    // The next id the engine gives an entity of this layer.
    std::string newId();
    void noteId(std::string_view id);

    // True when a live record of the section is kept ("B": block definitions).
    bool holdsSection(const std::string& section) const;
    // Every row of a key, deleted ones included (dropped ones not), in row order. Valid until
    // the rows or their keys change.
    std::span<const uint32_t> keyRows(std::string_view section, std::string_view id) const;
    // Rows (not deleted) of a key, in row order.
    std::vector<size_t> recordsOf(std::string_view section, std::string_view id) const;
    // Calls visit(id, rows) for every id of the section, in key order, with its rows (deleted
    // ones included, dropped ones not): what is drawn on a large layer is told by its entities,
    // a fraction of its rows.
    template <class Visit> void forEachId(std::string_view section, Visit visit) const
    {
        for (KeyWalk w = walkFrom({section, ""}); auto g = walkAt(w); walkOn(w)) {
            if (g->section != section)
                return;
            visit(g->id, g->rows);
        }
    }
    // The polygon kept under an id ("P" rows); empty when there is none.
    Polygon polygonOf(std::string_view id) const;
    // Highest contour number of the id's "P" rows (0 when none).
    int lastContour(const std::string& id) const;

    // --- cursor -------------------------------------------------------------------------
    // Cursor on the first record of the key ("E" alone: the first record of section E).
    bool seek(const std::string& key);
    void goTo(size_t recno);
    void endCursor() { cursor_.reset(); }
    void next(long steps = 1);
    bool atEnd() const { return !cursor_; }
    std::optional<size_t> cursor() const { return cursor_; }

    // --- picking ------------------------------------------------------------------------
    // The record number of the entity at p: polygons on their inside, blocks on their extents,
    // lines, arcs and circles within the aperture, texts on their box.
    std::optional<size_t> pick(Point p, double aperture, const BlockLookup& lookup, const BlockBox& blockBox);
    // Builds the pick index of the rows as they are now on a thread of its own, so that the
    // first pick after a large layer is opened does not build it: the plan goes on opening
    // meanwhile. The lookups are called on that thread and must be safe there. Every call that
    // changes the rows, or picks, waits for the build first; so does the layer's end.
    void buildPickingAside(BlockLookup lookup, BlockBox blockBox);
    void awaitIndexes() const;
    // Everything derived from the rows is to be built again (block definitions changed).
    void invalidateIndexes() { restart(); }
    // Extents of all entity records (blocks through their definition). They are kept until the
    // rows change or the indexes are to be built again: block definitions change only through
    // invalidateIndexes, and the lookups are always those of the layer's own engine. While the
    // pick index built aside stands where the rows stand, they are those it measured, waited
    // for until it measured them (not until its grid is laid out); else a large layer is
    // measured by a few threads: the lookups are called on them, one call at a time.
    Box extents(const BlockLookup& lookup, const BlockBox& blockBox) const;
    Box recordBox(size_t recno, const BlockLookup& lookup, const BlockBox& blockBox) const;

    // --- following the edits ------------------------------------------------------------
    // Where an index kept beside the layer stands. A fresh stamp stands nowhere.
    struct Stamp {
        uint64_t epoch = 0;
        size_t seen = 0, dropsSeen = 0;
    };
    // The ids whose rows were added, changed or dropped since the stamp (an id may come more
    // than once) and the rows dropped since (they have left their key), and moves the stamp
    // on. False when the index must be built again from all rows: the first time, after the
    // rows were read or packed, or when the edits were too many to keep.
    bool changesSince(Stamp& stamp, std::vector<std::string>& ids, std::vector<size_t>& dropped) const;

  private:
    using Key = std::pair<std::string, std::string>;
    struct KeyView {
        std::string_view section, id;
    };
    // Section, then id, byte by byte: the order of the index file.
    struct KeyOrder {
        using is_transparent = void;
        static KeyView view(const Key& k) { return {k.first, k.second}; }
        static KeyView view(KeyView k) { return k; }
        template <class A, class B> bool operator()(const A& a, const B& b) const
        {
            const KeyView x = view(a), y = view(b);
            if (const int c = x.section.compare(y.section))
                return c < 0;
            return x.id < y.id;
        }
    };
    // The rows of a key moved out of the flat index: they alone tell the key's rows from then
    // on. An emptied key that hides a flat key stays, so that the flat key stays hidden.
    struct Moved {
        std::vector<uint32_t> rows;
        bool hidesFlat = false;
    };
    using Overlay = std::map<Key, Moved, KeyOrder>;
    // One key and its rows as a walk meets them.
    struct KeyGroup {
        std::string_view section;
        std::string_view id;
        std::span<const uint32_t> rows;
    };
    // A place in key order over the flat index and the overlay together.
    struct KeyWalk {
        size_t flat;
        Overlay::const_iterator moved;
    };
    KeyWalk walkFrom(KeyView from) const;
    std::optional<KeyGroup> walkAt(const KeyWalk& w) const;
    void walkOn(KeyWalk& w) const;
    size_t flatKeys() const { return flatStarts_.empty() ? 0 : flatStarts_.size() - 1; }
    bool flatHidden(size_t key) const
    {
        return !hidden_.empty() && hidden_.count(static_cast<uint32_t>(key));
    }
    KeyView flatKey(size_t key) const;
    // The first flat key not before k.
    size_t flatLowerBound(KeyView k) const;
    // The rows of a key, to be changed: the key moves to the overlay first.
    std::vector<uint32_t>& movedRows(KeyView k);
    void leaveKey(KeyView k, size_t row);
    // The flat index made again from the keys as they stand (their rows renumbered through
    // `to`, rows mapped to kGone left out), the overlay emptied.
    void flatten(const std::vector<size_t>* to = nullptr) const;
    // Flattens once the overlay outgrows what a walk should merge in.
    void flattenWhenLarge() const;
    // The key index, the ids in use and the marked rows of the rows, given them in key order
    // (when the order given does not cover them, it is made here).
    void indexRows(std::vector<uint32_t> keyOrder);
    void added(size_t row);
    void restart() const;
    // Where the rows stand now: any edit or rebuild moves it.
    bool standsAt(const Stamp& s) const
    {
        return s.epoch == epoch_ && s.seen == journal_.size() && s.dropsSeen == droppedRows_.size();
    }
    void touched(std::string_view id);
    void drop(size_t row);
    void syncPicking(const BlockLookup& lookup, const BlockBox& blockBox);
    // The pick index built anew from every row. The extents come from the same boxes: they are
    // given to `measured` once the rows are measured, before the grid is laid out.
    void buildPicking(const BlockLookup& lookup, const BlockBox& blockBox,
                      const std::function<void(const Box&)>& measured = {});
    void pickEntity(const std::string& id, const BlockLookup& lookup, const BlockBox& blockBox);
    // The first row not deleted from the pos-th row of the walk's key on, in key order.
    std::optional<size_t> firstLiveFrom(KeyWalk w, size_t pos) const;

    int number_;
    std::filesystem::path base_;
    // Packing renumbers rows, which the const records() may do: the rows and what points at
    // them are mutable.
    mutable std::vector<Record> rows_;
    // The key index. The rows as read or packed, in key order, and where each key's rows begin
    // (then their end): a key costs two numbers, not a node with copies of its strings, and is
    // found by binary search over the rows' own section and id. Keys whose rows were added,
    // dropped or given another key since are in the overlay; a flat key moved there is hidden,
    // its key then kept by the overlay (its first row may have another key now).
    mutable std::vector<uint32_t> flatRows_;
    mutable std::vector<uint32_t> flatStarts_;
    mutable Overlay moved_;
    mutable std::unordered_map<uint32_t, const Key*> hidden_; // flat key -> its key in moved_
    mutable std::vector<size_t> droppedRows_;                 // since the last packing, in order
    mutable std::optional<size_t> cursor_;
    mutable std::optional<size_t> lastAdded_;
    mutable std::vector<char> dropFlags_; // by row
    mutable size_t dropped_ = 0;
    mutable std::vector<size_t> marked_; // rows marked deleted, dropped at commitDeletes
    long nextId_ = 1;
    bool dirty_ = false;
    bool indexRebuilt_ = false;
    // The rows as the table holds them: while inStep_, row n is record n of the table, which
    // holds fileRows_ records; the rows below fileRows_ changed since are listed.
    void inStepWithFile() const;
    void changedInFile(size_t row) const;
    mutable bool inStep_ = false;
    mutable size_t fileRows_ = 0;
    mutable std::vector<size_t> changedFileRows_;

    mutable uint64_t epoch_;
    mutable std::vector<std::string> journal_;             // ids changed in this epoch, in order
    mutable std::optional<std::pair<Stamp, Box>> extents_; // as computed at that stamp
    // The extents the pick index built aside measures, given on its thread as soon as they are
    // known (nothing when it failed first), and where the rows stood when it began.
    std::shared_future<std::optional<Box>> extentsAside_;
    Stamp extentsAsideStamp_;

    SpatialGrid grid_;
    Stamp pickStamp_;
    mutable std::future<void> picking_;        // the pick index being built aside
    std::vector<SpatialGrid::Slot> pickSlots_; // by row
    std::map<std::string, Polygon> pickPolygons_;
};

} // namespace grvocx
