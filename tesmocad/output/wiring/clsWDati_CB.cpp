/*
 * Draws one network node. InsCB picks the block by SuperMaster, fills in its DIP switches, and
 * adds the accessories and address texts. LineCB joins the node to the one before it, and Draw
 * places its t-LAN sub-nodes to its right. The sub-nodes are owned as unique_ptrs in tl_, and cTL
 * points into that list, so cTL is reset whenever the list is replaced.
 */
#include "output/wiring/clsWDati_CB.h"

#include "drawing/clsGRAVIK.h"
#include "grvocx/grvocx.h"
#include "output/wiring/WiringRows.h"

#include <string>

namespace
{

constexpr double kAddressHeight = 0.15;

void addressText(grvocx::RecordBatch& e, double x, double y, const char* label, int16_t address)
{
    // For example, label "S: " with address 12 writes "S: 12", left-aligned and 0.15 high.
    e.AddText("", x, y, "L", kAddressHeight, 1.0, 0, label + std::to_string(address));
}

} // namespace

clsWDati_CB::clsWDati_CB(const WiringUnitRow& row, clsGRAVIK* cad)
    : WiringUnit(row, cad), CodProdotto(row.CodProdotto)
{
}

void clsWDati_CB::LineCB(double& x, double& y, double& xprec)
{
    grvocx::RecordBatch& e = batch();
    // A U-shaped link 1 below y, inset 0.1 from each of the two blocks.
    e.AddLine("", x - 0.1, y - 0.3, x - 0.1, y - 1);
    e.AddLine("", x - 0.1, y - 1, xprec + 0.1, y - 1);
    e.AddLine("", xprec + 0.1, y - 1, xprec + 0.1, y - 0.3);
}

void clsWDati_CB::InsCB(double& x, double& y, int, bool Cb)
{
    size_t block = 0;
    switch (SuperMaster) {
    case 2:
        // The PC block is drawn at 0.6 of the scale and shifted 0.1 right and 0.2 down.
        block = insertBlock("PC", x + 0.1, y - 0.2, 0.6);
        break;
    case 0:
    case 1:
    case 3:
        block = insertBlock("TE", x, y);
        break;
    default:
        block = insertBlock("TI", x, y);
        break;
    }
    PutSwitch(block);
    // With TipoTerminale 5 or above, no serial card is drawn even when SerialCard is 2 or 3.
    if (TipoTerminale < 5)
        setSchedaSeriale(x, y);
    setInterfaccia(x, y);
    setSV(x, y);
    PutAddress(x, y, Cb);
}

void clsWDati_CB::PutAddress(double& x, double& y, bool Cb)
{
    grvocx::RecordBatch& e = batch();
    if (MyAddress > 0)
        addressText(e, x + 0.3, y - 0.9, Cb ? "S: " : "ID: ", MyAddress);
    if (Cb && MyFatherAddress > 0)
        addressText(e, x - 0.5, y + 0.4, "M: ", MyFatherAddress);
}

void clsWDati_CB::Draw(double& x, double& y)
{
    // With three sub-nodes and none of them heading its t-LAN, x advances twice and ends on the
    // third. A skipped heading sub-node still advances x, even when it is the last one.
    for (int j = 1; j <= nTL(); ++j) {
        setTLIdx(j);
        // Sub-nodes draw into the node's batch, so it must be set before InsTl.
        cTL->Batch = Batch;
        // The node itself heads its t-LAN: its place is taken already.
        if (cTL->IDGrafico == cTL->IDT_Lan) {
            x += 2.5;
            continue;
        }
        cTL->InsTl(x, y, j);
        cTL->LineTLan(x, y);
        if (j < nTL())
            x += 2.5;
    }
}

void clsWDati_CB::setTLIdx(int n)
{
    // at throws std::out_of_range for n outside 1 to nTL().
    cTL = tl_.at(n - 1).get();
}

void clsWDati_CB::loadTL(const std::vector<WiringUnitRow>& rows)
{
    azzeraTL();
    tl_.reserve(rows.size());
    for (const WiringUnitRow& row : rows)
        tl_.push_back(std::make_unique<clsWDati_TL>(row, CAD));
}

void clsWDati_CB::azzeraTL()
{
    // cTL is cleared so it never points at a destroyed sub-node.
    cTL = nullptr;
    tl_.clear();
}
