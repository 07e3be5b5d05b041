// A drawing shown under the layers of a plan (its background): read once from its file and kept
// with what showing it needs at hand, so that a repaint costs what is in sight: its blocks by
// name, the box of every entity record in a spatial index (the kind the drawing layers keep),
// and its extents.
//
// A background may hold millions of entity records and is only ever shown, so its entities are
// kept in a compact read-only form (56 bytes a record where a full record takes about 300 and
// eight strings): the numbers as read, the kind, layer, justification and block name as small
// numbers into tables of the names met, the texts in one pooled buffer. A record is given back
// whole on request, equal to the one the reader made. Block definitions are few and kept as
// full records.
#pragma once

#include "grvocx/dxf.h"
#include "grvocx/spatial_grid.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace grvocx
{

class ReferenceDrawing
{
  public:
    // Reads the drawing at path, its entity records taken into the compact form in batches as
    // the reader makes them (the full records of the drawing never exist at once), the
    // ENTITIES section by several threads in runs of about runBytes (0: fitted to the file).
    // Throws GrvocxError as readDxfFile does.
    static std::shared_ptr<const ReferenceDrawing> read(const std::filesystem::path& path,
                                                        size_t runBytes = 0);
    // A drawing whose entity records are given whole (section "E", ids the entity numbers).
    explicit ReferenceDrawing(DxfDrawing drawing);
    ReferenceDrawing(const ReferenceDrawing&) = delete;
    ReferenceDrawing& operator=(const ReferenceDrawing&) = delete;
    ~ReferenceDrawing();

    const std::vector<DxfLayer>& layers() const { return layers_; }
    const std::vector<BlockDef>& blocks() const { return blocks_; }
    // The block definition of that name (case ignored), or nullptr.
    const BlockDef* findBlock(std::string_view name) const;

    // Entity records, in file order.
    size_t size() const { return count_; }
    // Entity record n as the reader made it, into `into` (whose strings are reused).
    void record(size_t n, Record& into) const;
    // The same for painting: only what a painter reads (kind, numbers, colour, justification,
    // text, block name); the id, named layer, description and section are left as they were.
    void recordToPaint(size_t n, Record& into) const;
    // The block definition that the INSERT record n places (nullptr for another kind or an
    // unknown block): findBlock of its block name, looked up once.
    const BlockDef* blockOf(size_t n) const;

    // Every entity record's extents; an INSERT by its block's box where it is placed.
    const Box& extents() const { return extents_; }
    // Calls visit(n) for the entity records n whose box meets the window, in file order (the
    // order of painting). The spatial index is laid out on a thread of its own once the
    // drawing is read, so that it can be shown at once: until the index is there, the records
    // are walked, each measured as the index has it.
    void forEachIn(const Box& window, const std::function<void(size_t)>& visit) const;
    // The same, visit(n, box) told each record's box too.
    void forEachBoxIn(const Box& window, const std::function<void(size_t, const Box&)>& visit) const;
    bool indexed() const { return indexed_.load(std::memory_order_acquire); }

  private:
    class Part;
    class Joiner;
    struct Stored;
    ReferenceDrawing();
    void add(std::vector<Record>& batch);
    void push(const Stored& s);
    // The records of parts read on their own, after these, each part's ids raised by its
    // offset; the parts are emptied.
    void append(const std::vector<std::pair<ReferenceDrawing*, long>>& parts);
    void finish(DxfDrawing&& drawing);          // blocks, layers, then the boxes and the index
    Box boxOf(size_t n, Record& scratch) const; // scratch: a record reused
    // forEachBoxIn; without boxes the visit is handed the index's box unread (its memory is
    // not asked for ahead).
    void visitIn(const Box& window, bool boxes, const std::function<void(size_t, const Box&)>& visit) const;
    const Stored& stored(size_t n) const;
    std::string_view pooled(uint32_t at) const;
    uint32_t pool(std::string_view text);

    std::vector<DxfLayer> layers_;
    std::vector<BlockDef> blocks_;
    std::unordered_map<std::string, const BlockDef*> blockByName_; // by upper-cased name

    // The compact records in chunks that never move (no copy while a large drawing grows),
    // each with the number of its first record.
    std::vector<std::unique_ptr<Stored[]>> chunks_;
    std::vector<size_t> starts_;
    size_t count_ = 0;
    std::string pool_; // texts, each after a byte of its length
    // Names met, each kept once: kinds, justifications, layers, block names of INSERTs.
    struct Names {
        std::vector<std::string> names;
        std::unordered_map<std::string, uint32_t> index;
        uint32_t last = UINT32_MAX;
        uint32_t of(std::string_view name);
    };
    Names kinds_, justs_, layerNames_, blockNames_;
    std::vector<const BlockDef*> blockOfName_; // by index in blockNames_
    uint32_t insertKind_ = UINT32_MAX;         // INSERT in kinds_

    std::vector<Box> blockBoxes_; // by index in blockNames_
    Box extents_;
    SpatialGrid index_; // the box of every entity record, by its number
    std::atomic<bool> indexed_{false};
    std::jthread indexer_; // lays out index_; ends before it goes
};

// When and how big a file was: a file read before is read again only when this changed.
struct FileStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written{};
    bool operator==(const FileStamp&) const = default;
};
// The stamp of the file now; nothing when it cannot be looked at.
std::optional<FileStamp> fileStamp(const std::filesystem::path& path);

} // namespace grvocx
