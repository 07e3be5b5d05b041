// Picking, snapping, moving, rotating, colouring, deleting, grid and zoom of the drawing
// adapter. Entity records are reached through the engine's record cursor: the key of an entity
// is "E" + id, and the cursor walks the records of one id consecutively (an INSERT followed by
// its attributes). Blocks are moved and turned by the entity transforms (grvnttgeo), which take
// the attribute texts along.
#include "drawing/EntityFields.h"
#include "drawing/clsGRAVIK.h"

#include "grvnttgeo/grvnttgeo.h"
#include "grvnttgeo/transform_math.h"
#include "grvocx/grvocx.h"

#include <cmath>
#include <vector>

namespace
{

using entity_fields::number;
using entity_fields::setNumber;
using entity_fields::startsWith;
using entity_fields::text;

constexpr double kLineEndTolerance = 0.01;

bool bound(const grvocx::Grvocx& engine, int layer)
{
    const grvocx::DrawingLayer* l = engine.layer(layer);
    return l && l->bound();
}

// Makes the pipe line `code` of the base layer the engine's current entity, the layer redrawn
// first; whether the line is there.
bool seekPipeLine(grvocx::Grvocx& engine, const QString& code)
{
    if (!bound(engine, clsGRAVIK::oLayerBase))
        return false;
    engine.SetCurrentLayer(clsGRAVIK::oLayerBase);
    engine.RedrawLayer();
    engine.SeekEntity(entity_fields::key("E", code));
    return engine.Found();
}

} // namespace

bool clsGRAVIK::RicercaEntity(double& x, double& y, int16_t Colora, int32_t colore)
{
    if (layerSelected > 0) {
        schema->SetCurrentLayer(layerSelected);
        if (Colora != 0 && !IDSelected.isEmpty()) {
            // The engine keeps entity colours until they are changed: the previous selection
            // gets its layer colour back. The picture is then made again rather than painted
            // over, which would leave the selection's fringe and draw the layer a second time
            // over the others.
            schema->ColorEntity(IDSelected.toStdString(), grvocx::kColorByLayer);
            schema->Regenerate();
        }
    }
    IDSelected.clear();
    layerSelected = 0;
    for (int16_t n = 1; n <= nLayers; ++n) {
        const clsLayerSheet& e = sheet(n);
        if (e.Visible != 1 || e.Layer < 0 || !e.Enable)
            continue;
        schema->SetCurrentLayer(e.Layer);
        schema->PickEntity(x, y, 0);
        if (!schema->Found())
            continue;
        const std::string id = schema->GetEntityId();
        if (Colora != 0)
            schema->ColorEntity(id, colore == -1 ? oColSelected : colore);
        IDSelected = QString::fromStdString(id);
        layerSelected = e.Layer;
        return true;
    }
    return false;
}

void clsGRAVIK::ColoraOggetto(int16_t layer, const QString& iden, int32_t colore)
{
    IDSelected = iden;
    layerSelected = layer;
    schema->SetCurrentLayer(layer);
    schema->ColorEntity(iden.toStdString(), colore);
}

bool clsGRAVIK::esisteBlocco(double& x, double& y)
{
    schema->SetCurrentLayer(oLayerBlocchi);
    schema->PickEntity(x, y, 0);
    return schema->Found();
}

void clsGRAVIK::Snappa(double& x, double& y) const
{
    if (SnapVal <= 0)
        return;
    const double step = SnapVal;
    x = std::floor(x / step + 0.5) * step;
    y = std::floor(y / step + 0.5) * step;
}

void clsGRAVIK::moveBlockRecords(const std::string& id, double dx, double dy)
{
    grvnttgeo::grvNttGeo().MoveNTTid(schema, id, dx, dy);
}

void clsGRAVIK::dragLineEnds(int16_t layer, double fromX, double fromY, double toX, double toY)
{
    if (!bound(*schema, layer))
        return;
    schema->SetCurrentLayer(layer);
    // Every line of the layer is tested, whatever record the engine would pick first.
    schema->SeekEntity("E");
    if (!schema->Found())
        return;
    auto near = [](double a, double b) { return std::abs(a - b) < kLineEndTolerance; };
    for (; !schema->EndOfRecords(); schema->NextRecord(1)) {
        if (text(*schema, "SECTION") != "E")
            break;
        if (!startsWith(text(*schema, "DESCR"), "LINE"))
            continue;
        if (near(number(*schema, "VX1"), fromX) && near(number(*schema, "VY1"), fromY)) {
            setNumber(*schema, "VX1", toX);
            setNumber(*schema, "VY1", toY);
        }
        if (near(number(*schema, "VX2"), fromX) && near(number(*schema, "VY2"), fromY)) {
            setNumber(*schema, "VX2", toX);
            setNumber(*schema, "VY2", toY);
        }
    }
}

void clsGRAVIK::spostaOggetto(double& X1, double& Y1, const QString& layer, const QString& id, double& Xmove,
                              double& Ymove)
{
    double x = X1, y = Y1;
    schema->GetPointRubberBand("A:", x, y, X1, Y1, 1);
    // Until the block has really moved the caller keeps the unit where it is.
    Xmove = X1;
    Ymove = Y1;
    if (schema->LastInputCode() != grvocx::kInputAccepted)
        return;
    const int16_t drawingLayer = layer.trimmed().toShort();
    schema->SetCurrentLayer(drawingLayer);
    Snappa(x, y);
    schema->SeekEntity(entity_fields::key("E", id));
    if (!schema->Found())
        return;
    const std::string p = schema->GetEntityId();
    // The block goes to the picked point; its attribute texts keep their place on it.
    moveBlockRecords(p, x - number(*schema, "VX1"), y - number(*schema, "VY1"));
    Xmove = x;
    Ymove = y;
    dragLineEnds(oLayerT_Lan, X1, Y1, x, y);
    dragLineEnds(oLayerC_Bas, X1, Y1, x, y);
    schema->SetCurrentLayer(drawingLayer);
    redraw();
}

bool clsGRAVIK::spostaOggettoArrow(double& dx, double& dy, const QString& layer, const QString& id)
{
    const int16_t drawingLayer = layer.trimmed().toShort();
    schema->SetCurrentLayer(drawingLayer);
    schema->SeekEntity(entity_fields::key("E", id));
    if (!schema->Found())
        return false;
    const std::string p = schema->GetEntityId();
    if (view)
        view->xorDrawEntity(p, 7);
    bool moved = false;
    const std::string descr = text(*schema, "DESCR");
    if (startsWith(descr, "INSERT")) {
        // A nudged unit takes the ends of its network lines along, as a dragged one does.
        const double oldX = number(*schema, "VX1"), oldY = number(*schema, "VY1");
        moveBlockRecords(p, dx, dy);
        dragLineEnds(oLayerT_Lan, oldX, oldY, oldX + dx, oldY + dy);
        dragLineEnds(oLayerC_Bas, oldX, oldY, oldX + dx, oldY + dy);
        schema->SetCurrentLayer(drawingLayer);
        moved = true;
    } else if (descr == "LINE") {
        // Only the line under the cursor: the other lines of its network stay.
        grvnttgeo::GrvocxRecords records(*schema);
        grvnttgeo::IdTransform move;
        move.Dx = dx, move.Dy = dy;
        grvnttgeo::TransformCurrentRecord(records, move);
        moved = true;
    }
    if (view)
        view->xorDrawEntity(p, 7);
    return moved;
}

void clsGRAVIK::rotateBlockRecords(const std::string& id, double degrees)
{
    const double baseX = number(*schema, "VX1"), baseY = number(*schema, "VY1");
    grvnttgeo::grvNttGeo().RotateNTTid(schema, id, baseX, baseY, degrees / grvnttgeo::kDegreesPerRadian);
}

void clsGRAVIK::ruotaOggetto(double& Rot, int16_t layer, const QString& id)
{
    if (layer != oLayerBlocchi)
        return;
    schema->SetCurrentLayer(oLayerBlocchi);
    schema->SeekEntity(entity_fields::key("E", id));
    if (!schema->Found())
        return;
    rotateBlockRecords(schema->GetEntityId(), Rot);
    redraw();
}

void clsGRAVIK::ruotaOggettoArrow(double& Rot, int16_t layer, const QString& id)
{
    if (layer != oLayerBlocchi)
        return;
    schema->SetCurrentLayer(oLayerBlocchi);
    schema->SeekEntity(entity_fields::key("E", id));
    if (!schema->Found())
        return;
    const std::string p = schema->GetEntityId();
    if (view)
        view->xorDrawEntity(p, 7);
    rotateBlockRecords(p, Rot);
    if (view)
        view->xorDrawEntity(p, 7);
}

bool clsGRAVIK::ColoraPipeLenght(const QString& LineCode, int16_t Colora)
{
    if (!seekPipeLine(*schema, LineCode))
        return false;
    if (Colora != 0)
        schema->ColorEntity(schema->GetEntityId(), oColSelected);
    return true;
}

bool clsGRAVIK::SavePipeLenght(const QString& LineCode, const QString& lenght)
{
    if (!seekPipeLine(*schema, LineCode))
        return false;
    schema->SetField("TEXT", lenght.toStdString());
    return true;
}

void clsGRAVIK::Cancella(QString& id, int16_t& layer)
{
    if (id.isEmpty())
        id = IDSelected;
    if (layer == -1)
        layer = layerSelected;
    const std::string key = id.trimmed().toStdString();
    schema->SetCurrentLayer(layer);
    schema->ColorEntity(key, 15);
    schema->DeleteEntity("E", key);
    schema->CommitDeletes();
    schema->SetCurrentLayer(layer);
    schema->RedrawLayer();
}

void clsGRAVIK::DrawGrid(const QString&)
{
    const float step = GridVal;
    if (!(step > 0.1f) || !bound(*schema, oLayerUt))
        return;
    schema->ClearNamedLayer("Ut");
    // Lines on the multiples of the step through the origin, spanning the shown window (none
    // without a view: nothing is shown). Multiples are computed, not summed, so that long runs
    // do not drift.
    struct Line {
        double x1, y1, x2, y2;
    };
    std::vector<Line> lines;
    if (view) {
        const grvocx::Box w = view->viewWindow();
        if (!w.empty()) {
            for (long k = 0; k * double(step) <= w.maxX; ++k)
                if (k * double(step) >= w.minX)
                    lines.push_back({k * double(step), w.minY, k * double(step), w.maxY});
            for (long k = 0; k * double(step) <= w.maxY; ++k)
                if (k * double(step) >= w.minY)
                    lines.push_back({w.minX, k * double(step), w.maxX, k * double(step)});
            for (long k = 0; - k * double(step) >= w.minX; ++k)
                if (-k * double(step) <= w.maxX)
                    lines.push_back({-k * double(step), w.minY, -k * double(step), w.maxY});
            for (long k = 0; - k * double(step) >= w.minY; ++k)
                if (-k * double(step) <= w.maxY)
                    lines.push_back({w.minX, -k * double(step), w.maxX, -k * double(step)});
        }
    }
    // The grid the layer holds already (as the last opening drew it over the same window) is
    // left alone: drawn again it would be a change, written at the next save for nothing.
    if (const grvocx::DrawingLayer* held = schema->layer(oLayerUt)) {
        size_t next = 0;
        bool same = true;
        for (const grvocx::Record& r : held->records()) {
            if (r.deleted)
                continue;
            if (next == lines.size() || r.id != "E1" || r.vx1 != lines[next].x1 || r.vy1 != lines[next].y1 ||
                r.vx2 != lines[next].x2 || r.vy2 != lines[next].y2) {
                same = false;
                break;
            }
            ++next;
        }
        if (same && next == lines.size()) {
            if (!lines.empty())
                schema->RedrawLayer();
            return;
        }
    }
    // No regeneration here: the old grid is still in the records and would be painted again
    // with the whole drawing; the caller regenerates the view once the new grid is in.
    schema->SetCurrentLayer(oLayerUt);
    schema->SeekEntity("E");
    if (schema->Found()) {
        schema->DeleteEntity("E", schema->GetEntityId());
        schema->CommitDeletes();
    }
    if (lines.empty())
        return;
    schema->SetCurrentLayer(oLayerUt);
    for (const Line& l : lines)
        schema->AddLine("E1", l.x1, l.y1, l.x2, l.y2);
    schema->RedrawLayer();
}

void clsGRAVIK::Zoom(int16_t Flag)
{
    if (!view)
        return;
    switch (Flag) {
    case 0:
        view->zoomMode(2);
        break;
    case 1:
        view->zoomMode(0);
        break;
    case 2:
        view->zoomMode(1);
        break;
    case 3:
        view->zoomMode(-1);
        break;
    case 4:
        view->zoomPrevious();
        break;
    default:
        break;
    }
}
