/*
 * Lets the user draw a room outline on the rooms layer, closes it into a polygon, reads its area
 * and writes the room's Locali row. disegnoLocale snaps the start point and runs drawOutline,
 * which collects Vertici and adds each accepted edge to a single line entity. An exception during
 * drawing deletes that entity and clears Vertici before it is rethrown. addLocale takes over an
 * existing polygon instead. Both paths end in salva, which writes through the scrittura callback
 * when it is set; otherwise saveLocale seeks the row by IDLocale and adds or edits it.
 */
#include "plan/clsLocale.h"

#include "dao/dao.h"
#include "drawing/EntityFields.h"
#include "drawing/clsGRAVIK.h"
#include "forms/dialogs.h"
#include "grvocx/grvocx.h"

#include <algorithm>
#include <cmath>

namespace
{

// Two points closer than this on both axes, in drawing units, count as one point.
constexpr double kSamePoint = 0.001;
// Tolerance on slope and intercept when two edges are tested for lying on one line.
constexpr double kCollinear = 0.0001;

// A line as slope and intercept; vertical lines are told apart by their own flag (a slope of
// -1 alone would make them collinear with diagonals).
struct LineForm {
    bool vertical;
    double slope;
    double intercept;
};

// Example: (0,0)-(2,4) gives slope 2 and intercept 0, and (3,1)-(3,5) gives vertical with
// intercept 3, its x. A horizontal line gets slope 0 and its y.
LineForm lineForm(const clsPoint& a, const clsPoint& b)
{
    if (a.X == b.X)
        return {true, 0, a.X};
    if (a.Y == b.Y)
        return {false, 0, a.Y};
    // Safe division: equal X values were handled above.
    const double slope = (b.Y - a.Y) / (b.X - a.X);
    return {false, slope, a.Y - a.X * slope};
}

double squared(const clsPoint& a, const clsPoint& b)
{
    return (a.X - b.X) * (a.X - b.X) + (a.Y - b.Y) * (a.Y - b.Y);
}

void warn(const QString& text)
{
    forms::Beep();
    forms::MsgBox(text, 16, QStringLiteral("ATTENZIONE"));
}

} // namespace

bool clsLocale::overlapsDrawnEdge(const clsPoint& p1, const clsPoint& p2) const
{
    const LineForm edge = lineForm(p1, p2);
    // Edges are consecutive pairs of the points so far, so with one point the loop does nothing.
    for (size_t i = 0; i + 1 < Vertici.size(); ++i) {
        const clsPoint& a = Vertici[i];
        const clsPoint& b = Vertici[i + 1];
        const LineForm other = lineForm(a, b);
        if (edge.vertical != other.vertical || std::abs(edge.slope - other.slope) >= kCollinear ||
            std::abs(edge.intercept - other.intercept) >= kCollinear)
            continue;
        // Collinear segments overlap unless their farthest ends lie farther apart than both
        // lengths allow.
        const double farthest = std::max({squared(p1, a), squared(p1, b), squared(p2, a), squared(p2, b)});
        // Example: edge (0,0)-(4,0) against (1,0)-(3,0): the farthest squared distance is 9, below
        // 16 + 4, so they overlap. Against (5,0)-(6,0): 36 is not below 1 + 1, so they don't.
        if (farthest < squared(p1, p2) + squared(a, b))
            return true;
    }
    return false;
}

void clsLocale::disegnoLocale(double& x, double& y)
{
    grvocx::Grvocx& engine = *CAD->schema;
    engine.SetCurrentLayer(clsGRAVIK::oLayerLoc);
    CAD->Snappa(x, y);
    Vertici.clear();
    const clsPoint first{x, y};
    Vertici.push_back(first);
    clsPoint prev = first;
    // Declared outside the try so the cleanup in the catch can still reach the entity the edges
    // went into.
    std::string edgeId;
    try {
        drawOutline(engine, first, prev, edgeId, x, y);
    } catch (...) {
        // A drawing that failed leaves no edges behind: they would be saved as lines of no room.
        if (!edgeId.empty()) {
            try {
                // Selects the rooms layer again before deleting, whatever layer the failure left
                // current.
                engine.SetCurrentLayer(clsGRAVIK::oLayerLoc);
                engine.DeleteEntity("E", edgeId);
                engine.CommitDeletes();
                // Painted over, the edge would stay on screen: the picture is made again.
                engine.Regenerate();
            } catch (...) {
                // The command's own error is the one the user must see.
            }
        }
        Vertici.clear();
        throw;
    }
}

void clsLocale::drawOutline(grvocx::Grvocx& engine, const clsPoint& first, clsPoint& prev,
                            std::string& edgeId, double& x, double& y)
{
    for (;;) {
        // Rubber band from the previous point; a cancelled input ends the loop.
        engine.GetPointRubberBand("A:", x, y, prev.X, prev.Y, 1);
        const int code = engine.LastInputCode();
        if (code == grvocx::kInputCancelled)
            break;
        CAD->Snappa(x, y);
        // A click within one snap step of the previous point on both axes is taken as that point,
        // which the same-point test below then refuses.
        if (std::abs(x - prev.X) < CAD->SnapVal && std::abs(y - prev.Y) < CAD->SnapVal) {
            x = prev.X;
            y = prev.Y;
        } else {
            CAD->Snappa(x, y);
            // Ortho keeps the larger offset. Example: from (0,0) a click at (5,2) becomes (5,0).
            if (CAD->Ortho) {
                if (std::abs(y - prev.Y) < std::abs(x - prev.X))
                    y = prev.Y;
                else
                    x = prev.X;
            }
        }
        const clsPoint next{x, y};
        if (std::abs(next.X - prev.X) < kSamePoint && std::abs(next.Y - prev.Y) < kSamePoint) {
            warn(QStringLiteral("Gli estremi della linea coincidono. Controllare il valore dello SNAP"));
        } else if (overlapsDrawnEdge(prev, next)) {
            warn(QStringLiteral(
                "La linea si sovrappone ad una già esistente. Controllare il valore dello SNAP"));
        } else {
            Vertici.push_back(next);
            // Every edge goes into the one line entity edgeId: the first AddLine, with an empty
            // id, creates it, and its id is read back.
            engine.AddLine(edgeId, prev.X, prev.Y, next.X, next.Y);
            if (edgeId.empty())
                edgeId = engine.GetEntityId();
            engine.ColorEntity(edgeId, grvocx::kColorByLayer);
            prev = next;
        }
        // After an accepted edge, prev is the clicked point, so this holds and the loop goes on.
        // After a refused point that differs from prev on both axes, the loop ends unless the
        // input code was kInputAccepted.
        const bool stillAligned = std::abs(x - prev.X) < kSamePoint || std::abs(y - prev.Y) < kSamePoint;
        if (!stillAligned && code != grvocx::kInputAccepted)
            break;
    }

    Vertici.push_back(first);
    // Example: two accepted edges leave first, two points and the closing first, 4 entries, so the
    // outline closes. One edge leaves 3 and is discarded.
    if (Vertici.size() <= 3) {
        // No outline closes: the edges drawn go, or the next save of the rooms drawing would
        // keep lines of no room.
        if (!edgeId.empty()) {
            engine.DeleteEntity("E", edgeId);
            engine.CommitDeletes();
            // Painted over, the edge would stay on screen: the picture is made again.
            engine.Regenerate();
        }
        return;
    }
    engine.AddLine(edgeId, first.X, first.Y, first.X, first.Y);
    engine.ClosePolygon(edgeId);
    engine.SetField("DESCR", "POLYGON   7");
    engine.ColorEntity(edgeId, clsGRAVIK::oColLoc);
    const std::string id = engine.GetEntityId();
    engine.AddPolygonVertex(QString::fromStdString(id).trimmed().toStdString(), 2, first.X, first.Y);
    // The measure leaves the polygon's record current with its area.
    sup = static_cast<float>(entity_fields::number(engine, "VY2"));
    engine.RedrawLayer();
    // Set only now, so the row written by salva carries the polygon's id and an empty codLocale
    // takes it.
    IDGrafico = QString::fromStdString(id);
    salva();
}

void clsLocale::addLocale(const QString& id)
{
    grvocx::Grvocx& engine = *CAD->schema;
    engine.SetCurrentLayer(clsGRAVIK::oLayerLoc);
    engine.SeekEntity(entity_fields::key("P", id));
    if (!engine.Found())
        return;
    const std::string key = id.trimmed().toStdString();
    // The polygon's records are consecutive: the walk passes all of them and stops at the first
    // record of another id or at the end.
    while (!engine.EndOfRecords() && entity_fields::text(engine, "ID") == key)
        engine.NextRecord(1);
    engine.AddPolygonVertex(key, 2, X, Y);
    // As in drawOutline, the measure leaves the area in VY2 of the current record.
    sup = static_cast<float>(entity_fields::number(engine, "VY2"));
    IDGrafico = id;
    salva();
}

bool clsLocale::isInternalPoint(double& x, double& y)
{
    grvocx::Grvocx& engine = *CAD->schema;
    engine.SetCurrentLayer(clsGRAVIK::oLayerLoc);
    // When nothing is picked the id is empty, which matches only a room without IDGrafico.
    engine.PickEntity(x, y, 0);
    const std::string picked = engine.Found() ? engine.GetEntityId() : std::string();
    return QString::fromStdString(picked) == IDGrafico;
}

void clsLocale::salva()
{
    if (scrittura)
        scrittura(*this);
    else
        saveLocale();
}

void clsLocale::saveLocale()
{
    auto table = dbProgetti->OpenTable(QStringLiteral("Locali"));
    table->SetIndex(QStringLiteral("PrimaryKey"));
    table->Seek(QStringLiteral("="), {IDLocale});
    if (table->NoMatch())
        table->AddNew();
    else
        table->Edit();
    // The defaults are kept in the room as well, so later saves write the same code and
    // description.
    if (codLocale.isEmpty())
        codLocale = IDGrafico;
    if (Descrizione.isEmpty())
        Descrizione = codLocale;
    table->SetValue(QStringLiteral("codProgetto"), codProgetto);
    table->SetValue(QStringLiteral("codLayer"), codLayer);
    table->SetValue(QStringLiteral("IDComponente"), IDGrafico);
    table->SetValue(QStringLiteral("codLocale"), codLocale);
    table->SetValue(QStringLiteral("Descrizione"), Descrizione);
    table->SetValue(QStringLiteral("Pf"), PfRichiesta);
    table->SetValue(QStringLiteral("Ps"), PsRichiesta);
    table->SetValue(QStringLiteral("hMaxEstate"), hMaxEstate);
    table->SetValue(QStringLiteral("meseMaxEstate"), meseMaxEstate);
    table->SetValue(QStringLiteral("Pt"), PtRichiesta);
    table->SetValue(QStringLiteral("hMaxInverno"), hMaxInverno);
    table->SetValue(QStringLiteral("meseMaxInverno"), meseMaxInverno);
    table->SetValue(QStringLiteral("TaEstate"), TaEstate);
    table->SetValue(QStringLiteral("UR"), UREstate);
    table->SetValue(QStringLiteral("TaInverno"), TaInverno);
    table->SetValue(QStringLiteral("sup"), sup);
    table->SetValue(QStringLiteral("Altezza"), AltezzaMedia);
    table->Update();
    // Read after Update, so the next save finds and edits this row instead of adding another.
    IDLocale = table->Value(QStringLiteral("ID")).toInt();
    table->Close();
}
