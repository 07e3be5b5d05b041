// One network row of the wiring diagram: six header texts on the left, then its nodes from
// left to right, 2.5 apart, each joined to the one before by the network's kind of
// connection, with the t-LAN sub-nodes of a node between it and the next node.
#pragma once

#include "output/wiring/clsWDati_CB.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

class clsGRAVIK;
struct WiringNetworkRow;
class WiringUnitsByNetwork;
namespace grvocx
{
class RecordBatch;
}

class clsWDati_Rete
{
  public:
    clsWDati_Rete() = default;
    clsWDati_Rete(const WiringNetworkRow& row, clsGRAVIK* cad, const QString& codProgetto,
                  const QString& NomeLayer);

    QString Name;
    QString Tipo; // "C-Bus", "C-BUS", "RS485" (RetiCB) or "t-LAN" (RetiTL)
    QString IDGrafico;
    bool Full_CB = false;
    bool Full_TL = false;
    int16_t NTerminali = 0;
    float LungRete = 0;
    QString KindOfCable;
    QString codProgetto;
    QString NomeLayer;
    clsGRAVIK* CAD = nullptr;
    clsWDati_CB* cCB = nullptr; // current node (setCBIdx)
    // The translated network kinds and heading captions of the diagram, shared by its rows:
    // each is looked up once per diagram, not once per row (none: looked up for this row).
    QHash<QString, QString>* NetNames = nullptr;
    // Where the row is drawn: the diagram's records, handed to the engine at once when the
    // diagram is complete; not owned.
    grvocx::RecordBatch* Batch = nullptr;

    // Draws the row at (x, y); x ends 2.5 right of the last node.
    void Draw(double& x, double& y);

    // Nodes, 1 to nCB(), in network order; the list grows as needed.
    int nCB() const { return static_cast<int>(cb_.size()); }
    void setCBIdx(int n);
    const clsWDati_CB& cb(int n) const { return *cb_.at(n - 1); }
    // Replaces the nodes by these units. A node that belongs to a t-LAN adds that t-LAN's id,
    // upper-cased, to TlanUsed (the t-LANs then drawn under a node, not as rows of their own);
    // a node on a C-Bus/RS485 network takes the units of the t-LAN it starts (tlanUnits) as
    // sub-nodes.
    void loadCB(const std::vector<WiringUnitRow>& units, const WiringUnitsByNetwork& tlanUnits,
                QSet<QString>& TlanUsed);

  private:
    void disegnaIntestazione(double& x, double& y);
    void azzeraCB();

    std::vector<std::unique_ptr<clsWDati_CB>> cb_;
};
