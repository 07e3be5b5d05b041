#include "grvocx/grvocx.h"

#include "grvocx/device_handle.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <numbers>

namespace grvocx
{

namespace
{

constexpr double kDegree = std::numbers::pi / 180;

Box drawingExtents(const DxfDrawing& d)
{
    std::map<std::string, const BlockDef*> blocks;
    for (const auto& b : d.blocks)
        blocks[upper(b.name)] = &b;
    auto find = [&](const std::string& name) -> const BlockDef* {
        auto it = blocks.find(upper(name));
        return it == blocks.end() ? nullptr : it->second;
    };
    Box box;
    for (const auto& r : d.entities) {
        if (r.is(kind::Insert)) {
            const BlockDef* b = find(r.block);
            box.merge(b ? insertExtents(r, blockExtents(*b, find), b->base) : recordExtents(r));
        } else {
            box.merge(recordExtents(r));
        }
    }
    return box;
}

std::string dxfLayerOf(const Record& r, const DrawingLayer& layer)
{
    if (!r.layer.empty() && r.layer != "0")
        return r.layer;
    return layer.displayName.empty() ? "LAYER" + std::to_string(layer.number()) : layer.displayName;
}

} // namespace

std::array<Rgb, 256> defaultPalette()
{
    std::array<Rgb, 256> p{};
    const Rgb base[10] = {{0, 0, 0},   {255, 0, 0},   {255, 255, 0},   {0, 255, 0},     {0, 255, 255},
                          {0, 0, 255}, {255, 0, 255}, {255, 255, 255}, {128, 128, 128}, {192, 192, 192}};
    for (int i = 0; i < 10; ++i)
        p[i] = base[i];
    // 10..249: hues in 24 steps at ten shades; 250..255: greys.
    for (int i = 10; i < 250; ++i) {
        const int hue = (i - 10) / 10, shade = (i - 10) % 10;
        const double h = hue * 15.0 * kDegree;
        const double v = 1.0 - shade * 0.08;
        auto channel = [&](double offset) {
            return static_cast<int>(std::lround(255 * v * (0.5 + 0.5 * std::cos(h - offset))));
        };
        p[i] = {channel(0), channel(2 * std::numbers::pi / 3), channel(4 * std::numbers::pi / 3)};
    }
    for (int i = 250; i < 256; ++i) {
        const int g = 51 + (i - 250) * 40;
        p[i] = {g, g, g};
    }
    return p;
}

Grvocx::Grvocx() : palette_(defaultPalette())
{
    penWidths_.fill(1.0);
}

Grvocx::~Grvocx()
{
    detachDevice(*this); // a handle passed on must not reach a destroyed engine
    try {
        Flush();
    } catch (const std::exception& e) {
        const std::string message = std::string("drawing changes were not saved: ") + e.what();
        notify([&](GrvocxObserver& o) { o.writeFailed(message); });
        std::cerr << message << '\n';
    }
}

// --- files ----------------------------------------------------------------------------------

void Grvocx::NewDrawing()
{
    Flush(); // a failure leaves everything in place, so nothing is lost
    layers_.clear();
    current_ = 0;
    found_ = false;
    lastAdded_ = -1;
    blocks_.clear();
    blockBoxes_.clear();
    references_.clear();
    namedVisible_.clear();
    geometries_.clear();
    drawingHandles_.clear();
    palette_ = defaultPalette();
    penWidths_.fill(1.0);
    usePenWidths_ = false;
    writeLayerName_ = "0";
    notify([](GrvocxObserver& o) { o.screenCleared(); });
    notify([](GrvocxObserver& o) { o.recordsChanged(-1); });
}

void Grvocx::SetCurrentLayer(int layer)
{
    auto& slot = layers_[layer];
    if (!slot)
        slot = std::make_unique<DrawingLayer>(layer);
    // The engine has one record cursor: it does not wait on a layer that is left.
    if (layer != current_)
        slot->goTo(slot->size());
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
    std::map<std::string, BlockDef> defs;
    for (const auto& r : layer.records())
        if (r.section == "B" && !r.deleted) {
            BlockDef& b = defs[r.id];
            if (b.name.empty())
                b.name = r.id;
            if (r.is(kind::Block)) {
                b.base = {r.vx1, r.vy1};
                if (!r.block.empty())
                    b.name = r.block;
            }
            b.records.push_back(r);
        }
    std::vector<BlockDef> list;
    for (auto& [name, b] : defs)
        list.push_back(std::move(b));
    addBlocks(list);
    notifyRecords();
}

void Grvocx::AttachLayerFile(const std::string& base, const std::string& displayName)
{
    BindLayerFile(base);
    current().displayName = displayName;
    notify([](GrvocxObserver& o) { o.displayChanged(); });
}

void Grvocx::addBlocks(const std::vector<BlockDef>& blocks)
{
    for (const auto& b : blocks)
        blocks_[upper(b.name)] = b;
    blockBoxes_.clear();
    for (auto& [n, l] : layers_)
        l->invalidatePicking();
}

void Grvocx::LoadDrawing(const std::string& path)
{
    DrawingLayer& layer = current();
    if (!layer.bound())
        throw GrvocxError("drawing layer " + std::to_string(current_) + " has no layer file to load " + path +
                          " into");
    DxfDrawing drawing = readDxfFile(path); // throws before the layer changes
    // Definitions replace those of the same name already kept in this layer.
    for (const auto& b : drawing.blocks)
        for (size_t n : layer.recordsOf("B", blockKey(b.name)))
            layer.markDeleted(n);
    std::vector<size_t> stale;
    for (size_t i = 0; i < layer.size(); ++i)
        if (layer.records()[i].deleted && layer.records()[i].section == "B")
            stale.push_back(i);
    if (!stale.empty())
        layer.removeRecords(stale);
    for (const auto& b : drawing.blocks)
        for (const auto& r : b.records)
            layer.append(r);
    std::map<std::string, std::string> ids;
    for (auto& r : drawing.entities) {
        auto [it, inserted] = ids.try_emplace(r.id);
        if (inserted)
            it->second = layer.newId();
        r.id = it->second;
        layer.append(std::move(r));
    }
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

// --- settings ---------------------------------------------------------------------------------

void Grvocx::SetLayerPen(const std::string& namedLayer, int color, int style)
{
    current().pens[upper(trim(namedLayer))] = {color, style};
    notify([](GrvocxObserver& o) { o.displayChanged(); });
}

void Grvocx::SetLayerFlags(int flags)
{
    current().flags = flags;
}

void Grvocx::SetBackgroundColor(int r, int g, int b)
{
    background_ = {std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255)};
    notify([](GrvocxObserver& o) { o.displayChanged(); });
}

void Grvocx::SetPaletteColor(int index, int r, int g, int b)
{
    if (index < 0 || index > 255)
        throw GrvocxError("palette index " + std::to_string(index) + " is outside 0 to 255");
    palette_[index] = {std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255)};
    notify([](GrvocxObserver& o) { o.displayChanged(); });
}

Rgb Grvocx::paletteColor(int index) const
{
    return index >= 0 && index < 256 ? palette_[index] : palette_[7];
}

void Grvocx::GetPenColor(int pen, int& r, int& g, int& b) const
{
    const Rgb c = paletteColor(pen);
    r = c.r, g = c.g, b = c.b;
}

void Grvocx::SetPenWidth(int pen, double width)
{
    if (pen < 0 || pen > 255)
        throw GrvocxError("pen " + std::to_string(pen) + " is outside 0 to 255");
    penWidths_[pen] = width;
}

double Grvocx::penWidth(int pen) const
{
    return pen >= 0 && pen < 256 ? penWidths_[pen] : 1.0;
}

void Grvocx::SetUnitLimits(double a, double b, double c, double d, double e, double f, double g, double h)
{
    unitLimits_ = {a, b, c, d, e, f, g, h};
}

// --- named layers -------------------------------------------------------------------------------

void Grvocx::ShowNamedLayer(const std::string& name, int visible)
{
    namedVisible_[upper(trim(name))] = visible != 0;
    notify([](GrvocxObserver& o) { o.displayChanged(); });
}

bool Grvocx::IsNamedLayerVisible(const std::string& name) const
{
    auto it = namedVisible_.find(upper(trim(name)));
    return it == namedVisible_.end() || it->second;
}

void Grvocx::ClearNamedLayer(const std::string& name)
{
    references_.erase(upper(trim(name)));
    notify([](GrvocxObserver& o) { o.displayChanged(); });
}

void Grvocx::AttachReferenceDrawing(const std::string&, const std::string& path, const std::string& name,
                                    int colorIndex)
{
    Reference ref{trim(name), path, colorIndex, readDxfFile(path)};
    references_[upper(ref.name)] = std::move(ref);
    notify([](GrvocxObserver& o) { o.displayChanged(); });
}

void Grvocx::UpdateNamedLayer(const std::string& name)
{
    auto it = references_.find(upper(trim(name)));
    if (it == references_.end())
        return;
    it->second.drawing = readDxfFile(it->second.path);
    notify([](GrvocxObserver& o) { o.displayChanged(); });
}

const Grvocx::Reference* Grvocx::reference(const std::string& name) const
{
    auto it = references_.find(upper(trim(name)));
    return it == references_.end() ? nullptr : &it->second;
}

int Grvocx::OpenDrawingHandle(const std::string& path)
{
    const Box box = drawingExtents(readDxfFile(path));
    drawingHandles_[nextDrawingHandle_] = box.empty() ? Box{0, 0, 0, 0} : box;
    return nextDrawingHandle_++;
}

void Grvocx::GetDrawingMaxPoint(int handle, double& x, double& y) const
{
    auto it = drawingHandles_.find(handle);
    if (it == drawingHandles_.end())
        throw GrvocxError("unknown drawing handle " + std::to_string(handle));
    x = it->second.maxX, y = it->second.maxY;
}

void Grvocx::GetDrawingMinPoint(int handle, double& x, double& y) const
{
    auto it = drawingHandles_.find(handle);
    if (it == drawingHandles_.end())
        throw GrvocxError("unknown drawing handle " + std::to_string(handle));
    x = it->second.minX, y = it->second.minY;
}

// --- records ------------------------------------------------------------------------------------

const BlockDef* Grvocx::findBlock(const std::string& name) const
{
    auto it = blocks_.find(upper(trim(name)));
    return it == blocks_.end() ? nullptr : &it->second;
}

Box Grvocx::blockBox(const BlockDef& block) const
{
    const std::string key = upper(block.name);
    if (auto it = blockBoxes_.find(key); it != blockBoxes_.end())
        return it->second;
    const Box box = blockExtents(block, [this](const std::string& n) { return findBlock(n); });
    blockBoxes_[key] = box;
    return box;
}

void Grvocx::notifyRecords()
{
    const int layer = current_;
    notify([&](GrvocxObserver& o) { o.recordsChanged(layer); });
}

void Grvocx::SeekEntity(const std::string& key)
{
    DrawingLayer& layer = current();
    if (!layer.bound())
        throw GrvocxError("drawing layer " + std::to_string(current_) + " has no layer file");
    found_ = layer.seek(key);
}

void Grvocx::PickEntity(double& x, double& y, int)
{
    DrawingLayer& layer = current();
    if (!layer.bound())
        throw GrvocxError("drawing layer " + std::to_string(current_) + " has no layer file");
    auto hit = layer.pick(
        {x, y}, aperture_, [this](const std::string& n) { return findBlock(n); },
        [this](const BlockDef& b) { return blockBox(b); });
    layer.goTo(hit ? *hit : layer.size());
    found_ = hit.has_value();
}

const Record& Grvocx::cursorRecord() const
{
    const DrawingLayer& layer = current();
    if (!layer.cursor())
        throw GrvocxError("no current record on drawing layer " + std::to_string(current_) +
                          " (the last seek found nothing or the records have ended)");
    return layer.records()[*layer.cursor()];
}

std::string Grvocx::GetEntityId() const
{
    const DrawingLayer& layer = current();
    return layer.cursor() ? layer.records()[*layer.cursor()].id : std::string();
}

std::string Grvocx::GetField(const std::string& name) const
{
    auto f = fieldByName(name);
    if (!f)
        throw GrvocxError("unknown field \"" + name + "\"");
    return cursorRecord().get(*f);
}

void Grvocx::SetField(const std::string& name, const std::string& value)
{
    auto f = fieldByName(name);
    if (!f)
        throw GrvocxError("unknown field \"" + name + "\"");
    cursorRecord();
    current().setField(*current().cursor(), *f, value);
    notifyRecords();
}

void Grvocx::NextRecord(int steps)
{
    current().next(steps);
}

bool Grvocx::EndOfRecords() const
{
    return current().atEnd();
}

void Grvocx::ColorEntity(const std::string& id, int color)
{
    DrawingLayer& layer = current();
    const std::string key = trim(id);
    if (color == kColorByLayer)
        layer.entityColors.erase(key);
    else
        layer.entityColors[key] = color;
    const int n = current_;
    notify([&](GrvocxObserver& o) { o.entityColored(n, key, color); });
}

void Grvocx::DeleteEntity(const std::string& section, const std::string& id)
{
    DrawingLayer& layer = current();
    const std::string s = upper(trim(section)), key = trim(id);
    layer.markDeleted(s, key);
    if (s == "E")
        layer.markDeleted("P", key);
    notifyRecords();
}

void Grvocx::CommitDeletes()
{
    current().commitDeletes();
    notifyRecords();
}

size_t Grvocx::add(Record r)
{
    DrawingLayer& layer = current();
    if (!layer.bound())
        throw GrvocxError("drawing layer " + std::to_string(current_) + " has no layer file");
    r.id = trim(r.id);
    if (r.id.empty())
        r.id = layer.newId();
    if (r.id.size() > 20)
        throw GrvocxError("entity id \"" + r.id + "\" is longer than 20 characters");
    const size_t n = layer.append(std::move(r));
    layer.goTo(n);
    lastAdded_ = static_cast<long>(n);
    return n;
}

void Grvocx::AddLine(const std::string& id, double x1, double y1, double x2, double y2)
{
    Record r;
    r.id = id;
    r.kind = r.descr = kind::Line;
    r.vx1 = x1, r.vy1 = y1, r.vx2 = x2, r.vy2 = y2;
    add(std::move(r));
    notifyRecords();
}

void Grvocx::AddText(const std::string& id, double x, double y, const std::string& justification,
                     double height, double widthFactor, double angle, const std::string& text)
{
    Record r;
    r.id = id;
    r.kind = r.descr = kind::Text;
    r.vx1 = x, r.vy1 = y, r.vx2 = height, r.vy2 = widthFactor, r.rad = angle;
    r.set(Field::Just, justification);
    r.set(Field::Text, text);
    add(std::move(r));
    notifyRecords();
}

void Grvocx::InsertBlock(const std::string& id, const std::string& block, double x, double y, double scaleX,
                         double scaleY, double angle, const std::string& text)
{
    const BlockDef* def = findBlock(block);
    if (!def)
        throw GrvocxError("block \"" + block + "\" is not defined (load the block library first)");
    DrawingLayer& layer = current();
    if (!layer.bound())
        throw GrvocxError("drawing layer " + std::to_string(current_) + " has no layer file");
    Record ins;
    ins.id = trim(id).empty() ? layer.newId() : trim(id);
    ins.kind = ins.descr = kind::Insert;
    ins.block = def->name;
    ins.vx1 = x, ins.vy1 = y, ins.vx2 = scaleX, ins.vy2 = scaleY, ins.rad = angle;
    ins.set(Field::Text, text);
    std::vector<Record> group{ins};
    const double c = std::cos(angle * kDegree), s = std::sin(angle * kDegree);
    for (const auto& d : def->records) {
        if (!d.is(kind::Attdef))
            continue;
        Record a;
        a.id = ins.id;
        a.kind = kind::Attrib;
        a.descr = d.descr;
        a.text = d.text;
        a.block = def->name;
        a.layer = d.layer;
        a.color = d.color;
        const double dx = (d.vx1 - def->base.x) * scaleX, dy = (d.vy1 - def->base.y) * scaleY;
        a.vx1 = x + dx * c - dy * s;
        a.vy1 = y + dx * s + dy * c;
        a.vx2 = d.vx2 * std::abs(scaleY);
        a.vy2 = d.vy2;
        a.rad = d.rad + angle;
        group.push_back(std::move(a));
    }
    // All or nothing: an INSERT must never be left without its attributes.
    for (const auto& r : group)
        for (double v : {r.vx1, r.vy1, r.vx2, r.vy2, r.rad})
            if (!std::isfinite(v))
                throw GrvocxError("block \"" + block + "\": insertion point, scale and angle must be finite");
    const size_t n = add(std::move(group.front()));
    for (size_t i = 1; i < group.size(); ++i)
        layer.append(std::move(group[i]));
    layer.goTo(n);
    notifyRecords();
}

void Grvocx::ClosePolygon(std::string& id)
{
    DrawingLayer& layer = current();
    const std::string key = trim(id);
    std::vector<size_t> lines;
    EntityGeometry chain;
    for (size_t n : layer.recordsOf("E", key))
        if (layer.records()[n].is(kind::Line)) {
            lines.push_back(n);
            chain.records.push_back(layer.records()[n]);
        }
    if (lines.empty())
        throw GrvocxError("no lines with id \"" + key + "\" to close into a polygon");
    const std::vector<Point> ring = chainToRing(chain.polyline());
    if (ring.size() < 3)
        throw GrvocxError("the lines of id \"" + key + "\" give fewer than three vertices");
    const std::string namedLayer = chain.records.front().layer;
    layer.removeRecords(lines);
    Polygon poly;
    poly.contours.push_back({ring, ContourKind::Outer});
    EntityGeometry g = EntityGeometry::fromPolygon(poly);
    for (auto& r : g.records)
        r.layer = namedLayer;
    writeEntity(key, g, nullptr);
    id = key;
}

void Grvocx::CloseChain(const std::string& id)
{
    std::string copy = id;
    ClosePolygon(copy);
}

void Grvocx::AddPolygonVertex(const std::string& id, int mode, double x, double y)
{
    DrawingLayer& layer = current();
    const std::string key = trim(id);
    std::optional<size_t> head;
    for (size_t n : layer.recordsOf("E", key))
        if (layer.records()[n].is(kind::Polygon)) {
            head = n;
            break;
        }
    if (!head)
        throw GrvocxError("no polygon with id \"" + key + "\" on drawing layer " + std::to_string(current_));
    if (mode == 1) {
        Record v;
        v.section = "P";
        v.id = key;
        v.kind = v.descr = kind::Vertex;
        v.vx1 = x, v.vy1 = y;
        v.vx2 = std::max(1, layer.lastContour(key));
        v.vy2 = static_cast<int>(ContourKind::Outer);
        v.layer = layer.records()[*head].layer;
        layer.append(std::move(v));
    } else if (mode == 2) {
        layer.setField(*head, Field::Vy2, formatNumber(polygonArea(layer.polygonOf(key))));
    } else {
        throw GrvocxError("AddPolygonVertex mode " + std::to_string(mode) +
                          " is not known (1 add, 2 measure)");
    }
    layer.goTo(*head);
    notifyRecords();
}

std::optional<EntityGeometry> Grvocx::LoadEntity(const std::string& id) const
{
    const DrawingLayer& layer = current();
    const std::string key = trim(id);
    EntityGeometry g;
    for (const char* section : {"E", "P"})
        for (size_t n : layer.recordsOf(section, key))
            g.records.push_back(layer.records()[n]);
    if (g.empty())
        return std::nullopt;
    return g;
}

void Grvocx::WriteEntity(const std::string& id, const EntityGeometry& geometry)
{
    writeEntity(id, geometry, &writeLayerName_);
}

void Grvocx::writeEntity(const std::string& id, const EntityGeometry& geometry, const std::string* namedLayer)
{
    DrawingLayer& layer = current();
    if (!layer.bound())
        throw GrvocxError("drawing layer " + std::to_string(current_) + " has no layer file");
    std::string key = trim(id);
    if (key.empty())
        key = layer.newId();
    // All or nothing: check every record before the first is written.
    if (key.size() > 20)
        throw GrvocxError("entity id \"" + key + "\" is longer than 20 characters");
    for (const auto& r : geometry.records)
        for (double v : {r.vx1, r.vy1, r.vx2, r.vy2, r.rad})
            if (!std::isfinite(v))
                throw GrvocxError("entity \"" + key + "\": coordinates must be finite numbers");
    // A polygon written under an id that already has one adds its rings to it.
    std::optional<size_t> polygonHead;
    for (size_t n : layer.recordsOf("E", key))
        if (layer.records()[n].is(kind::Polygon)) {
            polygonHead = n;
            break;
        }
    const int contourOffset = layer.lastContour(key);
    std::optional<size_t> first;
    for (const auto& src : geometry.records) {
        Record r = src;
        r.id = key;
        r.deleted = false;
        if (namedLayer)
            r.layer = *namedLayer;
        if (r.section == "P") {
            r.vx2 += contourOffset;
        } else if (r.is(kind::Polygon) && polygonHead) {
            if (!first)
                first = polygonHead;
            continue;
        }
        const size_t n = add(std::move(r));
        if (!first && layer.records()[n].section == "E")
            first = n;
    }
    if (first)
        layer.goTo(*first);
    notifyRecords();
}

int Grvocx::GetEntityGeometry(const std::string& id, int)
{
    auto g = LoadEntity(id);
    if (!g)
        throw GrvocxError("no entity with id \"" + trim(id) + "\" on drawing layer " +
                          std::to_string(current_));
    geometries_[nextGeometry_] = std::move(*g);
    return nextGeometry_++;
}

void Grvocx::PutEntityGeometry(const std::string& id, int handle, int)
{
    auto it = geometries_.find(handle);
    if (it == geometries_.end())
        throw GrvocxError("unknown geometry handle " + std::to_string(handle));
    writeEntity(id, it->second, nullptr); // a copy keeps its named layers
}

void Grvocx::FreeGeometry(int handle)
{
    geometries_.erase(handle);
}

long Grvocx::LastRecordNumber() const
{
    return lastAdded_ + 1;
}

void Grvocx::GoToRecord(long recordNumber)
{
    DrawingLayer& layer = current();
    layer.goTo(recordNumber >= 1 ? static_cast<size_t>(recordNumber - 1) : layer.size());
    found_ = layer.cursor().has_value();
}

void Grvocx::DeleteRecord()
{
    cursorRecord();
    current().markDeleted(*current().cursor());
    notifyRecords();
}

// --- point input ------------------------------------------------------------------------------

void Grvocx::GetPoint(const std::string& prompt, double& x, double& y)
{
    const PointAnswer a = input_ ? input_->getPoint(prompt, std::nullopt, RubberBand::None) : PointAnswer{};
    lastInputCode_ = a.code;
    if (a.code == kInputAccepted)
        x = a.point.x, y = a.point.y;
}

void Grvocx::GetPointRubberBand(const std::string& prompt, double& x, double& y, double baseX, double baseY,
                                int mode)
{
    const RubberBand band = mode == 2 ? RubberBand::Rectangle : RubberBand::Line;
    const PointAnswer a = input_ ? input_->getPoint(prompt, Point{baseX, baseY}, band) : PointAnswer{};
    lastInputCode_ = a.code;
    if (a.code == kInputAccepted)
        x = a.point.x, y = a.point.y;
}

// --- repaint requests ---------------------------------------------------------------------------

void Grvocx::RedrawLayer()
{
    const int n = current_;
    notify([&](GrvocxObserver& o) { o.redrawRequested(n); });
}

void Grvocx::Regenerate()
{
    notify([](GrvocxObserver& o) { o.redrawRequested(-1); });
}

void Grvocx::ClearScreen(int)
{
    notify([](GrvocxObserver& o) { o.screenCleared(); });
}

// --- export -----------------------------------------------------------------------------------

void Grvocx::ExportDxf(const std::string& path) const
{
    DxfWriter w;
    for (const auto& [name, b] : blocks_)
        w.addBlock(b);
    std::map<std::string, BlockDef> missing;
    for (const auto& [number, layer] : layers_) {
        if (!layer->bound())
            continue;
        const auto& recs = layer->records();
        std::map<std::string, bool> polygonDone;
        for (size_t i = 0; i < recs.size(); ++i) {
            const Record& r = recs[i];
            if (r.deleted || r.section != "E" || r.is(kind::Attrib))
                continue;
            const std::string dxfLayer = dxfLayerOf(r, *layer);
            if (r.is(kind::Insert)) {
                const BlockDef* def = findBlock(r.block);
                if (!def) {
                    // The definition was never loaded: an empty one keeps the INSERT (and the
                    // file valid) instead of dropping the entity from the export.
                    const std::string key = upper(trim(r.block));
                    auto [it, added] = missing.try_emplace(key);
                    if (added)
                        it->second.name = trim(r.block).empty() ? "UNNAMED" : trim(r.block);
                    def = &it->second;
                }
                std::vector<const Record*> attributes;
                for (size_t j = i + 1; j < recs.size() && recs[j].is(kind::Attrib) && recs[j].id == r.id; ++j)
                    if (!recs[j].deleted)
                        attributes.push_back(&recs[j]);
                w.addInsert(r, attributes, dxfLayer, insertExtents(r, blockBox(*def), def->base));
            } else if (r.is(kind::Polygon)) {
                if (polygonDone[r.id])
                    continue;
                polygonDone[r.id] = true;
                w.addPolygon(layer->polygonOf(r.id), dxfLayer, r.color);
            } else {
                w.addRecord(r, dxfLayer);
            }
        }
    }
    for (const auto& [name, b] : missing)
        w.addBlock(b);
    w.save(path);
}

// --- model access -------------------------------------------------------------------------------

const DrawingLayer* Grvocx::layer(int number) const
{
    auto it = layers_.find(number);
    return it == layers_.end() ? nullptr : it->second.get();
}

std::vector<int> Grvocx::layerNumbers() const
{
    std::vector<int> out;
    for (const auto& [n, l] : layers_)
        out.push_back(n);
    return out;
}

Box Grvocx::DrawingExtents() const
{
    Box box;
    auto lookup = [this](const std::string& n) { return findBlock(n); };
    auto bbox = [this](const BlockDef& b) { return blockBox(b); };
    for (const auto& [n, l] : layers_)
        box.merge(l->extents(lookup, bbox));
    return box;
}

void Grvocx::addObserver(GrvocxObserver* o)
{
    if (o && std::find(observers_.begin(), observers_.end(), o) == observers_.end())
        observers_.push_back(o);
}

void Grvocx::removeObserver(GrvocxObserver* o)
{
    std::erase(observers_, o);
}

} // namespace grvocx
