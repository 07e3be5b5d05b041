// The members that choose the current drawing layer, bind it to a layer file, load DXF drawings
// into it and write pending changes.
#include "grvocx/grvocx.h"

#include "grvocx/parallel.h"

#include <exception>
#include <set>
#include <span>

namespace grvocx
{

void Grvocx::SetCurrentLayer(int layer)
{
    auto& slot = layers_[layer];
    if (!slot)
        slot = std::make_unique<DrawingLayer>(layer);
    // The engine has one record cursor: it does not wait on a layer that is left.
    if (layer != current_)
        slot->endCursor();
    current_ = layer;
}

DrawingLayer& Grvocx::current()
{
    auto it = layers_.find(current_);
    if (it == layers_.end())
        throw GrvocxError("no current drawing layer: SetCurrentLayer was not called");
    return *it->second;
}

const DrawingLayer& Grvocx::current() const
{
    auto it = layers_.find(current_);
    if (it == layers_.end())
        throw GrvocxError("no current drawing layer: SetCurrentLayer was not called");
    return *it->second;
}

void Grvocx::CreateLayerFile(const std::string& base, int /*mode*/)
{
    if (trim(base).empty())
        throw GrvocxError("CreateLayerFile needs a file name");
    current().createFile(base);
    notifyRecords();
}

void Grvocx::BindLayerFile(const std::string& base)
{
    DrawingLayer& layer = current();
    if (trim(base).empty()) {
        layer.unbind();
        notifyRecords();
        return;
    }
    layer.flush();
    layer.bind(base);
    layerBound(layer, current_);
}

namespace
{
// The name a block definition's live rows give it: the BLOCK of its header, else their id.
std::string definitionName(const std::vector<Record>& rows, std::span<const uint32_t> keyRows)
{
    std::string name;
    for (const uint32_t n : keyRows) {
        const Record& r = rows[n];
        if (r.deleted)
            continue;
        if (name.empty())
            name = r.id;
        if (r.is(kind::Block) && !r.block.empty())
            name = r.block;
    }
    return name;
}
} // namespace

void Grvocx::layerBound(DrawingLayer& layer, int number)
{
    // The definitions are found through the key index, in key order and each one's rows in
    // row order: a walk over every row for the few that define blocks would cost a sheet of a
    // million records as much as a fair part of reading it.
    const std::vector<Record>& rows = layer.records();
    std::vector<BlockDef> list;
    layer.forEachId("B", [&](const auto&, std::span<const uint32_t> keyRows) {
        BlockDef b;
        b.name = definitionName(rows, keyRows);
        for (const uint32_t n : keyRows) {
            const Record& r = rows[n];
            if (r.deleted)
                continue;
            if (r.is(kind::Block))
                b.base = {r.vx1, r.vy1};
            b.records.push_back(r);
        }
        if (!b.records.empty())
            list.push_back(std::move(b));
    });
    addBlocks(list);
    buildPickingAside(layer);
    notify([number](GrvocxObserver& o) { o.recordsChanged(number); });
}

void Grvocx::AttachLayerFiles(std::span<const LayerFileBinding> files, const std::function<void()>& meanwhile)
{
    std::set<int> listed;
    for (const auto& f : files) {
        if (trim(f.base).empty())
            throw GrvocxError("AttachLayerFiles needs a file name for layer " + std::to_string(f.layer));
        if (!listed.insert(f.layer).second)
            throw GrvocxError("AttachLayerFiles lists layer " + std::to_string(f.layer) + " twice");
    }
    std::vector<DrawingLayer*> layers;
    for (const auto& f : files) {
        auto& slot = layers_[f.layer];
        if (!slot)
            slot = std::make_unique<DrawingLayer>(f.layer);
        layers.push_back(slot.get());
    }
    // Reading a file and indexing its keys touch nothing but the layer's own rows: the files
    // are read side by side. The blocks they define go into the engine's tables one layer after
    // another, in the order listed, as binding them one by one would.
    // The work given to do meanwhile is the calling thread's: onThreads keeps the last part.
    std::vector<std::exception_ptr> errors(files.size() + 1);
    try {
        onThreads(files.size() + (meanwhile ? 1 : 0), [&](size_t t) {
            try {
                if (t == files.size()) {
                    meanwhile();
                    return;
                }
                layers[t]->flush();
                layers[t]->bind(files[t].base);
            } catch (...) {
                errors[t] = std::current_exception();
            }
        });
    } catch (...) {
        // No thread could be started for some (the system out of them): layers read by the
        // others are not the engine's yet, and none is left half bound.
        for (const auto& f : files)
            ReleaseLayer(f.layer);
        throw;
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (errors[i]) {
            for (size_t later = i + 1; later < files.size(); ++later)
                if (!errors[later])
                    ReleaseLayer(files[later].layer);
            std::rethrow_exception(errors[i]);
        }
        layerBound(*layers[i], files[i].layer);
        layers[i]->displayName = files[i].displayName;
    }
    notify([](GrvocxObserver& o) { o.displayChanged(); });
    if (errors.back())
        std::rethrow_exception(errors.back());
}

void Grvocx::ReleaseLayer(int number)
{
    const auto it = layers_.find(number);
    if (it == layers_.end())
        return;
    it->second->release();
    notify([number](GrvocxObserver& o) { o.recordsChanged(number); });
}

void Grvocx::buildPickingAside(DrawingLayer& layer)
{
    // The blocks as they are now, their boxes worked out here: the build reads them on its own
    // thread, where the engine's caches must not be filled. The definitions stay where they are
    // until the blocks change, which waits for every build first.
    auto blocks = std::make_shared<std::map<std::string, std::pair<const BlockDef*, Box>>>();
    for (const auto& [name, def] : blocks_)
        (*blocks)[name] = {&def, blockBox(def)};
    layer.buildPickingAside(
        [blocks](std::string_view name) -> const BlockDef* {
            const auto it = blocks->find(upper(trim(name)));
            return it == blocks->end() ? nullptr : it->second.first;
        },
        [blocks](const BlockDef& def) {
            const auto it = blocks->find(upper(def.name));
            return it == blocks->end() ? Box{} : it->second.second;
        });
}

void Grvocx::AttachLayerFile(const std::string& base, const std::string& displayName)
{
    BindLayerFile(base);
    current().displayName = displayName;
    notify([](GrvocxObserver& o) { o.displayChanged(); });
}

void Grvocx::LoadDrawing(const std::string& path)
{
    DrawingLayer& layer = current();
    if (!layer.bound())
        throw GrvocxError("drawing layer " + std::to_string(current_) + " has no layer file to load " + path +
                          " into");
    DxfDrawing drawing = readDxfFile(path); // throws before the layer changes
    // Definitions replace those of the same name already kept in this layer, written in either
    // case: the engine finds blocks so, and the layer read back must not bring the old one back.
    std::set<std::string> loaded;
    for (const auto& b : drawing.blocks)
        loaded.insert(upper(b.name));
    std::vector<uint32_t> replaced;
    layer.forEachId("B", [&](const auto&, std::span<const uint32_t> keyRows) {
        if (loaded.contains(upper(definitionName(layer.records(), keyRows))))
            replaced.insert(replaced.end(), keyRows.begin(), keyRows.end());
    });
    for (const uint32_t n : replaced)
        if (!layer.records()[n].deleted)
            layer.markDeleted(n);
    std::vector<size_t> stale;
    for (size_t i = 0; i < layer.size(); ++i)
        if (layer.records()[i].deleted && layer.records()[i].section == "B")
            stale.push_back(i);
    if (!stale.empty())
        layer.removeRecords(stale);
    // Each entity of the drawing gets a new id of the layer; its records follow each other.
    std::vector<Record>& rows = drawing.entities;
    std::string source;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i == 0 || rows[i].id != source) {
            source = std::move(rows[i].id);
            rows[i].id = layer.newId();
        } else {
            rows[i].id = rows[i - 1].id;
        }
    }
    // The definitions' records go before the entities, in the room the reader left for them.
    std::vector<Record> blockRows;
    for (const auto& b : drawing.blocks)
        blockRows.insert(blockRows.end(), b.records.begin(), b.records.end());
    rows.insert(rows.begin(), std::make_move_iterator(blockRows.begin()),
                std::make_move_iterator(blockRows.end()));
    layer.appendAll(std::move(rows));
    addBlocks(drawing.blocks);
    notifyRecords();
}

void Grvocx::Flush()
{
    std::string failures;
    for (auto& [n, layer] : layers_) {
        try {
            layer->flush();
        } catch (const GrvocxError& e) {
            failures += (failures.empty() ? "" : "; ") + std::string(e.what());
        }
    }
    if (!failures.empty())
        throw GrvocxError(failures);
}

void Grvocx::MarkWritten(int number)
{
    if (auto it = layers_.find(number); it != layers_.end())
        it->second->markWritten();
}

} // namespace grvocx
