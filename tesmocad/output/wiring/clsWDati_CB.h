// One node of a network row of the wiring diagram: the unit's block with its DIP switches,
// accessories and address texts, the bus connection to the node before it, and the units of
// the t-LAN that starts at this unit (its sub-nodes), drawn to its right.
#pragma once

#include "output/wiring/WiringUnit.h"
#include "output/wiring/clsWDati_TL.h"

#include <memory>
#include <vector>

class clsWDati_CB : public WiringUnit
{
  public:
    clsWDati_CB() = default;
    clsWDati_CB(const WiringUnitRow& row, clsGRAVIK* cad);

    QString CodProdotto;
    clsWDati_TL* cTL = nullptr; // current sub-node (setTLIdx)

    // The C-Bus or RS485 connection below the blocks, from this node at x back to the node
    // before it at xprec.
    void LineCB(double& x, double& y, double& xprec);
    // The node's block by SuperMaster (-1 "TI", 0, 1, 3 "TE", 2 "PC" smaller and offset), its
    // DIP switches, serial card (only for TipoTerminale below 5), interface, valve card and
    // address texts. Cb: the node has a C-Bus serial card. idx is not used.
    void InsCB(double& x, double& y, int idx, bool Cb);
    // "S: " and "M: " addresses for a node with a C-Bus serial card, "ID: " otherwise; only
    // positive addresses are written.
    void PutAddress(double& x, double& y, bool Cb);
    // The sub-nodes, from x to the right; x ends on the last one drawn.
    void Draw(double& x, double& y);

    // Sub-nodes, 1 to nTL(), in t-LAN order; the list grows as needed.
    int nTL() const { return static_cast<int>(tl_.size()); }
    void setTLIdx(int n);
    const clsWDati_TL& tl(int n) const { return *tl_.at(n - 1); }
    // Replaces the sub-nodes by the units of these rows.
    void loadTL(const std::vector<WiringUnitRow>& rows);

  private:
    void azzeraTL();

    std::vector<std::unique_ptr<clsWDati_TL>> tl_;
};
