// DXF in and out. The reader takes the subset a plan needs (LINE, ARC, CIRCLE,
// LWPOLYLINE/POLYLINE, TEXT/MTEXT, INSERT with ATTRIB, POINT, SOLID; the BLOCKS section and the
// LAYER table) and turns it into layer-file records; the writer emits DXF R12. A polyline stays
// one: its segments are marked as such in the records and written back as one POLYLINE.
#pragma once

#include "grvocx/file_io.h"
#include "grvocx/geometry.h"
#include "grvocx/record.h"
#include "grvocx/text_buffer.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace grvocx
{

struct DxfLayer {
    std::string name;
    int color = 7;
};

struct BlockDef {
    std::string name;
    Point base;
    std::vector<Record> records; // section "B", id = blockKey(name); a BLOCK header, then LINE, ..., ATTDEF
};

struct DxfDrawing {
    std::vector<DxfLayer> layers;
    std::vector<BlockDef> blocks;
    // Section "E"; each DXF entity gets its own id "1", "2", ... (the lines of a polyline share
    // one; the ATTRIB records of an INSERT follow it under its id). Its capacity leaves room
    // for the records of the blocks, which a layer keeps in front of the entities.
    std::vector<Record> entities;
};

// The ID of a block definition's "B" records: the name itself, or for a name longer than the
// ID field a fixed-length alias (the header record's BLOCK field keeps the full name).
std::string blockKey(const std::string& name);

// Tests of the export's record loop: the lengths are compared first, so a mismatch (most
// tests) costs no call.
inline bool isKind(const Record& r, std::string_view k)
{
    return std::string_view(r.kind) == k;
}
inline bool sameText(std::string_view a, std::string_view b)
{
    return std::string_view(a) == b;
}

// Throws GrvocxError naming the file and line for a DWG, a binary DXF or malformed content.
// A file is read through a window of about a megabyte, not whole.
DxfDrawing readDxfFile(const std::filesystem::path& path);
DxfDrawing readDxfText(const std::string& text, const std::string& sourceName = "DXF text");

// Takes the entity records of a drawing as the reader makes them: in file order, in batches of
// whole entities (a polyline's segments, an INSERT with its ATTRIB records), so that the
// records of a large drawing never all exist at once.
class DxfEntitySink
{
  public:
    virtual ~DxfEntitySink() = default;
    // The records may be moved from: the reader empties the batch and fills it again.
    virtual void entities(std::vector<Record>& batch) = 0;
};
// Records in one batch: about a megabyte, a batch ends at the first entity end past it.
inline constexpr size_t kDxfBatchRecords = 4096;
// The same reading, the entity records handed to sink in batches: the drawing returned holds
// the layers and the block definitions, no entities. An error after some batches were handed
// over is thrown as above.
DxfDrawing readDxfFile(const std::filesystem::path& path, DxfEntitySink& sink);
DxfDrawing readDxfText(const std::string& text, const std::string& sourceName, DxfEntitySink& sink);

// Entity records read by several threads: an ENTITIES section is cut at entity boundaries into
// runs of whole entities, each read into a sink of its own (made by part(), from any thread).
// Once the whole file is read, the sinks are handed to join() in file order, on the calling
// thread, each with what to add to its records' ids (a run numbers its entities from 1).
class DxfPartsSink
{
  public:
    using Parts = std::vector<std::pair<std::unique_ptr<DxfEntitySink>, long>>;
    virtual ~DxfPartsSink() = default;
    virtual std::unique_ptr<DxfEntitySink> part() = 0;
    virtual void join(Parts parts) = 0;
};
// Reads as readDxfFile(path, sink) does, with the same records and ids and the same error for
// a bad file (a file that the runs cannot read is read again in one piece, which names its
// first error). runBytes: the size of a run, 0 for one fitted to the file and the cores.
DxfDrawing readDxfFileInParallel(const std::filesystem::path& path, DxfPartsSink& sink, size_t runBytes = 0);

// Extents of a block definition in its own coordinates (nested blocks resolved through find).
template <class Find> Box blockExtents(const BlockDef& block, Find&& find, int depth = 0);
// Extents of one drawing record (not INSERT: see insertExtents).
Box recordExtents(const Record& r);
// What a record may ink when it is painted: recordExtents, but a text's letters taken as wide
// and as tall as a painter's font may lay them out (recordExtents takes a letter as wide as the
// text's height, enough to pick it; a W is wider). A repaint of a part of a picture finds by
// these what reaches into it.
Box inkExtents(const Record& r);
// blockExtents through inkExtents.
template <class Find> Box blockInkExtents(const BlockDef& block, Find&& find);
// Corners of a block's box placed by an INSERT record (scale VX2/VY2, rotation RAD).
Box insertExtents(const Record& insert, const Box& blockBox, Point base);

// The segments of one polyline starting at records[first] (LINE records with DESCR
// kPolylineDescr, one id, each beginning where the one before ended): its vertices, whether it
// is closed, and the index past its last segment. Nothing when records[first] is no such segment.
struct PolylineRun {
    std::vector<Point> points;
    bool closed = false;
    size_t end = 0;
};
std::optional<PolylineRun> polylineAt(const std::vector<Record>& records, size_t first);

// Writes a DXF R12 drawing: header, LTYPE/LAYER/STYLE tables, blocks, entities. The header and
// the tables come first but depend on every entity (the extents, the layers), so the entities
// are given twice: before open() they are measured, after it they are written. Written
// entities stream to the file through a buffer of about a megabyte, formatted once: the memory
// does not grow with the drawing.
class DxfWriter
{
  public:
    DxfWriter();
    ~DxfWriter();
    void addLayer(const std::string& name, int color);
    void addBlock(const BlockDef& block);
    // One entity record (not INSERT, ATTRIB).
    void addRecord(const Record& r, std::string_view layer);
    // An INSERT with its ATTRIB records; extents is its placed box for the header.
    void addInsert(const Record& insert, const std::vector<const Record*>& attributes, std::string_view layer,
                   const Box& extents);
    void addPolygon(const Polygon& polygon, std::string_view layer, int color);
    void addPolyline(const std::vector<Point>& points, bool closed, std::string_view layer, int color);
    // Starts the file through a temporary one beside path: header, tables and blocks.
    void open(const std::filesystem::path& path);
    // Ends the drawing and puts the file in place; throws GrvocxError on failure (the file
    // that was there stays as it was).
    void close();

    static std::string layerName(const std::string& name);

  private:
    bool writing() const { return out_ != nullptr; }
    void entityWritten();
    void entity(TextBuffer& out, const Record& r, std::string_view layer) const;
    void polyline(TextBuffer& out, const std::vector<Point>& points, bool closed, std::string_view layer,
                  int color) const;
    const std::string& dxfLayer(std::string_view layer) const;
    TextBuffer header() const; // up to the blocks of the BLOCKS section
    std::vector<DxfLayer> layers_;
    std::unordered_set<std::string> added_; // names given to addLayer
    std::string lastAdded_;
    TextBuffer blocks_;
    TextBuffer entities_;
    Box extents_;
    bool attributesFollow_ = false;
    // DXF names of the layers met, and the last one asked for.
    mutable std::unordered_map<std::string, std::string> dxfLayers_;
    mutable const std::pair<const std::string, std::string>* last_ = nullptr;
    std::unique_ptr<ReplacingFileWriter> out_;
};

// ---------------------------------------------------------------------------------------------

namespace detail
{
// Each block's box is worked out once per call, so that blocks inserted many times inside
// each other cost their number, not the number of their placements.
template <class Find, class Extents>
Box blockExtentsOnce(const BlockDef& block, Find& find, Extents extentsOf, int depth,
                     std::unordered_map<const BlockDef*, Box>& known)
{
    if (auto it = known.find(&block); it != known.end())
        return it->second;
    known.emplace(&block, Box{}); // a block inserting itself adds nothing more
    Box box;
    for (const auto& r : block.records) {
        if (r.is(kind::Insert)) {
            const BlockDef* inner = depth < 16 ? find(r.block) : nullptr;
            if (inner)
                box.merge(insertExtents(r, blockExtentsOnce(*inner, find, extentsOf, depth + 1, known),
                                        inner->base));
        } else if (!r.is(kind::Block)) {
            box.merge(extentsOf(r));
        }
    }
    known[&block] = box;
    return box;
}
} // namespace detail

template <class Find> Box blockExtents(const BlockDef& block, Find&& find, int depth)
{
    std::unordered_map<const BlockDef*, Box> known;
    return detail::blockExtentsOnce(block, find, recordExtents, depth, known);
}

template <class Find> Box blockInkExtents(const BlockDef& block, Find&& find)
{
    std::unordered_map<const BlockDef*, Box> known;
    return detail::blockExtentsOnce(block, find, inkExtents, 0, known);
}

} // namespace grvocx
