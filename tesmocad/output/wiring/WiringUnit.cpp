/*
 * Holds what network nodes and t-LAN sub-nodes share when drawn. Every drawing call goes through
 * batch(), which throws until a network has set Batch. Blocks are scaled by the CAD object's ScX
 * and ScY. Main blocks go in with an empty id and return their index, so that PutSwitch can later
 * write the DIP switches into them. Accessories carry the unit's IDGrafico instead.
 */
#include "output/wiring/WiringUnit.h"

#include "drawing/clsGRAVIK.h"
#include "grvocx/grvocx.h"
#include "output/wiring/WiringRows.h"

#include <stdexcept>

// posTL and CodProdotto of the row are not copied here. Tipologia becomes TipoTerminale.
WiringUnit::WiringUnit(const WiringUnitRow& row, clsGRAVIK* cad)
    : IDGrafico(row.IDComponente), Bit(row.Bit), CAD(cad), IDCanBus(row.IDCanBus), IDT_Lan(row.IDT_Lan),
      MyAddress(row.MyAddress), MyFatherAddress(row.MyFatherAddress), TipoTerminale(row.Tipologia),
      Interface(row.Interface), SerialCard(row.SerialCard), SuperMaster(row.SuperMaster), SV(row.SV),
      RE(row.RE), CTB(row.CTB)
{
}

grvocx::RecordBatch& WiringUnit::batch() const
{
    if (!Batch)
        throw std::logic_error("a wiring unit is drawn only into its diagram's records");
    return *Batch;
}

size_t WiringUnit::insertBlock(const char* block, double x, double y, double scale)
{
    // scale multiplies the adapter's scale: 0.6 with ScX 2 gives an x scale of 1.2.
    return batch().InsertBlock("", block, x, y, scale * CAD->ScX, scale * CAD->ScY, 0, "");
}

void WiringUnit::insertAccessory(const char* block, double x, double y)
{
    batch().InsertBlock(IDGrafico.toStdString(), block, x, y, CAD->ScX, CAD->ScY, 0, "");
}

void WiringUnit::LineTLan(double& x, double& y)
{
    grvocx::RecordBatch& e = batch();
    // Three segments at heights y+0.3 and y+0.5: up and left from x-0.25 to x-0.5, across to x-2,
    // then down to x-2.25. x and y are left unchanged.
    e.AddLine("", x - 0.25, y + 0.3, x - 0.5, y + 0.5);
    e.AddLine("", x - 0.5, y + 0.5, x - 2, y + 0.5);
    e.AddLine("", x - 2, y + 0.5, x - 2.25, y + 0.3);
}

void WiringUnit::setSchedaSeriale(double& x, double& y)
{
    if (SerialCard == 2)
        insertAccessory("SchedaSerialeCB", x, y);
    else if (SerialCard == 3)
        insertAccessory("SchedaSerialeRS485", x, y);
}

void WiringUnit::setInterfaccia(double& x, double& y)
{
    // Values other than 1 to 3, including the default -1, draw no interface.
    switch (Interface) {
    case 1:
        insertAccessory("Interfaccia", x, y);
        break;
    case 2:
        insertAccessory("InterfacciaT", x, y);
        break;
    case 3:
        insertAccessory("InterfacciaM", x, y);
        break;
    default:
        break;
    }
}

void WiringUnit::setSV(double& x, double& y)
{
    if (SV > 0)
        insertAccessory("SchedaValvole", x, y);
}

void WiringUnit::PutSwitch(size_t block)
{
    CAD->schema->SetDisplayMode(0);
    // The placeholder is the attribute right after the block's INSERT record.
    const std::span<grvocx::Record> records = batch().entity(block);
    // Only the record right after the INSERT is checked. When its descr, trimmed and upper-cased,
    // is not "000000", or the block has no attribute, the block keeps its text.
    if (records.size() > 1 &&
        QString::fromStdString(grvocx::trim(records[1].descr)).toUpper() == QLatin1String("000000"))
        records[1].set(grvocx::Field::Text, Bit.toStdString());
}
