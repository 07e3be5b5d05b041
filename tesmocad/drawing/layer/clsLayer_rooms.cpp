// Rooms of a layer: drawing a room, dividing it with the polygon-split control, finding rooms,
// and giving every unit the code of the room it stands in.
#include "drawing/layer/clsLayer.h"

#include "dao/dao.h"
#include "drawing/EntityFields.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/layer/SalvataggioDisegno.h"
#include "grvocx/grvocx.h"
#include "plan/clsIndoorUnit.h"
#include "plan/clsLocale.h"

#include <cmath>

namespace
{

// Takes the written copies of the pieces off the rooms layer again when the division could
// not be completed, so that no polygon remains without its room.
class PieceCopies
{
  public:
    explicit PieceCopies(grvocx::Grvocx& engine) : engine_(engine) {}
    ~PieceCopies()
    {
        if (kept_)
            return;
        try {
            engine_.SetCurrentLayer(clsGRAVIK::oLayerLoc);
            for (const std::string& id : ids_)
                engine_.DeleteEntity("E", id);
            engine_.CommitDeletes();
        } catch (...) {
            // The division's own error is the one the user must see.
        }
    }
    PieceCopies(const PieceCopies&) = delete;
    PieceCopies& operator=(const PieceCopies&) = delete;
    void add(const std::string& id) { ids_.push_back(id); }
    void keep() { kept_ = true; }

  private:
    grvocx::Grvocx& engine_;
    std::vector<std::string> ids_;
    bool kept_ = false;
};

} // namespace

void clsLayer::DrawLocale(double& x, double& y, const QString& /*attributi*/)
{
    auto room = newRoom();
    room->codLocale.clear();
    room->Descrizione.clear();
    room->disegnoLocale(x, y);
    // A drawing that ended before the polygon was closed has neither polygon nor row: keeping
    // it would give the layer a room under an empty key that the next load cannot bring back.
    if (room->IDGrafico.trimmed().isEmpty())
        return;
    curLocale = room.get();
    vLocali_.push_back(std::move(room));
}

std::unique_ptr<clsLocale> clsLayer::roomFromPolygon(const QString& id, const clsLocale* former)
{
    auto room = newRoom();
    if (former) {
        // The room's data stay; its polygon, area and row are the piece's own.
        *room = *former;
        room->IDLocale = 0;
        room->IDGrafico.clear();
        room->sup = 0;
        room->Vertici.clear();
    } else {
        room->codLocale.clear();
        room->Descrizione.clear();
    }
    room->addLocale(id);
    return room;
}

void clsLayer::addLocaleDiviso(const QString& id)
{
    auto room = roomFromPolygon(id);
    curLocale = room.get();
    vLocali_.push_back(std::move(room));
    curLocale->aggiornaLocale();
}

std::vector<std::unique_ptr<clsLocale>> clsLayer::roomsFromPieces(const QString& id, int16_t l1, int16_t l2,
                                                                  const clsLocale& divided)
{
    grvocx::Grvocx& engine = *CAD->schema;
    const std::string key = id.trimmed().toStdString();
    PieceCopies copies(engine);
    std::vector<std::unique_ptr<clsLocale>> rooms;
    for (int16_t pieceLayer : {l1, l2}) {
        engine.SetCurrentLayer(pieceLayer);
        engine.SeekEntity(entity_fields::key("E", id));
        if (!engine.Found())
            continue;
        const int handle = engine.GetEntityGeometry(key, 1);
        engine.SetCurrentLayer(clsGRAVIK::oLayerLoc);
        try {
            engine.PutEntityGeometry("", handle, 0);
        } catch (...) {
            engine.FreeGeometry(handle);
            throw;
        }
        engine.FreeGeometry(handle);
        const std::string pieceId = engine.GetEntityId();
        copies.add(pieceId);
        rooms.push_back(roomFromPolygon(QString::fromStdString(pieceId), rooms.empty() ? &divided : nullptr));
    }
    copies.keep();
    return rooms;
}

void clsLayer::DividiLocale(double& x, double& y)
{
    if (!curLocale || curLocale->IDGrafico.trimmed().isEmpty() || !CAD || !CAD->schema || !AUX)
        return;
    grvocx::Grvocx& engine = *CAD->schema;
    const QString id = curLocale->IDGrafico;
    const std::string key = id.trimmed().toStdString();

    engine.SetCurrentLayer(clsGRAVIK::oLayerLoc);
    const int handle = engine.GetEntityGeometry(key, 0);
    engine.SetCurrentLayer(clsGRAVIK::oLayerTemp1);
    try {
        engine.PutEntityGeometry(key, handle, 0);
    } catch (...) {
        engine.FreeGeometry(handle);
        throw;
    }
    engine.FreeGeometry(handle);

    AUX->SetChildLayer("0");
    AUX->SetParentLayer("0");
    AUX->bindDrawing(engine);
    AUX->SetTolerance(0.001);
    int32_t reduced = 0;
    const int32_t result = AUX->LLScomponiPadre(clsGRAVIK::oLayerTemp1, key, clsGRAVIK::oLayerTemp2, key, x,
                                                y, 0, reduced, static_cast<double>(CAD->SnapVal));

    if (result == RoomSplitter::kDone) {
        // The pieces' rows replace the room's row in one go, and the rooms drawing with the
        // pieces' outlines in place of the room's goes with them: either the layer has the two
        // new rooms or, on a failure, it still has the old one.
        std::vector<std::unique_ptr<clsLocale>> pieces;
        {
            Salvataggio salvataggio(*this, {clsGRAVIK::oLayerLoc});
            eliminaRigaLocale(curLocale->IDLocale);
            pieces = roomsFromPieces(id, clsGRAVIK::oLayerTemp1, clsGRAVIK::oLayerTemp2, *curLocale);
            QString polygon = id;
            int16_t roomsLayer = clsGRAVIK::oLayerLoc;
            CAD->Cancella(polygon, roomsLayer);
            salvataggio.concludi();
        }
        const QString formerCode = curLocale->codLocale;
        curLocale->IDLocale = 0; // its row is already gone
        delLocale(id);
        std::vector<clsLocale*> rooms;
        for (auto& piece : pieces) {
            curLocale = piece.get();
            rooms.push_back(curLocale);
            vLocali_.push_back(std::move(piece));
            curLocale->aggiornaLocale();
        }
        // The first piece kept the room's code; the units standing in another piece go to it.
        for (const auto& unit : vUI_) {
            if (unit->IDLocale != formerCode)
                continue;
            double x = unit->X, y = unit->Y;
            for (size_t n = 1; n < rooms.size(); ++n)
                if (rooms[n]->isInternalPoint(x, y)) {
                    unit->IDLocale = rooms[n]->codLocale;
                    break;
                }
        }
        CAD->redraw();
    }
    engine.SetCurrentLayer(clsGRAVIK::oLayerBase);
}

void clsLayer::setLocaleIdx(int i)
{
    curLocale = i >= 1 && i <= nLocali() ? vLocali_[static_cast<size_t>(i - 1)].get() : nullptr;
}

void clsLayer::setLocaleIdLocale(int32_t idLocale)
{
    for (const auto& room : vLocali_)
        if (room->IDLocale == idLocale) {
            curLocale = room.get();
            return;
        }
}

QString clsLayer::getIDGraficoLocale(const QString& codLocale) const
{
    for (const auto& room : vLocali_)
        if (room->codLocale == codLocale)
            return room->IDGrafico;
    return QString();
}

int16_t clsLayer::contaUILocale(const QString& codLocale) const
{
    int16_t count = 0;
    for (const auto& unit : vUI_)
        if (unit->IDLocale == codLocale)
            ++count;
    return count;
}

bool clsLayer::assegnaUI_a_Locali_Area()
{
    if (!CAD || !CAD->schema)
        return true;
    grvocx::Grvocx& engine = *CAD->schema;
    constexpr double kPi = 22.0 / 7.0; // the circle's points as the plans have always been read
    for (const auto& unit : vUI_) {
        // A unit whose block cannot be found is tested at its own insertion point, not at the
        // point of the unit before it.
        double x0 = unit->X;
        double y0 = unit->Y;
        engine.SetCurrentLayer(clsGRAVIK::oLayerBlocchi);
        engine.SeekEntity(entity_fields::key("E", unit->IDGrafico));
        if (engine.Found()) {
            x0 = entity_fields::number(engine, "VX1");
            y0 = entity_fields::number(engine, "VY1");
        }
        engine.SetCurrentLayer(clsGRAVIK::oLayerLoc);
        double px = x0, py = y0;
        engine.PickEntity(px, py, 0);
        // A unit on a room's edge: try the points of a small circle around it.
        for (int degrees = 0; !engine.Found() && degrees <= 360; degrees += 15) {
            const double a = degrees * kPi / 180.0;
            px = x0 + std::cos(a) / 100.0;
            py = y0 + std::sin(a) / 100.0;
            engine.PickEntity(px, py, 0);
        }
        const bool found = engine.Found();
        clsLocale* room = nullptr;
        if (found) {
            CAD->IDSelected = QString::fromStdString(engine.GetEntityId());
            CAD->layerSelected = clsGRAVIK::oLayerLoc;
            setLocaleGr();
            room = curLocale;
        }
        unit->IDLocale = room ? room->codLocale : QStringLiteral("-");
    }
    return true;
}

void clsLayer::assegnaUI_a_Locali_blocchi()
{
    if (!CAD || !CAD->schema)
        return;
    grvocx::Grvocx& engine = *CAD->schema;
    // The rooms' polygons are on the rooms layer: their record points are read there.
    std::vector<std::pair<const clsLocale*, grvocx::Point>> points;
    engine.SetCurrentLayer(clsGRAVIK::oLayerLoc);
    for (const auto& room : vLocali_) {
        engine.SeekEntity(entity_fields::key("E", room->IDGrafico));
        if (engine.Found())
            points.push_back(
                {room.get(), {entity_fields::number(engine, "VX1"), entity_fields::number(engine, "VY1")}});
    }
    for (const auto& unit : vUI_) {
        const clsLocale* nearest = nullptr;
        double best = 0;
        for (const auto& [room, p] : points) {
            const double d = std::hypot(p.x - unit->X, p.y - unit->Y);
            if (!nearest || d < best) {
                nearest = room;
                best = d;
            }
        }
        if (nearest)
            unit->IDLocale = nearest->codLocale;
    }
}
