// A drawing shown under the layers of a plan (its background): read once from its file and kept
// with what showing it needs at hand, so that a repaint costs what is in sight: its blocks by
// name, the box of every entity record in a spatial index (the kind the drawing layers keep),
// and its extents.
#pragma once

#include "grvocx/dxf.h"
#include "grvocx/spatial_grid.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace grvocx
{

class ReferenceDrawing
{
  public:
    explicit ReferenceDrawing(DxfDrawing drawing);
    ReferenceDrawing(const ReferenceDrawing&) = delete;
    ReferenceDrawing& operator=(const ReferenceDrawing&) = delete;

    const DxfDrawing& drawing() const { return drawing_; }
    // The block definition of that name (case ignored), or nullptr.
    const BlockDef* findBlock(const std::string& name) const;
    // Every entity record's extents; an INSERT by its block's box where it is placed.
    const Box& extents() const { return extents_; }
    // Calls visit(n) for the entity records n whose box meets the window, in file order (the
    // order of painting).
    void forEachIn(const Box& window, const std::function<void(size_t)>& visit) const;

  private:
    DxfDrawing drawing_;
    std::unordered_map<std::string, const BlockDef*> blocks_; // by upper-cased name
    SpatialGrid index_; // the box of every entity record, by its number
    Box extents_;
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
