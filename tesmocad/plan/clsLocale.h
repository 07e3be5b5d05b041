// One room of a layer: a closed polygon on the rooms drawing layer (5) plus the room's design
// data, stored in table Locali. The layer model creates every room (drawn by the user, taken
// over from a division piece, or loaded from its row) and sets CAD, dbProgetti, codProgetto,
// codLayer, codLocale and Descrizione first. The room writes its own row as soon as it has been
// drawn or taken over, and again when the room dialog confirms changes.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dao
{
class Database;
}
class clsGRAVIK;
namespace grvocx
{
class Grvocx;
}

struct clsPoint {
    double X = 0;
    double Y = 0;
};

class clsLocale
{
  public:
    QString codProgetto;
    QString codLayer;
    QString Name = QStringLiteral("Locale");
    int32_t IDLocale = 0; // ID of the room's Locali row; 0 while it has none
    QString IDGrafico;    // IDComponente: entity id of the polygon
    QString codLocale = QStringLiteral("-");
    QString Descrizione;
    float TaEstate = 0;
    int16_t UREstate = 0; // UR
    float TaInverno = 0;
    int16_t VelocitaAria = 0; // not stored
    float PfRichiesta = 0;    // Pf
    float PsRichiesta = 0;    // Ps
    int16_t hMaxEstate = 0;
    int16_t meseMaxEstate = 0;
    float PtRichiesta = 0; // Pt
    int16_t hMaxInverno = 0;
    int16_t meseMaxInverno = 0;
    float PfEff = 0; // not stored
    float PsEff = 0;
    float PtEff = 0;
    float AltezzaMedia = 2.7f; // Altezza
    float sup = 0;             // floor area
    clsGRAVIK* CAD = nullptr;
    float X = 0; // reference point; nothing sets it
    float Y = 0;
    dao::Database* dbProgetti = nullptr;
    std::vector<clsPoint> Vertici; // vertices while the room is drawn, first point first
    // How the room's row reaches the database when the room is drawn, taken over or confirmed:
    // the layer sets it to write the row together with the rooms drawing, so that a row and its
    // outline are on disk both or neither. Unset, the row alone (saveLocale).
    std::function<void(clsLocale&)> scrittura;

    // Takes over the polygon `id` of the rooms layer (a division piece): its area, its id, its
    // row. An id without a polygon changes nothing.
    void addLocale(const QString& id);
    // Nothing to do: the room keeps no derived data.
    void aggiornaLocale() {}
    // Whether the room's polygon is the entity at the point.
    bool isInternalPoint(double& x, double& y);
    // Lets the user draw the room from the first point (snapped in place): one rubber-band
    // point per edge until the input is cancelled. Edges of zero length and edges that run
    // along one already drawn are refused with a message. With at least two accepted edges the
    // polygon is closed, measured and stored; otherwise no row is written.
    void disegnoLocale(double& x, double& y);
    // Writes the room's Locali row: the row with ID IDLocale, or a new one (IDLocale then
    // takes its ID). An empty codLocale becomes IDGrafico, an empty Descrizione codLocale.
    void saveLocale();
    // Writes the row through `scrittura` when set, else saveLocale.
    void salva();

    // Whether the edge p1-p2 runs along one of the edges between consecutive Vertici.
    bool overlapsDrawnEdge(const clsPoint& p1, const clsPoint& p2) const;
    // The edges clicked from `first` under edgeId, then the polygon closed and stored.
    void drawOutline(grvocx::Grvocx& engine, const clsPoint& first, clsPoint& prev, std::string& edgeId,
                     double& x, double& y);
};
